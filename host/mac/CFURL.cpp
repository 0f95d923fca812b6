#include "host/mac/CFURL.h"

#include "host/mac/Files.h"
#include "host/mac/world.h"

bool NSURL::isEqual(const NSObject* other) const {
    auto* url = dynamic_cast<const NSURL*>(other);
    return url && url->path_ == path_ && url->folder_ == folder_;
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle style, Boolean isDirectory) {
    if (!path || style != kCFURLPOSIXPathStyle) return nullptr;
    return NSURL::Make(hostmac::Utf8(path), isDirectory);
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, const FSRef* ref) {
    sim::MacPath where;
    if (hostmac::ResolveRef(ref, where) != noErr) return nullptr;
    return NSURL::Make(where.path, where.node.IsFolder());
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle style) {
    if (!url) hostmac::Crash("CFURLCopyFileSystemPath(NULL)");
    if (style != kCFURLPOSIXPathStyle) return nullptr;
    std::string path = url->Path();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return hostmac::MakeString(path);
}

CFTypeID CFURLGetTypeID() { return hostmac::kTypeURL; }
