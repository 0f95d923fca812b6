#include "host/win/library.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/SystemUpdates.h"
#include "host/win/imageresources.h"
#include "host/win/inject.h"
#include "host/win/librarysearch.h"
#include "host/win/wide.h"

namespace hostwin {
namespace {

// Module handles are made-up addresses: the program's own module, one per library of the table,
// and one per library file of the disk that was ever loaded.
constexpr uintptr_t kProgramModule = 0x00400000;
constexpr uintptr_t kFirstDiskLibrary = 0x60000000;
constexpr uintptr_t kFirstLibrary = 0x70000000;
constexpr uintptr_t kLibraryStride = 0x00100000;

// Libraries that every process has loaded from its start.
bool AlwaysLoaded(const std::string& name) { return name == "kernel32.dll" || name == "ntdll.dll"; }

// The process's modules by their lower-case file name ("uxtheme.dll"): a library named without a
// folder is the module of that name once one is loaded, wherever it came from.
struct LoadedLibraries {
    struct Module {
        std::string path;
        bool system = false;  // a library of the table, from the system folder
        int count = 0;
    };
    std::mutex mutex;
    std::map<std::string, Module> modules;
    std::vector<std::string> diskPaths;  // every library file of the disk loaded so far: a handle each
    std::vector<LibraryLoad> loads;
};

std::string LibraryLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool HasFolder(const std::string& text) { return text.find_first_of("\\/") != std::string::npos; }

// "C:\Windows\system32\KERNEL32" -> "kernel32.dll"
std::string LibraryName(LPCWSTR fileName) {
    std::string name = LibraryLower(ToUtf8(fileName));
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (!name.empty() && name.back() == '.') name.pop_back();  // "name." asks for no extension
    else if (name.find('.') == std::string::npos) name += ".dll";
    return name;
}

// The libraries of the table in handle order.
std::map<std::string, int> LibraryOrder() {
    size_t count = 0;
    const LibraryExport* exports = Exports(count);
    std::map<std::string, int> order;
    for (size_t i = 0; i < count; ++i) order.emplace(exports[i].library, static_cast<int>(order.size()));
    return order;
}

// Index of a library of the table, or -1.
int LibraryIndex(const std::string& name) {
    const std::map<std::string, int> order = LibraryOrder();
    auto it = order.find(name);
    return it == order.end() ? -1 : it->second;
}

std::string LibraryOfHandle(HMODULE module) {
    uintptr_t value = reinterpret_cast<uintptr_t>(module);
    if (value < kFirstLibrary || (value - kFirstLibrary) % kLibraryStride) return {};
    int index = static_cast<int>((value - kFirstLibrary) / kLibraryStride);
    for (auto& [name, i] : LibraryOrder())
        if (i == index) return name;
    return {};
}

HMODULE HandleOf(int index) { return reinterpret_cast<HMODULE>(kFirstLibrary + static_cast<uintptr_t>(index) * kLibraryStride); }

HMODULE DiskHandleOf(size_t index) {
    return reinterpret_cast<HMODULE>(kFirstDiskLibrary + static_cast<uintptr_t>(index) * kLibraryStride);
}

// The machine's Windows is the release or a later one.
bool HasRelease(const sim::Machine& machine, WindowsRelease since) {
    return machine.os.major > since.major || (machine.os.major == since.major && machine.os.minor >= since.minor);
}

// The export is there: from its release on, or on an earlier one with the update that brings it.
bool ExportPresent(sim::Machine& machine, const LibraryExport& entry) {
    if (HasRelease(machine, entry.since)) return true;
    size_t count = 0;
    const UpdatedExport* updated = UpdatedExports(count);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(updated[i].library, entry.library) == 0 && std::strcmp(updated[i].name, entry.name) == 0 &&
            HasRelease(machine, updated[i].from) && machine.State<sim::SystemUpdates>().Has(updated[i].update))
            return true;
    return false;
}

// A library of the table that the machine's system folder has.
bool InSystemFolder(const sim::Machine& machine, const std::string& name) {
    return LibraryIndex(name) >= 0 && machine.libraries.HasLibrary(name);
}

// The loaded module of that name (kernel32 and ntdll always), or nothing.
std::optional<LoadedLibraries::Module> LoadedModule(sim::Machine& machine, const std::string& name) {
    auto& loaded = machine.State<LoadedLibraries>();
    std::lock_guard lock(loaded.mutex);
    auto it = loaded.modules.find(name);
    if (it != loaded.modules.end() && it->second.count > 0) return it->second;
    if (AlwaysLoaded(name)) return LoadedLibraries::Module{machine.Folder("system") + "\\" + name, true, 1};
    return std::nullopt;
}

// The loaded module behind a handle: its name and record, or nothing for a handle of no module.
std::optional<std::pair<std::string, LoadedLibraries::Module>> ModuleOfHandle(sim::Machine& machine, HMODULE handle) {
    std::string name = LibraryOfHandle(handle);
    if (!name.empty()) {
        auto module = LoadedModule(machine, name);
        if (!module || !module->system) return std::nullopt;
        return std::make_pair(name, *module);
    }
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if (value < kFirstDiskLibrary || value >= kFirstLibrary || (value - kFirstDiskLibrary) % kLibraryStride)
        return std::nullopt;
    const size_t index = (value - kFirstDiskLibrary) / kLibraryStride;
    auto& loaded = machine.State<LoadedLibraries>();
    std::lock_guard lock(loaded.mutex);
    if (index >= loaded.diskPaths.size()) return std::nullopt;
    for (auto& [moduleName, module] : loaded.modules)
        if (!module.system && module.count > 0 && module.path == loaded.diskPaths[index])
            return std::make_pair(moduleName, module);
    return std::nullopt;
}

// Where a library comes from: a name alone is the loaded module of that name, or else searched
// (host/win/librarysearch.h); a path names the system folder's library or a file of the disk.
std::optional<FoundLibrary> Locate(sim::Machine& machine, const std::string& text, const std::string& name) {
    auto inSystemFolder = [&](const std::string& library) { return InSystemFolder(machine, library); };
    if (!HasFolder(text)) {
        if (auto module = LoadedModule(machine, name)) return FoundLibrary{module->path, module->system};
        return SearchLibrary(machine, name, inSystemFolder);
    }
    const std::string system = machine.Folder("system");
    if (LibraryLower(text.substr(0, text.find_last_of("\\/"))) == LibraryLower(system) && inSystemFolder(name))
        return FoundLibrary{system + "\\" + name, true};
    if (machine.disk().Exists(text)) return FoundLibrary{text, false};
    return std::nullopt;
}

// Counts a load of the library found; the first load of a name makes it the process's module.
HMODULE Load(sim::Machine& machine, const std::string& name, const FoundLibrary& found) {
    auto& loaded = machine.State<LoadedLibraries>();
    std::lock_guard lock(loaded.mutex);
    LoadedLibraries::Module& module = loaded.modules[name];
    if (module.count == 0) {
        module.path = found.path;
        module.system = found.system;
    }
    ++module.count;
    loaded.loads.push_back(LibraryLoad{name, module.path});
    if (module.system) return HandleOf(LibraryIndex(name));
    auto it = std::find(loaded.diskPaths.begin(), loaded.diskPaths.end(), module.path);
    if (it == loaded.diskPaths.end()) it = loaded.diskPaths.insert(loaded.diskPaths.end(), module.path);
    return DiskHandleOf(static_cast<size_t>(it - loaded.diskPaths.begin()));
}

}  // namespace

std::vector<LibraryLoad> LibraryLoads() {
    auto& loaded = sim::Machine::Current().State<LoadedLibraries>();
    std::lock_guard lock(loaded.mutex);
    return loaded.loads;
}

}  // namespace hostwin

using namespace hostwin;

HMODULE LoadLibraryW(LPCWSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (Injected("LoadLibraryW")) return nullptr;
    sim::Machine& machine = sim::Machine::Current();
    const std::string name = LibraryName(fileName);
    std::optional<FoundLibrary> found = Locate(machine, ToUtf8(fileName), name);
    if (!found) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return Load(machine, name, *found);
}

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags) {
    constexpr DWORD kResourceOnly = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE;
    if (file || !fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!(flags & kResourceOnly)) return LoadLibraryW(fileName);
    if (Injected("LoadLibraryExW")) return nullptr;
    return LoadResourceOnlyModule(fileName, (flags & LOAD_LIBRARY_AS_IMAGE_RESOURCE) != 0);
}

BOOL FreeLibrary(HMODULE module) {
    if (IsResourceOnlyModule(module)) return FreeResourceOnlyModule(module);
    sim::Machine& machine = sim::Machine::Current();
    auto found = ModuleOfHandle(machine, module);
    if (!found) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    auto& loaded = machine.State<LoadedLibraries>();
    std::lock_guard lock(loaded.mutex);
    auto it = loaded.modules.find(found->first);
    // kernel32 and ntdll stay with the process whatever is freed.
    if (it != loaded.modules.end() && it->second.count > 0) --it->second.count;
    return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (!moduleName) return reinterpret_cast<HMODULE>(kProgramModule);
    sim::Machine& machine = sim::Machine::Current();
    const std::string name = LibraryName(moduleName);
    auto module = LoadedModule(machine, name);
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (module->system) return HandleOf(LibraryIndex(name));
    auto& loaded = machine.State<LoadedLibraries>();
    std::lock_guard lock(loaded.mutex);
    auto it = std::find(loaded.diskPaths.begin(), loaded.diskPaths.end(), module->path);
    return DiskHandleOf(static_cast<size_t>(it - loaded.diskPaths.begin()));
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (Injected("GetProcAddress")) return nullptr;
    sim::Machine& machine = sim::Machine::Current();
    auto found = ModuleOfHandle(machine, module);
    if (!found) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // A library file of the disk has no exports the stand-in knows; that it was loaded is what
    // counts, as its code runs on the real system as it loads.
    const std::string& name = found->first;
    if (!found->second.system) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // An ordinal (a value below 0x10000 in place of a name) stands for the export it is listed with.
    if (procName && reinterpret_cast<uintptr_t>(procName) < 0x10000) {
        uintptr_t ordinal = reinterpret_cast<uintptr_t>(procName);
        size_t ordinalCount = 0;
        const LibraryOrdinal* ordinals = Ordinals(ordinalCount);
        procName = nullptr;
        for (size_t i = 0; i < ordinalCount; ++i)
            if (name == ordinals[i].library && ordinals[i].ordinal == ordinal) procName = ordinals[i].name;
    }
    if (!procName || !machine.libraries.HasExport(name, procName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    size_t count = 0;
    const LibraryExport* exports = Exports(count);
    for (size_t i = 0; i < count; ++i)
        if (exports[i].name && name == exports[i].library && std::strcmp(exports[i].name, procName) == 0 &&
            ExportPresent(machine, exports[i]))
            return exports[i].address;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    sim::Machine& machine = sim::Machine::Current();
    std::string path;
    if (!module || reinterpret_cast<uintptr_t>(module) == kProgramModule) {
        path = machine.ExecutablePath();
    } else {
        auto found = ModuleOfHandle(machine, module);
        if (!found) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = found->second.path;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string text = FromUtf8(path);
    if (text.size() < size) {
        std::memcpy(fileName, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(text.size());
    }
    if (machine.os.IsVistaOrLater()) {
        std::memcpy(fileName, text.data(), (size - 1) * sizeof(WCHAR));
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, text.data(), size * sizeof(WCHAR));
    SetLastError(ERROR_SUCCESS);
    return size;
}
