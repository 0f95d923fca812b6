#pragma once
// What a portable test needs to know of the platform it is built for (SXI_PLATFORM_WIN or
// SXI_PLATFORM_MAC): a machine of that platform, a scratch folder on it, and the names under which
// the platform's calls fail (the simulated machine's failure points and the errors they report).
//
//   platform::ScopedMachine machine;                      // Windows 7, or Mac OS X 10.6.8
//   Sxi::String path = platform::Scratch("update.zip");   // a path in the machine's scratch folder
//   platform::Fail(*machine, platform::kReadFails, 1);     // the next read of a file fails
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/sim/Machine.h"
#if SXI_PLATFORM_MAC
#include "host/sim/MacDisk.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/MacLibraries.h"
#endif
#if SXI_PLATFORM_WIN
#include "host/win/library.h"
#endif
#include "sxi/core/String.h"

namespace platform {

#if SXI_PLATFORM_MAC
constexpr bool kIsMac = true;
#else
constexpr bool kIsMac = false;
#endif
constexpr bool kIsWindows = !kIsMac;

// A failure point of the platform's stand-in and the error it answers there.
struct FailurePoint {
    const char* name;
    uint32_t error;
};

#if SXI_PLATFORM_MAC
// errno values of the C library the Mac stand-in reports.
constexpr FailurePoint kOpenFails{"open", 13};           // EACCES
constexpr FailurePoint kReadFails{"read", 5};            // EIO
constexpr FailurePoint kWriteFails{"write", 28};         // ENOSPC
constexpr FailurePoint kCreateFolderFails{"mkdir", 13};  // EACCES
constexpr FailurePoint kDeleteFails{"unlink", 13};       // EACCES
constexpr FailurePoint kNewGuidFails{"CFUUIDCreate", 0};
constexpr FailurePoint kRandomFails{"open", 2};          // /dev/urandom missing: ENOENT
#else
// Windows error codes.
constexpr FailurePoint kOpenFails{"CreateFileW", 5};              // ERROR_ACCESS_DENIED
constexpr FailurePoint kReadFails{"ReadFile", 30};                // ERROR_READ_FAULT
constexpr FailurePoint kWriteFails{"WriteFile", 112};             // ERROR_DISK_FULL
constexpr FailurePoint kCreateFolderFails{"CreateDirectoryW", 5};  // ERROR_ACCESS_DENIED
constexpr FailurePoint kDeleteFails{"SHFileOperationW", 5};       // the shell's delete fails
constexpr FailurePoint kNewGuidFails{"CoCreateGuid", 0x8007000Eu};  // E_OUTOFMEMORY
constexpr FailurePoint kRandomFails{"CryptGenRandom", 0x80090020u};  // NTE_FAIL
#endif

// A system library that programs load at run time, not loaded before, and one of its exports.
#if SXI_PLATFORM_MAC
constexpr const char* kLoadableLibrary = "/System/Library/Frameworks/IOKit.framework/IOKit";
constexpr const char* kLoadableSymbol = "IOPSCopyPowerSourcesInfo";
#else
constexpr const char* kLoadableLibrary = "user32.dll";
constexpr const char* kLoadableSymbol = "RegisterPowerSettingNotification";
#endif

// Whether the current machine's program has the library loaded.
inline bool IsLibraryLoaded(const char* library) {
#if SXI_PLATFORM_MAC
    return sim::Machine::Current().State<sim::MacLibraries>().Loads(library) > 0;
#else
    std::u16string name(library, library + std::char_traits<char>::length(library));
    return GetModuleHandleW(name.c_str()) != nullptr;
#endif
}

// The point fails `times` times (sim::Failures::kAlways: every time) after `skip` calls pass.
inline void Fail(sim::Machine& machine, const FailurePoint& point, int times, int skip = 0) {
    machine.failures().Fail(point.name, point.error, times, skip);
}

// Makes a machine of this platform: a Windows 7 SP1 64-bit computer (the simulated machine's
// default), or a Mac with Mac OS X 10.6.8.
inline std::shared_ptr<sim::Machine> NewMachine() {
    auto machine = std::make_shared<sim::Machine>();
#if SXI_PLATFORM_MAC
    machine->os.kind = sim::OsKind::Mac;
    machine->os.major = 10;
    machine->os.minor = 6;
    machine->os.build = 8;  // the maintenance release, until the machine has a field of its own
    machine->os.servicePackMajor = 0;
    machine->os.servicePackMinor = 0;
    machine->os.servicePackText.clear();
    machine->os.is64Bit = true;
#endif
    return machine;
}

// Makes the machine's user an administrator or not: on the Mac, the console user joins or leaves
// the admin group, which the directory made from the machine's user when it was first asked.
inline void SetAdministrator(sim::Machine& machine, bool administrator) {
    machine.user.isAdministrator = administrator;
#if SXI_PLATFORM_MAC
    auto& identity = machine.State<sim::MacIdentity>();
    const std::string name = identity.Console().name;
    for (sim::MacGroup& group : identity.groups) {
        if (group.gid != sim::MacIdentity::kAdmin) continue;
        std::erase(group.members, name);
        if (administrator) group.members.push_back(name);
    }
#endif
}

// A machine of this platform made current for the object's lifetime.
class ScopedMachine : public sim::ScopedMachine {
public:
    ScopedMachine() : sim::ScopedMachine(NewMachine()) {}
};

// A path in the machine's scratch folder ("C:\Scratch" on Windows, "/private/tmp/Scratch" on the
// Mac), as the simulated machine's own calls take it (disk().WriteFile, CreateFolder...); `name`
// uses '/' between its parts, which becomes the platform's separator. An empty name is the folder.
inline std::string ScratchMachinePath(const std::string& name = std::string()) {
    std::string path = kIsMac ? "/private/tmp/Scratch" : "C:\\Scratch";
    if (name.empty()) return path;
    path += kIsMac ? '/' : '\\';
    for (char c : name) path += (c == '/' && !kIsMac) ? '\\' : c;
    return path;
}

// The same path as a Sxi::String, for the library's calls.
inline Sxi::String Scratch(const std::string& name = std::string()) {
    std::string path = ScratchMachinePath(name);
    return Sxi::String::FromUtf8(path.data(), static_cast<int32_t>(path.size()));
}

// A test's own work on the machine's disk (the Windows disk, or the Mac's), without the checks
// of the system's calls: folders are made as needed. The host paths are for reference tools that
// read or write the machine's files directly.
inline std::filesystem::path CreateMachineFolder(sim::Machine& machine, const std::string& path) {
#if SXI_PLATFORM_MAC
    // Made for the console user, as the user's own scratch files are.
    sim::MacNodeOptions options;
    options.uid = 501;
    options.gid = 20;
    return machine.State<sim::MacDisk>().CreateFolder(path, options);
#else
    return machine.disk().CreateFolder(path);
#endif
}

inline std::filesystem::path WriteMachineFile(sim::Machine& machine, const std::string& path, std::string_view bytes) {
#if SXI_PLATFORM_MAC
    return machine.State<sim::MacDisk>().WriteFile(path, bytes);
#else
    return machine.disk().WriteFile(path, bytes);
#endif
}

inline std::optional<std::string> ReadMachineFile(sim::Machine& machine, const std::string& path) {
#if SXI_PLATFORM_MAC
    return machine.State<sim::MacDisk>().ReadFile(path);
#else
    return machine.disk().ReadFile(path);
#endif
}

// Where a machine path lies on the host (its folder must exist).
inline std::filesystem::path MachineHostPath(sim::Machine& machine, const std::string& path) {
#if SXI_PLATFORM_MAC
    return machine.State<sim::MacDisk>().Resolve(path, sim::MacCredentials{0, 0, {0}}, sim::Follow::Last).host;
#else
    return machine.disk().Resolve(path).host;
#endif
}

// The scratch folder on the host (created when missing), for reference tools that read or write
// the machine's files directly.
inline std::filesystem::path ScratchHostFolder(sim::Machine& machine) {
    return CreateMachineFolder(machine, ScratchMachinePath());
}

// The call that flushes a file's writes to the system (counted by the machine's failure switches).
constexpr const char* kFlushPoint = kIsMac ? "fflush" : "FlushFileBuffers";

// The platform's line end in a text file of one-byte units.
constexpr const char* kLineEnd = kIsMac ? "\n" : "\r\n";

}  // namespace platform
