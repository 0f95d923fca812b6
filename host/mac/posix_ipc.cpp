/*
 * Translates the platform's System V semaphore calls onto the machine-wide sim::MacSemaphores
 * state, which every process of the current machine reaches through PosixIpcSemaphores. Each call
 * checks its failure switch, converts the C structures into the simulation's own records, passes
 * the caller's identity from hostmac::Who, and turns a nonzero error into a failed result with
 * FailWith.
 */
#include "host/mac/posix_ipc.h"

#include <cstring>
#include <vector>

#include "host/mac/world.h"
#include "host/sim/MacSemaphores.h"

namespace posix {

using hostmac::FailWith;

namespace {

sim::MacSemaphores& PosixIpcSemaphores() { return hostmac::CurrentMachine().State<sim::MacSemaphores>(); }

}  // namespace

key_t ftok(const char* path, int id) {
    if (hostmac::Injected("ftok")) return -1;
    if (!path) return FailWith(EFAULT);
    sim::MacProcessFacts facts = hostmac::Facts();
    sim::MacPath where = hostmac::Disk().Resolve(path, facts.Effective(), sim::Follow::Last, facts.cwd);
    if (!where) return FailWith(where.error);
    if (!where.exists) return FailWith(ENOENT);
    // The key packs the low 8 bits of id, the low 8 bits of the device and the low 16 bits of the
    // inode. For example, id 1, device 3 and inode 0x12345 give 0x01032345, so paths on one device
    // whose inodes agree in the low 16 bits share a key for the same id.
    uint32_t key = (static_cast<uint32_t>(id) & 0xFF) << 24 | (where.node.device & 0xFF) << 16 |
                   static_cast<uint32_t>(where.node.ino & 0xFFFF);
    return static_cast<key_t>(key);
}

int semget(key_t key, int count, int flags) {
    if (hostmac::Injected("semget")) return -1;
    int id = -1;
    // The low nine bits of flags are the permission mode; id starts at -1 and is returned only
    // when Get reports no error.
    int error = PosixIpcSemaphores().Get(key, count, (flags & IPC_CREAT) != 0, (flags & IPC_EXCL) != 0,
                                 static_cast<uint32_t>(flags) & 0777, hostmac::Who(), id);
    return error ? FailWith(error) : id;
}

int semop(int id, struct sembuf* operations, size_t count) {
    if (hostmac::Injected("semop")) return -1;
    // A null or empty list is refused before any conversion; each sembuf becomes one operation,
    // and the whole list goes to Operate in a single call.
    if (!operations || count == 0) return FailWith(EINVAL);
    std::vector<sim::SemaphoreOperation> list;
    for (size_t i = 0; i < count; ++i) {
        sim::SemaphoreOperation op;
        op.number = operations[i].sem_num;
        op.change = operations[i].sem_op;
        op.noWait = (operations[i].sem_flg & IPC_NOWAIT) != 0;
        op.undo = (operations[i].sem_flg & SEM_UNDO) != 0;
        list.push_back(op);
    }
    int error = PosixIpcSemaphores().Operate(hostmac::Pid(), id, list, hostmac::Who());
    return error ? FailWith(error) : 0;
}

int semctl(int id, int number, int command, semun argument) {
    if (hostmac::Injected("semctl")) return -1;
    sim::MacSemaphores& semaphores = PosixIpcSemaphores();
    switch (command) {
    case GETVAL: {
        int value = 0;
        int error = semaphores.Value(id, number, hostmac::Who(), value);
        return error ? FailWith(error) : value;
    }
    case SETVAL: {
        int error = semaphores.SetValue(id, number, argument.val, hostmac::Who());
        return error ? FailWith(error) : 0;
    }
    case IPC_STAT: {
        if (!argument.buf) return FailWith(EFAULT);
        sim::SemaphoreSetStatus status;
        int error = semaphores.Status(id, hostmac::Who(), status);
        if (error) return FailWith(error);
        struct semid_ds record;
        // The record is zeroed so that fields without a simulated value read as 0, and it is
        // copied to the caller only after Status succeeds.
        std::memset(&record, 0, sizeof record);
        record.sem_perm.__key = status.key;
        record.sem_perm.uid = status.uid;
        record.sem_perm.gid = status.gid;
        record.sem_perm.cuid = status.cuid;
        record.sem_perm.cgid = status.cgid;
        record.sem_perm.mode = static_cast<unsigned short>(status.mode);
        record.sem_otime = static_cast<time_t>(status.lastOperation);
        record.sem_ctime = static_cast<time_t>(status.changed);
        record.sem_nsems = status.count;
        *argument.buf = record;
        return 0;
    }
    case IPC_RMID: {
        int error = semaphores.Remove(id, hostmac::Who());
        return error ? FailWith(error) : 0;
    }
    default: return FailWith(EINVAL);
    }
}

}  // namespace posix
