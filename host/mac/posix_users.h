#pragma once
// The directory's users and groups as the C library reads them, over the simulated machine's
// users (host/sim/MacIdentity.h), with the C library's types.
// Kept from the platform: getpwnam, getpwuid and getgrnam answer a record in storage of the calling
// thread that the next call of the same function overwrites, or NULL when there is none;
// getgrouplist fills the user's groups (the given base group first, then every group that lists the
// user), sets the count and answers -1 when the array was too small (with the count it needs);
// getlogin answers the login name of the calling process (a daemon started by launchd has root's),
// by default the console user's name, or NULL when nobody is logged in.
// seteuid and setegid change the process's effective ids: to the real id, or to any id when the
// real or effective id is root's; else EPERM. pthread_setugid_np gives the calling thread an
// identity of its own (user and group; its effective ids for every check) when the process's
// effective user is root, else EPERM; KAUTH_UID_NONE with KAUTH_GID_NONE gives the thread back the
// process's identity, and is always allowed.
// Not kept: the reentrant forms, enumeration, saved set-user ids other than the real one.
// Failure switches "getpwnam", "getpwuid", "getgrnam", "seteuid", "setegid", "pthread_setugid_np":
// NULL or -1 with the armed errno.
#include "host/mac/types.h"

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>

namespace posix {

struct passwd* getpwnam(const char* name);
struct passwd* getpwuid(uid_t uid);
struct group* getgrnam(const char* name);
int getgrouplist(const char* name, int baseGroup, int* groups, int* count);
char* getlogin();
int seteuid(uid_t uid);
int setegid(gid_t gid);

constexpr uid_t KAUTH_UID_NONE = static_cast<uid_t>(~0u - 100);
constexpr gid_t KAUTH_GID_NONE = static_cast<gid_t>(~0u - 100);
int pthread_setugid_np(uid_t uid, gid_t gid);

}  // namespace posix
