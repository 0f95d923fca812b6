#include "host/win/library.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/imageresources.h"
#include "host/win/inject.h"
#include "host/win/wide.h"

namespace hostwin {
namespace {

// Module handles are made-up addresses: the program's own module, then one per known library.
constexpr uintptr_t kProgramModule = 0x00400000;
constexpr uintptr_t kFirstLibrary = 0x70000000;
constexpr uintptr_t kLibraryStride = 0x00100000;

// Libraries that every process has loaded from its start.
bool AlwaysLoaded(const std::string& name) { return name == "kernel32.dll" || name == "ntdll.dll"; }

struct LoadedLibraries {
    std::mutex mutex;
    std::map<std::string, int> counts;
};

std::string LibraryLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// "C:\Windows\system32\KERNEL32" -> "kernel32.dll"
std::string LibraryName(LPCWSTR fileName) {
    std::string name = LibraryLower(ToUtf8(fileName));
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (!name.empty() && name.back() == '.') name.pop_back();  // "name." asks for no extension
    else if (name.find('.') == std::string::npos) name += ".dll";
    return name;
}

// Index of a known library, or -1.
int LibraryIndex(const std::string& name) {
    size_t count = 0;
    const LibraryExport* exports = Exports(count);
    std::map<std::string, int> order;
    for (size_t i = 0; i < count; ++i) order.emplace(exports[i].library, static_cast<int>(order.size()));
    auto it = order.find(name);
    return it == order.end() ? -1 : it->second;
}

std::string LibraryOfHandle(HMODULE module) {
    uintptr_t value = reinterpret_cast<uintptr_t>(module);
    if (value < kFirstLibrary || (value - kFirstLibrary) % kLibraryStride) return {};
    int index = static_cast<int>((value - kFirstLibrary) / kLibraryStride);
    size_t count = 0;
    const LibraryExport* exports = Exports(count);
    std::map<std::string, int> order;
    for (size_t i = 0; i < count; ++i) order.emplace(exports[i].library, static_cast<int>(order.size()));
    for (auto& [name, i] : order)
        if (i == index) return name;
    return {};
}

// The machine's Windows is the release or a later one.
bool HasRelease(const sim::Machine& machine, WindowsRelease since) {
    return machine.os.major > since.major || (machine.os.major == since.major && machine.os.minor >= since.minor);
}

HMODULE HandleOf(int index) { return reinterpret_cast<HMODULE>(kFirstLibrary + static_cast<uintptr_t>(index) * kLibraryStride); }

bool IsLoaded(sim::Machine& machine, const std::string& name) {
    if (AlwaysLoaded(name)) return true;
    auto& loaded = machine.State<LoadedLibraries>();
    std::lock_guard lock(loaded.mutex);
    auto it = loaded.counts.find(name);
    return it != loaded.counts.end() && it->second > 0;
}

}  // namespace
}  // namespace hostwin

using namespace hostwin;

HMODULE LoadLibraryW(LPCWSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (Injected("LoadLibraryW")) return nullptr;
    sim::Machine& machine = sim::Machine::Current();
    std::string name = LibraryName(fileName);
    int index = LibraryIndex(name);
    if (index < 0 || !machine.libraries.HasLibrary(name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    auto& loaded = machine.State<LoadedLibraries>();
    std::lock_guard lock(loaded.mutex);
    ++loaded.counts[name];
    return HandleOf(index);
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
    std::string name = LibraryOfHandle(module);
    if (name.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    auto& loaded = sim::Machine::Current().State<LoadedLibraries>();
    std::lock_guard lock(loaded.mutex);
    auto it = loaded.counts.find(name);
    if (it == loaded.counts.end() || it->second == 0) {
        if (AlwaysLoaded(name)) return TRUE;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    --it->second;
    return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (!moduleName) return reinterpret_cast<HMODULE>(kProgramModule);
    sim::Machine& machine = sim::Machine::Current();
    std::string name = LibraryName(moduleName);
    int index = LibraryIndex(name);
    if (index < 0 || !machine.libraries.HasLibrary(name) || !IsLoaded(machine, name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return HandleOf(index);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (Injected("GetProcAddress")) return nullptr;
    sim::Machine& machine = sim::Machine::Current();
    std::string name = LibraryOfHandle(module);
    if (name.empty() || !IsLoaded(machine, name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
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
            HasRelease(machine, exports[i].since))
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
        std::string name = LibraryOfHandle(module);
        if (name.empty() || !IsLoaded(machine, name)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = machine.Folder("system") + "\\" + name;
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
