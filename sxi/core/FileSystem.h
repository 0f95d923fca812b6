#pragma once
// Sxi::FileSystem: services over paths: attributes and times, listing, the shell's copy, move and
// delete without any window, chains of folders, environment expansion, the program's own path,
// the temporary folder, shortcuts and the well-known folders of the system and the user.
//
// Nothing throws or traces: failures give false, empty Strings and arrays or invalid times.
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/DateTime.h"

namespace Sxi {

// Listing flags of FileSystem::ListDirectory.
namespace ListFlag {
constexpr uint32_t Files = 1;
constexpr uint32_t Folders = 2;
constexpr uint32_t Recursive = 4;
}  // namespace ListFlag

class FileSystem {
public:
    // The answer of GetAttributes for anything that is not an existing file.
    static constexpr uint32_t kNoSuchFile = 0x8000000;

    // Read-only (1) and hidden (2) of an existing file; kNoSuchFile for a folder, device or nothing.
    static uint32_t GetAttributes(const String& path);
    // Sets or clears read-only and hidden by flag bits 1 and 2, keeping the other attributes.
    static bool SetAttributes(const String& path, uint32_t flags);
    static DateTime CreationTime(const String& path);
    static DateTime LastWriteTime(const String& path);
    static bool IsDirectory(const String& path);

    // Full paths: the files matching the pattern ("*" when empty) in enumeration order, then with
    // ListFlag::Folders the subfolders, then with ListFlag::Recursive each subfolder's own list.
    static Array<String> ListDirectory(const String& folder, const String& pattern, uint32_t flags);

    // The shell's operations on an existing file or folder, without any window or question.
    static bool DeleteFile(const String& path);
    static bool CopyFile(const String& from, const String& to);
    static bool MoveFile(const String& from, const String& to);
    static bool DeleteDirectory(const String& path);
    static bool CopyDirectory(const String& from, const String& to);
    static bool MoveDirectory(const String& from, const String& to);
    // A folder and every missing folder above it.
    static bool CreateDirectoryPath(const String& path);
    // Asks the system to delete the file (or the empty folder) when the computer next starts; false
    // when the request was refused (it needs administrator rights on Windows).
    static bool DeleteAtRestart(const String& path);

    // The long form of a path, or the path itself when the system cannot give one.
    static String LongPathName(const String& path);
    static String ExpandEnvironment(const String& text);
    static String ExecutablePath();
    static String ExecutableFolder();
    static String CurrentDirectory();
    static String TempFolder();
    // The target of a shell link (.lnk) file; empty when it cannot be read.
    static String ResolveShortcut(const String& linkPath);

    // Well-known folders (created when missing), without a trailing separator; empty when the
    // system has none.
    static String DesktopFolder();
    static String DocumentsFolder();
    static String MusicFolder();
    static String VideoFolder();
    static String PicturesFolder();
    static String StartMenuFolder();
    static String CommonStartMenuFolder();
    static String LocalAppDataFolder();
    static String CommonAppDataFolder();
    static String SystemFolder();
    static String ProgramFilesFolder();
    static String CommonDocumentsFolder();
    static String CommonMusicFolder();
    static String CommonPicturesFolder();
    static String CommonVideoFolder();
    static String LocalCacheFolder();
    static String CommonCacheFolder();
    static String LogsFolder();
    static String UserProfileFolder();
    static String DownloadsFolder();
    static String ProgramFilesX86Folder();
    static String ProgramFiles64Folder();
};

}  // namespace Sxi
