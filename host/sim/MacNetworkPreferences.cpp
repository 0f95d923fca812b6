/*
 * Keeps the machine's stored network configuration, the commit and apply counters and a
 * single-holder lock in one Shared block behind a mutex. The callbacks registered with the process
 * table and the machine hold only a weak pointer to that block, so they do nothing once the
 * preferences are gone. A process end frees the lock its pid held. Shutdown or destruction sets
 * `stopping` and wakes any waiters, so Lock can return false instead of waiting forever.
 */
#include "host/sim/MacNetworkPreferences.h"

#include <chrono>

#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"

namespace sim {

const MacNetworkSet* MacNetworkConfiguration::Set(std::string_view id) const {
    for (const MacNetworkSet& set : sets)
        if (set.id == id) return &set;
    return nullptr;
}

const MacNetworkService* MacNetworkConfiguration::Service(std::string_view id) const {
    for (const MacNetworkService& service : services)
        if (service.id == id) return &service;
    return nullptr;
}

MacNetworkService* MacNetworkConfiguration::Service(std::string_view id) {
    for (MacNetworkService& service : services)
        if (service.id == id) return &service;
    return nullptr;
}

// A holder of 0 means the lock is free; NewSession starts at 1, so no issued session is 0.
struct MacNetworkPreferences::Shared {
    mutable std::mutex mutex;
    std::condition_variable released;
    MacNetworkConfiguration stored;
    int commits = 0, applies = 0;
    uint64_t nextSession = 1;
    uint64_t holder = 0;
    uint32_t holderPid = 0;
    bool stopping = false;
};

MacNetworkPreferences::MacNetworkPreferences(Machine& machine)
    : machine_(machine), shared_(std::make_shared<Shared>()) {
    std::weak_ptr<Shared> weak = shared_;
    // The lock belongs to a session of a process: it goes when the process ends.
    machine.State<Processes>().OnEnd([weak](uint32_t pid) {
        auto shared = weak.lock();
        if (!shared) return;
        std::lock_guard lock(shared->mutex);
        if (shared->holder && shared->holderPid == pid) {
            shared->holder = 0;
            shared->holderPid = 0;
            shared->released.notify_all();
        }
    });
    machine.OnShutdown([weak] {
        if (auto shared = weak.lock()) {
            std::lock_guard lock(shared->mutex);
            shared->stopping = true;
            shared->released.notify_all();
        }
    });
}

MacNetworkPreferences::~MacNetworkPreferences() {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    shared_->released.notify_all();
}

MacNetworkConfiguration MacNetworkPreferences::Stored() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->stored;
}

// Every Store counts as a commit, including the scenario's initial load.
void MacNetworkPreferences::Store(const MacNetworkConfiguration& configuration) {
    std::lock_guard lock(shared_->mutex);
    shared_->stored = configuration;
    ++shared_->commits;
}

int MacNetworkPreferences::Commits() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->commits;
}

int MacNetworkPreferences::Applies() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->applies;
}

void MacNetworkPreferences::CountApply() {
    std::lock_guard lock(shared_->mutex);
    ++shared_->applies;
}

uint64_t MacNetworkPreferences::NewSession() {
    std::lock_guard lock(shared_->mutex);
    return shared_->nextSession++;
}

// Asking again with the holding session succeeds at once. A waiter polls every 10 ms: a freed lock
// is taken, and a waiting pid that is no longer Running gives false. If `stopping` ends the loop
// while the lock is still held, the call also gives false.
bool MacNetworkPreferences::Lock(uint64_t session, uint32_t pid, bool wait) {
    MacProcesses& processes = machine_.State<MacProcesses>();
    std::unique_lock lock(shared_->mutex);
    if (shared_->holder == session) return true;
    if (shared_->holder && !wait) return false;
    if (shared_->holder) {
        MacProcesses::Sleeper asleep(processes);
        // No time-out: the holder's unlock or its process's end wakes the waiter. The waiter's own
        // process ending (or the machine stopping) is looked at now and then.
        while (shared_->holder && !shared_->stopping) {
            shared_->released.wait_for(lock, std::chrono::milliseconds(10));
            if (!shared_->holder) break;
            // The preferences mutex is released around the process query, so it is not held while
            // calling into MacProcesses; the loop condition rechecks the holder afterwards.
            lock.unlock();
            bool alive = processes.StateOf(pid) == MacProcesses::State::Running;
            lock.lock();
            if (!alive) return false;
        }
        if (shared_->holder) return false;
    }
    shared_->holder = session;
    shared_->holderPid = pid;
    return true;
}

bool MacNetworkPreferences::Unlock(uint64_t session) {
    std::lock_guard lock(shared_->mutex);
    // Session 0 never names a holder, so it is refused even while the lock is free.
    if (!session || shared_->holder != session) return false;
    shared_->holder = 0;
    shared_->holderPid = 0;
    shared_->released.notify_all();
    return true;
}

uint64_t MacNetworkPreferences::Holder() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->holder;
}

}  // namespace sim
