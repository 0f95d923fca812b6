/*
 * Implements the path calls on the machine's Mac disk for the calling process. Each call reads the
 * process facts (effective ids, umask, current folder), hands the path to sim::MacDisk, and
 * reports its errno through PathResult or FailWith. stat and lstat share StatAs and differ only in
 * whether a final link is followed. realpath and getcwd hand their string back through Give, which
 * either fills the caller's buffer or allocates one.
 */
#include "host/mac/posix_paths.h"

#include <cstdlib>
#include <cstring>

#include "host/mac/world.h"

namespace posix {

using hostmac::FailWith;

namespace {

// A system call's result from an errno value (0 for success).
int PathResult(int error) { return error ? FailWith(error) : 0; }

int StatAs(const char* path, struct stat* info, sim::Follow follow) {
    if (!path) return FailWith(EFAULT);
    sim::MacProcessFacts facts = hostmac::Facts();
    sim::MacPath where = hostmac::Disk().Resolve(path, facts.Effective(), follow, facts.cwd);
    if (!where) return FailWith(where.error);
    if (!where.exists) return FailWith(ENOENT);
    hostmac::FillStat(where.node, info);
    return 0;
}

// Copies a path into the caller's buffer, or a new one (malloc) for a null buffer.
char* Give(const std::string& text, char* buffer, size_t size) {
    // For a null buffer the allocation is at least the text plus its terminator: getcwd(nullptr,
    // 0) with cwd /a allocates 3 bytes, and a larger size asked for is honoured.
    if (!buffer) {
        buffer = static_cast<char*>(std::malloc(std::max(size, text.size() + 1)));
        if (!buffer) {
            errno = ENOMEM;
            return nullptr;
        }
    } else if (size <= text.size()) {
        errno = ERANGE;
        return nullptr;
    }
    // Reached only when the text and its terminator fit: a caller's buffer of 3 holds /a, while
    // one of 2 was refused with ERANGE above.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

}  // namespace

int stat(const char* path, struct stat* info) {
    if (hostmac::Injected("stat")) return -1;
    return StatAs(path, info, sim::Follow::Last);
}

int lstat(const char* path, struct stat* info) {
    if (hostmac::Injected("lstat")) return -1;
    return StatAs(path, info, sim::Follow::NotLast);
}

int mkdir(const char* path, mode_t mode) {
    if (hostmac::Injected("mkdir")) return -1;
    if (!path) return FailWith(EFAULT);
    sim::MacProcessFacts facts = hostmac::Facts();
    return PathResult(hostmac::Disk().MakeFolder(path, mode, facts.Effective(), facts.umask, facts.cwd));
}

int mkfifo(const char* path, mode_t mode) {
    if (hostmac::Injected("mkfifo")) return -1;
    if (!path) return FailWith(EFAULT);
    sim::MacProcessFacts facts = hostmac::Facts();
    return PathResult(hostmac::Disk().MakeFifo(path, mode, facts.Effective(), facts.umask, facts.cwd));
}

int rmdir(const char* path) {
    if (hostmac::Injected("rmdir")) return -1;
    if (!path) return FailWith(EFAULT);
    sim::MacProcessFacts facts = hostmac::Facts();
    return PathResult(hostmac::Disk().RemoveFolder(path, facts.Effective(), facts.cwd));
}

int chmod(const char* path, mode_t mode) {
    if (hostmac::Injected("chmod")) return -1;
    if (!path) return FailWith(EFAULT);
    sim::MacProcessFacts facts = hostmac::Facts();
    sim::MacDisk& disk = hostmac::Disk();
    // ChangeMode receives the resolved path whole, lookup error included, with the final link
    // followed.
    return PathResult(disk.ChangeMode(disk.Resolve(path, facts.Effective(), sim::Follow::Last, facts.cwd), mode,
                                  facts.Effective()));
}

int unlink(const char* path) {
    if (hostmac::Injected("unlink")) return -1;
    if (!path) return FailWith(EFAULT);
    sim::MacProcessFacts facts = hostmac::Facts();
    return PathResult(hostmac::Disk().Unlink(path, facts.Effective(), facts.cwd));
}

int rename(const char* from, const char* to) {
    if (hostmac::Injected("rename")) return -1;
    if (!from || !to) return FailWith(EFAULT);
    sim::MacProcessFacts facts = hostmac::Facts();
    return PathResult(hostmac::Disk().Rename(from, to, facts.Effective(), facts.cwd));
}

int symlink(const char* target, const char* path) {
    if (hostmac::Injected("symlink")) return -1;
    if (!target || !path) return FailWith(EFAULT);
    sim::MacProcessFacts facts = hostmac::Facts();
    return PathResult(hostmac::Disk().MakeLink(target, path, facts.Effective(), facts.cwd));
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
    if (hostmac::Injected("readlink")) return -1;
    if (!path || !buffer) return FailWith(EFAULT);
    sim::MacProcessFacts facts = hostmac::Facts();
    std::string target;
    if (int error = hostmac::Disk().ReadLink(path, target, facts.Effective(), facts.cwd)) return FailWith(error);
    // The target is copied without a terminator and cut to size: a 10-byte target in a 4-byte
    // buffer gives its first 4 bytes and answers 4.
    size_t count = std::min(size, target.size());
    std::memcpy(buffer, target.data(), count);
    return static_cast<ssize_t>(count);
}

char* realpath(const char* path, char* resolved) {
    if (hostmac::Injected("realpath")) return nullptr;
    if (!path) {
        errno = EINVAL;
        return nullptr;
    }
    sim::MacProcessFacts facts = hostmac::Facts();
    sim::MacPath where = hostmac::Disk().Resolve(path, facts.Effective(), sim::Follow::Last, facts.cwd);
    // A path that resolves but names nothing carries no error of its own, so ENOENT is used.
    if (!where || !where.exists) {
        errno = where.error ? where.error : ENOENT;
        return nullptr;
    }
    // A caller's buffer is taken to hold kMaxPath bytes; with a null buffer, size 0 makes Give
    // allocate exactly the path and its terminator.
    return Give(where.path, resolved, resolved ? sim::MacDisk::kMaxPath : 0);
}

char* getcwd(char* buffer, size_t size) {
    if (hostmac::Injected("getcwd")) return nullptr;
    // Only a caller's buffer of size 0 is refused; a null buffer is allocated whatever size is
    // given.
    if (buffer && size == 0) {
        errno = EINVAL;
        return nullptr;
    }
    return Give(hostmac::Facts().cwd, buffer, size);
}

// umask has no failure switch. It reads the facts, keeps only the permission bits (022 stays 022,
// 01777 becomes 0777), writes them back and answers the old mask.
mode_t umask(mode_t mask) {
    sim::MacProcesses& processes = hostmac::Processes();
    sim::MacProcessFacts facts = processes.Facts(hostmac::Pid());
    mode_t previous = facts.umask;
    facts.umask = mask & 0777;
    processes.SetFacts(hostmac::Pid(), facts);
    return previous;
}

}  // namespace posix
