/*
 * Forwards each mutex and attribute call unchanged to the C library's function of the same name
 * and answers its return code as is. Nothing here keeps state or checks a failure switch.
 */
#include "host/mac/posix_pthread.h"

namespace posix {

int pthread_mutexattr_init(pthread_mutexattr_t* attributes) { return ::pthread_mutexattr_init(attributes); }

int pthread_mutexattr_settype(pthread_mutexattr_t* attributes, int type) {
    return ::pthread_mutexattr_settype(attributes, type);
}

int pthread_mutexattr_destroy(pthread_mutexattr_t* attributes) { return ::pthread_mutexattr_destroy(attributes); }

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attributes) {
    return ::pthread_mutex_init(mutex, attributes);
}

int pthread_mutex_destroy(pthread_mutex_t* mutex) { return ::pthread_mutex_destroy(mutex); }

int pthread_mutex_lock(pthread_mutex_t* mutex) { return ::pthread_mutex_lock(mutex); }

int pthread_mutex_trylock(pthread_mutex_t* mutex) { return ::pthread_mutex_trylock(mutex); }

int pthread_mutex_unlock(pthread_mutex_t* mutex) { return ::pthread_mutex_unlock(mutex); }

}  // namespace posix
