#pragma once
// The processes of the simulated machine: the program itself, a few system processes and any a
// test or the child-process stand-in starts. Process snapshots, process handles and their waits
// read it; ending a process wakes whoever waits for it and abandons the named mutexes its threads
// held.
//
// A thread of the test can act as a thread of another simulated process (ProcessScope), so that
// the same simulated machine can show two processes contending for a named object.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct Process {
    uint32_t id = 0;
    uint32_t parentId = 0;
    std::string path;  // full Windows path of the executable (UTF-8); empty for the idle process
    bool running = true;
    uint32_t exitCode = 259;  // the platform's "still active" while running
    uint32_t threads = 1;
    bool denyAccess = false;  // opening it fails with access denied (another user's or a protected process)
};

class Processes {
public:
    static constexpr uint32_t kStillActive = 259;

    Processes();
    Processes(const Processes&) = delete;
    Processes& operator=(const Processes&) = delete;

    // The program's own process, and the process the calling thread acts for (see ProcessScope).
    uint32_t OwnId() const { return ownId_; }
    uint32_t CurrentId() const;
    void SetOwnPath(std::string path);

    // Starts a process (running) and returns its id; the parent defaults to the program itself.
    uint32_t Start(std::string path, std::optional<uint32_t> parentId = std::nullopt);
    // Replaces the whole table (a machine that becomes another system): its processes, the own
    // process's id, and the ids given from now on (nextId, then every idStep).
    void Reset(std::vector<Process> processes, uint32_t ownId, uint32_t nextId, uint32_t idStep);
    // Ends a running process with an exit code; false when there is no such running process.
    bool End(uint32_t id, uint32_t exitCode);
    void DenyAccess(uint32_t id, bool deny);

    std::optional<Process> Find(uint32_t id) const;
    // Every process still running, in the order they were started.
    std::vector<Process> Running() const;

    // Called after a process has ended (outside the table's lock).
    void OnEnd(std::function<void(uint32_t id)> listener);

private:
    mutable std::mutex mutex_;
    std::vector<Process> processes_;
    std::vector<std::function<void(uint32_t)>> listeners_;
    uint32_t nextId_ = 0x1F00;
    uint32_t idStep_ = 4;
    uint32_t ownId_ = 0;
};

// For its lifetime the calling thread acts as a thread of the given simulated process.
class ProcessScope {
public:
    explicit ProcessScope(uint32_t processId);
    ~ProcessScope();
    ProcessScope(const ProcessScope&) = delete;
    ProcessScope& operator=(const ProcessScope&) = delete;

    // The process the calling thread acts for, or 0 when it acts for the program itself.
    static uint32_t Current();

private:
    uint32_t previous_;
};

}  // namespace sim
