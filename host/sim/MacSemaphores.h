#pragma once
// The simulated Mac's semaphores: the System V semaphore sets that processes share by key, and the
// Multiprocessing Services semaphores of one program.
//
// System V sets (semget, semop, semctl of host/mac): each has a key, an owner, a creator, mode bits,
// its values and the times of the last operation and of the creation (seconds of the machine's
// clock). Access follows the platform: the caller's class (owner or creator, group, others) picks
// the mode bits; reading (GETVAL, IPC_STAT) needs the read bit, operations the write ("alter") bit.
// An operation array applies whole or not at all; one that cannot go on waits on the machine's
// clock (unless IPC_NOWAIT) until it can, or until the set is removed (EIDRM). Operations with
// SEM_UNDO keep an adjustment per process and set, applied when the process ends.
//
// Multiprocessing semaphores: counting semaphores with a maximum; waits run on the machine's clock.
//
// Attach it with machine.State<sim::MacSemaphores>().
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/sim/MacDisk.h"

namespace sim {

class Machine;

struct SemaphoreOperation {
    uint16_t number = 0;
    int16_t change = 0;  // negative: take, positive: give, 0: wait for zero
    bool noWait = false;
    bool undo = false;
};

struct SemaphoreSetStatus {
    int32_t key = 0;
    uint32_t uid = 0, gid = 0, cuid = 0, cgid = 0;
    uint32_t mode = 0;
    uint64_t lastOperation = 0;  // seconds since 1970; 0 while no operation has run
    uint64_t changed = 0;        // seconds since 1970 of the creation
    uint16_t count = 0;
};

class MacSemaphores {
public:
    explicit MacSemaphores(Machine& machine);
    ~MacSemaphores();
    MacSemaphores(const MacSemaphores&) = delete;
    MacSemaphores& operator=(const MacSemaphores&) = delete;

    // semget: 0 and the set's id, or an errno value (EEXIST, ENOENT, EACCES, EINVAL, ENOSPC).
    int Get(int32_t key, int count, bool create, bool exclusive, uint32_t mode, const MacCredentials& who, int& id);
    // semop for a process: 0 or an errno value (EAGAIN, EIDRM, EINVAL, EACCES, EFBIG, ERANGE).
    int Operate(uint32_t pid, int id, const std::vector<SemaphoreOperation>& operations, const MacCredentials& who);
    // semctl's GETVAL and SETVAL, IPC_STAT and IPC_RMID: 0 or an errno value.
    int Value(int id, int number, const MacCredentials& who, int& value);
    int SetValue(int id, int number, int value, const MacCredentials& who);
    int Status(int id, const MacCredentials& who, SemaphoreSetStatus& status);
    int Remove(int id, const MacCredentials& who);

    // A process ended: its SEM_UNDO adjustments are applied.
    void ProcessEnded(uint32_t pid);
    // The sets now in the system, for tests.
    std::vector<int> Ids();

    // Multiprocessing semaphores: 0 or an errno-like code (EINVAL unknown id, ERANGE at the
    // maximum, ETIMEDOUT when a limited wait ran out).
    uint32_t CreateCounting(uint32_t maximum, uint32_t initial);
    int Delete(uint32_t id);
    int Signal(uint32_t id);
    int Wait(uint32_t id, uint64_t limitMs);  // Clock::kInfinite: no limit

private:
    struct Set {
        SemaphoreSetStatus status;
        std::vector<int> values;
    };
    struct Counting {
        uint32_t maximum = 1, value = 0;
    };
    Set* FindLocked(int id);
    static bool Allowed(const SemaphoreSetStatus& status, const MacCredentials& who, int want);
    uint64_t NowSeconds() const;

    Machine& machine_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, Set> sets_;
    int nextId_ = 65536;
    std::map<std::pair<uint32_t, int>, std::vector<int>> adjustments_;  // by process and set
    std::map<uint32_t, Counting> counting_;
    uint32_t nextCounting_ = 1;
    std::shared_ptr<MacSemaphores*> self_;  // the process table's listener holds it weakly
};

}  // namespace sim
