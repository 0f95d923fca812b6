#pragma once
// The directory's users and groups as the C library reads them, over the simulated machine's
// users (host/sim/MacIdentity.h), with the C library's types.
// Kept from the platform: getpwnam, getpwuid and getgrnam answer a record in storage of the calling
// thread that the next call of the same function overwrites, or NULL when there is none;
// getgrouplist fills the user's groups (the given base group first, then every group that lists the
// user), sets the count and answers -1 when the array was too small (with the count it needs);
// getlogin answers the console user's name, or NULL when nobody is logged in.
// Not kept: the reentrant forms, enumeration.
// Failure switches "getpwnam", "getpwuid", "getgrnam": NULL with the armed errno.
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

}  // namespace posix
