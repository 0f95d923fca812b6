#pragma once
// System V semaphores of the Mac stand-in, shared by the simulated machine's processes
// (host/sim/MacSemaphores.h), with the C library's types and constants.
// Kept from the platform: ftok makes the key of an existing path from its device and inode (ENOENT
// and the like when the path does not resolve); semget with IPC_CREAT | IPC_EXCL fails with EEXIST
// for a key in use, without IPC_CREAT with ENOENT for a key not in use, and checks the access the
// mode bits ask for (EACCES); semop applies its operations whole or not at all, waits on the
// machine's clock unless IPC_NOWAIT (EAGAIN), fails with EIDRM when the set goes meanwhile, and
// with SEM_UNDO the system gives back what a process took when it ends; semctl answers GETVAL,
// SETVAL, IPC_STAT (with sem_otime 0 until the first operation, and sem_ctime) and IPC_RMID (the
// owner, the creator or root).
// Not kept: GETALL, SETALL, GETPID, GETNCNT, GETZCNT, IPC_SET.
// Failure switches "ftok", "semget", "semop", "semctl": -1 with the armed errno.
#include "host/mac/types.h"

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/types.h>

namespace posix {

union semun {
    int val;
    struct semid_ds* buf;
    unsigned short* array;
};

key_t ftok(const char* path, int id);
int semget(key_t key, int count, int flags);
int semop(int id, struct sembuf* operations, size_t count);
int semctl(int id, int number, int command, semun argument = semun{});

}  // namespace posix
