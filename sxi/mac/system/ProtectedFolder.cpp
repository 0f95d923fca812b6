// The Mac half of Sxi::ProtectedFolder and Sxi::HeldFolder: a folder only its owner may enter or
// change (0700), held by a descriptor. The descriptor keeps nobody from renaming the folder: the
// relaunch checks what it starts once more right before it starts it.
#include "sxi/core/ProtectedFolderPlatform.h"

#include "host/mac/posix.h"
#include "sxi/core/FileSystem.h"
#include "sxi/mac/system/MacPaths.h"

namespace Sxi::ProtectedFolderPlatform {

namespace {

// Empties a folder by its paths, links removed as themselves.
bool EmptyFolderByPaths(const String& folder, int32_t level) {
    if (level >= kMostEmptiedLevels) return false;
    bool emptied = true;
    for (const String& entry : FileSystem::ListDirectory(folder, String(), ListFlag::Files | ListFlag::Folders)) {
        const ByteArray bytes = MacOsX::SystemPath(entry);
        struct stat info {};
        if (posix::lstat(MacOsX::Chars(bytes), &info) != 0) {
            emptied = false;
            continue;
        }
        const bool removed = S_ISDIR(info.st_mode)
                                 ? EmptyFolderByPaths(entry, level + 1) && posix::rmdir(MacOsX::Chars(bytes)) == 0
                                 : posix::unlink(MacOsX::Chars(bytes)) == 0;
        emptied = emptied && removed;
    }
    return emptied;
}

}  // namespace

ProtectedFolder::Outcome MakeAndOpen(const String& path, Handle* handle) {
    const ByteArray bytes = MacOsX::SystemPath(path);
    if (posix::mkdir(MacOsX::Chars(bytes), 0700) != 0) return ProtectedFolder::Outcome::NotMade;
    return Open(path, handle) ? ProtectedFolder::Outcome::Held : ProtectedFolder::Outcome::NotOpened;
}

bool Open(const String& path, Handle* handle) {
    const ByteArray bytes = MacOsX::SystemPath(path);
    const int fd = posix::open(MacOsX::Chars(bytes), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    *handle = fd;
    return true;
}

// What its path names now, with no link there.
bool IsReachedByPath(Handle handle, const String& path) {
    struct stat held {};
    struct stat named {};
    const ByteArray bytes = MacOsX::SystemPath(path);
    if (posix::fstat(static_cast<int>(handle), &held) != 0 || posix::lstat(MacOsX::Chars(bytes), &named) != 0)
        return false;
    return S_ISDIR(held.st_mode) && S_ISDIR(named.st_mode) && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// And this program's own, with nobody else let in.
bool IsTheFolderMade(Handle handle, const String& path) {
    struct stat held {};
    return IsReachedByPath(handle, path) && posix::fstat(static_cast<int>(handle), &held) == 0 &&
           held.st_uid == posix::geteuid() && (held.st_mode & 077) == 0;
}

// Nobody else may enter the folder: its own paths are as good as its descriptor.
bool Empty(Handle, const String& path) { return EmptyFolderByPaths(path, 0); }

bool RemoveEmpty(const String& path) {
    const ByteArray bytes = MacOsX::SystemPath(path);
    return posix::rmdir(MacOsX::Chars(bytes)) == 0;
}

bool IdentityOf(Handle handle, FolderIdentity* identity) {
    struct stat held {};
    if (posix::fstat(static_cast<int>(handle), &held) != 0) return false;
    identity->volume = static_cast<uint64_t>(held.st_dev);
    identity->file = static_cast<uint64_t>(held.st_ino);
    identity->known = true;
    return true;
}

bool IdentityAt(const String& path, FolderIdentity* identity) {
    const ByteArray bytes = MacOsX::SystemPath(path);
    const int fd = posix::open(MacOsX::Chars(bytes), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool read = IdentityOf(fd, identity);
    posix::close(fd);
    return read;
}

// Made and read through the held descriptor, wherever the folder has been moved meanwhile.
bool WriteProof(Handle folder, const String&, const String& name, const ByteArray& content) {
    const ByteArray bytes = MacOsX::SystemPath(name);
    const int fd = posix::openat(static_cast<int>(folder), MacOsX::Chars(bytes),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const size_t size = static_cast<size_t>(content.Size());
    const bool whole = posix::write(fd, content.Data(), size) == static_cast<ssize_t>(size);
    return posix::close(fd) == 0 && whole;
}

ByteArray ReadProof(Handle folder, const String&, const String& name, int32_t most) {
    const ByteArray bytes = MacOsX::SystemPath(name);
    // Without waiting for a writer, should it be a pipe.
    const int fd = posix::openat(static_cast<int>(folder), MacOsX::Chars(bytes),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ByteArray();
    struct stat info {};
    ByteArray content;
    if (posix::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
        info.st_uid == posix::geteuid() && info.st_size <= most) {
        ByteArray buffer(static_cast<int32_t>(info.st_size) + 1);
        const ssize_t read = posix::read(fd, buffer.MutableData(), static_cast<size_t>(buffer.Size()));
        if (read == info.st_size) content = buffer.Mid(0, static_cast<int32_t>(read));
    }
    posix::close(fd);
    return content;
}

// A folder cannot be turned into a link where it stands: nothing to keep it filled with.
HeldFolder::Outcome KeepFilled(Handle, const String&, const String&, Handle* keeper) {
    *keeper = kNone;
    return HeldFolder::Outcome::Held;
}

void Close(Handle handle) { posix::close(static_cast<int>(handle)); }

}  // namespace Sxi::ProtectedFolderPlatform
