#pragma once
// The simulated machine: the one world every platform stand-in (host/win, host/mac) reads and
// changes. A test builds its own machine (ScopedMachine), a program loads one from a scenario
// (host/sim/Scenario.h). Product code never includes this header; tests and tools use it to set
// up a situation, step the clock and inject failures or events.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/sim/Clock.h"
#include "host/sim/Disk.h"
#include "host/sim/Failures.h"
#include "host/sim/TimeZone.h"

namespace sim {

enum class OsKind { Windows, Mac };

struct OsIdentity {
    OsKind kind = OsKind::Windows;
    uint32_t major = 6, minor = 1, build = 7601;  // Windows 7 SP1 by default
    uint32_t servicePackMajor = 1, servicePackMinor = 0;
    std::string servicePackText = "Service Pack 1";
    uint32_t productType = 1;  // 1 workstation, 2 domain controller, 3 server
    bool is64Bit = true;       // the operating system; our programs are 32-bit on Windows

    // Windows Vista (6.0) or later: the user-account-control era with the newer folder layout.
    bool IsVistaOrLater() const { return major >= 6; }
};

struct UserIdentity {
    std::string name = "tester";
    std::string fullName;  // empty: the account has no full name
    bool isAdministrator = true;
    // From Vista on, an administrator runs with a filtered token unless elevated; the filtered
    // token is not counted as a member of the Administrators group.
    bool isElevated = true;
};

struct LocaleIdentity {
    uint32_t userLcid = 0x0409;    // en-US
    uint32_t systemLcid = 0x0409;
    std::vector<uint32_t> uiLanguages{0x0409};  // preferred user-interface languages, best first
};

// Facts about the computer itself (what a management query would report).
struct ComputerIdentity {
    std::string name = "CORVANE-TEST";
    std::string manufacturer = "Corvane Test Systems";
    std::string model = "Simulated PC";
    std::string systemType = "x64-based PC";
    std::string serialNumber = "SIM-0000-0001";
};

// The running program as the simulated system sees it. Its id and executable path are those of
// the own process in the machine's process table (host/sim/Processes.h).
struct ProcessIdentity {
    bool is32Bit = true;            // a 32-bit program (runs under Wow64 on a 64-bit system)
    std::string currentDirectory;   // empty: the executable's folder
};

// Dynamic libraries that the system lacks, or whose exports it lacks (an older release).
// Names are compared without regard to ASCII case.
struct LibrarySet {
    std::set<std::string> missing;                              // "wlanapi.dll"
    std::set<std::pair<std::string, std::string>> missingExports;  // {"kernel32.dll", "IsWow64Process"}
    // COM classes that are not registered, by their upper-case braced CLSID text.
    std::set<std::string> missingComClasses;

    void RemoveLibrary(std::string_view library);
    void RemoveExport(std::string_view library, std::string_view name);
    bool HasLibrary(std::string_view library) const;
    bool HasExport(std::string_view library, std::string_view name) const;
};

class Machine {
public:
    // A default machine whose root folder is a new temporary folder, removed with the machine.
    Machine();
    // A machine over an existing root folder, which is kept.
    explicit Machine(std::filesystem::path root);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine the stand-ins use. A default machine is made on first use.
    static Machine& Current();
    static std::shared_ptr<Machine> CurrentShared();
    // Makes `machine` current; returns the previous one.
    static std::shared_ptr<Machine> SetCurrent(std::shared_ptr<Machine> machine);

    Clock& clock() { return clock_; }
    Failures& failures() { return failures_; }
    Disk& disk() { return disk_; }
    const std::filesystem::path& root() const { return root_; }

    OsIdentity os;
    UserIdentity user;
    LocaleIdentity locale;
    ComputerIdentity computer;
    ProcessIdentity process;
    TimeZoneRecord timeZone;  // UTC by default
    LibrarySet libraries;

    // Known folders by name, as the system names them for this machine's release and user:
    // "windows", "system", "programFiles", "programFilesX86" (64-bit systems only), "profile",
    // "desktop", "documents", "music", "videos", "pictures", "startMenu", "appData",
    // "localAppData", "commonAppData", "commonStartMenu", "commonDocuments", "commonMusic",
    // "commonPictures", "commonVideos", "commonDesktop", "temp". Empty for an unknown name.
    // The defaults follow the identity at the time of the call; SetFolder overrides one.
    std::string Folder(std::string_view name) const;
    void SetFolder(std::string_view name, std::string path);
    // The program files folder the running (possibly 32-bit) program is given.
    std::string ProgramFilesForProcess() const;
    // The own process's executable path (from the process table).
    std::string ExecutablePath() const;
    std::string CurrentDirectory() const;
    void SetCurrentDirectory(std::string path);

    // The process environment (names without regard to case). Defaults come from the identity
    // and the known folders; Setenv overrides or, with nullopt, removes one.
    std::optional<std::string> Getenv(std::string_view name) const;
    void Setenv(std::string_view name, std::optional<std::string> value);
    std::vector<std::pair<std::string, std::string>> Environment() const;

    // Creates the standard folders of the layout on the disk (the Windows folder, the system
    // folder, the user's profile folders, the temporary folder, program files...). The file
    // stand-ins call it once per machine before their first use.
    void EnsureStandardFolders();

    // Runs first when the machine goes, before any area's state: areas that run threads of their
    // own stop them here, while every other area is still there. Called in reverse order.
    void OnShutdown(std::function<void()> hook);

    // The computer restarts: the deletions scheduled for the next start (host/sim/PendingDeletions.h)
    // are performed; answers the paths that were removed. Nothing else of the world changes.
    std::vector<std::string> Reboot();

    // Per-machine state of one area of the world (the registry, named kernel objects, adapters...),
    // made on first use and destroyed with the machine, in reverse order of creation. Each area
    // keeps its state in a type of its own, so areas grow without touching this class. A type
    // constructible from Machine& is given the machine (to read its identity or scenario).
    // Each state is made exactly once: a thread that asks while another makes it waits for that
    // one (a state's constructor may connect itself to other areas, and a second copy made and
    // dropped would undo those connections in its destructor).
    template <class T>
    T& State() {
        const std::type_info& info = typeid(T);
        const std::type_index type(info);
        if (void* found = FindOrReserveState(info)) return *static_cast<T*>(found);
        // Made outside the lock so that a state may itself ask for other states.
        std::shared_ptr<T> made;
        try {
            if constexpr (std::is_constructible_v<T, Machine&>)
                made = std::make_shared<T>(*this);
            else
                made = std::make_shared<T>();
        } catch (...) {
            AbandonState(type);
            throw;
        }
        T& result = *made;
        InstallState(type, std::move(made));
        return result;
    }

private:
    // The state of that type, or nullptr when the caller is now the one to make it (after waiting
    // for another thread that was making it).
    void* FindOrReserveState(const std::type_info& info);
    void InstallState(std::type_index type, std::shared_ptr<void> state);
    void AbandonState(std::type_index type);

    std::mutex statesMutex_;
    std::condition_variable stateMade_;
    std::map<std::type_index, std::thread::id> statesBeingMade_;
    std::vector<std::function<void()>> shutdownHooks_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> states_;
    // The made states by the address of their type's description: areas ask for their state on
    // every call (a font for every glyph), and comparing type descriptions compares their names.
    // A type may have more than one description (one per shared library); each address found by
    // name is added. Emptied whenever a state goes.
    std::unordered_map<const std::type_info*, void*> statesByInfo_;
    Clock clock_;
    Failures failures_;
    std::filesystem::path root_;
    bool ownsRoot_ = false;
    Disk disk_;

    mutable std::mutex layoutMutex_;
    std::map<std::string, std::string, std::less<>> folderOverrides_;
    // By upper-case name: the name as given and its value (nullopt: removed).
    std::map<std::string, std::pair<std::string, std::optional<std::string>>, std::less<>> environmentOverrides_;
    std::string currentDirectory_;
};

// Installs a fresh default machine as the current one for the lifetime of the object
// (the usual first line of a test), and restores the previous machine afterwards.
class ScopedMachine {
public:
    ScopedMachine();
    explicit ScopedMachine(std::shared_ptr<Machine> machine);
    ~ScopedMachine();
    ScopedMachine(const ScopedMachine&) = delete;
    ScopedMachine& operator=(const ScopedMachine&) = delete;

    Machine& operator*() const { return *machine_; }
    Machine* operator->() const { return machine_.get(); }
    const std::shared_ptr<Machine>& shared() const { return machine_; }

private:
    std::shared_ptr<Machine> machine_;
    std::shared_ptr<Machine> previous_;
};

// ASCII case folding for names the system compares without regard to case.
std::string AsciiUpper(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace sim
