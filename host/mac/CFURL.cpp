/*
 * Creates NSURL objects from POSIX paths, File Manager references and absolute address text, and
 * gives paths back as strings with trailing slashes trimmed.
 */
#include "host/mac/CFURL.h"

#include <cctype>
#include <string_view>

#include "host/mac/Files.h"
#include "host/mac/world.h"

bool NSURL::isEqual(const NSObject* other) const {
    auto* url = dynamic_cast<const NSURL*>(other);
    // Path, folder flag and address must all match.
    return url && url->path_ == path_ && url->folder_ == folder_ && url->address_ == address_;
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle style, Boolean isDirectory) {
    if (!path || style != kCFURLPOSIXPathStyle) return nullptr;
    // The path is kept exactly as given, whether relative or not.
    return NSURL::Make(hostmac::Utf8(path), isDirectory);
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, const FSRef* ref) {
    sim::MacPath where;
    // A reference that does not resolve gives NULL.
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

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef text, CFURLRef) {
    if (!text) hostmac::Crash("CFURLCreateWithString(NULL)");
    const std::string address = hostmac::Utf8(text);
    const size_t colon = address.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(address[0])))
        return nullptr;
    for (size_t i = 1; i < colon; ++i) {
        const char c = address[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return nullptr;
    }
    for (char c : address)
        if (c <= ' ' || c >= 0x7F || std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) return nullptr;
    return NSURL::MakeAddress(address);
}
