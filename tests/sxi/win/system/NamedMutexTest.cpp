/*
 * Tests Sxi::NamedMutex and its GUID-named SystemMutex and UserMutex forms, plus Sxi::Semaphore,
 * on a simulated machine with real threads. The mutex tests cover name validation,
 * first-creator-only TryCreate, and copies sharing one held handle. They also cover Lock blocking
 * across threads, abandonment when a holder ends without releasing, and system failures turning
 * into false. Threads hand off through atomics and short real sleeps, so a waiter can be seen
 * still blocked before it is released.
 */
#include "sxi/core/NamedMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/win/sync.h"
#include "sxi/core/Semaphore.h"
#include "sxi/win/system/Conversions.h"

namespace {

// A real 30 ms pause gives the other thread time to reach its blocking call. The checks that
// follow rely on that call not having returned on its own.
void SettleRealTime() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

class SxiNamedMutex : public ::testing::Test {
protected:
    sim::ScopedMachine machine;
};

TEST_F(SxiNamedMutex, NamesAreCheckedAfterTheirPrefix) {
    for (const char* valid : {"Global\\abc", "Local\\abc", "abc", "Global\\{0F3C3D0E-7C16-4E4B-9D2B-5B5A3A7A4C11}"})
        EXPECT_FALSE(Sxi::NamedMutex(valid).IsNull()) << valid;
    for (const char* invalid : {"Global\\a\\b", "Global\\", "Other\\x", "COM1", "", "Local\\Global\\x", "a:b"})
        EXPECT_TRUE(Sxi::NamedMutex(invalid).IsNull()) << invalid;
    Sxi::NamedMutex null("COM1");
    EXPECT_FALSE(null.TryCreate());
    EXPECT_FALSE(null.Lock());
    EXPECT_FALSE(null.Exists());
    EXPECT_TRUE(null.Name().IsEmpty());
    null.Unlock();
    EXPECT_EQ(Sxi::NamedMutex("Local\\abc").Name(), Sxi::String("Local\\abc"));
}

TEST_F(SxiNamedMutex, SystemAndUserMutexesAreNamedAfterTheirGuid) {
    Sxi::Guid guid = Sxi::Guid::Parse("{6b29fc40-ca47-1067-b31d-00dd010662da}");
    EXPECT_EQ(Sxi::SystemMutex(guid).Name(), Sxi::String("Global\\{6B29FC40-CA47-1067-B31D-00DD010662DA}"));
    EXPECT_EQ(Sxi::UserMutex(guid).Name(), Sxi::String("Local\\{6B29FC40-CA47-1067-B31D-00DD010662DA}"));
    EXPECT_TRUE(Sxi::SystemMutex(Sxi::Guid()).IsNull());
    EXPECT_TRUE(Sxi::UserMutex().IsNull());

    Sxi::SystemMutex instance(guid);
    ASSERT_TRUE(instance.TryCreate());
    EXPECT_FALSE(Sxi::SystemMutex(guid).TryCreate()) << "a second instance";
    EXPECT_TRUE(Sxi::UserMutex(guid).TryCreate()) << "the session namespace is another";
    instance.Unlock();
}

TEST_F(SxiNamedMutex, OnlyTheFirstCreatorTakesIt) {
    Sxi::NamedMutex first("Global\\single"), second("Global\\single");
    EXPECT_FALSE(first.Exists());
    EXPECT_TRUE(first.TryCreate());
    EXPECT_TRUE(first.IsLocked());
    EXPECT_FALSE(second.TryCreate());
    EXPECT_FALSE(second.IsLocked());
    EXPECT_TRUE(first.Exists());
    EXPECT_TRUE(second.Exists());

    // Unlocking through the copy releases the shared hold and also closes the handle. Once no
    // handle is left the name is gone, so second can then create it afresh.
    Sxi::NamedMutex copy = first;
    EXPECT_TRUE(copy.IsLocked()) << "copies share the held handle";
    copy.Unlock();
    EXPECT_FALSE(first.IsLocked());
    EXPECT_FALSE(second.Exists()) << "released and closed, the mutex is gone";
    first.Unlock();  // nothing held: nothing happens
    EXPECT_TRUE(second.TryCreate());
    second.Unlock();
}

TEST_F(SxiNamedMutex, LockWaitsForAnotherThreadsHold) {
    Sxi::NamedMutex mine("Local\\guarded");
    ASSERT_TRUE(mine.Lock());
    std::atomic<bool> locked{false};
    std::thread other([&] {
        Sxi::NamedMutex theirs("Local\\guarded");
        locked = theirs.Lock();
        theirs.Unlock();
    });
    SettleRealTime();
    EXPECT_FALSE(locked);
    mine.Unlock();
    other.join();
    EXPECT_TRUE(locked);
}

// Lock and TryCreate on a mutex this object already holds succeed without adding a second hold.
// The other thread taking it after a single Unlock proves that.
TEST_F(SxiNamedMutex, LockingTwiceKeepsOneHoldThatOneUnlockFrees) {
    Sxi::NamedMutex mine("Local\\twice");
    ASSERT_TRUE(mine.TryCreate());
    EXPECT_TRUE(mine.Lock());
    EXPECT_TRUE(mine.TryCreate());
    mine.Unlock();
    bool taken = false;
    std::thread([&] {
        Sxi::NamedMutex theirs("Local\\twice");
        taken = theirs.TryCreate();
        theirs.Unlock();
    }).join();
    EXPECT_TRUE(taken) << "nothing of the first hold is left";
}

// The holder's object goes out of scope while its thread keeps running. Until that thread ends the
// mutex still exists and cannot be created, and after the join Lock takes the abandoned mutex.
TEST_F(SxiNamedMutex, AHolderThatEndsWithoutUnlockingLeavesItAbandonedAndTakeable) {
    std::atomic<bool> closed{false}, end{false};
    std::thread holder([&] {
        {
            Sxi::NamedMutex held("Global\\app");
            EXPECT_TRUE(held.TryCreate());
        }  // the last copy closes the handle without releasing
        closed = true;
        while (!end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // The holder may start late on a busy machine: look only once it has taken and closed it.
    while (!closed) std::this_thread::yield();
    Sxi::NamedMutex mine("Global\\app");
    EXPECT_TRUE(mine.Exists()) << "its owner still holds it";
    EXPECT_FALSE(mine.TryCreate());
    end = true;
    holder.join();
    EXPECT_TRUE(mine.Lock());
    mine.Unlock();
}

// The first instance runs under its own simulated process id and stays alive until that process is
// marked not running. Ending the process with an exit code is what lets the blocked Lock in the
// waiter return.
TEST_F(SxiNamedMutex, ASecondInstanceOnTheSameMachineIsRefusedUntilTheFirstEnds) {
    auto& processes = machine->State<sim::Processes>();
    uint32_t first = processes.Start("C:\\Program Files\\Corvane\\Corvane Connect Setup\\Setup.exe");
    std::atomic<bool> ready{false};
    std::thread firstInstance([&] {
        sim::ProcessScope scope(first);
        Sxi::NamedMutex guard("Global\\{6B29FC40-CA47-1067-B31D-00DD010662DA}");
        EXPECT_TRUE(guard.TryCreate());
        ready = true;
        while (machine->State<sim::Processes>().Find(first)->running)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!ready) std::this_thread::yield();
    Sxi::NamedMutex guard("Global\\{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    EXPECT_FALSE(guard.TryCreate());
    std::atomic<bool> locked{false};
    std::thread waiter([&] { locked = guard.Lock(); });
    SettleRealTime();
    EXPECT_FALSE(locked);
    processes.End(first, 0xC0000005);  // the first instance crashes
    waiter.join();
    firstInstance.join();
    EXPECT_TRUE(locked) << "an abandoned mutex counts as taken";
}

TEST_F(SxiNamedMutex, FailuresOfTheSystemAreFalse) {
    // Both CreateMutexW failures are used up by TryCreate and Lock, so the holder's later create
    // succeeds. The failing wait then makes Lock false without leaving guard marked as locked.
    machine->failures().Fail("CreateMutexW", ERROR_ACCESS_DENIED, 2);
    Sxi::NamedMutex guard("Global\\other-user");
    EXPECT_FALSE(guard.TryCreate());
    EXPECT_FALSE(guard.Lock());
    Sxi::NamedMutex holder("Global\\other-user");
    ASSERT_TRUE(holder.TryCreate());
    machine->failures().Fail("WaitForSingleObject", ERROR_INVALID_HANDLE, 1);
    EXPECT_FALSE(guard.Lock());
    EXPECT_FALSE(guard.IsLocked());
    holder.Unlock();
}

// The constructor clamps its counts: an initial count above the maximum drops to it (5 with 3
// starts at 3), and a negative initial becomes 0. A maximum below 1 is raised to 1. Each case
// drains the count with zero-timeout waits, releases exactly the maximum, shows one more release
// is refused, then takes all of them back.
TEST(SxiSemaphore, CountsAreBroughtIntoRange) {
    sim::ScopedMachine machine;
    struct Case {
        int initial, maximum, startsAt, max;
    };
    for (const Case& c : {Case{5, 3, 3, 3}, Case{-1, 0, 0, 1}, Case{2, 4, 2, 4}}) {
        Sxi::Semaphore semaphore(c.initial, c.maximum);
        int taken = 0;
        while (WaitForSingleObject(Sxi::SemaphoreHandle(semaphore), 0) == WAIT_OBJECT_0) ++taken;
        EXPECT_EQ(taken, c.startsAt) << c.initial << "/" << c.maximum;
        EXPECT_TRUE(semaphore.Release(c.max));
        EXPECT_FALSE(semaphore.Release()) << "beyond the maximum";
        EXPECT_TRUE(semaphore.Wait(c.max));
    }
}

// Wait(3) needs three counts, so after Release(2) the waiter is still blocked. Release(0) succeeds
// without adding anything, and only the last single Release lets the waiter finish.
TEST(SxiSemaphore, WaitBlocksUntilReleased) {
    sim::ScopedMachine machine;
    Sxi::Semaphore semaphore(0, 5);
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        semaphore.Wait(3);
        done = true;
    });
    semaphore.Release(2);
    SettleRealTime();
    EXPECT_FALSE(done);
    EXPECT_TRUE(semaphore.Release(0));
    semaphore.Release();
    waiter.join();
    EXPECT_TRUE(done);
}

}  // namespace
