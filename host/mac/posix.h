#pragma once
// The POSIX calls of the Mac stand-in, all in namespace posix (the Mac half never calls the host's
// own): descriptors, paths, C streams, child programs, processes and mutexes, users and groups,
// System V semaphores and the dynamic loader.
#include "host/mac/types.h"

#include "host/mac/posix_at.h"
#include "host/mac/posix_dlfcn.h"
#include "host/mac/posix_io.h"
#include "host/mac/posix_ipc.h"
#include "host/mac/posix_paths.h"
#include "host/mac/posix_process.h"
#include "host/mac/posix_pthread.h"
#include "host/mac/posix_spawn.h"
#include "host/mac/posix_stdio.h"
#include "host/mac/posix_users.h"
