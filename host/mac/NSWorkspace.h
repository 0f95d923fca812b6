#pragma once
// NSWorkspace: the lookup of an application by name, opening documents and addresses, and the
// notes that tell the Finder about changed files.
// Kept from the platform: fullPathForApplication: finds "<name>.app" (or the name as given when it
// ends in ".app") in /Applications, /Applications/Utilities, the user's Applications folder and
// /System/Library/CoreServices, in that order; nil when none has it. openURL: hands an address to
// the application registered for its scheme (the machine has one for http, https, ftp, mailto and
// file; a "file:" address must name an existing file) and answers YES, NO otherwise; openFile:
// answers NO when nothing exists at the path. noteFileSystemChanged: answers nothing.
// Not kept: any application actually started (the stand-in records each request it took on the
// machine, hostmac::WorkspaceRequests), the user's own scheme handlers; a custom icon is kept on
// the machine (hostmac::CustomIcon) rather than in the file's resource fork.
// Failure switches "openURL:", "openFile:" and "setIcon:forFile:options:" (NO).
#include "host/mac/types.h"

#include <optional>
#include <string>
#include <vector>

#include "host/mac/CFString.h"
#include "host/mac/CFURL.h"

class NSImage;

class NSWorkspace : public NSObject {
public:
    static NSWorkspace* sharedWorkspace();
    // Autoreleased, or nil.
    NSString* fullPathForApplication(const NSString* name);
    BOOL openURL(const NSURL* url);
    BOOL openFile(const NSString* path);
    void noteFileSystemChanged(const NSString* path);
    // setIcon:forFile:options: the image becomes the file's (or folder's) custom icon, nil takes
    // it away; NO when nothing exists at the path or the image holds no picture.
    BOOL setIcon(const NSImage* image, const NSString* path, NSUInteger options);

private:
    NSWorkspace() { MakeConstant(); }
};

namespace hostmac {

// The custom icon a file was given (setIcon:forFile:options:): its picture's size in pixels.
struct CustomIconRecord {
    size_t width = 0;
    size_t height = 0;
};
// The custom icon of a path (as given to setIcon) on the current machine, if it has one.
std::optional<CustomIconRecord> CustomIcon(const std::string& path);

// One request the workspace took: the call ("openURL:", "openFile:", "noteFileSystemChanged:")
// and its address or path in UTF-8.
struct WorkspaceRequest {
    std::string call;
    std::string text;
};
// The requests of the current machine, in order.
std::vector<WorkspaceRequest> WorkspaceRequests();

}  // namespace hostmac
