// Where the Windows stand-in's loader looks for libraries named without a folder.
#include "host/win/librarysearch.h"

#include <algorithm>
#include <mutex>

#include "host/win/inject.h"
#include "host/win/wide.h"

namespace hostwin {

namespace {

// The known libraries of every supported release (the system's own list also names a few the
// program never loads): they always come from the system folder.
constexpr const char* kKnownEverywhere[] = {
    "advapi32.dll", "comdlg32.dll", "gdi32.dll",   "imagehlp.dll", "kernel32.dll", "ntdll.dll", "ole32.dll",
    "oleaut32.dll", "rpcrt4.dll",   "shell32.dll", "urlmon.dll",   "user32.dll",   "wininet.dll", "wldap32.dll",
};
// Known on XP only.
constexpr const char* kKnownOnXp[] = {"lz32.dll", "version.dll"};
// Known from Windows 7 on (what Vista added of them is not told apart).
constexpr const char* kKnownFromWindows7[] = {
    "imm32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll",    "psapi.dll",
    "sechost.dll", "setupapi.dll", "shlwapi.dll", "usp10.dll", "ws2_32.dll",
};

// Compares exactly, so the name must already be lower case with ".dll"; for example "Kernel32.dll"
// is not found in any list.
template <size_t N>
bool Listed(const char* const (&names)[N], const std::string& name) {
    return std::any_of(std::begin(names), std::end(names), [&](const char* known) { return name == known; });
}

// What the process set: SetDefaultDllDirectories' flags (0: none) and SetDllDirectoryW's folder.
struct SearchSettings {
    // Guards both fields; readers copy them under the lock and then work without it.
    std::mutex mutex;
    DWORD defaultDirectories = 0;
    // No value means never set, or reset by a null path; an empty string means
    // SetDllDirectoryW(""), which removes the current folder from the search but adds no folder of
    // its own.
    std::optional<std::string> dllDirectory;
};

// Each simulated machine keeps its own settings in its state, so one machine's calls do not change
// another's search.
SearchSettings& Settings(sim::Machine& machine) { return machine.State<SearchSettings>(); }

// Lowers ASCII letters only and leaves every other character as it is; it is enough for comparing
// folder paths without regard to case.
std::string SearchLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Everything before the last slash or backslash: "C:\app\prog.exe" gives "C:\app". A path with no
// separator gives an empty folder, which SearchLibrary skips.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Adds a backslash only when the folder does not already end in one: "C:\app" and "C:\app\" both
// give "C:\app\x.dll".
std::string Joined(const std::string& folder, const std::string& name) {
    return !folder.empty() && (folder.back() == '\\' || folder.back() == '/') ? folder + name : folder + "\\" + name;
}

}  // namespace

// Major 5 (XP) adds only the XP list. Major 6 minor 0 (Vista) adds neither extra list, and 6.1 or
// later adds the Windows 7 list. For example, "version.dll" is known on 5.1 but not on 6.1.
bool IsKnownLibrary(const sim::Machine& machine, const std::string& name) {
    if (Listed(kKnownEverywhere, name)) return true;
    if (machine.os.major < 6) return Listed(kKnownOnXp, name);
    const bool windows7OrLater = machine.os.major > 6 || machine.os.minor >= 1;
    return windows7OrLater && Listed(kKnownFromWindows7, name);
}

std::vector<std::string> LibrarySearchFolders(sim::Machine& machine) {
    DWORD flags = 0;
    std::optional<std::string> dllDirectory;
    {
        SearchSettings& settings = Settings(machine);
        std::lock_guard lock(settings.mutex);
        flags = settings.defaultDirectories;
        dllDirectory = settings.dllDirectory;
    }
    const std::string program = FolderOf(machine.ExecutablePath());
    const std::string system = machine.Folder("system");
    // An empty folder from SetDllDirectoryW("") is never added as a folder to search.
    const bool userFolder = dllDirectory && !dllDirectory->empty();
    std::vector<std::string> folders;
    // Any flags replace the default order entirely, and the Windows and current folders never
    // appear here. SYSTEM32 alone gives just the system folder; DEFAULT_DIRS gives the program's
    // folder, the user folder if one is set, and the system folder.
    if (flags) {
        const bool all = (flags & LOAD_LIBRARY_SEARCH_DEFAULT_DIRS) != 0;
        if (all || (flags & LOAD_LIBRARY_SEARCH_APPLICATION_DIR)) folders.push_back(program);
        if ((all || (flags & LOAD_LIBRARY_SEARCH_USER_DIRS)) && userFolder) folders.push_back(*dllDirectory);
        if (all || (flags & LOAD_LIBRARY_SEARCH_SYSTEM32)) folders.push_back(system);
        return folders;
    }
    folders.push_back(program);
    if (userFolder) folders.push_back(*dllDirectory);
    folders.push_back(system);
    folders.push_back(machine.Folder("windows"));
    // The current folder comes last (the system's safe search order), and not at all once
    // SetDllDirectoryW has been given a folder or "".
    if (!dllDirectory) folders.push_back(machine.CurrentDirectory());
    return folders;
}

// A known library never looks at the disk: if the system folder lacks it, the search fails rather
// than trying other folders. For any other library, the system folder is recognized without regard
// to case and answered by inSystemFolder first. When that says no, the disk is still checked at
// the system path.
std::optional<FoundLibrary> SearchLibrary(sim::Machine& machine, const std::string& name,
                                          const std::function<bool(const std::string&)>& inSystemFolder) {
    const std::string system = machine.Folder("system");
    if (IsKnownLibrary(machine, name)) {
        if (!inSystemFolder(name)) return std::nullopt;
        return FoundLibrary{Joined(system, name), true};
    }
    for (const std::string& folder : LibrarySearchFolders(machine)) {
        // Skips an empty folder, such as FolderOf of an executable path that has no separator.
        if (folder.empty()) continue;
        if (SearchLower(folder) == SearchLower(system) && inSystemFolder(name)) return FoundLibrary{Joined(system, name), true};
        const std::string path = Joined(folder, name);
        if (machine.disk().Exists(path)) return FoundLibrary{path, false};
    }
    return std::nullopt;
}

}  // namespace hostwin

// When the failure switch fires, this returns FALSE before any check and leaves the settings as
// they were. Zero, or any bit outside the four flags, fails with ERROR_INVALID_PARAMETER and also
// keeps the previous flags.
BOOL SetDefaultDllDirectories(DWORD directoryFlags) {
    if (hostwin::Injected("SetDefaultDllDirectories")) return FALSE;
    constexpr DWORD kAllowed = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_USER_DIRS |
                               LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
    if (directoryFlags == 0 || (directoryFlags & ~kAllowed)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    hostwin::SearchSettings& settings = hostwin::Settings(sim::Machine::Current());
    std::lock_guard lock(settings.mutex);
    settings.defaultDirectories = directoryFlags;
    return TRUE;
}

// Stores any string as given, "" included, with no check of the path. A null path clears the
// setting, which puts the current folder back at the end of the default order.
BOOL SetDllDirectoryW(LPCWSTR pathName) {
    if (hostwin::Injected("SetDllDirectoryW")) return FALSE;
    hostwin::SearchSettings& settings = hostwin::Settings(sim::Machine::Current());
    std::lock_guard lock(settings.mutex);
    if (pathName)
        settings.dllDirectory = hostwin::ToUtf8(pathName);
    else
        settings.dllDirectory.reset();
    return TRUE;
}
