// Named mutexes on the Mac: a System V semaphore set of one semaphore, keyed by the identity of a
// folder that stands for the name. The value is 1 while the mutex is free, 0 while a process holds
// it; every take and give uses SEM_UNDO, so the system frees a mutex whose holder ends.
//
// Names: "Global\<name>" lives in the mutex folder under the local caches folder (all users share
// it), "Local\<name>" or a plain name in the one under the user's caches folder.
#include "sxi/core/NamedMutex.h"

#include <atomic>
#include <string>

#include "host/mac/CFURL.h"
#include "host/mac/Folders.h"
#include "host/mac/posix.h"
#include "sxi/mac/system/CFHolder.h"

namespace Sxi {

struct NamedMutex::Record {
    String path;
    int semaphore = -1;
    bool locked = false;
    std::atomic<int32_t> references{1};
};

namespace {

constexpr int kProjectId = 0x1634;
constexpr const char* kMutexFolder = "Corvane/SXI Library/Mutexes";
// How long a set may stay at its creation value before it counts as abandoned by a creator that
// died before raising it.
constexpr uint64_t kRaiseGraceMs = 1000;
constexpr useconds_t kPollMicroseconds = 50000;

std::string CachesFolder(FSVolumeRefNum domain) {
    FSRef folder;
    if (FSFindFolder(domain, kCachedDataFolderType, kCreateFolder, &folder) != noErr) return std::string();
    MacOsX::CFHolder url = MacOsX::CFHolder::Adopt(CFURLCreateFromFSRef(kCFAllocatorDefault, &folder));
    if (url.IsNull()) return std::string();
    MacOsX::CFHolder path = MacOsX::CFHolder::Adopt(CFURLCopyFileSystemPath(url.As<CFURLRef>(), kCFURLPOSIXPathStyle));
    return MacOsX::Utf8(MacOsX::FromCFString(path.As<CFStringRef>()));
}

// Makes a folder when missing and gives it exactly `mode` when this user owns it. The mode is set
// on the opened folder, so a name swapped for a link meanwhile is never changed.
bool EnsureFolder(const std::string& path, mode_t mode) {
    if (posix::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return false;
    int fd = posix::open(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat info;
    bool ok = posix::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    if (ok && (info.st_mode & 07777) != mode && info.st_uid == posix::geteuid()) posix::fchmod(fd, mode);
    posix::close(fd);
    return ok;
}

// The chain of shared folders (sticky and open to all, so that every user may add a mutex of
// their own) or private ones, then the mutex's own folder.
bool EnsureMutexFolder(const std::string& base, const std::string& name, bool system) {
    std::string path = base;
    std::string rest = kMutexFolder;
    const mode_t chainMode = system ? 01777 : 0755;
    for (size_t start = 0; start <= rest.size();) {
        size_t slash = rest.find('/', start);
        if (slash == std::string::npos) slash = rest.size();
        path += "/" + rest.substr(start, slash - start);
        if (!EnsureFolder(path, chainMode)) return false;
        start = slash + 1;
    }
    return EnsureFolder(path + "/" + name, 0755);
}

int Operate(int semaphore, short change, short flags) {
    struct sembuf operation{};
    operation.sem_num = 0;
    operation.sem_op = change;
    operation.sem_flg = flags;
    return posix::semop(semaphore, &operation, 1);
}

// A set that was opened, not created, may come from a creator that died before raising it: it then
// has never seen an operation. Give the creator a grace period, then raise it on its behalf.
void RaiseIfAbandoned(int semaphore) {
    uint64_t waited = 0;
    while (true) {
        struct semid_ds status{};
        posix::semun argument{};
        argument.buf = &status;
        if (posix::semctl(semaphore, 0, IPC_STAT, argument) != 0 || status.sem_otime != 0) return;
        if (waited >= kRaiseGraceMs) break;
        posix::usleep(kPollMicroseconds);
        waited += kPollMicroseconds / 1000;
    }
    // Raise it only while it is still at 0, in one operation, so that two processes that both find
    // it abandoned raise it once.
    struct sembuf raise[2] = {};
    raise[0].sem_op = 0;
    raise[0].sem_flg = IPC_NOWAIT;
    raise[1].sem_op = 1;
    raise[1].sem_flg = IPC_NOWAIT;
    posix::semop(semaphore, raise, 2);
}

int OpenSemaphore(const std::string& path, bool system) {
    const int permissions = system ? 0666 : 0644;
    for (int attempt = 0; attempt < 4; ++attempt) {
        key_t key = posix::ftok(path.c_str(), kProjectId);
        if (key == -1) return -1;
        if (attempt % 2 == 0) {
            int id = posix::semget(key, 1, IPC_CREAT | IPC_EXCL | permissions);
            if (id >= 0) {
                if (Operate(id, 1, 0) == 0) return id;
                posix::semctl(id, 0, IPC_RMID);
                return -1;
            }
            if (errno != EEXIST) return -1;
        } else {
            int id = posix::semget(key, 1, permissions);
            if (id >= 0) {
                RaiseIfAbandoned(id);
                return id;
            }
            if (errno != ENOENT) return -1;
        }
    }
    return -1;
}

}  // namespace

NamedMutex::NamedMutex(const String& name) {
    if (!IsValidName(name)) return;
    bool system = name.StartsWith(String("Global\\"));
    String rest = system ? name.Mid(7) : name.StartsWith(String("Local\\")) ? name.Mid(6) : name;
    std::string base = CachesFolder(system ? kLocalDomain : kUserDomain);
    std::string own = MacOsX::Utf8(rest);
    if (base.empty() || !EnsureMutexFolder(base, own, system)) return;
    std::string path = base + "/" + kMutexFolder + "/" + own;
    int semaphore = OpenSemaphore(path, system);
    if (semaphore < 0) return;
    record_ = new Record;
    record_->path = String::FromUtf8(path.data(), static_cast<int32_t>(path.size()));
    record_->semaphore = semaphore;
}

NamedMutex::NamedMutex(const NamedMutex& other) noexcept : record_(other.record_) {
    if (record_) record_->references.fetch_add(1);
}

NamedMutex& NamedMutex::operator=(const NamedMutex& other) noexcept {
    if (record_ == other.record_) return *this;
    if (other.record_) other.record_->references.fetch_add(1);
    Release();
    record_ = other.record_;
    return *this;
}

NamedMutex::~NamedMutex() { Release(); }

void NamedMutex::Release() noexcept {
    if (!record_) return;
    if (record_->references.fetch_sub(1) == 1) {
        if (record_->locked) Operate(record_->semaphore, 1, SEM_UNDO);
        delete record_;
    }
    record_ = nullptr;
}

bool NamedMutex::IsLocked() const { return record_ && record_->locked; }
String NamedMutex::Name() const { return record_ ? record_->path : String(); }

bool NamedMutex::Exists() const { return record_ && posix::semctl(record_->semaphore, 0, GETVAL) == 0; }

bool NamedMutex::TryCreate() {
    if (!record_ || record_->locked) return false;
    if (Operate(record_->semaphore, -1, SEM_UNDO | IPC_NOWAIT) != 0) return false;
    record_->locked = true;
    return true;
}

bool NamedMutex::Lock() {
    if (!record_) return false;
    if (Operate(record_->semaphore, -1, SEM_UNDO) != 0) return false;
    record_->locked = true;
    return true;
}

void NamedMutex::Unlock() {
    if (!record_ || !record_->locked) return;
    if (Operate(record_->semaphore, 1, SEM_UNDO) == 0) record_->locked = false;
}

}  // namespace Sxi
