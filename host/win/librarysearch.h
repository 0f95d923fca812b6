#pragma once
// Where the Windows stand-in's loader looks for a library named without a folder (LoadLibraryW,
// host/win/library.h), and the calls that change that for the process.
//
// Kept from the platform: a library loaded already under the name is taken again; the system's
// known libraries are taken from the system folder only; any other is looked for, by default, in
// the program's folder, then the folder SetDllDirectoryW gave, the system folder, the Windows
// folder and, unless SetDllDirectoryW gave a folder or "", the current folder: the first that holds
// it. SetDefaultDllDirectories replaces that order for the whole process: SYSTEM32 the system folder
// alone, APPLICATION_DIR the program's folder, USER_DIRS the folder SetDllDirectoryW gave,
// DEFAULT_DIRS all three; no flag or another is ERROR_INVALID_PARAMETER. It came with Windows 8, and
// to Vista and 7 with the update KB2533623 (sim::SystemUpdates); XP never has it, so callers bind it
// by name (host/win/exports.cpp), as they do SetDllDirectoryW (from XP with Service Pack 1), whose
// null takes its folder away and puts the current folder back. The system folder holds the
// stand-in's own libraries that the machine has (host/win/exports.cpp); every other folder, the
// files of the simulated disk.
// Not kept: the 16-bit system folder and the folders of PATH, side-by-side assemblies,
// AddDllDirectory, the search flags of LoadLibraryExW.
//
// Failure switches: "SetDefaultDllDirectories", "SetDllDirectoryW".
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/types.h"

constexpr DWORD LOAD_LIBRARY_SEARCH_APPLICATION_DIR = 0x00000200;
constexpr DWORD LOAD_LIBRARY_SEARCH_USER_DIRS = 0x00000400;
constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x00000800;
constexpr DWORD LOAD_LIBRARY_SEARCH_DEFAULT_DIRS = 0x00001000;

BOOL SetDefaultDllDirectories(DWORD directoryFlags);
BOOL SetDllDirectoryW(LPCWSTR pathName);

namespace hostwin {

// Whether the machine's system treats the library (lower case, with ".dll") as one of its known
// libraries.
bool IsKnownLibrary(const sim::Machine& machine, const std::string& name);

// The folders searched for a library named without a folder that is not a known one, in order
// (machine paths).
std::vector<std::string> LibrarySearchFolders(sim::Machine& machine);

// Where a library named without a folder is found: the path of its file and whether that is a
// library of the system folder (`inSystemFolder` answers whether the machine's system folder has
// one of that name); nothing when no folder holds it.
struct FoundLibrary {
    std::string path;
    bool system = false;
};
std::optional<FoundLibrary> SearchLibrary(sim::Machine& machine, const std::string& name,
                                          const std::function<bool(const std::string&)>& inSystemFolder);

}  // namespace hostwin
