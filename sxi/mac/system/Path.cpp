// The Mac half of Sxi::Path: "/"-separated paths whose volume roots are "/" and the mount points of
// the other volumes (only those need the disk).
#include "sxi/core/Path.h"

#include "host/mac/posix.h"
#include "sxi/core/PathPlatform.h"
#include "sxi/mac/system/MacPaths.h"

namespace Sxi {

namespace {

constexpr char16_t kSlash = u'/';

bool EndsWithSlash(const String& path) { return !path.IsEmpty() && path.At(path.Length() - 1) == kSlash; }
bool StartsWithSlash(const String& path) { return !path.IsEmpty() && path.At(0) == kSlash; }

// The root folder of the volume that holds an existing node.
String RootOfVolume(const FSRef& node) {
    FSCatalogInfo info{};
    // Either lookup failing gives the empty String, which callers read as "no volume found".
    if (FSGetCatalogInfo(&node, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr) != noErr) return {};
    FSRef root{};
    if (FSGetVolumeInfo(info.volume, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, &root) != noErr) return {};
    return MacOsX::PathOfRef(root);
}

}  // namespace

bool Path::IsRooted(const String& path) { return StartsWithSlash(path); }

bool Path::IsVolumeRoot(const String& path) {
    if (!StartsWithSlash(path)) return false;
    // "/" is answered without the disk; any other path must exist, or MakeRef fails and the answer
    // is false.
    if (path.Length() == 1) return true;
    FSRef node{};
    if (!MacOsX::MakeRef(path, node)) return false;
    String root = RootOfVolume(node);
    // Both sides get a trailing slash, so "/Volumes/X" and "/Volumes/X/" match the same root.
    return !root.IsEmpty() && AppendSeparator(root) == AppendSeparator(path);
}

String Path::AppendSeparator(const String& path) {
    if (path.IsEmpty() || EndsWithSlash(path)) return path;
    return path + kSlash;
}

String Path::RemoveTrailingSeparator(const String& path) {
    // A volume root keeps its trailing slash, so "/" never becomes empty.
    if (path.IsEmpty() || !EndsWithSlash(path) || IsVolumeRoot(path)) return path;
    return path.Chopped(1);
}

String Path::Combine(const String& a, const String& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    const bool aEnds = EndsWithSlash(a), bStarts = StartsWithSlash(b);
    // Exactly one slash joins the parts. "/x/" with "/y" gives "/x/y", "/x" with "y" gives "/x/y",
    // and "/x/" with "y" gives "/x/y".
    if (aEnds && bStarts) return a + b.Mid(1);
    if (!aEnds && !bStarts) return a + kSlash + b;
    return a + b;
}

// No file name is reserved on this platform.
bool Path::IsReservedName(const String&) { return false; }

String Path::FileName(const String& path) {
    if (path.IsEmpty() || IsVolumeRoot(path)) return path;
    String p = path;
    while (EndsWithSlash(p) && p.Length() > 1) p = p.Chopped(1);
    int32_t slash = p.IndexOf(kSlash, -1, true);
    // A path with no slash, or "/" itself, is its own name. "/a/b/" loses its trailing slashes and
    // gives "b".
    if (slash < 0 || p.Length() == 1) return p;
    return p.Mid(slash + 1);
}

String Path::Directory(const String& path) {
    String p = path;
    for (;;) {
        if (p.IsEmpty() || IsVolumeRoot(p)) return p;
        if (!EndsWithSlash(p)) break;
        p = p.Chopped(1);
    }
    int32_t slash = p.IndexOf(kSlash, -1, true);
    // A relative name without a slash has no folder part and is returned as it is.
    if (slash < 0) return p;
    String withSlash = p.Mid(0, slash + 1);
    // The slash stays only when the parent is a volume root. "/a/b" gives "/a", while "/a" gives
    // "/".
    return IsVolumeRoot(withSlash) ? withSlash : p.Mid(0, slash);
}

String Path::VolumeRoot(const String& path) {
    if (path.IsEmpty()) return path;
    String p = path;
    FSRef node{};
    // The walk climbs to the nearest existing ancestor, because only an existing node can be asked
    // for its volume.
    while (!MacOsX::MakeRef(p, node)) {
        String up = Directory(p);
        // Directory stops shortening at a volume root or a bare name, so an unchanged path means
        // nothing on the way exists.
        if (up.IsEmpty() || up == p) return {};
        p = up;
    }
    return RootOfVolume(node);
}

String Path::Join(const Array<String>& parts) {
    if (parts.IsEmpty()) return {};
    String result;
    int32_t first = 0;
    // The first part gets a slash to test it as a volume root. {"/", "a"} gives "/a", while
    // {"usr", "bin"} is not rooted and Combine makes "usr/bin".
    String root = parts[0] == String(u"/") ? parts[0] : parts[0] + kSlash;
    if (IsVolumeRoot(root)) {
        result = root;
        first = 1;
    }
    for (int32_t i = first; i < static_cast<int32_t>(parts.Count()); ++i) result = Combine(result, parts[i]);
    return result;
}

// "/" is already the native separator, so paths pass through unchanged.
String Path::ToNativeSeparators(const String& path) { return path; }

String PathPlatform::WithoutTrailingSeparators(const String& path) {
    String p = path;
    while (EndsWithSlash(p)) p = p.Chopped(1);
    return p;
}

String Path::FullPath(const String& path) {
    // The absolute form as the system would open it: "." and ".." resolved without following
    // links, so a path that leaves its folder by ".." cannot hide behind a link's target.
    if (path.IsEmpty()) return {};
    String absolute = path;
    if (!IsRooted(path)) {
        char buffer[1024];
        // A failed getcwd, including a working folder longer than the buffer, gives the empty
        // String.
        if (!posix::getcwd(buffer, sizeof buffer)) return {};
        absolute = Combine(MacOsX::FromSystemPath(buffer), path);
    }
    Array<String> kept;
    for (const String& part : absolute.Split(kSlash)) {
        if (part.IsEmpty() || part == String(u".")) continue;
        // ".." is resolved lexically, and a ".." with nothing left to drop is ignored: "/../a"
        // gives "/a", and "/a/b/../c" gives "/a/c".
        if (part == String(u"..")) {
            if (!kept.IsEmpty()) kept.Erase(kept.End() - 1);
            continue;
        }
        kept.Append(part);
    }
    String result = String(u"/") + String::Join(kSlash, kept);
    // A trailing slash of the input is kept, except when the result is just "/".
    return EndsWithSlash(path) && result.Length() > 1 ? result + kSlash : result;
}

}  // namespace Sxi
