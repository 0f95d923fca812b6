#include "setup/engine/UpdateFiles.h"

#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"

namespace {

using Sxi::String;

const char kDefaultStem[] = "Update.CorvaneConnectSetup";

bool IsNameCharacter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'_' || c == u'-';
}

// The last segment of the address's path: after the scheme and host, before any query or fragment.
String LastPathSegment(const String& url) {
    int32_t end = url.Length();
    for (char16_t stop : {u'?', u'#'}) {
        const int32_t at = url.IndexOf(stop, 0);
        if (at >= 0 && at < end) end = at;
    }
    const String address = url.Mid(0, end);
    const int32_t scheme = address.IndexOf(String("://"), 0);
    const int32_t pathStart = address.IndexOf(u'/', scheme >= 0 ? scheme + 3 : 0);
    if (pathStart < 0) return String();
    const int32_t slash = address.IndexOf(u'/', -1, true);
    return address.Mid(slash + 1);
}

}  // namespace

bool IsSafeUpdateName(const String& name) {
    const int32_t length = name.Length();
    if (length < 1 || length > kMaxUpdateNameLength || name.StartsWith(u'.') || name.IndexOf(String(".."), 0) >= 0)
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (!IsNameCharacter(name[i])) return false;
    // "CON.zip" would name the console on Windows, not a file in the folder.
    return !Sxi::Path::IsReservedName(name);
}

UpdateNames UpdateNamesFromUrl(const String& url) {
    const String segment = LastPathSegment(url);
    const int32_t dot = segment.IndexOf(u'.', -1, true);
    // A name ending in a dot is refused too: Windows drops trailing dots, which would make the
    // archive's name the folder's.
    if (IsSafeUpdateName(segment) && dot > 0 && dot < segment.Length() - 1) return {segment.Mid(0, dot), segment};
    return {String(kDefaultStem), Sxi::Path::AddExtension(String(kDefaultStem), String("zip"))};
}

UpdateTempFolder::UpdateTempFolder() : base_(Sxi::Path::Combine(Sxi::FileSystem::TempFolder(), String("Corvane"))) {}

bool UpdateTempFolder::Ensure() const {
    if (!Sxi::Path::IsRooted(base_)) return false;
    return Sxi::FileSystem::IsDirectory(base_) || Sxi::FileSystem::CreateDirectoryPath(base_);
}

String UpdateTempFolder::PathOf(const String& name) const {
    return IsSafeUpdateName(name) && Sxi::Path::IsRooted(base_) ? Sxi::Path::Combine(base_, name) : String();
}

bool UpdateTempFolder::Contains(const String& path) const {
    if (!Sxi::Path::IsRooted(base_) || !Sxi::Path::IsRooted(path)) return false;
    // Compared as the system resolves them, so that no spelling of a path leads out of the folder.
    const String full = Sxi::Path::FullPath(path);
    const String base = Sxi::Path::RemoveTrailingSeparator(Sxi::Path::FullPath(base_));
    return !full.IsEmpty() && !base.IsEmpty() && IsSafeUpdateName(Sxi::Path::FileName(full)) &&
           String::CompareIgnoreCase(Sxi::Path::Directory(full), base) == 0;
}

bool UpdateTempFolder::DeleteFile(const String& path) const {
    if (!Contains(path)) return false;
    if (Sxi::File::Exists(path)) Sxi::FileSystem::DeleteFile(path);
    return !Sxi::File::Exists(path) && !Sxi::FileSystem::IsDirectory(path);
}

bool UpdateTempFolder::DeleteFolder(const String& path) const {
    if (!Contains(path)) return false;
    if (Sxi::FileSystem::IsDirectory(path)) Sxi::FileSystem::DeleteDirectory(path);
    return !Sxi::FileSystem::IsDirectory(path) && !Sxi::File::Exists(path);
}
