/*
 * Records which thread holds the lock beside a std::mutex, so a second lock by the holder, or an
 * unlock by any other thread, crashes before the mutex is touched.
 */
#include "host/mac/NSLock.h"

#include "host/mac/CFBase.h"

NSLock* NSLock::alloc() { return new NSLock; }

void NSLock::lock() {
    if (owner_.load() == std::this_thread::get_id()) hostmac::Crash("NSLock locked again by the thread that holds it");
    mutex_.lock();
    owner_ = std::this_thread::get_id();
}

bool NSLock::tryLock() {
    if (!mutex_.try_lock()) return false;
    owner_ = std::this_thread::get_id();
    return true;
}

void NSLock::unlock() {
    if (owner_.load() != std::this_thread::get_id()) hostmac::Crash("NSLock unlocked by a thread that does not hold it");
    owner_ = std::thread::id{};
    mutex_.unlock();
}
