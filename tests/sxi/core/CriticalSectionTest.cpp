/*
 * Tests that CriticalSection is re-entrant for the thread holding it, refuses other threads until
 * it has been left as many times as entered, and serialises increments of an unprotected counter
 * from four threads.
 */
#include "sxi/core/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(SxiCriticalSection, IsReentrantForItsHolder) {
    Sxi::CriticalSection lock;
    EXPECT_FALSE(lock.IsHeldByCurrentThread());
    {
        Sxi::ScopedLock outer(lock);
        // A second ScopedLock on the same lock in the same thread must not block, since the lock
        // is re-entrant for its holder.
        Sxi::ScopedLock inner(lock);
        EXPECT_TRUE(lock.IsHeldByCurrentThread());
        bool otherEntered = true, otherThinksHeld = true;
        // While this thread holds the lock, TryEnter from another thread fails and that thread
        // does not count as a holder.
        std::thread([&] {
            otherEntered = lock.TryEnter();
            otherThinksHeld = lock.IsHeldByCurrentThread();
        }).join();
        EXPECT_FALSE(otherEntered);
        EXPECT_FALSE(otherThinksHeld);
    }
    EXPECT_FALSE(lock.IsHeldByCurrentThread()) << "left as often as entered";
    // After both scoped locks have left, another thread can enter; it leaves again so the lock is
    // not left held.
    bool entered = false;
    std::thread([&] {
        entered = lock.TryEnter();
        if (entered) lock.Leave();
    }).join();
    EXPECT_TRUE(entered);
}

TEST(SxiCriticalSection, SerialisesThreads) {
    Sxi::CriticalSection lock;
    int64_t counter = 0;  // deliberately not atomic: the lock alone protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                Sxi::ScopedLock scoped(lock);
                // Reading and writing the counter in two steps means a lost update would show if
                // two threads were inside at once; 4 × 20000 gives the expected 80000.
                int64_t seen = counter;
                counter = seen + 1;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, 80000);
}

}  // namespace
