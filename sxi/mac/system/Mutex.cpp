// The Mac half's recursive lock over the platform's POSIX mutex.
#include "sxi/mac/system/Mutex.h"

#include "host/mac/posix.h"

namespace Sxi {

// The recursive type must be set on the attributes before the mutex is made from them. Destroying
// the attributes afterwards leaves the mutex unaffected.
Mutex::Mutex() {
    pthread_mutexattr_t attributes;
    posix::pthread_mutexattr_init(&attributes);
    posix::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    posix::pthread_mutex_init(&mutex_, &attributes);
    posix::pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex() { posix::pthread_mutex_destroy(&mutex_); }

void Mutex::Lock() { posix::pthread_mutex_lock(&mutex_); }

// Any nonzero result, busy or otherwise, gives false.
bool Mutex::TryLock() { return posix::pthread_mutex_trylock(&mutex_) == 0; }

void Mutex::Unlock() { posix::pthread_mutex_unlock(&mutex_); }

}  // namespace Sxi
