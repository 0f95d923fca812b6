#pragma once
// POSIX calls relative to an open folder, and owners of open files, of the Mac stand-in: the calls
// that let a program walk a path one folder at a time, so that no folder on the way can be swapped
// for a link between a check and a use.
//
// Kept from the platform: a name is taken relative to the folder the descriptor has open, wherever
// that folder has been moved meanwhile; AT_FDCWD (or an absolute name) means the plain call; a
// descriptor that is not open gives EBADF, one of a file ENOTDIR; O_DIRECTORY refuses anything but
// a folder (ENOTDIR), O_NOFOLLOW a link as the last component (ELOOP); fstatat with
// AT_SYMLINK_NOFOLLOW does not follow a last link; unlinkat with AT_REMOVEDIR removes a folder;
// fchown belongs to root, the owner only gives a file to one of their own groups (EPERM), and -1
// keeps an id. Otherwise each works as its plain form (host/mac/posix_io.h, posix_paths.h).
// Not kept: search permission is checked along the folder's whole path, not from the folder on.
//
// Failure switches, one per call under its own name ("openat", "mkdirat", "fstatat",
// "renameat", "unlinkat", "fchown").
#include "host/mac/types.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace posix {

int openat(int folder, const char* path, int flags, mode_t mode = 0);
int mkdirat(int folder, const char* path, mode_t mode);
int fstatat(int folder, const char* path, struct stat* info, int flags);
int renameat(int fromFolder, const char* from, int toFolder, const char* to);
int unlinkat(int folder, const char* path, int flags);
int fchown(int fd, uid_t uid, gid_t gid);

}  // namespace posix
