#pragma once
// CFURL (NSURL) for file paths: a URL from a POSIX path or from a File Manager reference, and the
// path back; and absolute addresses ("https://host/page") from their text.
// Kept from the platform: the path of a folder's URL comes back without its final "/" (except
// "/"); a reference gives the node's full path with links resolved; only the POSIX path style.
// CFURLCreateWithString takes an absolute address: a scheme (a letter, then letters, digits, '+',
// '-' or '.') and ':', then only the printable ASCII characters a URL may hold (no space, no '"',
// '<', '>', '\', '^', '`', '{', '|', '}'); anything else gives NULL.
// Not kept: relative URLs (a relative path is kept as given; a base URL is ignored), the parts of
// an address, other path styles (NULL).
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
    // An address, kept as its text; its path is empty.
    static NSURL* MakeAddress(std::string text) {
        NSURL* url = new NSURL(std::string(), false);
        url->address_ = std::move(text);
        return url;
    }
    // The address's text; empty for a URL made from a path.
    const std::string& Address() const { return address_; }

private:
    NSURL(std::string path, bool folder) : path_(std::move(path)), folder_(folder) {}
    std::string path_;
    bool folder_;
    std::string address_;
};

using CFURLRef = const NSURL*;

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef path, CFURLPathStyle style,
                                       Boolean isDirectory);
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* ref);
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style);
CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef text, CFURLRef base);
CFTypeID CFURLGetTypeID();
