#pragma once
// The POSIX mutexes of the Mac stand-in: the C library's own, behind the platform's names, so that
// the Mac half calls no host function directly. Kept: recursive mutexes (PTHREAD_MUTEX_RECURSIVE)
// lock again on their owning thread and need as many unlocks.
// No failure switch: the library's global locks are made before main, before any machine exists,
// and the platform fails them only when memory runs out.
#include "host/mac/types.h"

#include <pthread.h>

namespace posix {

int pthread_mutexattr_init(pthread_mutexattr_t* attributes);
int pthread_mutexattr_settype(pthread_mutexattr_t* attributes, int type);
int pthread_mutexattr_destroy(pthread_mutexattr_t* attributes);
int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attributes);
int pthread_mutex_destroy(pthread_mutex_t* mutex);
int pthread_mutex_lock(pthread_mutex_t* mutex);
int pthread_mutex_trylock(pthread_mutex_t* mutex);
int pthread_mutex_unlock(pthread_mutex_t* mutex);

}  // namespace posix
