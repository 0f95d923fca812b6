// The Mac half of Sxi::ProtectedFolder: a folder only its owner may enter or change (0700), held by
// a descriptor. The descriptor keeps nobody from renaming the folder: the relaunch checks what it
// starts once more right before it starts it.
#include "sxi/core/ProtectedFolderPlatform.h"

#include "host/mac/posix.h"
#include "sxi/mac/system/MacPaths.h"

namespace Sxi::ProtectedFolderPlatform {

ProtectedFolder::Outcome MakeAndOpen(const String& path, Handle* handle) {
    const ByteArray bytes = MacOsX::SystemPath(path);
    if (posix::mkdir(MacOsX::Chars(bytes), 0700) != 0) return ProtectedFolder::Outcome::NotMade;
    const int fd = posix::open(MacOsX::Chars(bytes), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return ProtectedFolder::Outcome::NotOpened;
    *handle = fd;
    return ProtectedFolder::Outcome::Held;
}

// What its path names now (no link there), this program's own, and nobody else let in.
bool IsTheFolderMade(Handle handle, const String& path) {
    struct stat held {};
    struct stat named {};
    const ByteArray bytes = MacOsX::SystemPath(path);
    if (posix::fstat(static_cast<int>(handle), &held) != 0 || posix::lstat(MacOsX::Chars(bytes), &named) != 0)
        return false;
    return S_ISDIR(held.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
           held.st_uid == posix::geteuid() && (held.st_mode & 077) == 0;
}

void Close(Handle handle) { posix::close(static_cast<int>(handle)); }

}  // namespace Sxi::ProtectedFolderPlatform
