// Path conversions of the Mac half, the standard folders, where processes were started from and
// the version of an application bundle.
#include "sxi/mac/system/MacPaths.h"

#include "host/mac/Folders.h"
#include "host/mac/Processes.h"
#include "sxi/core/Path.h"

namespace Sxi::MacOsX {

ByteArray SystemPath(const String& path) { return path.ToUtf8(0); }

String FromSystemPath(const char* path) { return path ? String::FromUtf8(path, -1) : String(); }

namespace {

// Copies the UTF-16 units of a CFString into a String. A null or empty CFString gives the empty
// String, and the CFString is not released, so the caller keeps ownership of it.
String FromCF(CFStringRef text) {
    if (!text) return {};
    CFIndex length = CFStringGetLength(text);
    if (length <= 0) return {};
    std::u16string units(static_cast<size_t>(length), u'\0');
    CFStringGetCharacters(text, CFRange{0, length}, reinterpret_cast<UniChar*>(units.data()));
    return String(units.data(), static_cast<int32_t>(length));
}

// A new CFString of the text (NULL when the system refuses it).
CFStringRef ToCF(const String& text) {
    // The result follows the create rule: the caller owns it and must CFRelease it, as ExpandTilde
    // and VersionFromBundle do.
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.Units()),
                                        text.Length());
}

}  // namespace

String PathOfRef(const FSRef& ref) {
    CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
    if (!url) return {};
    // The URL and the path are both owned here and released after the copy. A null path still
    // gives an empty result through FromCF.
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    String result = FromCF(path);
    if (path) CFRelease(path);
    CFRelease(url);
    return result;
}

bool MakeRef(const String& path, FSRef& ref, bool* isFolder) {
    if (path.IsEmpty()) return false;
    // The bytes stay alive in this local until the call returns, since Chars only points into
    // them.
    ByteArray bytes = SystemPath(path);
    Boolean folder = false;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(Chars(bytes)), &ref, &folder) != noErr) return false;
    if (isFolder) *isFolder = folder;
    return true;
}

String ExpandTilde(const String& path) {
    if (!path.StartsWith(u'~')) return path;
    ScopedPool pool;
    CFStringRef text = ToCF(path);
    if (!text) return path;
    // The expanded string is autoreleased, so it is copied into a String before the pool drains at
    // the end of the scope.
    String expanded = FromCF(text->stringByExpandingTildeInPath());
    CFRelease(text);
    return expanded;
}

String HomeFolder() { return ExpandTilde(u"~"); }

String GetKnownFolder(int16_t domain, uint32_t type) {
    FSRef folder{};
    if (FSFindFolder(domain, type, kCreateFolder, &folder) != noErr) return {};
    String path = PathOfRef(folder);
    while (path.Length() > 1 && path.EndsWith(u'/')) path = path.Chopped(1);
    return ExpandTilde(path);
}

String ProcessLocation(uint32_t processId) {
    ProcessSerialNumber process{};
    if (GetProcessForPID(static_cast<pid_t>(processId), &process) != noErr) return {};
    FSRef location{};
    if (GetProcessBundleLocation(&process, &location) != noErr) return {};
    return PathOfRef(location);
}

namespace {

// The text of a string value of the dictionary, empty when missing or not a string.
String StringValue(CFDictionaryRef dictionary, CFStringRef key) {
    // The value is borrowed, so nothing is released. The type check keeps a number or array under
    // the key from being read as text.
    CFTypeRef value = dictionary ? CFDictionaryGetValue(dictionary, key) : nullptr;
    if (!value || CFGetTypeID(value) != CFStringGetTypeID()) return {};
    return FromCF(static_cast<CFStringRef>(value));
}

}  // namespace

Version VersionFromBundle(const String& path) {
    if (path.IndexOf(String(u".app"), 0) < 0) return Version();
    String bundle = path;
    // Climbs one folder at a time to the nearest ancestor ending in ".app":
    // "/Applications/Foo.app/Contents/MacOS/Foo" stops at "/Applications/Foo.app". When no level
    // ends so, the root is its own directory, the comparison empties the bundle and the zero
    // version follows.
    while (!bundle.IsEmpty() && !bundle.EndsWith(String(u".app"))) {
        String up = Path::Directory(bundle);
        bundle = up == bundle ? String() : up;
    }
    if (bundle.IsEmpty()) return Version();
    ScopedPool pool;
    CFStringRef bundlePath = ToCF(bundle);
    if (!bundlePath) return Version();
    NSBundle* found = NSBundle::bundleWithPath(bundlePath);
    CFRelease(bundlePath);
    if (!found) return Version();
    CFDictionaryRef info = found->infoDictionary();
    String shortVersion = StringValue(info, CFSTR("CFBundleShortVersionString"));
    String bundleVersion = StringValue(info, CFSTR("CFBundleVersion"));
    // With one key missing the other stands alone: "1.2" and no bundle version give "1.2" to
    // parse.
    String text = shortVersion.IsEmpty() || bundleVersion.IsEmpty() ? shortVersion + bundleVersion
                                                                     : shortVersion + u'.' + bundleVersion;
    return text.IsEmpty() ? Version() : Version::Parse(text);
}

}  // namespace Sxi::MacOsX
