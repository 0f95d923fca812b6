#include "sxi/mac/system/RootFolders.h"

#include <string>
#include <vector>

#include "host/mac/posix.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/MacPaths.h"
#include "sxi/mac/system/OwnershipRules.h"

namespace Sxi::MacOsX {

namespace {

// A link's target is walked again from "/"; a loop of links stops here.
constexpr int kMostLinks = 32;

// The components of an absolute path with "." and ".." taken away as text: the walk then never
// meets them, so ".." cannot climb out of a folder reached through a link.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

std::string Joined(const std::vector<std::string>& parts, size_t from, size_t to) {
    std::string path;
    for (size_t i = from; i < to; ++i) path += "/" + parts[i];
    return path;
}

// How root may use what a folder holds, from the folder's status (OwnershipRules.h).
enum class Guard {
    RootsAlone,     // nobody else may write it: what is in it is root's choice
    Shared,         // sticky, others may write it: what root owns there stays root's
    GroupWritable,  // its group may remove and rename what is in it: root goes on only into its
                    // own folders, which it holds open, and makes its files there new
    Open,           // its owner is not root, or everyone may remove and rename what is in it:
                    // root takes nothing from it
};

Guard GuardOf(const struct stat& folder) {
    if (folder.st_uid != 0) return Guard::Open;
    if (!OthersMayReplaceEntries(folder)) return IsSharedFolder(folder) ? Guard::Shared : Guard::RootsAlone;
    return IsNotWorldWritable(folder) ? Guard::GroupWritable : Guard::Open;
}

int Refuse(const std::string& path, const char* why, int fd) {
    Trace(0, "Sxi::MacOsX::OpenFolderAsRoot - refused '%1': %2", String::FromUtf8(path.c_str()), why);
    if (fd >= 0) posix::close(fd);
    errno = EACCES;
    return -1;
}

// Root's own regular file: root made it, nobody else may write it, and it has no other name that
// someone else could have given it.
bool IsRootsOwnFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && OnlyRootMayWrite(info) && info.st_nlink == 1;
}

// Closes the descriptor and answers -1, keeping the errno of the call that failed.
int Fail(int fd) {
    const int error = errno;
    if (fd >= 0) posix::close(fd);
    errno = error;
    return -1;
}

}  // namespace

int OpenFolderAsRoot(const String& folder, bool create) {
    const ByteArray bytes = SystemPath(folder);
    const std::string text = Chars(bytes);
    if (text.empty() || text[0] != '/') {
        errno = EINVAL;
        return -1;
    }
    std::vector<std::string> parts = Components(text);
    int links = 0;
    for (;;) {
        int fd = posix::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat here{};
        if (fd < 0 || posix::fstat(fd, &here) != 0) return Fail(fd);
        bool followedLink = false;
        // Whether the path still names the folder that is open: not once root went on from a folder
        // whose group may rename what is in it.
        bool pathHolds = true;
        for (size_t i = 0; i < parts.size() && !followedLink; ++i) {
            const std::string& name = parts[i];
            const std::string path = Joined(parts, 0, i + 1);
            const Guard guard = GuardOf(here);
            struct stat info{};
            int found = posix::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
            if (found != 0 && errno == ENOENT && create) {
                // Nothing is made where everyone could replace it at once.
                if (guard == Guard::Open) return Refuse(path, "its folder may be written by everyone", fd);
                if (posix::mkdirat(fd, name.c_str(), 0755) != 0 && errno != EEXIST) return Fail(fd);
                found = posix::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW);
            }
            if (found != 0) return Fail(fd);
            if (S_ISLNK(info.st_mode)) {
                // Only a link root put where nobody else can move another in its place, read by a
                // path nobody else could have changed on the way.
                if (info.st_uid != 0 || guard == Guard::GroupWritable || guard == Guard::Open || !pathHolds)
                    return Refuse(path, "a link that root does not own, or in or below a folder others may write", fd);
                if (++links > kMostLinks) {
                    posix::close(fd);
                    errno = ELOOP;
                    return -1;
                }
                // Every folder before it is root's alone or sticky, so the path still names this link.
                char target[1024];
                const ssize_t length = posix::readlink(path.c_str(), target, sizeof target);
                if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return Fail(fd);
                const std::string aim(target, static_cast<size_t>(length));
                const std::string rest = Joined(parts, i + 1, parts.size());
                parts = Components((aim[0] == '/' ? aim : Joined(parts, 0, i) + "/" + aim) + rest);
                followedLink = true;
                continue;
            }
            if (!S_ISDIR(info.st_mode)) {
                posix::close(fd);
                errno = ENOTDIR;
                return -1;
            }
            // A folder of root's; where others may rename entries it is held open from here on, so
            // whatever they move afterwards, root goes on in the folder it checked.
            if (info.st_uid != 0 || guard == Guard::Open)
                return Refuse(path, "a folder that root does not own, or in a folder everyone may write", fd);
            const int child = posix::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) return Fail(fd);
            struct stat opened{};
            if (posix::fstat(child, &opened) != 0 || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino) {
                posix::close(child);
                return Refuse(path, "it changed while it was being opened", fd);
            }
            if (guard == Guard::GroupWritable) pathHolds = false;
            posix::close(fd);
            fd = child;
            here = opened;
        }
        if (!followedLink) {
            // What root writes into the folder must stay there as root left it.
            if (GuardOf(here) == Guard::Open)
                return Refuse(parts.empty() ? "/" : Joined(parts, 0, parts.size()), "everyone may write it", fd);
            return fd;
        }
        posix::close(fd);
    }
}

int OpenFileInRootFolder(int folder, const char* name, int flags, mode_t mode) {
    struct stat where{};
    if (posix::fstat(folder, &where) != 0) return -1;
    const Guard guard = GuardOf(where);
    if (guard == Guard::RootsAlone) return posix::openat(folder, name, flags | O_NOFOLLOW, mode);
    struct stat found{};
    if (posix::fstatat(folder, name, &found, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT || !(flags & O_CREAT)) return -1;
        // Made new or not at all: whatever appears meanwhile is refused with EEXIST.
        return posix::openat(folder, name, flags | O_EXCL | O_NOFOLLOW, mode);
    }
    // Where others may rename what is in the folder, any file there may have been moved in from
    // elsewhere, root's own too: root writes only files it makes new.
    if (guard != Guard::Shared) {
        Trace(0, "Sxi::MacOsX::OpenFileInRootFolder - refused '%1': it exists in a folder others may write, where root "
                 "writes only files it makes new",
              String::FromUtf8(name));
        errno = EACCES;
        return -1;
    }
    // Root's own file with no other name: a hard link planted here would aim the write elsewhere.
    if (!IsRootsOwnFile(found)) {
        Trace(0, "Sxi::MacOsX::OpenFileInRootFolder - refused '%1': not root's own file in a folder others may write",
              String::FromUtf8(name));
        errno = EACCES;
        return -1;
    }
    const int fd = posix::openat(folder, name, (flags & ~O_CREAT) | O_NOFOLLOW, mode);
    struct stat opened{};
    if (fd >= 0 && (posix::fstat(fd, &opened) != 0 || opened.st_dev != found.st_dev || opened.st_ino != found.st_ino)) {
        posix::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

bool MayReplaceInRootFolder(int folder, const char* name) {
    struct stat where{}, found{};
    if (posix::fstat(folder, &where) != 0) return false;
    if (GuardOf(where) == Guard::RootsAlone || posix::fstatat(folder, name, &found, AT_SYMLINK_NOFOLLOW) != 0) return true;
    if (found.st_uid == 0) return true;
    Trace(0, "Sxi::MacOsX::MayReplaceInRootFolder - refused '%1': another user's file in a folder others may write",
          String::FromUtf8(name));
    return false;
}

int OpenFileForReadingAsRoot(const String& path) {
    const ByteArray bytes = SystemPath(path);
    const std::string text = Chars(bytes);
    const size_t slash = text.find_last_of('/');
    if (slash == std::string::npos) {
        errno = EINVAL;
        return -1;
    }
    const std::string name = text.substr(slash + 1);
    if (name.empty()) {
        errno = EISDIR;
        return -1;
    }
    // The folder is walked as root's writes walk it: below a folder others may write, no link is
    // followed, so a link a group member put there cannot aim the read at another of root's
    // folders. The walk also refuses a folder that is not root's (or that everyone may write):
    // intended, as its owner could swap the file's name at any moment.
    const int folder = OpenFolderAsRoot(FromSystemPath(text.substr(0, slash + 1).c_str()), false);
    struct stat where{};
    if (folder < 0 || posix::fstat(folder, &where) != 0) return Fail(folder);
    if (OnlyRootMayWrite(where)) {
        const int fd = posix::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
        const int error = errno;
        posix::close(folder);
        errno = error;
        return fd;
    }
    // Anyone else may put something here: only a file that root made and that has no other name is
    // root's. It is opened without following a link and without waiting (a named pipe would hold the
    // open until its planter opened the other end) and checked before anything is read.
    const int fd = posix::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int error = errno;
    posix::close(folder);
    if (fd < 0 && error != ELOOP) {
        errno = error;
        return -1;
    }
    struct stat info{};
    if (fd >= 0 && posix::fstat(fd, &info) != 0) return Fail(fd);
    if (fd >= 0 && IsRootsOwnFile(info)) {
        // A regular file reads the same either way; its reader gets the descriptor as an open gives it.
        const int flags = posix::fcntl(fd, F_GETFL);
        if (flags < 0 || posix::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Fail(fd);
        return fd;
    }
    if (fd >= 0) posix::close(fd);
    Trace(0, "Sxi::MacOsX::OpenFileForReadingAsRoot - refused '%1': not root's own file in a folder others may write", path);
    errno = EACCES;
    return -1;
}

int OpenFolderForWriting(const String& folder) {
    if (posix::geteuid() == 0) return OpenFolderAsRoot(folder, false);
    const ByteArray bytes = SystemPath(folder);
    return posix::open(Chars(bytes), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace Sxi::MacOsX
