/*
 * Keeps a table of simulated processes behind one mutex, seeded with a desktop's system processes
 * and the program's own entry, plus a per-thread override of which process a caller acts for.
 * Start appends entries with ids drawn from nextId_, which then advances by idStep_. End marks an
 * entry finished rather than removing it, so Find still reports its exit code, and it calls the
 * OnEnd listeners after the lock is released. Reset swaps in a whole new table and id sequence.
 * ProcessScope saves and restores a thread-local id so that scopes nest, and CurrentId falls back
 * to the own id when no scope is active.
 */
#include "host/sim/Processes.h"

#include <algorithm>

namespace sim {

namespace {
// Each thread has its own copy; 0 means the thread is in no ProcessScope.
thread_local uint32_t actingProcess = 0;
}

Processes::Processes() {
    // What a freshly started Windows 7 desktop shows, and the program itself.
    processes_.push_back(Process{0, 0, "", true, kStillActive, 4, true});
    processes_.push_back(Process{4, 0, "C:\\Windows\\System32\\ntoskrnl.exe", true, kStillActive, 90, true});
    processes_.push_back(Process{0x134, 4, "C:\\Windows\\System32\\smss.exe", true, kStillActive, 2, true});
    processes_.push_back(Process{0x1B8, 0x1AC, "C:\\Windows\\System32\\csrss.exe", true, kStillActive, 9, true});
    processes_.push_back(Process{0x1F4, 0x1AC, "C:\\Windows\\System32\\wininit.exe", true, kStillActive, 3, true});
    processes_.push_back(Process{0x238, 0x1F4, "C:\\Windows\\System32\\services.exe", true, kStillActive, 7, true});
    processes_.push_back(Process{0x5DC, 0x5C0, "C:\\Windows\\explorer.exe", true, kStillActive, 30, false});
    // Set before the push so that the entry and OwnId agree.
    ownId_ = 0x1A2C;
    processes_.push_back(Process{ownId_, 0x5DC, "C:\\Program Files\\Corvane\\Corvane Connect Setup\\Setup.exe", true,
                                 kStillActive, 1, false});
}

uint32_t Processes::CurrentId() const {
    // A scope opened for id 0 cannot be told apart from no scope, so it also yields the own id.
    uint32_t acting = ProcessScope::Current();
    return acting ? acting : ownId_;
}

void Processes::SetOwnPath(std::string path) {
    std::lock_guard lock(mutex_);
    // Follows ownId_ as it is now, so after a Reset it renames the new own entry.
    for (auto& p : processes_)
        if (p.id == ownId_) p.path = std::move(path);
}

uint32_t Processes::Start(std::string path, std::optional<uint32_t> parentId) {
    std::lock_guard lock(mutex_);
    // With the defaults, the first Start gets 0x1F00 and the next 0x1F04; ids are never checked
    // against entries already in the table.
    uint32_t id = nextId_;
    nextId_ += idStep_;
    // The parent defaults to ownId_, not CurrentId, even inside a ProcessScope.
    processes_.push_back(Process{id, parentId.value_or(ownId_), std::move(path), true, kStillActive, 1, false});
    return id;
}

void Processes::Reset(std::vector<Process> processes, uint32_t ownId, uint32_t nextId, uint32_t idStep) {
    std::lock_guard lock(mutex_);
    processes_ = std::move(processes);
    ownId_ = ownId;
    nextId_ = nextId;
    idStep_ = idStep;
}

bool Processes::End(uint32_t id, uint32_t exitCode) {
    // The listeners are copied under the lock and called after it is released, so a listener can
    // call back into this table without deadlocking on the non-recursive mutex.
    std::vector<std::function<void(uint32_t)>> listeners;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(processes_.begin(), processes_.end(), [&](const Process& p) { return p.id == id; });
        // Ending an already-ended process returns false, so the listeners run once per process.
        if (it == processes_.end() || !it->running) return false;
        it->running = false;
        it->exitCode = exitCode;
        it->threads = 0;
        listeners = listeners_;
    }
    for (auto& listener : listeners) listener(id);
    return true;
}

// An unknown id changes nothing.
void Processes::DenyAccess(uint32_t id, bool deny) {
    std::lock_guard lock(mutex_);
    for (auto& p : processes_)
        if (p.id == id) p.denyAccess = deny;
}

// Returns a copy, and ended processes are found too.
std::optional<Process> Processes::Find(uint32_t id) const {
    std::lock_guard lock(mutex_);
    for (auto& p : processes_)
        if (p.id == id) return p;
    return std::nullopt;
}

std::vector<Process> Processes::Running() const {
    std::lock_guard lock(mutex_);
    std::vector<Process> result;
    for (auto& p : processes_)
        if (p.running) result.push_back(p);
    return result;
}

void Processes::OnEnd(std::function<void(uint32_t)> listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back(std::move(listener));
}

// previous_ holds the outer scope's id, so nested scopes restore it on destruction.
ProcessScope::ProcessScope(uint32_t processId) : previous_(actingProcess) { actingProcess = processId; }

ProcessScope::~ProcessScope() { actingProcess = previous_; }

uint32_t ProcessScope::Current() { return actingProcess; }

}  // namespace sim
