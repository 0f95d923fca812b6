// The Mac half of Sxi::Shell: NSWorkspace opens addresses and documents and hears of new files;
// a shortcut is a web-location file (".webloc"), the property list the Finder opens by its URL.
#include "sxi/core/Shell.h"

#include <cerrno>

#include "host/mac/CoreFoundation.h"
#include "host/mac/NSWorkspace.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/MacPaths.h"
#include "sxi/mac/system/PropertyList.h"

namespace Sxi::Shell {

namespace {

// "scheme:" at the start: an address, not a path.
bool IsAddress(const String& text) {
    const int32_t colon = text.IndexOf(u':', 0);
    if (colon <= 0) return false;
    for (int32_t i = 0; i < colon; ++i) {
        const char16_t c = text[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter && (i == 0 || !((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))) return false;
    }
    return true;
}

// A path as a "file://" address: its UTF-8 bytes, each outside the unreserved set and '/' escaped.
String FileAddress(const String& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (unsigned char c : MacOsX::Utf8(path)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            address += static_cast<char>(c);
        } else {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    return String::FromUtf8(address.data(), static_cast<int32_t>(address.size()));
}

}  // namespace

bool Open(const String& urlOrPath) {
    if (urlOrPath.IsEmpty()) return false;
    MacOsX::ScopedPool pool;
    NSWorkspace* workspace = NSWorkspace::sharedWorkspace();
    const MacOsX::CFHolder text = MacOsX::CFStringOf(urlOrPath);
    if (!IsAddress(urlOrPath)) return workspace->openFile(text.As<CFStringRef>()) == YES;
    const MacOsX::CFHolder url =
        MacOsX::CFHolder::Adopt(CFURLCreateWithString(kCFAllocatorDefault, text.As<CFStringRef>(), nullptr));
    return !url.IsNull() && workspace->openURL(url.As<CFURLRef>()) == YES;
}

// The Mac shortcut keeps only its target: a custom icon and a comment are the Finder's own
// metadata, which the application sets itself where it wants them.
int32_t CreateLink(const String& linkPath, const String& target, const String&, const String&) {
    if (linkPath.IsEmpty() || target.IsEmpty() || !Path::IsRooted(linkPath)) return EINVAL;
    if (!FileSystem::IsDirectory(Path::Directory(linkPath))) return ENOENT;
    const String address = IsAddress(target) ? target : FileAddress(Path::FullPath(target));
    const MacOsX::CFHolder empty = MacOsX::CFHolder::Adopt(
        CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    MacOsX::PropertyListFile file = MacOsX::PropertyListFile::Make(linkPath, empty.As<CFDictionaryRef>());
    // Written to a sibling file and renamed over the old shortcut: a failed save keeps the old one.
    if (file.IsNull()) return ENOMEM;
    return file.SetString("URL", address) ? 0 : EIO;
}

void AnnounceCreatedFile(const String& path) {
    if (path.IsEmpty()) return;
    MacOsX::ScopedPool pool;
    const MacOsX::CFHolder text = MacOsX::CFStringOf(path);
    NSWorkspace::sharedWorkspace()->noteFileSystemChanged(text.As<CFStringRef>());
}

}  // namespace Sxi::Shell
