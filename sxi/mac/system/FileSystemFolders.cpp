// The Mac half of Sxi::FileSystem's folders: the standard folders of the user, the computer and the
// shared user data, the program's own location and version, the current and temporary folders.
#include <climits>

#include "host/mac/Folders.h"
#include "host/mac/posix.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/System.h"
#include "sxi/core/Version.h"
#include "sxi/mac/system/MacPaths.h"

namespace Sxi {

namespace {

using MacOsX::GetKnownFolder;
using MacOsX::kAppropriateDisk;
using MacOsX::kLocalDomain;
using MacOsX::kUserDomain;

String SharedFolder(const char16_t* name) {
    String shared = GetKnownFolder(kAppropriateDisk, kSharedUserDataFolderType);
    return shared.IsEmpty() ? shared : Path::Combine(shared, name);
}

}  // namespace

String FileSystem::ExecutablePath() {
    String location = MacOsX::ProcessLocation(static_cast<uint32_t>(posix::getpid()));
    return Path::RemoveTrailingSeparator(location);
}

String FileSystem::ExecutableFolder() { return Path::Directory(ExecutablePath()); }

String FileSystem::CurrentDirectory() {
    char buffer[1024];
    if (!posix::getcwd(buffer, sizeof buffer)) return {};
    return MacOsX::FromSystemPath(buffer);
}

String FileSystem::TempFolder() { return GetKnownFolder(kUserDomain, kTemporaryFolderType); }

String FileSystem::DesktopFolder() { return GetKnownFolder(kUserDomain, kDesktopFolderType); }
String FileSystem::DocumentsFolder() { return GetKnownFolder(kUserDomain, kDocumentsFolderType); }
String FileSystem::MusicFolder() { return GetKnownFolder(kUserDomain, kMusicDocumentsFolderType); }
String FileSystem::VideoFolder() { return GetKnownFolder(kUserDomain, kMovieDocumentsFolderType); }
String FileSystem::PicturesFolder() { return GetKnownFolder(kUserDomain, kPictureDocumentsFolderType); }
// The Mac has no start menu and no system folder for programs to use.
String FileSystem::StartMenuFolder() { return {}; }
String FileSystem::CommonStartMenuFolder() { return {}; }
String FileSystem::SystemFolder() { return {}; }
String FileSystem::LocalAppDataFolder() { return GetKnownFolder(kUserDomain, kApplicationSupportFolderType); }
String FileSystem::CommonAppDataFolder() { return GetKnownFolder(kLocalDomain, kApplicationSupportFolderType); }
String FileSystem::ProgramFilesFolder() { return GetKnownFolder(kLocalDomain, kApplicationsFolderType); }
String FileSystem::ProgramFilesX86Folder() { return ProgramFilesFolder(); }
String FileSystem::ProgramFiles64Folder() { return ProgramFilesFolder(); }
String FileSystem::CommonDocumentsFolder() { return SharedFolder(u"Documents"); }
String FileSystem::CommonMusicFolder() { return SharedFolder(u"Music"); }
String FileSystem::CommonPicturesFolder() { return SharedFolder(u"Pictures"); }
String FileSystem::CommonVideoFolder() { return SharedFolder(u"Movies"); }
String FileSystem::LocalCacheFolder() { return GetKnownFolder(kUserDomain, kCachedDataFolderType); }
String FileSystem::CommonCacheFolder() { return GetKnownFolder(kLocalDomain, kCachedDataFolderType); }

String FileSystem::LogsFolder() {
    // Root's logs go to the computer's folder, everyone else's to their own.
    const bool root = posix::geteuid() == 0 && posix::getegid() == 0;
    return GetKnownFolder(root ? kLocalDomain : kUserDomain, kLogsFolderType);
}

String FileSystem::UserProfileFolder() { return MacOsX::HomeFolder(); }

String FileSystem::DownloadsFolder() {
    String home = MacOsX::HomeFolder();
    return home.IsEmpty() ? home : Path::Combine(home, u"Downloads");
}

// Windows' shell and environment services have no counterpart here.
String FileSystem::LongPathName(const String& path) { return path; }
String FileSystem::ExpandEnvironment(const String& text) { return text; }
String FileSystem::ResolveShortcut(const String&) { return {}; }
bool FileSystem::DeleteAtRestart(const String&) { return false; }

Version Version::FileVersion(const String& path) { return MacOsX::VersionFromBundle(path); }
Version Version::OfExecutable() { return MacOsX::VersionFromBundle(FileSystem::ExecutablePath()); }

}  // namespace Sxi
