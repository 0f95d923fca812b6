#include "sxi/win/system/Path.h"

namespace Sxi {

namespace {
constexpr char16_t kBackslash = u'\\';

bool EndsWithBackslash(const String& path) { return !path.IsEmpty() && path.At(path.Length() - 1) == kBackslash; }
bool StartsWithBackslash(const String& path) { return !path.IsEmpty() && path.At(0) == kBackslash; }
bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
}  // namespace

bool Path::IsDriveRoot(const String& path) {
    return path.Length() == 3 && IsAsciiLetter(path.At(0)) && path.At(1) == u':' && path.At(2) == kBackslash;
}

bool Path::IsRooted(const String& path) { return path.Length() >= 3 && IsDriveRoot(path.Mid(0, 3)); }

String Path::AddTrailingBackslash(const String& path) {
    if (path.IsEmpty() || EndsWithBackslash(path)) return path;
    return path + kBackslash;
}

String Path::RemoveTrailingBackslash(const String& path) {
    if (path.IsEmpty() || IsDriveRoot(path) || !EndsWithBackslash(path)) return path;
    return path.Chopped(1);
}

String Path::Combine(const String& a, const String& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    const bool aEnds = EndsWithBackslash(a), bStarts = StartsWithBackslash(b);
    if (aEnds && bStarts) return a + b.Mid(1);
    if (!aEnds && !bStarts) return AddTrailingBackslash(a) + b;
    return a + b;
}

String Path::FileName(const String& path) {
    // Trailing backslashes are passed over one at a time (a drive root ends the walk).
    String p = path;
    while (!p.IsEmpty() && !IsDriveRoot(p) && EndsWithBackslash(p)) p = p.Chopped(1);
    if (p.IsEmpty() || IsDriveRoot(p)) return p;
    int32_t slash = p.IndexOf(kBackslash, -1, true);
    return slash < 0 ? p : p.Mid(slash + 1);
}

String Path::Directory(const String& path) {
    String p = path;
    while (!p.IsEmpty() && !IsDriveRoot(p) && EndsWithBackslash(p)) p = p.Chopped(1);
    if (p.IsEmpty() || IsDriveRoot(p)) return p;
    int32_t slash = p.IndexOf(kBackslash, -1, true);
    if (slash < 0) return p;  // the parent of a bare name is the name
    if (IsDriveRoot(p.Mid(0, slash + 1))) return p.Mid(0, slash + 1);
    return p.Mid(0, slash);
}

String Path::Extension(const String& path) {
    if (path.IsEmpty() || IsDriveRoot(path)) return {};
    String name = FileName(path);
    int32_t dot = name.IndexOf(u'.', -1, true);
    return dot < 0 ? String() : name.Mid(dot + 1);
}

String Path::RemoveExtension(const String& path) {
    if (path.IsEmpty() || IsDriveRoot(path)) return path;
    // The extension is cut from the name itself, not from trailing backslashes after it.
    String p = path;
    while (!p.IsEmpty() && !IsDriveRoot(p) && EndsWithBackslash(p)) p = p.Chopped(1);
    String name = FileName(p);
    int32_t dot = name.IndexOf(u'.', -1, true);
    if (dot <= 0) return path;
    return p.Chopped(name.Length() - dot);
}

String Path::AddExtension(const String& path, const String& extension) {
    if (path.IsEmpty() || IsDriveRoot(path)) return path;
    return RemoveTrailingBackslash(path) + u'.' + extension;
}

String Path::ChangeExtension(const String& path, const String& extension) {
    if (path.IsEmpty() || IsDriveRoot(path)) return path;
    return AddExtension(RemoveExtension(path), extension);
}

String Path::Root(const String& path) {
    if (path.IsEmpty() || IsDriveRoot(path)) return path;
    String p = path;
    for (;;) {
        String up = Directory(p);
        if (up.IsEmpty() || IsDriveRoot(up)) return up;
        if (up == p) return {};  // a relative path has no root
        p = up;
    }
}

Array<String> Path::Split(const String& path) {
    Array<String> parts;
    String c = path;
    while (!c.IsEmpty() && !IsDriveRoot(c)) {
        parts.Insert(parts.Begin(), FileName(c));
        String up = Directory(c);
        if (up == c) return parts;  // a bare name: nothing above it
        c = up;
    }
    if (IsDriveRoot(c)) parts.Insert(parts.Begin(), c.Chopped(1));
    return parts;
}

String Path::Join(const Array<String>& parts) {
    if (parts.IsEmpty()) return {};
    String result;
    int32_t first = 0;
    if (IsDriveRoot(parts[0] + kBackslash)) {
        result = parts[0] + kBackslash;
        first = 1;
    }
    for (int32_t i = first; i < static_cast<int32_t>(parts.Count()); ++i) result = Combine(result, parts[i]);
    return result;
}

String Path::ToBackslashes(const String& path) { return path.Replace(u'/', kBackslash); }

}  // namespace Sxi
