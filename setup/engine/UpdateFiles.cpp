#include "setup/engine/UpdateFiles.h"

#include "setup/engine/SetupLog.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/ProtectedFolder.h"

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

String UpdateTempFolder::PathOf(const String& name) const {
    return IsSafeUpdateName(name) && Sxi::Path::IsRooted(base_) ? Sxi::Path::Combine(base_, name) : String();
}

Sxi::HeldFolder UpdateTempFolder::Hold() const {
    auto notMade = [this] {
        SetupLog(LogError, "Failed to create temporary directory \"%1\" for software update download.", base_);
        return Sxi::HeldFolder();
    };
    auto linked = [](const String& path) {
        SetupLog(LogError, "Software update skipped: \"%1\" is not a plain folder reached by its own path.", path);
        return Sxi::HeldFolder();
    };
    if (!Sxi::Path::IsRooted(base_)) return notMade();
    Sxi::HeldFolder::Outcome outcome = Sxi::HeldFolder::Outcome::NotOpened;
    // The temporary folder stays where it was checked while the folder is made in it.
    const Sxi::HeldFolder parent = Sxi::HeldFolder::Hold(Sxi::Path::Directory(base_), &outcome);
    if (outcome == Sxi::HeldFolder::Outcome::Linked) return linked(parent.FolderPath());
    if (!parent.IsHeld()) return notMade();
    if (!Sxi::FileSystem::IsDirectory(base_) && !Sxi::FileSystem::CreateDirectoryPath(base_)) return notMade();
    Sxi::HeldFolder held = Sxi::HeldFolder::Hold(base_, &outcome);
    if (outcome == Sxi::HeldFolder::Outcome::Linked) return linked(base_);
    if (!held.IsHeld()) return notMade();
    // Held, the folder could still be turned into a junction where it stands while it is empty.
    outcome = held.KeepFilled();
    if (outcome == Sxi::HeldFolder::Outcome::Linked) return linked(base_);
    if (outcome != Sxi::HeldFolder::Outcome::Held) return notMade();
    return held;
}

Sxi::Array<String> UpdateTempFolder::RemoveLeftUpdates(const String& programFolder) const {
    Sxi::Array<String> removed;
    if (!Sxi::Path::IsRooted(base_) || !Sxi::FileSystem::IsDirectory(base_)) return removed;
    // Held meanwhile, so that it stays where it was checked. That does not keep the folders inside
    // from being renamed or moved away (the user may rename what lies in a folder of its own): each
    // is judged on its own held handle.
    const Sxi::HeldFolder held = Sxi::HeldFolder::Hold(base_);
    if (!held.IsHeld()) return removed;
    // The program's own folder by what it is, not by how a path spells it.
    const Sxi::FolderIdentity own = Sxi::FolderIdentity::At(programFolder);
    if (!own.known) return removed;
    for (const String& folder : Sxi::FileSystem::ListDirectory(base_, String(), Sxi::ListFlag::Folders)) {
        // Reached by the name it is listed under, made by this program (its proof) and not the
        // one it runs from.
        Sxi::ProtectedFolder left = Sxi::ProtectedFolder::HoldExisting(folder);
        if (!left.IsHeld() || left.Identity() == own || !left.Remove()) continue;
        SetupLog(LogInfo, "Removed the folder \"%1\" a software update left.", folder);
        removed.Append(folder);
    }
    return removed;
}
