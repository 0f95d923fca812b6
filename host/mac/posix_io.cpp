/*
 * Runs the descriptor calls for the machine process of the calling thread against
 * sim::MacProcesses. Each entry point checks its failure switch, looks up the open file by pid and
 * descriptor, and reports a negated errno or nonzero error from the simulation through FailWith.
 * read, write, lseek and close go through the hostmac Descriptor helpers, which take the process
 * table and pid as arguments rather than looking them up. FillStat converts a sim::MacNode into
 * struct stat for fstat here and for the path calls.
 */
#include "host/mac/posix_io.h"

#include <cstring>

#include "host/mac/world.h"
#include "host/sim/MacOpenFile.h"

namespace hostmac {

namespace {

// Converts a count of 100-nanosecond ticks since 1601 into a Unix timespec: 116444736012345678
// gives tv_sec 1 (11644473601 minus the offset) and tv_nsec 234567800 (remainder 2345678 times
// 100).
timespec FromFileTime(uint64_t fileTime) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    timespec t{};
    t.tv_sec = static_cast<time_t>(static_cast<int64_t>(fileTime / 10000000) - kSecondsFrom1601To1970);
    t.tv_nsec = static_cast<long>(fileTime % 10000000 * 100);
    return t;
}

// True when the machine's failure table yields an armed errno for this switch name; errno is set
// to it, and the read, write and lseek helpers then return -1 without touching the simulation.
bool Consulted(sim::MacProcesses& processes, const char* point) {
    if (auto error = processes.machine().failures().Take(point)) {
        errno = static_cast<int>(*error);
        return true;
    }
    return false;
}

}  // namespace

// Zeroes the record first so that fields the node does not carry read as 0. st_blocks counts
// 512-byte units rounded up, so a 1000-byte file gives 2, and all three times come from
// node.modified.
void FillStat(const sim::MacNode& node, struct stat* info) {
    std::memset(info, 0, sizeof *info);
    info->st_dev = node.device;
    info->st_ino = node.ino;
    info->st_mode = node.mode;
    info->st_nlink = node.links;
    info->st_uid = node.uid;
    info->st_gid = node.gid;
    info->st_size = static_cast<off_t>(node.size);
    info->st_blksize = 4096;
    info->st_blocks = static_cast<blkcnt_t>((node.size + 511) / 512);
    info->st_mtim = info->st_ctim = info->st_atim = FromFileTime(node.modified);
}

ssize_t DescriptorRead(sim::MacProcesses& processes, uint32_t pid, int fd, void* buffer, size_t size) {
    if (Consulted(processes, "read")) return -1;
    // Read and Write answer a byte count or a negated errno, so -EAGAIN from a pipe becomes
    // FailWith(EAGAIN).
    int64_t count = processes.Read(pid, fd, buffer, size);
    return count < 0 ? hostmac::FailWith(static_cast<int>(-count)) : count;
}

ssize_t DescriptorWrite(sim::MacProcesses& processes, uint32_t pid, int fd, const void* data, size_t size) {
    if (Consulted(processes, "write")) return -1;
    int64_t count = processes.Write(pid, fd, data, size);
    return count < 0 ? hostmac::FailWith(static_cast<int>(-count)) : count;
}

off_t DescriptorSeek(sim::MacProcesses& processes, uint32_t pid, int fd, off_t offset, int whence) {
    if (Consulted(processes, "lseek")) return -1;
    auto file = processes.Get(pid, fd);
    if (!file) return hostmac::FailWith(EBADF);
    int64_t at = file->Seek(offset, whence);
    return at < 0 ? hostmac::FailWith(static_cast<int>(-at)) : at;
}

int DescriptorClose(sim::MacProcesses& processes, uint32_t pid, int fd) {
    // An armed switch does not stop the close. errno is saved before Close runs so the armed value
    // survives it, and a nonzero error from Close is reported instead of the armed one.
    bool failed = Consulted(processes, "close");
    int error = errno;
    if (int closed = processes.Close(pid, fd)) return hostmac::FailWith(closed);
    return failed ? hostmac::FailWith(error) : 0;
}

}  // namespace hostmac

namespace posix {

using hostmac::Pid;

using hostmac::Processes;

int open(const char* path, int flags, mode_t mode) {
    if (hostmac::Injected("open")) return -1;
    if (!path) return hostmac::FailWith(EFAULT);
    sim::MacProcessFacts facts = hostmac::Facts();
    // The disk checks access against the effective ids and applies the umask and current folder.
    // Only on success is the file handed to Install, which answers the new descriptor or a negated
    // errno.
    auto [error, file] = hostmac::Disk().Open(path, flags, mode, facts.Effective(), facts.umask, facts.cwd);
    if (error) return hostmac::FailWith(error);
    int fd = Processes().Install(Pid(), std::move(file), (flags & O_CLOEXEC) != 0);
    return fd < 0 ? hostmac::FailWith(-fd) : fd;
}

int close(int fd) { return hostmac::DescriptorClose(Processes(), Pid(), fd); }

ssize_t read(int fd, void* buffer, size_t size) { return hostmac::DescriptorRead(Processes(), Pid(), fd, buffer, size); }

ssize_t write(int fd, const void* data, size_t size) {
    return hostmac::DescriptorWrite(Processes(), Pid(), fd, data, size);
}

off_t lseek(int fd, off_t offset, int whence) { return hostmac::DescriptorSeek(Processes(), Pid(), fd, offset, whence); }

int fsync(int fd) {
    if (hostmac::Injected("fsync")) return -1;
    auto file = Processes().Get(Pid(), fd);
    if (!file) return hostmac::FailWith(EBADF);
    return file->AsPipe() ? hostmac::FailWith(EINVAL) : 0;
}

int fstat(int fd, struct stat* info) {
    if (hostmac::Injected("fstat")) return -1;
    auto file = Processes().Get(Pid(), fd);
    if (!file) return hostmac::FailWith(EBADF);
    sim::MacNode node;
    if (int error = file->Stat(node)) return hostmac::FailWith(error);
    hostmac::FillStat(node, info);
    return 0;
}

int fchmod(int fd, mode_t mode) {
    if (hostmac::Injected("fchmod")) return -1;
    auto file = Processes().Get(Pid(), fd);
    if (!file) return hostmac::FailWith(EBADF);
    int error = file->ChangeMode(mode, hostmac::Who());
    return error ? hostmac::FailWith(error) : 0;
}

int fcntl(int fd, int command, int argument) {
    if (hostmac::Injected("fcntl")) return -1;
    auto file = Processes().Get(Pid(), fd);
    if (!file) return hostmac::FailWith(EBADF);
    switch (command) {
    case F_GETFD: return *Processes().CloseOnExec(Pid(), fd) ? FD_CLOEXEC : 0;
    case F_SETFD: return Processes().SetCloseOnExec(Pid(), fd, (argument & FD_CLOEXEC) != 0) ? 0 : hostmac::FailWith(EBADF);
    case F_GETFL: return file->StatusFlags();
    case F_SETFL: {
        // The access mode is ignored, as the platform does; O_APPEND cannot be changed here.
        const int wanted = argument & sim::MacOpenFile::kStatusFlags;
        // F_SETFL replaces the flags whole, so a caller must pass O_APPEND back. On a file opened
        // with O_APPEND, F_SETFL with O_NONBLOCK alone fails with EINVAL, while F_GETFL |
        // O_NONBLOCK passes.
        if ((wanted & O_APPEND) != (file->StatusFlags() & O_APPEND)) return hostmac::FailWith(EINVAL);
        // O_NONBLOCK is accepted only on files that keep it; clearing it is allowed on every file.
        if ((wanted & O_NONBLOCK) && !file->KeepsNonBlocking()) return hostmac::FailWith(EINVAL);
        file->SetNonBlocking((wanted & O_NONBLOCK) != 0);
        return 0;
    }
    default: return hostmac::FailWith(EINVAL);
    }
}

int pipe(int fds[2]) {
    if (hostmac::Injected("pipe")) return -1;
    int error = Processes().MakePipe(Pid(), fds);
    return error ? hostmac::FailWith(error) : 0;
}

int poll(struct pollfd* fds, nfds_t count, int timeoutMs) {
    if (hostmac::Injected("poll")) return -1;
    // A null array is accepted only with a count of 0; Poll answers the number of ready entries or
    // a negated errno.
    if (count > 0 && !fds) return hostmac::FailWith(EFAULT);
    int ready = Processes().Poll(Pid(), fds, count, timeoutMs);
    return ready < 0 ? hostmac::FailWith(-ready) : ready;
}

}  // namespace posix
