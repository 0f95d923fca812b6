/*
 * Answers SHGetFolderPathW from the current machine's folder layout. FolderPath maps a folder
 * number to one of the machine's named folders, building some (Programs, Startup, Common Files) as
 * subfolders of another. The caller masks off the flag bits and converts the text to UTF-16. It
 * then resolves it to a host path to check that the folder exists, creates it or skips the check
 * as the flags ask, and writes it out.
 */
#include "host/win/shellfolders.h"

#include <cstring>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/filepaths.h"
#include "host/win/inject.h"
#include "host/win/wide.h"

namespace {

// An unknown number gives an empty text, which the caller answers with E_INVALIDARG.
std::string FolderPath(sim::Machine& machine, int csidl) {
    switch (csidl) {
        case CSIDL_DESKTOP:
        case CSIDL_DESKTOPDIRECTORY: return machine.Folder("desktop");
        case CSIDL_PROGRAMS: return machine.Folder("startMenu") + "\\Programs";
        case CSIDL_PERSONAL: return machine.Folder("documents");
        case CSIDL_STARTUP: return machine.Folder("startMenu") + "\\Programs\\Startup";
        case CSIDL_STARTMENU: return machine.Folder("startMenu");
        case CSIDL_MYMUSIC: return machine.Folder("music");
        case CSIDL_MYVIDEO: return machine.Folder("videos");
        case CSIDL_COMMON_STARTMENU: return machine.Folder("commonStartMenu");
        case CSIDL_COMMON_PROGRAMS: return machine.Folder("commonStartMenu") + "\\Programs";
        case CSIDL_COMMON_DESKTOPDIRECTORY: return machine.Folder("commonDesktop");
        case CSIDL_APPDATA: return machine.Folder("appData");
        case CSIDL_LOCAL_APPDATA: return machine.Folder("localAppData");
        case CSIDL_COMMON_APPDATA: return machine.Folder("commonAppData");
        case CSIDL_WINDOWS: return machine.Folder("windows");
        case CSIDL_SYSTEM: return machine.Folder("system");
        // Only on a 64-bit system is the 32-bit system folder windows\SysWOW64; otherwise it is
        // the system folder itself.
        case CSIDL_SYSTEMX86: return machine.os.is64Bit ? machine.Folder("windows") + "\\SysWOW64" : machine.Folder("system");
        case CSIDL_PROGRAM_FILES: return machine.ProgramFilesForProcess();
        case CSIDL_PROGRAM_FILESX86:
            // A 32-bit system has no separate x86 folder, so the plain program files folder is
            // given.
            return machine.os.is64Bit ? machine.Folder("programFilesX86") : machine.Folder("programFiles");
        case CSIDL_PROGRAM_FILES_COMMON: return machine.ProgramFilesForProcess() + "\\Common Files";
        case CSIDL_MYPICTURES: return machine.Folder("pictures");
        case CSIDL_PROFILE: return machine.Folder("profile");
        case CSIDL_COMMON_DOCUMENTS: return machine.Folder("commonDocuments");
        case CSIDL_COMMON_MUSIC: return machine.Folder("commonMusic");
        case CSIDL_COMMON_PICTURES: return machine.Folder("commonPictures");
        case CSIDL_COMMON_VIDEO: return machine.Folder("commonVideos");
        default: return {};
    }
}

}  // namespace

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD flags, LPWSTR path) {
    if (auto code = hostwin::InjectedCode("SHGetFolderPathW"))
        return static_cast<int32_t>(*code) < 0 ? static_cast<HRESULT>(*code) : HRESULT_FROM_WIN32(*code);
    // Only the two type values are accepted; past this check, current and default are answered
    // alike.
    if (!path || flags > SHGFP_TYPE_DEFAULT) return E_INVALIDARG;
    // The buffer is emptied first, so each later failure leaves an empty string.
    path[0] = 0;
    sim::Machine& machine = sim::Machine::Current();
    // The flag bits are masked off: CSIDL_APPDATA | CSIDL_FLAG_CREATE (0x801a) looks up 0x1a.
    std::string text = FolderPath(machine, folder & ~CSIDL_FLAG_MASK);
    if (text.empty()) return E_INVALIDARG;
    std::u16string wide = hostwin::FromUtf8(text);
    // The text plus its NUL must fit in MAX_PATH units, so its length must stay below MAX_PATH.
    if (wide.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    auto resolved = hostwin::ResolveWide(wide.c_str());
    if (!resolved) return HRESULT_FROM_WIN32(GetLastError());
    std::error_code error;
    // The error_code overloads report instead of throwing; a file standing at the path counts as
    // no folder.
    if (!std::filesystem::is_directory(resolved->host, error)) {
        if (folder & CSIDL_FLAG_CREATE) {
            std::filesystem::create_directories(resolved->host, error);
            // Any failure to create the folder is answered as ERROR_ACCESS_DENIED, whatever its
            // cause.
            if (error) return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
        } else if (!(folder & CSIDL_FLAG_DONT_VERIFY)) {
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        }
    }
    // Copies the terminating NUL too; the length check above keeps this within MAX_PATH units.
    std::memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return S_OK;
}
