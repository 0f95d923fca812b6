#pragma once
// posix_spawn of the Mac stand-in: starts a simulated program (host/sim/MacProcesses.h) as a child
// of the calling machine process, on a thread of its own; nothing is forked.
//
// Kept from the platform: the result is 0 or an error number (errno is not used); a missing
// program gives ENOENT, one without an execute bit for the caller (or a folder) EACCES, a file with
// no program bound to it ENOEXEC; nothing is started and no descriptor is left behind when it
// fails. The child gets a copy of the caller's descriptor table without the close-on-exec ones;
// the file actions (dup2, close) apply to it in order (EBADF for dup2 of a closed descriptor; dup2
// of a descriptor onto itself keeps it across); with POSIX_SPAWN_CLOEXEC_DEFAULT only what the
// actions make is passed on. posix_spawnp looks a name without "/" up in the caller's PATH.
// A null environment gives the child an empty one.
// POSIX_SPAWN_SETSID starts the child in a session and process group of its own, so that a signal
// to the caller's group (kill with a negative id) does not reach it.
// Not kept: attribute flags other than those two (accepted, without effect);
// open and inherit actions. POSIX_SPAWN_CLOEXEC_DEFAULT works on every release here, where the
// platform has it from Mac OS X 10.7 on.
//
// Failure switch "posix_spawn": the call answers the armed error.
#include "host/mac/types.h"

#include <sys/types.h>

namespace posix {

using posix_spawn_file_actions_t = void*;
using posix_spawnattr_t = void*;
constexpr short POSIX_SPAWN_SETSID = 0x0400;
constexpr short POSIX_SPAWN_CLOEXEC_DEFAULT = 0x4000;

int posix_spawn_file_actions_init(posix_spawn_file_actions_t* actions);
int posix_spawn_file_actions_destroy(posix_spawn_file_actions_t* actions);
int posix_spawn_file_actions_adddup2(posix_spawn_file_actions_t* actions, int fd, int newFd);
int posix_spawn_file_actions_addclose(posix_spawn_file_actions_t* actions, int fd);
int posix_spawnattr_init(posix_spawnattr_t* attributes);
int posix_spawnattr_destroy(posix_spawnattr_t* attributes);
int posix_spawnattr_setflags(posix_spawnattr_t* attributes, short flags);
int posix_spawnattr_getflags(const posix_spawnattr_t* attributes, short* flags);
int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);
int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]);

}  // namespace posix
