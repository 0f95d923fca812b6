#pragma once
// NSLock: a plain mutual-exclusion lock.
// Kept from the platform: lock waits until the lock is free, tryLock answers at once, unlock frees
// it; the lock is not recursive.
// Not kept: the platform deadlocks when the owning thread locks again and only logs an unlock by
// another thread or of a free lock; here each of those is a crash naming the misuse, so a test
// finds it at once. lockBeforeDate:, names.
#include "host/mac/types.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "host/mac/NSObject.h"

class NSLock : public NSObject {
public:
    // [[NSLock alloc] init]: one reference, the caller's.
    static NSLock* alloc();
    NSLock* init() { return this; }

    void lock();
    bool tryLock();
    void unlock();

private:
    NSLock() = default;
    ~NSLock() override = default;

    std::mutex mutex_;
    std::atomic<std::thread::id> owner_{};
};
