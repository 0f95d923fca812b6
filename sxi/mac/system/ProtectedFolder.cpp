// The Mac half of Sxi::ProtectedFolder: a folder only its owner may enter or change (0700), held by
// a descriptor. The descriptor keeps nobody from renaming the folder: the relaunch checks what it
// starts once more right before it starts it.
#include "sxi/core/ProtectedFolder.h"

#include <atomic>

#include "host/mac/posix.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/SharedRecord.h"
#include "sxi/mac/system/MacPaths.h"

namespace Sxi {

struct ProtectedFolder::Record {
    String path;
    int fd = -1;
    std::atomic<int32_t> refs{1};
};

namespace {

// Whether the open folder is what its path names now (no link there), is this program's own and
// lets nobody else in.
bool IsTheFolderMade(int fd, const String& path) {
    struct stat held {};
    struct stat named {};
    const ByteArray bytes = MacOsX::SystemPath(path);
    if (posix::fstat(fd, &held) != 0 || posix::lstat(MacOsX::Chars(bytes), &named) != 0) return false;
    return S_ISDIR(held.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
           held.st_uid == posix::geteuid() && (held.st_mode & 077) == 0;
}

}  // namespace

ProtectedFolder::ProtectedFolder(const ProtectedFolder& other) noexcept : record_(ShareRecord(other.record_)) {}

ProtectedFolder& ProtectedFolder::operator=(const ProtectedFolder& other) noexcept {
    AssignRecord(record_, other.record_, [this] { Drop(); });
    return *this;
}

ProtectedFolder::~ProtectedFolder() { Drop(); }

void ProtectedFolder::Drop() noexcept {
    ReleaseRecord(record_, [](Record* record) {
        if (record->fd >= 0) posix::close(record->fd);
        delete record;
    });
}

ProtectedFolder ProtectedFolder::Make(const String& path, Outcome* outcome) {
    Outcome ignored;
    Outcome& result = outcome ? *outcome : ignored;
    result = Outcome::NotMade;
    if (path.IsEmpty()) return ProtectedFolder();
    const ByteArray bytes = MacOsX::SystemPath(path);
    if (posix::mkdir(MacOsX::Chars(bytes), 0700) != 0) return ProtectedFolder();
    const int fd = posix::open(MacOsX::Chars(bytes), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        result = Outcome::NotOpened;
        return ProtectedFolder();
    }
    const uint32_t everything = ListFlag::Files | ListFlag::Folders;
    if (!IsTheFolderMade(fd, path) || !FileSystem::ListDirectory(path, String(), everything).IsEmpty()) {
        posix::close(fd);
        result = Outcome::NotTheFolderMade;
        return ProtectedFolder();
    }
    ProtectedFolder folder;
    folder.record_ = new Record;
    folder.record_->path = path;
    folder.record_->fd = fd;
    result = Outcome::Held;
    return folder;
}

bool ProtectedFolder::IsHeld() const { return record_ && record_->fd >= 0; }

String ProtectedFolder::FolderPath() const { return record_ ? record_->path : String(); }

bool ProtectedFolder::IsStillTheFolderMade() const { return IsHeld() && IsTheFolderMade(record_->fd, record_->path); }

void ProtectedFolder::Release() {
    if (!IsHeld()) return;
    posix::close(record_->fd);
    record_->fd = -1;
}

}  // namespace Sxi
