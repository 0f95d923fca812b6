#pragma once
// The simulated machine as the Mac stand-in sees it: the machine of the calling thread (a
// program's own, or the current one), the machine process the thread acts for and its ids, and
// the failure switches. For the stand-in's own files (and tests); product code never includes it.
#include "host/mac/types.h"

#include "host/mac/MacTypes.h"

#include <cerrno>
#include <optional>
#include <string_view>

#include "host/sim/MacDisk.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"

namespace hostmac {

inline sim::Machine& CurrentMachine() {
    sim::Machine* program = sim::ProgramMachine();
    return program ? *program : sim::Machine::Current();
}

inline sim::MacProcesses& Processes() { return CurrentMachine().State<sim::MacProcesses>(); }
inline sim::MacDisk& Disk() { return CurrentMachine().State<sim::MacDisk>(); }
inline uint32_t Pid() { return CurrentMachine().State<sim::Processes>().CurrentId(); }
// The calling thread's own identity (pthread_setugid_np) replaces the process's effective ids.
sim::MacProcessFacts WithThreadIdentity(sim::MacProcessFacts facts);
inline sim::MacProcessFacts Facts() { return WithThreadIdentity(Processes().Facts(Pid())); }
inline sim::MacCredentials Who() { return Facts().Effective(); }

// A POSIX call's switch: true when armed, with errno set to the armed error.
inline bool Injected(std::string_view point) {
    if (auto error = CurrentMachine().failures().Take(point)) {
        errno = static_cast<int>(*error);
        return true;
    }
    return false;
}

// A Carbon or CoreFoundation call's switch: the armed status code (armed as its unsigned form).
inline std::optional<OSStatus> InjectedStatus(std::string_view point) {
    if (auto error = CurrentMachine().failures().Take(point)) return static_cast<OSStatus>(*error);
    return std::nullopt;
}

// -1 with errno set, as a failing system call answers.
inline int FailWith(int error) {
    errno = error;
    return -1;
}

// The File Manager's code for a system call's errno value.
inline OSErr FileManagerError(int error) {
    switch (error) {
    case 0: return noErr;
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EEXIST: return dupFNErr;
    case EACCES:
    case EPERM: return afpAccessDenied;
    case ENOSPC: return dskFulErr;
    case EINVAL: return paramErr;
    default: return ioErr;
    }
}

}  // namespace hostmac

#include <sys/stat.h>

namespace hostmac {

// struct stat of a machine node (times from the machine's clock).
void FillStat(const sim::MacNode& node, struct stat* info);
// Descriptor reads, writes, seeks and closes of one process, with the switches of read, write,
// lseek and close: what the calls and the C streams share. -1 with errno on failure.
ssize_t DescriptorRead(sim::MacProcesses& processes, uint32_t pid, int fd, void* buffer, size_t size);
ssize_t DescriptorWrite(sim::MacProcesses& processes, uint32_t pid, int fd, const void* data, size_t size);
off_t DescriptorSeek(sim::MacProcesses& processes, uint32_t pid, int fd, off_t offset, int whence);
int DescriptorClose(sim::MacProcesses& processes, uint32_t pid, int fd);

}  // namespace hostmac
