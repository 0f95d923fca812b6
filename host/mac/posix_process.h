#pragma once
// Process calls of the Mac stand-in, over the simulated machine's processes: the ids of the
// calling machine process, waiting for children, signals, the kernel's process record, sleeping
// on the machine's clock and the process environment.
//
// Kept from the platform: waitpid collects a child once (ECHILD for a process that is no child or
// already collected; WNOHANG answers 0 while it runs) and gives the wait status (exit status in
// bits 8-15, or the signal); kill with signal 0 only checks (ESRCH, EPERM for another user's
// process unless root); a signal that ends a process by default ends a simulated program at once
// (its descriptors close; it stops at its next call into the machine); sysctl {CTL_KERN,
// KERN_PROC, KERN_PROC_PID, pid} fills a kinfo_proc whose p_stat is SRUN while the process runs
// (p_flag has P_TRACED while a debugger is attached: MacProcessFacts::traced)
// and SZOMB once it ended and waits for its parent, answers no data for a process that is gone,
// the record's size for a null buffer and ENOMEM for a short one. The routing sysctl (CTL_NET) is
// host/mac/posix_route.h's.
// kill with a negative id signals that process group (a spawned process joins its parent's group
// unless it was spawned with POSIX_SPAWN_SETSID).
// Not kept: waiting by process group (0 and negative ids wait for any child), kill(0), stopping
// and continuing, signal handlers of the program itself (a signal it would end by is only noted).
//
// Failure switches: "waitpid", "kill", "sysctl".
#include "host/mac/types.h"

#include <sys/types.h>

namespace posix {

pid_t getpid();
uid_t getuid();
uid_t geteuid();
gid_t getgid();
gid_t getegid();
pid_t waitpid(pid_t pid, int* status, int options);
int kill(pid_t pid, int signal);
int usleep(useconds_t microseconds);

constexpr int CTL_KERN = 1;
constexpr int KERN_PROC = 14;
constexpr int KERN_PROC_PID = 1;
constexpr int P_TRACED = 0x00000800;  // p_flag: a debugger traces the process
constexpr char SIDL = 1, SRUN = 2, SSLEEP = 3, SSTOP = 4, SZOMB = 5;

struct extern_proc {
    int p_flag;
    char p_stat;
    pid_t p_pid;
};
struct eproc {
    pid_t e_ppid;
};
struct kinfo_proc {
    extern_proc kp_proc;
    eproc kp_eproc;
};

int sysctl(int* name, unsigned int length, void* old, size_t* oldLength, void* replacement, size_t replacementLength);

// The calling process's environment ("NAME=value" texts, null-ended), as the platform hands it to
// posix_spawn: valid until the next call from the same process.
char*** _NSGetEnviron();

}  // namespace posix
