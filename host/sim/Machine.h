#pragma once
// The simulated machine: the one world every platform stand-in (host/win, host/mac) reads and
// changes. A test builds its own machine (ScopedMachine), a program loads one from a scenario.
// Product code never includes this header; tests and tools use it to set up a situation,
// step the clock and inject failures or events.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "host/sim/Clock.h"
#include "host/sim/Failures.h"

namespace sim {

enum class OsKind { Windows, Mac };

struct OsIdentity {
    OsKind kind = OsKind::Windows;
    uint32_t major = 6, minor = 1, build = 7601;  // Windows 7 SP1 by default
    uint32_t servicePackMajor = 1, servicePackMinor = 0;
    std::string servicePackText = "Service Pack 1";
    uint32_t productType = 1;  // 1 workstation, 2 domain controller, 3 server
    bool is64Bit = true;       // the operating system; our programs are 32-bit on Windows
};

struct UserIdentity {
    std::string name = "tester";
    bool isAdministrator = true;
    bool isElevated = true;
};

struct LocaleIdentity {
    uint32_t userLcid = 0x0409;    // en-US
    uint32_t systemLcid = 0x0409;
    std::vector<uint32_t> uiLanguages{0x0409};  // preferred user-interface languages, best first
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
    const std::filesystem::path& root() const { return root_; }

    OsIdentity os;
    UserIdentity user;
    LocaleIdentity locale;

    // Per-machine state of one area of the world (the registry, named kernel objects, adapters...),
    // made on first use and destroyed with the machine, in reverse order of creation. Each area
    // keeps its state in a type of its own, so areas grow without touching this class.
    template <class T>
    T& State() {
        std::lock_guard lock(statesMutex_);
        for (auto& [type, state] : states_)
            if (type == std::type_index(typeid(T))) return *static_cast<T*>(state.get());
        auto state = std::make_shared<T>();
        T& result = *state;
        states_.emplace_back(std::type_index(typeid(T)), std::move(state));
        return result;
    }

private:
    std::mutex statesMutex_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> states_;
    Clock clock_;
    Failures failures_;
    std::filesystem::path root_;
    bool ownsRoot_ = false;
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

private:
    std::shared_ptr<Machine> machine_;
    std::shared_ptr<Machine> previous_;
};

}  // namespace sim
