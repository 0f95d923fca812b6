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
// machine, hostmac::WorkspaceRequests), the user's own scheme handlers.
// Failure switches "openURL:" and "openFile:" (NO).
#include "host/mac/types.h"

#include <string>
#include <vector>

#include "host/mac/CFString.h"
#include "host/mac/CFURL.h"

class NSWorkspace : public NSObject {
public:
    static NSWorkspace* sharedWorkspace();
    // Autoreleased, or nil.
    NSString* fullPathForApplication(const NSString* name);
    BOOL openURL(const NSURL* url);
    BOOL openFile(const NSString* path);
    void noteFileSystemChanged(const NSString* path);

private:
    NSWorkspace() { MakeConstant(); }
};

namespace hostmac {

// One request the workspace took: the call ("openURL:", "openFile:", "noteFileSystemChanged:")
// and its address or path in UTF-8.
struct WorkspaceRequest {
    std::string call;
    std::string text;
};
// The requests of the current machine, in order.
std::vector<WorkspaceRequest> WorkspaceRequests();

}  // namespace hostmac
