#include "host/sim/Machine.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace sim {

namespace {
std::mutex currentMutex;
std::shared_ptr<Machine> currentMachine;

std::filesystem::path MakeTemporaryRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-sim-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a root folder for the simulated machine");
    return pattern;
}
}  // namespace

Machine::Machine() : root_(MakeTemporaryRoot()), ownsRoot_(true) {}

Machine::Machine(std::filesystem::path root) : root_(std::move(root)) {}

Machine::~Machine() {
    while (!states_.empty()) states_.pop_back();
    if (ownsRoot_) {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
}

Machine& Machine::Current() { return *CurrentShared(); }

std::shared_ptr<Machine> Machine::CurrentShared() {
    std::lock_guard lock(currentMutex);
    if (!currentMachine) currentMachine = std::make_shared<Machine>();
    return currentMachine;
}

std::shared_ptr<Machine> Machine::SetCurrent(std::shared_ptr<Machine> machine) {
    std::lock_guard lock(currentMutex);
    std::swap(currentMachine, machine);
    return machine;
}

ScopedMachine::ScopedMachine() : ScopedMachine(std::make_shared<Machine>()) {}

ScopedMachine::ScopedMachine(std::shared_ptr<Machine> machine)
    : machine_(std::move(machine)), previous_(Machine::SetCurrent(machine_)) {}

ScopedMachine::~ScopedMachine() { Machine::SetCurrent(std::move(previous_)); }

}  // namespace sim
