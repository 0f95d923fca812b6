#pragma once
// POSIX calls on paths of the Mac stand-in, over the simulated machine's Mac disk
// (host/sim/MacDisk.h): relative paths start at the process's current folder, links are followed
// inside the machine.
//
// Kept from the platform: stat follows a final link, lstat does not; mkdir makes a folder with the
// mode under the umask (EEXIST for anything already there, a dangling link too), mkfifo a named
// pipe the same way (opening one: host/mac/posix_io.h); unlink refuses
// folders (EPERM); rmdir refuses folders with entries (ENOTEMPTY); rename replaces a file or an
// empty folder, refuses moves between volumes (EXDEV) and into the moved folder itself (EINVAL);
// a sticky folder lets only the owner of an entry or of the folder remove or rename it; a locked
// node cannot be changed (EPERM); chmod belongs to the owner and root; realpath resolves every
// link and needs the whole path to exist; getcwd gives ERANGE for a short buffer and allocates
// one for a null buffer (free it); paths of 1024 bytes or more give ENAMETOOLONG.
//
// Failure switches, one per call under its own name ("stat", "lstat", "mkdir", "mkfifo", "rmdir",
// "chmod", "unlink", "rename", "symlink", "readlink", "realpath", "getcwd").
#include "host/mac/types.h"

#include <sys/stat.h>
#include <sys/types.h>

namespace posix {

int stat(const char* path, struct stat* info);
int lstat(const char* path, struct stat* info);
int mkdir(const char* path, mode_t mode);
int mkfifo(const char* path, mode_t mode);
int rmdir(const char* path);
int chmod(const char* path, mode_t mode);
int unlink(const char* path);
int rename(const char* from, const char* to);
int symlink(const char* target, const char* path);
ssize_t readlink(const char* path, char* buffer, size_t size);
char* realpath(const char* path, char* resolved);
char* getcwd(char* buffer, size_t size);
mode_t umask(mode_t mask);

}  // namespace posix
