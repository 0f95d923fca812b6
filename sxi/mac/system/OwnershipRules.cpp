/*
 * Decides from a file's or folder's stat record who besides its owner, or besides root, may write
 * it, with the sticky bit and group 0 settling the edge cases, and opens a folder of an absolute
 * path by walking it safely. OpenFolderChecked starts at "/", asks the caller's predicate about
 * each folder's fstat record before descending, and opens the next component with openat and
 * O_NOFOLLOW relative to the folder just checked. It holds only one descriptor at a time, and on
 * every failure it closes that descriptor and reports errno.
 */
#include "sxi/mac/system/OwnershipRules.h"

#include "host/mac/posix.h"

namespace Sxi::MacOsX {

namespace {

// Only a directory with S_ISVTX counts; a plain file with the sticky bit set answers false.
bool IsStickyFolder(const struct stat& info) { return S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0; }

// Closes the descriptor and answers -1 with the given errno.
int Fail(int fd, int error) {
    // The descriptor is -1 when the open itself failed. errno is set after close so that close
    // cannot overwrite it.
    if (fd >= 0) posix::close(fd);
    errno = error;
    return -1;
}

}  // namespace

bool IsRootOnly(const struct stat& info) {
    // For example, root-owned mode 01777 passes through the sticky branch, while root-owned 0775
    // fails even with group 0, which IsNotWritableByOthers would accept.
    return info.st_uid == 0 && ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || IsStickyFolder(info));
}

bool IsOwnerOnly(const struct stat& info) { return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

bool IsNotWritableByOthers(const struct stat& info) {
    // Group write counts only for a nonzero group. Mode 0775 with gid 0 passes, while mode 0775
    // with gid 80 fails.
    const bool groupWrites = (info.st_mode & S_IWGRP) != 0 && info.st_gid != 0;
    return IsNotWorldWritable(info) && !groupWrites;
}

bool IsNotWorldWritable(const struct stat& info) { return (info.st_mode & S_IWOTH) == 0; }

bool OnlyRootMayWrite(const struct stat& info) { return info.st_uid == 0 && IsNotWritableByOthers(info); }

// This and IsSharedFolder split the folders that others may write by the sticky bit; a folder that
// others may not write answers false to both.
bool OthersMayReplaceEntries(const struct stat& folder) { return !IsNotWritableByOthers(folder) && !IsStickyFolder(folder); }

bool IsSharedFolder(const struct stat& folder) { return !IsNotWritableByOthers(folder) && IsStickyFolder(folder); }

int OpenFolderChecked(const std::string& folder, const std::function<bool(const std::string&, const struct stat&)>& allowed,
                      std::string* refused) {
    // Only absolute paths can be walked from "/"; an empty or relative path gets EINVAL with
    // nothing opened.
    if (folder.empty() || folder[0] != '/') {
        errno = EINVAL;
        return -1;
    }
    std::string path = "/";
    int fd = posix::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info{};
    // errno of the failed open or fstat is read before Fail closes anything.
    if (fd < 0 || posix::fstat(fd, &info) != 0) return Fail(fd, errno);
    size_t start = 1;
    for (;;) {
        // The first pass checks "/" itself; each later pass checks the folder opened and fstat-ed
        // at the end of the previous one.
        if (!allowed(path, info)) {
            if (refused) *refused = path;
            return Fail(fd, EACCES);
        }
        // The next component that names a folder; none left: this is the folder.
        std::string name;
        // Empty components (from "//" or a trailing slash) and "." are skipped. For "/a//./b/",
        // start=1 gives "a"; then "" and "." are skipped, "b" follows, and the trailing empty part
        // ends the walk.
        while (name.empty() && start < folder.size()) {
            size_t end = folder.find('/', start);
            if (end == std::string::npos) end = folder.size();
            name = folder.substr(start, end - start);
            start = end + 1;
            if (name == ".") name.clear();
        }
        // All components are used up, so the last checked folder's descriptor goes to the caller,
        // who must close it.
        if (name.empty()) return fd;
        // ".." would climb back out of a folder that was checked on the way in.
        if (name == "..") return Fail(fd, EINVAL);
        // This is only the path reported to `allowed` and in `refused`: "/" plus "a" gives "/a",
        // then "/a/b".
        path += (path == "/" ? "" : "/") + name;
        const int child = posix::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            const int error = errno;
            // With O_NOFOLLOW, ELOOP means the component is a symbolic link, which is refused like
            // a folder that failed the check. Other errors, such as ENOTDIR for a non-folder, pass
            // through unchanged.
            if (error == ELOOP && refused) *refused = path;
            return Fail(fd, error == ELOOP ? EACCES : error);
        }
        // The parent is closed only after the child is open, so the walk never holds an unchecked
        // path.
        posix::close(fd);
        fd = child;
        // This refreshes `info` for the child, which the top of the loop checks next.
        if (posix::fstat(fd, &info) != 0) return Fail(fd, errno);
    }
}

}  // namespace Sxi::MacOsX
