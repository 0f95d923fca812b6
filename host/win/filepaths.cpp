/*
 * Maps wide Windows paths onto the current simulated machine's disk, and turns host stat results
 * and errno values into the attributes, file times and error codes the Windows layer reports.
 * ResolveWide first makes sure the machine's FileArea exists, and CurrentOpenFiles hands out that
 * area's table. OpenFiles records each open under its followed host path, with normalised access
 * and the share bits as given; Compatible checks a new open against every recorded one under a
 * single mutex.
 */
#include "host/win/filepaths.h"

#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>

#include "host/sim/Tools.h"
#include "host/win/files.h"
#include "host/win/wide.h"

namespace hostwin {

namespace fs = std::filesystem;

namespace {

// The Unix epoch in file-time ticks (100 ns since 1601), the offset between stat times and file
// times.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

// Per-machine state of the file areas: the open-file table, and the standard folders made once
// (with the system's tools in the system folder).
struct FileArea {
    // Built once per machine, the first time State<FileArea>() is asked for; the folders are
    // ensured before the tools state is created.
    explicit FileArea(sim::Machine& machine) {
        machine.EnsureStandardFolders();
        machine.State<sim::Tools>();
    }
    std::shared_ptr<OpenFiles> open = std::make_shared<OpenFiles>();
};

// Example: tv_sec 1 and tv_nsec 500 give 10000000 + 5 = 10000005 ticks past the offset;
// nanoseconds below 100 are dropped.
uint64_t FromTimespec(const timespec& t) {
    int64_t ticks = static_cast<int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100;
    return static_cast<uint64_t>(static_cast<int64_t>(kUnixEpochAsFileTime) + ticks);
}

// Folds the access bits into three. Any read, execute or all right becomes GENERIC_READ, and any
// write or append right becomes GENERIC_WRITE. GENERIC_ALL or DELETE becomes DELETE. For example,
// FILE_APPEND_DATA alone becomes GENERIC_WRITE, and GENERIC_ALL becomes all three.
DWORD Normalise(DWORD access) {
    DWORD result = 0;
    if (access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA)) result |= GENERIC_READ;
    if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) result |= GENERIC_WRITE;
    if (access & (GENERIC_ALL | DELETE)) result |= DELETE;
    return result;
}

// Each normalised right needs its FILE_SHARE bit: GENERIC_WRITE against a share of FILE_SHARE_READ
// alone fails, and access 0 always passes.
bool Allows(DWORD access, DWORD share) {
    if ((access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return false;
    if ((access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return false;
    if ((access & DELETE) && !(share & FILE_SHARE_DELETE)) return false;
    return true;
}

}  // namespace

std::optional<sim::ResolvedPath> ResolveWide(LPCWSTR path) {
    sim::Machine& machine = sim::Machine::Current();
    // Called only so that the first resolution on a machine builds the FileArea and its standard
    // folders.
    machine.State<FileArea>();
    if (!path || !*path) {
        SetLastError(path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    sim::ResolvedPath resolved = machine.disk().Resolve(ToUtf8(path), machine.CurrentDirectory());
    switch (resolved.problem) {
        case sim::PathProblem::None:
            return resolved;
        case sim::PathProblem::InvalidName:
            SetLastError(ERROR_INVALID_NAME);
            break;
        case sim::PathProblem::NoSuchDrive:
            SetLastError(ERROR_PATH_NOT_FOUND);
            break;
        case sim::PathProblem::Unsupported:
            SetLastError(ERROR_BAD_NETPATH);
            break;
    }
    return std::nullopt;
}

// Judged by the parent: for C:\a\b.txt, an existing C:\a gives ERROR_FILE_NOT_FOUND and a missing
// one ERROR_PATH_NOT_FOUND; errors while checking count as missing.
DWORD NotFoundError(const fs::path& host) {
    std::error_code error;
    return fs::is_directory(host.parent_path(), error) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// ENOENT is refined by NotFoundError; errno values not listed become ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error, const fs::path& host) {
    switch (error) {
        case ENOENT:
            return NotFoundError(host);
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
        case ENFILE:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// stat follows links, so a link to a folder reads as a folder, and the lstat test then reports it
// as a directory reparse point. Drive roots always read hidden and system, and anything that is
// neither a folder nor a regular file reads as a device.
std::optional<DWORD> HostAttributes(const fs::path& host, bool isDriveRoot) {
    struct stat info {};
    if (::stat(host.c_str(), &info) != 0) return std::nullopt;
    sim::FileMeta meta = sim::Machine::Current().disk().Meta(host);
    struct stat link {};
    if (!isDriveRoot && ::lstat(host.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && S_ISDIR(info.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | meta.attributes.value_or(0);
    if (S_ISDIR(info.st_mode)) {
        if (isDriveRoot) return FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        return FILE_ATTRIBUTE_DIRECTORY | meta.attributes.value_or(0);
    }
    if (!S_ISREG(info.st_mode)) return FILE_ATTRIBUTE_DEVICE;
    // Files start with the archive attribute; a file without any attribute reports "normal".
    DWORD attributes = meta.attributes.value_or(FILE_ATTRIBUTE_ARCHIVE);
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

uint64_t NowFileTime() { return sim::Machine::Current().clock().UtcFileTime(); }

uint64_t HostWriteTime(const fs::path& host) {
    struct stat info {};
    if (::stat(host.c_str(), &info) != 0) return 0;
    return FromTimespec(info.st_mtim);
}

uint64_t HostCreationTime(const fs::path& host) {
    sim::FileMeta meta = sim::Machine::Current().disk().Meta(host);
    return meta.creationTime ? *meta.creationTime : HostWriteTime(host);
}

// Sets access and modification time alike. Division truncates towards zero, so for 5 ticks before
// the epoch tv_nsec is -500 and gets corrected to tv_sec -1, tv_nsec 999999500.
void SetHostWriteTime(const fs::path& host, uint64_t fileTime) {
    int64_t sinceUnix = static_cast<int64_t>(fileTime) - static_cast<int64_t>(kUnixEpochAsFileTime);
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(sinceUnix / 10000000);
    times[0].tv_nsec = static_cast<long>(sinceUnix % 10000000) * 100;
    if (times[0].tv_nsec < 0) {
        times[0].tv_nsec += 1000000000L;
        times[0].tv_sec -= 1;
    }
    times[1] = times[0];
    ::utimensat(AT_FDCWD, host.c_str(), times, 0);
}

namespace {

// Opens are of the file or folder a path names, whatever junctions led there.
std::string OpenFileKey(const fs::path& host) { return sim::Machine::Current().disk().EntryPath(host).string(); }

}  // namespace

// Both directions must hold: the new rights against each existing share, and each existing open's
// rights against the new share.
bool OpenFiles::Compatible(const fs::path& host, DWORD access, DWORD share) const {
    std::string key = OpenFileKey(host);
    DWORD wanted = Normalise(access);
    std::lock_guard lock(mutex_);
    for (auto& entry : entries_) {
        if (entry->key != key) continue;
        if (!Allows(wanted, entry->share) || !Allows(entry->access, share)) return false;
    }
    return true;
}

std::shared_ptr<OpenFile> OpenFiles::Add(const fs::path& host, DWORD access, DWORD share) {
    auto entry = std::make_shared<OpenFile>(OpenFile{OpenFileKey(host), Normalise(access), share});
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
    return entry;
}

void OpenFiles::Remove(const std::shared_ptr<OpenFile>& entry) {
    std::lock_guard lock(mutex_);
    std::erase(entries_, entry);
}

// The prefix needs a '/' right after it: with base /d/a, an open of /d/a/x counts and one of /d/ab
// does not.
bool OpenFiles::AnyOpenUnder(const fs::path& host) const {
    std::string base = OpenFileKey(host);
    std::lock_guard lock(mutex_);
    for (auto& entry : entries_) {
        if (entry->key == base) return true;
        if (entry->key.size() > base.size() && entry->key.compare(0, base.size(), base) == 0 &&
            entry->key[base.size()] == '/')
            return true;
    }
    return false;
}

std::shared_ptr<OpenFiles> CurrentOpenFiles() { return sim::Machine::Current().State<FileArea>().open; }

}  // namespace hostwin
