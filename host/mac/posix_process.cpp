/*
 * Answers the process calls for the calling machine process from sim::MacProcesses. Ids come from
 * its facts; waiting, signals and sleeping are handed to the process table; and sysctl builds a
 * kinfo_proc from the process state. _NSGetEnviron keeps one environment block per machine and
 * process, rebuilt from the facts on each call.
 */
#include "host/mac/posix_process.h"

#include <sys/wait.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "host/mac/posix_route.h"
#include "host/mac/world.h"

namespace posix {

using hostmac::FailWith;

pid_t getpid() { return static_cast<pid_t>(hostmac::Pid()); }
uid_t getuid() { return hostmac::Facts().uid; }
uid_t geteuid() { return hostmac::Facts().euid; }
gid_t getgid() { return hostmac::Facts().gid; }
gid_t getegid() { return hostmac::Facts().egid; }

pid_t waitpid(pid_t pid, int* status, int options) {
    if (hostmac::Injected("waitpid")) return -1;
    uint32_t child = 0;
    int result = 0;
    // Any id of 0 or below becomes -1, meaning any child. When Wait reports child 0, status is not
    // written and 0 is answered.
    int error = hostmac::Processes().Wait(hostmac::Pid(), pid > 0 ? pid : -1, (options & WNOHANG) != 0, child, result);
    if (error) return FailWith(error);
    if (child && status) *status = result;
    return static_cast<pid_t>(child);
}

int kill(pid_t pid, int signal) {
    if (hostmac::Injected("kill")) return -1;
    int error = hostmac::Processes().Kill(hostmac::Pid(), pid, signal);
    return error ? FailWith(error) : 0;
}

int usleep(useconds_t microseconds) {
    // Microseconds round up to whole milliseconds: 1500 gives 2, 1 gives 1 and 0 gives 0.
    uint64_t milliseconds = (static_cast<uint64_t>(microseconds) + 999) / 1000;
    hostmac::Processes().Sleep(hostmac::Pid(), milliseconds);  // a program's sleep ends with its process
    return 0;
}

int sysctl(int* name, unsigned int length, void* old, size_t* oldLength, void* replacement, size_t) {
    if (hostmac::Injected("sysctl")) return -1;
    // CTL_NET names are routed before the length check, so only the kernel process query must have
    // exactly four entries.
    if (name && length > 0 && name[0] == CTL_NET) return RouteSysctl(name, length, old, oldLength, replacement);
    if (!name || length != 4 || name[0] != CTL_KERN || name[1] != KERN_PROC || name[2] != KERN_PROC_PID)
        return FailWith(ENOENT);
    if (replacement) return FailWith(EPERM);
    if (!oldLength) return FailWith(EFAULT);
    if (!old) {
        *oldLength = sizeof(kinfo_proc);
        return 0;
    }
    if (*oldLength < sizeof(kinfo_proc)) return FailWith(ENOMEM);
    uint32_t pid = static_cast<uint32_t>(name[3]);
    // A negative pid counts as gone without asking the table; a gone process answers success with
    // *oldLength 0 and no data.
    sim::MacProcesses::State state = name[3] < 0 ? sim::MacProcesses::State::None : hostmac::Processes().StateOf(pid);
    if (state == sim::MacProcesses::State::None) {
        *oldLength = 0;
        return 0;
    }
    kinfo_proc record;
    std::memset(&record, 0, sizeof record);
    record.kp_proc.p_pid = name[3];
    record.kp_proc.p_stat = state == sim::MacProcesses::State::Running ? SRUN : SZOMB;
    if (hostmac::Processes().Facts(pid).traced) record.kp_proc.p_flag |= P_TRACED;
    if (auto process = hostmac::CurrentMachine().State<sim::Processes>().Find(pid))
        record.kp_eproc.e_ppid = static_cast<pid_t>(process->parentId);
    std::memcpy(old, &record, sizeof record);
    *oldLength = sizeof record;
    return 0;
}

char*** _NSGetEnviron() {
    struct Block {
        std::vector<std::string> texts;
        std::vector<char*> pointers;
        char** environ = nullptr;
    };
    static std::mutex mutex;
    static auto* blocks = new std::map<std::pair<uint64_t, uint32_t>, Block>;  // by machine and process
    std::lock_guard lock(mutex);
    // The key separates machines by Serial. Each call rebuilds the block from the current facts,
    // which is why an earlier result holds only until the same process calls again.
    Block& block = (*blocks)[{hostmac::Processes().Serial(), hostmac::Pid()}];
    block.texts = hostmac::Facts().environment;
    block.pointers.clear();
    for (std::string& text : block.texts) block.pointers.push_back(text.data());
    block.pointers.push_back(nullptr);
    block.environ = block.pointers.data();
    return &block.environ;
}

}  // namespace posix
