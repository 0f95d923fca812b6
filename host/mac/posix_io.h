#pragma once
// POSIX descriptor calls of the Mac stand-in, over the simulated machine (never the host's): each
// acts for the machine process of the calling thread, with the C library's types and constants.
//
// Kept from the platform: open honours O_CREAT, O_EXCL, O_TRUNC, O_APPEND, O_NOFOLLOW (a link as
// the last component gives ELOOP) and O_CLOEXEC, creates files with the mode under the process's
// umask, owned by its effective user and by the group of the folder; access is checked against the
// effective ids; descriptors are the lowest free numbers; a pipe holds 16 KiB, its reader waits
// for bytes or the end (every write end closed), its writer for room, and a writer without reader
// gets EPIPE; poll reports a pipe's end as POLLHUP with POLLIN; waits run on the machine's clock.
// A named pipe (posix_paths.h's mkfifo) opened for reading waits for a writer and opened for
// writing waits for a reader; with O_NONBLOCK the reader's open returns at once and the writer's
// fails with ENXIO while there is no reader. O_NONBLOCK (on open, or set and cleared with fcntl's
// F_SETFL) makes a pipe's read or write that would wait fail with EAGAIN, and does nothing to
// files; F_GETFL answers the access mode with O_APPEND and O_NONBLOCK.
// Not kept: SIGPIPE (a write without reader fails with EPIPE), a named pipe opened for reading and
// writing at once (EINVAL), O_NONBLOCK on sockets and event queues and a change of O_APPEND with
// F_SETFL (EINVAL), fcntl beyond F_GETFD, F_SETFD, F_GETFL and F_SETFL, fsync of pipes (EINVAL).
//
// Failure switches, one per call under its own name ("open", "read", "write", "close",
// "lseek", "fsync", "fstat", "fchmod", "fcntl", "pipe", "poll"): the call fails with the armed
// errno. "close" still closes the descriptor, as the platform does when it reports EIO. The C
// streams (host/mac/posix_stdio.h) read and write through "read" and "write".
#include "host/mac/types.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace posix {

int open(const char* path, int flags, mode_t mode = 0);
int close(int fd);
ssize_t read(int fd, void* buffer, size_t size);
ssize_t write(int fd, const void* data, size_t size);
off_t lseek(int fd, off_t offset, int whence);
int fsync(int fd);
int fstat(int fd, struct stat* info);
int fchmod(int fd, mode_t mode);
int fcntl(int fd, int command, int argument = 0);
int pipe(int fds[2]);
int poll(struct pollfd* fds, nfds_t count, int timeoutMs);

}  // namespace posix
