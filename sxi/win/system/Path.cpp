// The Windows half of Sxi::Path: backslash paths with drive-letter roots.
#include "sxi/core/Path.h"

#include <vector>

#include "host/win/files.h"
#include "sxi/core/PathPlatform.h"

namespace Sxi {

namespace {
constexpr char16_t kBackslash = u'\\';

bool EndsWithBackslash(const String& path) { return !path.IsEmpty() && path.At(path.Length() - 1) == kBackslash; }
bool StartsWithBackslash(const String& path) { return !path.IsEmpty() && path.At(0) == kBackslash; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
}  // namespace

// Only exactly three units of letter, colon and backslash count: "C:\" is a root, while "C:",
// "c:\x" and "1:\" are not.
bool Path::IsVolumeRoot(const String& path) {
    return path.Length() == 3 && IsAsciiLetter(path.At(0)) && path.At(1) == u':' && path.At(2) == kBackslash;
}

// Only the first three units are tested, so "C:\Windows" is rooted, but the drive-relative
// "C:Windows" and a "\\server\share" path are not.
bool Path::IsRooted(const String& path) { return path.Length() >= 3 && IsVolumeRoot(path.Mid(0, 3)); }

// An empty path stays empty, so Combine never gives an empty first part a leading backslash.
String Path::AppendSeparator(const String& path) {
    if (path.IsEmpty() || EndsWithBackslash(path)) return path;
    return path + kBackslash;
}

// Drops a single backslash, so "C:\a\\" becomes "C:\a\". A volume root is returned whole so that
// it stays a root.
String Path::RemoveTrailingSeparator(const String& path) {
    if (path.IsEmpty() || IsVolumeRoot(path) || !EndsWithBackslash(path)) return path;
    return path.Chopped(1);
}

// Puts exactly one backslash at the seam when at most one side has it: "a" and "b" give "a\b",
// "a\" and "\b" give "a\b", and "a\" and "b" are simply concatenated.
String Path::Combine(const String& a, const String& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    const bool aEnds = EndsWithBackslash(a), bStarts = StartsWithBackslash(b);
    if (aEnds && bStarts) return a + b.Mid(1);
    if (!aEnds && !bStarts) return AppendSeparator(a) + b;
    return a + b;
}

// Takes the part before the first dot, drops its trailing spaces and compares it in upper case. So
// "nul.txt" gives "NUL" and "Com1 .log" gives "COM1", both reserved.
bool Path::IsReservedName(const String& name) {
    // The system compares the part before the first dot, its trailing spaces dropped.
    const int32_t dot = name.IndexOf(u'.', 0);
    String base = dot < 0 ? name : name.Mid(0, dot);
    while (base.EndsWith(u' ')) base = base.Chopped(1);
    base = base.ToUpperAscii();
    // CLOCK$ was a device of older systems; refusing it costs nothing.
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
        if (base == String(device)) return true;
    // Port names must be exactly four units long: "COM10" is too long and passes; "COM0" fails the
    // digit test below.
    if (base.Length() != 4 || !(base.StartsWith(String("COM")) || base.StartsWith(String("LPT")))) return false;
    // The system takes the superscript digits one to three as port numbers too.
    const char16_t digit = base.At(3);
    return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
}

// Trailing backslashes are passed over one at a time; a drive root ends the walk.
String PathPlatform::WithoutTrailingSeparators(const String& path) {
    // Examples: "C:\a\\" becomes "C:\a", "C:\" stays as it is, and "\\" becomes empty.
    String p = path;
    while (!p.IsEmpty() && !Path::IsVolumeRoot(p) && EndsWithBackslash(p)) p = p.Chopped(1);
    return p;
}

// Examples: "C:\a\b\" gives "b", "C:\" gives "C:\", and a bare "b" gives "b".
String Path::FileName(const String& path) {
    String p = PathPlatform::WithoutTrailingSeparators(path);
    if (p.IsEmpty() || IsVolumeRoot(p)) return p;
    int32_t slash = p.IndexOf(kBackslash, -1, true);
    return slash < 0 ? p : p.Mid(slash + 1);
}

// When the parent is a drive root its backslash is kept: "C:\a" gives "C:\", not "C:". "C:\a\b"
// gives "C:\a". "\a" gives an empty string, because "\" alone is no volume root.
String Path::Directory(const String& path) {
    String p = PathPlatform::WithoutTrailingSeparators(path);
    if (p.IsEmpty() || IsVolumeRoot(p)) return p;
    int32_t slash = p.IndexOf(kBackslash, -1, true);
    if (slash < 0) return p;  // the parent of a bare name is the name
    if (IsVolumeRoot(p.Mid(0, slash + 1))) return p.Mid(0, slash + 1);
    return p.Mid(0, slash);
}

// Climbs one Directory at a time: "C:\a\b" goes to "C:\a" and then to "C:\". The relative "a\b"
// reaches "a", whose Directory is itself, so the result is empty.
String Path::VolumeRoot(const String& path) {
    if (path.IsEmpty() || IsVolumeRoot(path)) return path;
    String p = path;
    for (;;) {
        String up = Directory(p);
        if (up.IsEmpty() || IsVolumeRoot(up)) return up;
        if (up == p) return {};  // a relative path has no root
        p = up;
    }
}

// A leading drive such as "C:" gets its backslash first, so {"C:"} alone yields "C:\" and {"C:",
// "Windows"} yields "C:\Windows". Every later part goes through Combine.
String Path::Join(const Array<String>& parts) {
    if (parts.IsEmpty()) return {};
    String result;
    int32_t first = 0;
    if (IsVolumeRoot(parts[0] + kBackslash)) {
        result = parts[0] + kBackslash;
        first = 1;
    }
    for (int32_t i = first; i < static_cast<int32_t>(parts.Count()); ++i) result = Combine(result, parts[i]);
    return result;
}

String Path::ToNativeSeparators(const String& path) { return path.Replace(u'/', kBackslash); }

// The first call asks for the size including the terminator. A second result not below the buffer
// size means the full path grew between the calls, and an empty string is returned.
String Path::FullPath(const String& path) {
    if (path.IsEmpty()) return String();
    DWORD needed = GetFullPathNameW(path.Units(), 0, nullptr, nullptr);
    if (needed == 0) return String();
    std::vector<char16_t> buffer(needed + 1);
    DWORD length = GetFullPathNameW(path.Units(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0 || length >= buffer.size()) return String();
    return String(buffer.data(), static_cast<int32_t>(length));
}

}  // namespace Sxi
