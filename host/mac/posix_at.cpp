/*
 * Maps each folder-relative call onto the machine disk's path-based operations by turning names
 * into full machine paths. PathAt keeps absolute names and AT_FDCWD as given; otherwise it takes
 * the descriptor's host path and maps it back through the volume table, so a moved folder is found
 * where it now is. Each call then uses the process facts (effective ids, umask, cwd) as its plain
 * form does, and errors become -1 with errno through FailWith. Each call checks its failure switch
 * first.
 */
#include "host/mac/posix_at.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "host/mac/world.h"
#include "host/sim/MacOpenFile.h"

namespace posix {

using hostmac::FailWith;

namespace {

namespace fs = std::filesystem;

// The machine path of a host path inside one of the machine's volumes; empty when it is in none.
std::string MachinePathOfHost(const fs::path& host) {
    // Both sides go through weakly_canonical so links and dot parts cannot make one place compare
    // unequal; an error means no machine path.
    std::error_code error;
    const std::string text = fs::weakly_canonical(host, error).string();
    if (error) return {};
    std::string best;
    size_t bestLength = 0;
    for (const sim::MacVolume& volume : hostmac::Disk().Volumes()) {
        const std::string base = fs::weakly_canonical(volume.host, error).string();
        if (error) continue;
        // The prefix must end at a slash: a base /vol/a holds /vol/a/x but not /vol/ab.
        const bool inside = text == base || (text.size() > base.size() && text.compare(0, base.size(), base) == 0 &&
                                             text[base.size()] == '/');
        // The longest matching base wins, so a volume nested inside another's host folder takes
        // precedence; on equal length the later volume wins.
        if (!inside || base.size() < bestLength) continue;
        bestLength = base.size();
        const std::string rest = text.substr(base.size());
        // For mount point "/" the rest is the path itself, and an empty rest becomes "/";
        // otherwise the rest is appended, so base /data/v mounted at /Volumes/X maps /data/v/a to
        // /Volumes/X/a.
        best = volume.mountPoint == "/" ? (rest.empty() ? "/" : rest) : volume.mountPoint + rest;
    }
    return best;
}

// The machine path a name relative to an open folder stands for, or an errno value.
int PathAt(int folder, const char* path, std::string& full) {
    if (!path) return EFAULT;
    // The name is returned unchanged; the disk later resolves a relative one against the process's
    // cwd.
    if (path[0] == '/' || folder == AT_FDCWD) {
        full = path;
        return 0;
    }
    auto file = hostmac::Processes().Get(hostmac::Pid(), folder);
    if (!file) return EBADF;
    sim::MacNode node;
    // The folder is stat'ed first, so a descriptor open on a file gives ENOTDIR before its path is
    // looked at.
    if (int error = file->Stat(node)) return error;
    if (!node.IsFolder()) return ENOTDIR;
    auto host = file->HostPath();
    // No host path, or one outside every volume, gives ENOENT.
    std::string base = host ? MachinePathOfHost(*host) : std::string();
    if (base.empty()) return ENOENT;  // the folder has left the machine's volumes
    // An empty name relative to a folder fails, while with AT_FDCWD it is passed through
    // unchanged.
    if (path[0] == '\0') return ENOENT;
    // A root base avoids a double slash: "/" with "x" gives "/x".
    full = (base == "/" ? std::string() : base) + "/" + path;
    return 0;
}

// Zero passes through; any errno becomes -1 with errno set.
int Result(int error) { return error ? FailWith(error) : 0; }

}  // namespace

int openat(int folder, const char* path, int flags, mode_t mode) {
    if (hostmac::Injected("openat")) return -1;
    std::string full;
    if (int error = PathAt(folder, path, full)) return FailWith(error);
    sim::MacProcessFacts facts = hostmac::Facts();
    // O_DIRECTORY is stripped before Open and enforced afterwards by stat, so a non-folder is
    // opened, refused with ENOTDIR and never installed.
    auto [error, file] = hostmac::Disk().Open(full, flags & ~O_DIRECTORY, mode, facts.Effective(), facts.umask, facts.cwd);
    if (error) return FailWith(error);
    if (flags & O_DIRECTORY) {
        sim::MacNode node;
        if (int failed = file->Stat(node)) return FailWith(failed);
        if (!node.IsFolder()) return FailWith(ENOTDIR);
    }
    // Install answers a negative errno on failure, which is negated for FailWith; O_CLOEXEC marks
    // the new descriptor close-on-exec.
    int fd = hostmac::Processes().Install(hostmac::Pid(), std::move(file), (flags & O_CLOEXEC) != 0);
    return fd < 0 ? FailWith(-fd) : fd;
}

int mkdirat(int folder, const char* path, mode_t mode) {
    if (hostmac::Injected("mkdirat")) return -1;
    std::string full;
    if (int error = PathAt(folder, path, full)) return FailWith(error);
    sim::MacProcessFacts facts = hostmac::Facts();
    return Result(hostmac::Disk().MakeFolder(full, mode, facts.Effective(), facts.umask, facts.cwd));
}

int fstatat(int folder, const char* path, struct stat* info, int flags) {
    if (hostmac::Injected("fstatat")) return -1;
    if (!info) return FailWith(EFAULT);
    std::string full;
    if (int error = PathAt(folder, path, full)) return FailWith(error);
    sim::MacProcessFacts facts = hostmac::Facts();
    // NotLast makes a link in the last component describe itself rather than its target.
    const sim::Follow follow = (flags & AT_SYMLINK_NOFOLLOW) ? sim::Follow::NotLast : sim::Follow::Last;
    sim::MacPath where = hostmac::Disk().Resolve(full, facts.Effective(), follow, facts.cwd);
    if (!where) return FailWith(where.error);
    // Resolution can succeed with the last component missing, so existence is checked separately.
    if (!where.exists) return FailWith(ENOENT);
    hostmac::FillStat(where.node, info);
    return 0;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    if (hostmac::Injected("renameat")) return -1;
    std::string fromFull, toFull;
    // Both names are resolved before anything changes, and a bad first name stops before the
    // second is looked at.
    if (int error = PathAt(fromFolder, from, fromFull)) return FailWith(error);
    if (int error = PathAt(toFolder, to, toFull)) return FailWith(error);
    sim::MacProcessFacts facts = hostmac::Facts();
    return Result(hostmac::Disk().Rename(fromFull, toFull, facts.Effective(), facts.cwd));
}

int unlinkat(int folder, const char* path, int flags) {
    if (hostmac::Injected("unlinkat")) return -1;
    std::string full;
    if (int error = PathAt(folder, path, full)) return FailWith(error);
    sim::MacProcessFacts facts = hostmac::Facts();
    // Only AT_REMOVEDIR is looked at: it picks RemoveFolder, otherwise the name is unlinked.
    if (flags & AT_REMOVEDIR) return Result(hostmac::Disk().RemoveFolder(full, facts.Effective(), facts.cwd));
    return Result(hostmac::Disk().Unlink(full, facts.Effective(), facts.cwd));
}

int fchown(int fd, uid_t uid, gid_t gid) {
    if (hostmac::Injected("fchown")) return -1;
    auto file = hostmac::Processes().Get(hostmac::Pid(), fd);
    if (!file) return FailWith(EBADF);
    // The ids are cast to 32 bits, so a -1 arrives as 4294967295; the caller's identity from Who
    // decides the permission check.
    return Result(file->ChangeOwner(static_cast<uint32_t>(uid), static_cast<uint32_t>(gid), hostmac::Who()));
}

}  // namespace posix
