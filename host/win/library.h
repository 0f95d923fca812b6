#pragma once
// Dynamic libraries of the Windows stand-in. A system library is "loaded" from the stand-in's own
// table of system libraries and their exports (host/win/exports.cpp), as if from the system
// folder; the machine can lack a library or an export, and a function arrives with a release (on
// a simulated Windows XP the functions introduced with Vista are missing) or with a system update,
// so run-time binding by name reports ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND as the system
// does. A library named without a folder is looked for as the system's loader looks for it
// (host/win/librarysearch.h): a file of the simulated disk found first (one planted beside the
// program) is loaded instead of the system's, and the process's module of that name from then on.
// Such a file's exports are not kept (ERROR_PROC_NOT_FOUND): on the real system its code has run
// by the time LoadLibraryW returns. Every load is recorded with the file it came from.
#include <string>
#include <vector>

#include "host/win/types.h"

HMODULE LoadLibraryW(LPCWSTR fileName);
// With LOAD_LIBRARY_AS_DATAFILE, LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE or
// LOAD_LIBRARY_AS_IMAGE_RESOURCE the file at the path is mapped for its resources only (any image
// on the simulated disk; no code runs, GetProcAddress refuses the handle); a missing file fails
// with ERROR_MOD_NOT_FOUND, a file that is not an image with ERROR_BAD_EXE_FORMAT. Without these
// flags it is LoadLibraryW. The reserved file handle must be null.
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE = 0x00000040;
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags);
BOOL FreeLibrary(HMODULE module);
// A library that is loaded already (null: the program's own module); no reference is added.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// The module's path (null: the program's executable). A text that does not fit is cut to
// size - 1 units with a NUL and ERROR_INSUFFICIENT_BUFFER (before Vista: cut to size units
// without NUL); the return value is the units copied.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

namespace hostwin {

// The Windows release (major.minor) that introduced an export; {0, 0}: every release has it.
struct WindowsRelease {
    uint32_t major;
    uint32_t minor;
};
constexpr WindowsRelease kEveryRelease = {0, 0};
constexpr WindowsRelease kVista = {6, 0};
constexpr WindowsRelease kWindows8 = {6, 2};

// One export of a system library, as the stand-in offers it.
struct LibraryExport {
    const char* library;  // lower case, with ".dll"
    const char* name;
    FARPROC address;
    WindowsRelease since;
};
// The table of exports (host/win/exports.cpp); an entry with a null name only makes a library known.
const LibraryExport* Exports(size_t& count);

// Exports that a system update brings to releases before their own, from `from` on
// (sim::SystemUpdates holds the machine's updates).
struct UpdatedExport {
    const char* library;
    const char* name;
    WindowsRelease from;
    const char* update;  // "KB2533623"
};
const UpdatedExport* UpdatedExports(size_t& count);

// A library the loader loaded: its lower-case name and the machine path of its file.
struct LibraryLoad {
    std::string name;
    std::string path;
};
// Every load of the current machine's process so far, in order.
std::vector<LibraryLoad> LibraryLoads();

// Exports that are also bound by ordinal (GetProcAddress with the ordinal in place of the name).
struct LibraryOrdinal {
    const char* library;
    uint16_t ordinal;
    const char* name;  // the export of the same library it stands for
};
const LibraryOrdinal* Ordinals(size_t& count);

// The pointer of an export. (Function pointers of other types pass through void (*)(), the
// generic function type, in both directions: see ProcAs.)
template <class F>
FARPROC ExportOf(F* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

}  // namespace hostwin

// A bound function pointer as its real type: `auto f = ProcAs<BOOL(HANDLE, BOOL*)>(proc)`.
template <class F>
F* ProcAs(FARPROC proc) {
    return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(proc));
}
