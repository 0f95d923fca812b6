#pragma once
// CFURL (NSURL) for file paths: a URL from a POSIX path or from a File Manager reference, and the
// path back.
// Kept from the platform: the path of a folder's URL comes back without its final "/" (except
// "/"); a reference gives the node's full path with links resolved; only the POSIX path style.
// Not kept: network URLs, relative URLs (a relative path is kept as given), other path styles
// (NULL).
#include "host/mac/types.h"

#include <string>

#include "host/mac/CFString.h"

struct FSRef;

enum CFURLPathStyle : CFIndex { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1, kCFURLWindowsPathStyle = 2 };

class NSURL : public NSObject {
public:
    bool isEqual(const NSObject* other) const override;
    CFTypeID TypeId() const override { return hostmac::kTypeURL; }

    const std::string& Path() const { return path_; }
    bool IsFolder() const { return folder_; }
    static NSURL* Make(std::string path, bool folder) { return new NSURL(std::move(path), folder); }

private:
    NSURL(std::string path, bool folder) : path_(std::move(path)), folder_(folder) {}
    std::string path_;
    bool folder_;
};

using CFURLRef = const NSURL*;

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef path, CFURLPathStyle style,
                                       Boolean isDirectory);
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* ref);
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
CFTypeID CFURLGetTypeID();
