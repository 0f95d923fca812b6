// The Windows half of Sxi::FileSystem: attributes, listing, the shell's file operations and the
// known folders.
#include "sxi/core/FileSystem.h"

#include <cstring>
#include <string>

#include "host/win/com.h"
#include "host/win/environment.h"
#include "host/win/files.h"
#include "host/win/find.h"
#include "host/win/library.h"
#include "host/win/processes.h"
#include "host/win/shellfileop.h"
#include "host/win/shellfolders.h"
#include "host/win/shelllink.h"
#include "host/win/shlwapi.h"
#include "sxi/core/File.h"
#include "sxi/core/Path.h"
#include "sxi/core/System.h"
#include "sxi/win/system/Conversions.h"

namespace Sxi {

namespace {

// No progress, confirmation, folder-creation prompt or error window, so the operations can run
// without a user.
constexpr FILEOP_FLAGS kQuietShellFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;

// The "." and ".." entries that every directory listing contains.
bool IsDotEntry(const WIN32_FIND_DATAW& data) {
    return (data.cFileName[0] == u'.' && data.cFileName[1] == 0) ||
           (data.cFileName[0] == u'.' && data.cFileName[1] == u'.' && data.cFileName[2] == 0);
}

// One shell operation on a source (and a target); paths go in zero-filled buffers of 260 units so
// that each ends with the double NUL the shell reads lists by.
bool ShellOperation(UINT operation, const String& from, const String& to) {
    WCHAR source[MAX_PATH] = {};
    WCHAR target[MAX_PATH] = {};
    // A path of at most 258 units leaves units 258 and 259 zero in its buffer; e.g. a 10-unit path
    // ends with 250 zeros, which form the list's double NUL.
    if (from.Length() > MAX_PATH - 2 || to.Length() > MAX_PATH - 2) return false;
    std::memcpy(source, from.Units(), static_cast<size_t>(from.Length()) * sizeof(WCHAR));
    std::memcpy(target, to.Units(), static_cast<size_t>(to.Length()) * sizeof(WCHAR));
    SHFILEOPSTRUCTW op{};
    op.hwnd = nullptr;
    op.wFunc = operation;
    op.pFrom = source;
    // A delete takes only the source list, so the target is passed as null.
    op.pTo = operation == FO_DELETE ? nullptr : target;
    op.fFlags = kQuietShellFlags;
    // Success is a zero return only.
    return SHFileOperationW(&op) == 0;
}

bool FileOperation(UINT operation, const String& from, const String& to) {
    // The source must be an existing file, not a directory, and every operation but delete needs a
    // target.
    if (from.IsEmpty() || (operation != FO_DELETE && to.IsEmpty()) || !File::Exists(from)) return false;
    return ShellOperation(operation, from, to);
}

bool FolderOperation(UINT operation, const String& from, const String& to) {
    // The source must be an existing directory.
    if (from.IsEmpty() || (operation != FO_DELETE && to.IsEmpty()) || !FileSystem::IsDirectory(from)) return false;
    return ShellOperation(operation, from, to);
}

DateTime FileTimeOf(const String& path, bool creation) {
    DWORD attributes = GetFileAttributesW(path.Units());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    // The file's own attributes are passed as the open flags, and no sharing is allowed while its
    // times are read.
    HANDLE file = CreateFileW(path.Units(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    FILETIME created{}, written{};
    BOOL ok = GetFileTime(file, &created, nullptr, &written);
    CloseHandle(file);
    // The handle is closed before the result is chosen; a failed GetFileTime gives the default
    // DateTime.
    return ok ? DateTimeFromFileTime(creation ? created : written) : DateTime();
}

// A well-known folder by its system number, created when missing.
String KnownFolder(int csidl) {
    WCHAR path[MAX_PATH];
    // CSIDL_FLAG_CREATE makes the folder if it is missing.
    if (FAILED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    // The path is returned in its long form, with no trailing separator.
    return Path::RemoveTrailingSeparator(FileSystem::LongPathName(String(path)));
}

// A variable's expansion in 260 units; empty when it stays as written (or does not fit).
String ExpandedVariable(const char16_t* text) {
    WCHAR buffer[MAX_PATH];
    DWORD length = ExpandEnvironmentStringsW(text, buffer, MAX_PATH);
    // The count includes the terminating NUL, so a value above MAX_PATH means the expansion did
    // not fit.
    if (length == 0 || length > MAX_PATH) return {};
    String expanded(buffer);
    // An unset variable stays as written, e.g. "%ProgramW6432%" comes back unchanged, and that
    // gives an empty String.
    return expanded == String(text) ? String() : expanded;
}

// A folder below a base folder; nothing without the base (never a name relative to wherever the
// program happens to run).
String Below(const String& base, const char* name) { return base.IsEmpty() ? String() : Path::Combine(base, String(name)); }

}  // namespace

uint32_t FileSystem::GetAttributes(const String& path) {
    DWORD attributes = GetFileAttributesW(path.Units());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return kNoSuchFile;
    // Only the read-only and hidden bits are reported; directories, devices and missing paths all
    // give kNoSuchFile.
    return attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
}

bool FileSystem::SetAttributes(const String& path, uint32_t flags) {
    if (path.IsEmpty()) return false;
    DWORD attributes = GetFileAttributesW(path.Units());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return false;
    // Bit 1 of flags sets read-only and bit 2 sets hidden; every other attribute, such as archive,
    // is kept.
    attributes &= ~(FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
    if (flags & 1) attributes |= FILE_ATTRIBUTE_READONLY;
    if (flags & 2) attributes |= FILE_ATTRIBUTE_HIDDEN;
    // If no attribute is left, FILE_ATTRIBUTE_NORMAL is written instead, since it must stand
    // alone.
    return SetFileAttributesW(path.Units(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL) != FALSE;
}

DateTime FileSystem::CreationTime(const String& path) { return FileTimeOf(path, true); }

DateTime FileSystem::LastWriteTime(const String& path) { return FileTimeOf(path, false); }

bool FileSystem::IsDirectory(const String& path) { return PathIsDirectoryW(path.Units()) != FALSE; }

Array<String> FileSystem::ListDirectory(const String& folder, const String& pattern, uint32_t flags) {
    Array<String> result;
    Array<String> folders;
    WIN32_FIND_DATAW data;
    // Subfolders are collected from a full "*.*" listing, so the pattern never filters folders or
    // what recursion enters.
    if (flags & (ListFlag::Folders | ListFlag::Recursive)) {
        HANDLE find = FindFirstFileW(Path::Combine(folder, String("*.*")).Units(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDotEntry(data))
                    folders.Append(Path::Combine(folder, String(data.cFileName)));
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
    }
    if (flags & ListFlag::Files) {
        // An empty pattern lists every file.
        String search = Path::Combine(folder, pattern.IsEmpty() ? String("*") : pattern);
        HANDLE find = FindFirstFileW(search.Units(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if (!(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) && !IsDotEntry(data))
                    result.Append(Path::Combine(folder, String(data.cFileName)));
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
    }
    // The result holds this folder's files, then its subfolders if asked, then the full results of
    // each subfolder in the order they were found. The same flags apply at every level.
    if (flags & ListFlag::Folders) result.AppendAll(folders);
    if (flags & ListFlag::Recursive)
        for (const String& sub : folders) result.AppendAll(ListDirectory(sub, pattern, flags));
    return result;
}

bool FileSystem::DeleteFile(const String& path) { return FileOperation(FO_DELETE, path, {}); }
bool FileSystem::CopyFile(const String& from, const String& to) { return FileOperation(FO_COPY, from, to); }
bool FileSystem::MoveFile(const String& from, const String& to) { return FileOperation(FO_MOVE, from, to); }
bool FileSystem::DeleteDirectory(const String& path) { return FolderOperation(FO_DELETE, path, {}); }
bool FileSystem::CopyDirectory(const String& from, const String& to) { return FolderOperation(FO_COPY, from, to); }
bool FileSystem::MoveDirectory(const String& from, const String& to) { return FolderOperation(FO_MOVE, from, to); }

bool FileSystem::CreateDirectoryPath(const String& path) {
    if (path.IsEmpty()) return false;
    if (IsDirectory(path)) return true;
    String parent = Path::Directory(path);
    // Recursion stops when Path::Directory gives the path back unchanged; a parent that cannot be
    // made fails the whole path.
    if (parent == path || !(IsDirectory(parent) || CreateDirectoryPath(parent))) return false;
    return CreateDirectoryW(path.Units(), nullptr) != FALSE;
}

bool FileSystem::DeleteAtRestart(const String& path) {
    // A null target asks the system to delete the file when it next restarts.
    return !path.IsEmpty() && MoveFileExW(path.Units(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}

String FileSystem::LongPathName(const String& path) {
    DWORD needed = GetLongPathNameW(path.Units(), nullptr, 0);
    // If the first call fails, the path comes back as given.
    if (needed == 0) return path;
    std::u16string buffer(needed, u'\0');
    DWORD length = GetLongPathNameW(path.Units(), buffer.data(), needed);
    // The returned length excludes the NUL, so a length at or above needed means the path changed
    // between calls, and the original path is returned.
    if (length == 0 || length >= needed) return path;
    return String(buffer.c_str(), static_cast<int32_t>(length));
}

String FileSystem::ExpandEnvironment(const String& text) {
    DWORD needed = ExpandEnvironmentStringsW(text.Units(), nullptr, 0);
    if (needed == 0) return {};
    std::u16string buffer(needed, u'\0');
    DWORD length = ExpandEnvironmentStringsW(text.Units(), buffer.data(), needed);
    if (length == 0 || length > needed) return {};
    // Construction from c_str() stops at the first NUL, dropping the terminator counted in length.
    return String(buffer.c_str());
}

String FileSystem::ExecutablePath() { return Path::RemoveTrailingSeparator(System::ProcessPath(System::ProcessId())); }

String FileSystem::ExecutableFolder() { return Path::Directory(ExecutablePath()); }

String FileSystem::CurrentDirectory() {
    char buffer[MAX_PATH];
    // The narrow C runtime call is used, and its text is read as ASCII.
    if (!_getcwd(buffer, MAX_PATH)) return {};
    return String::FromAscii(buffer);
}

String FileSystem::TempFolder() {
    WCHAR buffer[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, buffer);
    if (length == 0 || length >= MAX_PATH) return {};
    // The system's temp path ends with a separator; it is removed, and the long form is returned.
    return Path::RemoveTrailingSeparator(LongPathName(String(buffer, static_cast<int32_t>(length))));
}

String FileSystem::ResolveShortcut(const String& linkPath) {
    if (!File::Exists(linkPath)) return {};
    HRESULT init = CoInitialize(nullptr);
    String target;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    // The calls run in order and each runs only if the previous one succeeded. Any failure leaves
    // the target empty while releasing what was obtained.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(linkPath.Units(), STGM_READ)) &&
        SUCCEEDED(link->Resolve(nullptr, SLR_NO_UI | SLR_NOUPDATE | SLR_NOSEARCH | SLR_NOTRACK | SLR_NOLINKINFO))) {
        WCHAR path[MAX_PATH];
        // SLGP_SHORTPATH asks for the target's short form of the path.
        if (SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, SLGP_SHORTPATH))) target = String(path);
    }
    if (file) file->Release();
    if (link) link->Release();
    // Uninitialised only after an initialisation of our own.
    if (SUCCEEDED(init)) CoUninitialize();
    return target;
}

String FileSystem::DesktopFolder() { return KnownFolder(CSIDL_DESKTOPDIRECTORY); }
String FileSystem::DocumentsFolder() { return KnownFolder(CSIDL_PERSONAL); }
String FileSystem::MusicFolder() { return KnownFolder(CSIDL_MYMUSIC); }
String FileSystem::VideoFolder() { return KnownFolder(CSIDL_MYVIDEO); }
String FileSystem::PicturesFolder() { return KnownFolder(CSIDL_MYPICTURES); }
String FileSystem::StartMenuFolder() { return KnownFolder(CSIDL_STARTMENU); }
String FileSystem::CommonStartMenuFolder() { return KnownFolder(CSIDL_COMMON_STARTMENU); }
String FileSystem::LocalAppDataFolder() { return KnownFolder(CSIDL_LOCAL_APPDATA); }
String FileSystem::CommonAppDataFolder() { return KnownFolder(CSIDL_COMMON_APPDATA); }
String FileSystem::SystemFolder() { return KnownFolder(CSIDL_SYSTEM); }
String FileSystem::ProgramFilesFolder() { return KnownFolder(CSIDL_PROGRAM_FILES); }
String FileSystem::CommonDocumentsFolder() { return KnownFolder(CSIDL_COMMON_DOCUMENTS); }
String FileSystem::CommonMusicFolder() { return KnownFolder(CSIDL_COMMON_MUSIC); }
String FileSystem::CommonPicturesFolder() { return KnownFolder(CSIDL_COMMON_PICTURES); }
String FileSystem::CommonVideoFolder() { return KnownFolder(CSIDL_COMMON_VIDEO); }
String FileSystem::LocalCacheFolder() { return Below(LocalAppDataFolder(), "Cache"); }
String FileSystem::CommonCacheFolder() { return Below(CommonAppDataFolder(), "Cache"); }

String FileSystem::LogsFolder() {
    String base = LocalAppDataFolder();
    if (base.IsEmpty()) base = CommonAppDataFolder();
    // Falls back to the all-users data folder when the per-user one is unavailable; empty when
    // both are.
    return Below(base, "Logs");
}

String FileSystem::UserProfileFolder() { return ExpandedVariable(u"%USERPROFILE%"); }

String FileSystem::DownloadsFolder() { return Below(UserProfileFolder(), "Downloads"); }

String FileSystem::ProgramFilesX86Folder() {
    String folder = ExpandedVariable(u"%ProgramFiles(x86)%");
    // When %ProgramFiles(x86)% is unset, %ProgramFiles% is used.
    return folder.IsEmpty() ? ExpandedVariable(u"%ProgramFiles%") : folder;
}

// Empty when %ProgramW6432% is not set.
String FileSystem::ProgramFiles64Folder() { return ExpandedVariable(u"%ProgramW6432%"); }
}  // namespace Sxi
