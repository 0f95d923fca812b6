#pragma once
// Sxi::Mutex: the Mac library's in-process lock, one recursive POSIX mutex: the thread that holds
// it may lock it again and unlocks it as often. The library's global locks are Mutex objects made
// before main; Sxi::CriticalSection is built on it.
#include <pthread.h>

namespace Sxi {

class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    // True when the lock was free or already held by this thread.
    bool TryLock();
    void Unlock();

private:
    pthread_mutex_t mutex_;
};

}  // namespace Sxi
