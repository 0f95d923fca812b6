// The operations of Sxi::Path that are one text rule on both platforms, over each half's own
// volume roots, file names, directories and separators (sxi/win/system/Path.cpp,
// sxi/mac/system/Path.cpp, PathPlatform.h).
#include "sxi/core/Path.h"

#include "sxi/core/PathPlatform.h"

namespace Sxi {

String Path::Extension(const String& path) {
    if (path.IsEmpty() || IsVolumeRoot(path)) return {};
    String name = FileName(path);
    int32_t dot = name.IndexOf(u'.', -1, true);
    return dot < 0 ? String() : name.Mid(dot + 1);
}

String Path::RemoveExtension(const String& path) {
    if (path.IsEmpty() || IsVolumeRoot(path)) return path;
    // The extension is cut from the name itself, not from the separators after it; a name that
    // starts with its only dot keeps it.
    String name = FileName(path);
    int32_t dot = name.IndexOf(u'.', -1, true);
    if (dot <= 0) return path;
    return PathPlatform::WithoutTrailingSeparators(path).Chopped(name.Length() - dot);
}

String Path::AddExtension(const String& path, const String& extension) {
    if (path.IsEmpty() || IsVolumeRoot(path)) return path;
    return RemoveTrailingSeparator(path) + u'.' + extension;
}

// An empty path or a volume root comes through both steps unchanged.
String Path::ChangeExtension(const String& path, const String& extension) {
    return AddExtension(RemoveExtension(path), extension);
}

Array<String> Path::Split(const String& path) {
    Array<String> parts;
    String c = path;
    while (!c.IsEmpty() && !IsVolumeRoot(c)) {
        parts.Insert(parts.Begin(), FileName(c));
        String up = Directory(c);
        if (up == c) return parts;  // a bare name: nothing above it
        c = up;
    }
    // What is left is a volume root: it leads without its final separator ("C:", "/Volumes/Backup"),
    // unless it is the separator alone ("/").
    if (!c.IsEmpty()) parts.Insert(parts.Begin(), c.Length() == 1 ? c : RemoveTrailingSeparator(c.Chopped(1)));
    return parts;
}

}  // namespace Sxi
