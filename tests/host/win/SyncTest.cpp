/*
 * Tests the simulated kernel objects (mutexes, events, semaphores and waitable timers) and
 * critical sections through the Win32 calls a program makes. Most tests use the WinSync fixture,
 * whose machine clock is manual, so time-outs and timers move only when a test calls Advance.
 * Background runs a waiting call on another thread and lets the test ask whether it has ended and
 * what it returned. The mutex tests also check ownership by thread and by simulated process, and
 * what a waiter sees when an owner ends without releasing.
 */
#include "host/win/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/Background.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/win/handles.h"
#include "host/win/processes.h"

namespace {

using testing_support::Background;

class WinSync : public ::testing::Test {
protected:
    // With a manual clock, every time-out depends on Advance alone, so a slow host cannot make a
    // wait expire early.
    void SetUp() override { machine->clock().UseManual(); }
    sim::ScopedMachine machine;
};

TEST_F(WinSync, NamedObjectsAreSharedPerNamespaceAndType) {
    // Setting a non-zero last error first proves that the successful create below sets
    // ERROR_SUCCESS itself.
    SetLastError(0xDEAD);
    HANDLE first = CreateMutexW(nullptr, FALSE, u"Local\\app");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // An unprefixed name lands in the same namespace as Local\, so this reaches the first mutex
    // through a new handle.
    HANDLE same = CreateMutexW(nullptr, TRUE, u"app");
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "an unprefixed name is in the session namespace";
    EXPECT_NE(same, first);
    HANDLE global = CreateMutexW(nullptr, FALSE, u"Global\\app");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "Global\\ is a namespace of its own";

    EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"app"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << "the name belongs to a mutex";
    // A further backslash after the prefix makes the create fail with path not found.
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Local\\a\\b"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\app");
    EXPECT_NE(opened, nullptr);
    for (HANDLE h : {first, same, global, opened}) CloseHandle(h);
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\app"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << "the object went with its last handle";
}

TEST_F(WinSync, AMutexIsReentrantForItsOwnerAndBlocksOtherThreads) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Global\\contended");
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "the owner takes it again";

    // The other thread first checks that the mutex is busy, then blocks until it owns it. It
    // returns the wait result only if that first check timed out and its own release worked;
    // otherwise it returns a value the later check cannot match.
    Background other([] {
        HANDLE own = CreateMutexW(nullptr, FALSE, u"Global\\contended");
        DWORD busy = WaitForSingleObject(own, 0);
        DWORD result = WaitForSingleObject(own, INFINITE);
        BOOL released = ReleaseMutex(own);
        CloseHandle(own);
        return busy == WAIT_TIMEOUT && released ? result : 0xBAD;
    });
    SetLastError(0);
    // The owner entered twice, once at create and once at the wait above, so the first release
    // leaves it still owned.
    EXPECT_TRUE(ReleaseMutex(mutex));
    Background::Settle();
    EXPECT_FALSE(other.Done()) << "one release of two entries keeps it";
    EXPECT_TRUE(ReleaseMutex(mutex));
    ASSERT_TRUE(other.Finish());
    EXPECT_EQ(other.Result(), WAIT_OBJECT_0);
    // The other thread took and released the mutex, so this thread no longer owns it.
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    CloseHandle(mutex);
}

TEST_F(WinSync, AMutexWhoseThreadEndedIsAbandonedOnce) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Local\\abandoned");
    std::thread([] {
        HANDLE own = OpenMutexW(SYNCHRONIZE, FALSE, u"Local\\abandoned");
        EXPECT_EQ(WaitForSingleObject(own, 0), WAIT_OBJECT_0);  // and ends without releasing it
    }).join();
    // The first wait after the owner's end reports abandonment and also gives this thread
    // ownership. That is why the release succeeds and the next wait is an ordinary one.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

TEST_F(WinSync, AnOwnedMutexOutlivesItsHandlesUntilItsOwnerEnds) {
    std::atomic<bool> made{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        HANDLE h = CreateMutexW(nullptr, TRUE, u"Global\\held");
        // Closing the creator's only handle does not end the mutex, because its thread still owns
        // it.
        CloseHandle(h);
        made = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Real time: the holder is a real thread, which a loaded machine may start late.
    const bool madeInTime = Background::Until([&] { return made.load(); });
    // If the holder never signalled, it is released and joined before the assertion returns.
    // Destroying a joinable std::thread calls std::terminate.
    if (!madeInTime) {
        release = true;
        holder.join();
    }
    ASSERT_TRUE(madeInTime) << "waited 10 s of real time for the holder's thread to make the mutex";
    HANDLE seen = OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\held");
    EXPECT_NE(seen, nullptr) << "its owner still holds it";
    release = true;
    holder.join();
    // The holder's thread ended while owning the mutex, so this wait reports abandonment.
    EXPECT_EQ(WaitForSingleObject(seen, 0), WAIT_ABANDONED_0);
    ReleaseMutex(seen);
    CloseHandle(seen);
    // Once the last handle is closed and no owner remains, the name is gone.
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\held"), nullptr);
}

TEST_F(WinSync, ASecondProcessOfTheMachineContendsAndItsEndAbandonsTheMutex) {
    auto& processes = machine->State<sim::Processes>();
    uint32_t second = processes.Start("C:\\Program Files\\Corvane\\Corvane Connect Setup\\Setup.exe");
    std::atomic<bool> taken{false};
    std::thread secondInstance([&] {
        // Inside this scope the thread counts as the second process, as the process-id check
        // confirms.
        sim::ProcessScope scope(second);
        HANDLE h = CreateMutexW(nullptr, TRUE, u"Global\\{instance}");
        taken = GetLastError() == ERROR_SUCCESS;
        EXPECT_EQ(GetCurrentProcessId(), second);
        (void)h;
        // The thread stays alive until the process is ended. So the abandonment seen later comes
        // from the process's end, not from this thread's.
        while (machine->State<sim::Processes>().Find(second)->running)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (!taken) std::this_thread::yield();

    SetLastError(0);
    HANDLE mine = CreateMutexW(nullptr, TRUE, u"Global\\{instance}");
    // This process gets a handle to the existing mutex but not ownership, so the waiter below
    // blocks.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    Background waiter([mine] { return WaitForSingleObject(mine, INFINITE); });
    EXPECT_FALSE(waiter.Done());
    processes.End(second, 1);  // the other instance dies without releasing
    ASSERT_TRUE(waiter.Finish());
    EXPECT_EQ(waiter.Result(), WAIT_ABANDONED_0);
    secondInstance.join();
    CloseHandle(mine);
}

TEST_F(WinSync, TimeOutsFollowTheMachineClock) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Background waiter([event] { return WaitForSingleObject(event, 5000); });
    // Asleep confirms the waiter is blocked before time moves. Advancing 4999 of the 5000 ms
    // leaves it waiting, and the last millisecond ends it with a time-out.
    ASSERT_TRUE(Background::Asleep());
    machine->clock().Advance(4999);
    Background::Settle();
    EXPECT_FALSE(waiter.Done());
    machine->clock().Advance(1);
    ASSERT_TRUE(waiter.Finish());
    EXPECT_EQ(waiter.Result(), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST_F(WinSync, AutoResetEventsReleaseOneWaiterManualOnesAll) {
    HANDLE autoEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE manualEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Background first([=] { return WaitForSingleObject(autoEvent, INFINITE); });
    Background second([=] { return WaitForSingleObject(autoEvent, INFINITE); });
    SetEvent(autoEvent);
    // One waiter ends (however long a loaded machine takes); a moment more would let a second.
    ASSERT_TRUE(Background::Until([&] { return first.Done() || second.Done(); }));
    Background::Settle();
    EXPECT_NE(first.Done(), second.Done()) << "exactly one waiter takes the signal";
    // The second signal releases the other waiter. Because the event is auto-reset it is consumed,
    // so the zero wait afterwards times out.
    SetEvent(autoEvent);
    EXPECT_TRUE(first.Finish() && second.Finish());
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);

    SetEvent(manualEvent);
    // A manual-reset event stays signalled through any number of waits until ResetEvent.
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_OBJECT_0);
    ResetEvent(manualEvent);
    EXPECT_EQ(WaitForSingleObject(manualEvent, 0), WAIT_TIMEOUT);
    CloseHandle(autoEvent);
    CloseHandle(manualEvent);
}

TEST_F(WinSync, WaitForMultipleObjectsAnswersTheFirstSignalledOrAll) {
    HANDLE events[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, TRUE, TRUE, nullptr)};
    // Only the second event starts signalled, so wait-any returns its index 1 as WAIT_OBJECT_0 +
    // 1, and wait-all times out.
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_TIMEOUT);
    SetEvent(events[0]);
    EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_OBJECT_0);
    HANDLE twice[2] = {events[0], events[0]};
    // The same handle twice in one wait-all is refused with WAIT_FAILED.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CloseHandle(closed);
    EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    for (HANDLE h : events) CloseHandle(h);
}

TEST_F(WinSync, SemaphoresCountAndRefuseToPassTheirMaximum) {
    // An initial count of 4 above the maximum of 3 is refused.
    EXPECT_EQ(CreateSemaphoreW(nullptr, 4, 3, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 3, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // The wait above took the only unit, so the count is 0, and previous receives that 0. Adding 3
    // reaches the maximum of 3, so adding 1 more would make 4 and fails.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 3, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    CloseHandle(semaphore);
}

TEST_F(WinSync, WaitableTimersFireOnTheMachineClock) {
    HANDLE manual = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    LARGE_INTEGER due;
    // A negative due time is relative and counted in 100 ns units: 1500 ms times 10000 units per
    // ms.
    due.QuadPart = -1500LL * 10000;  // 1.5 s from now
    ASSERT_TRUE(SetWaitableTimer(manual, &due, 0, nullptr, nullptr, FALSE));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    Background waiter([manual] { return WaitForSingleObject(manual, INFINITE); });
    machine->clock().Advance(1499);
    Background::Settle();
    EXPECT_FALSE(waiter.Done());
    machine->clock().Advance(1);
    ASSERT_TRUE(waiter.Finish());
    EXPECT_EQ(waiter.Result(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0) << "a manual-reset timer stays signalled";

    HANDLE periodic = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    due.QuadPart = -100LL * 10000;
    // An auto-reset timer first due after 100 ms, then every 250 ms. It is signalled at 100 and
    // again at 350, after the next Advance.
    ASSERT_TRUE(SetWaitableTimer(periodic, &due, 250, nullptr, nullptr, FALSE));
    machine->clock().Advance(100);
    EXPECT_EQ(WaitForSingleObject(periodic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(periodic, 0), WAIT_TIMEOUT) << "a synchronisation timer is taken by one wait";
    machine->clock().Advance(250);
    EXPECT_EQ(WaitForSingleObject(periodic, 0), WAIT_OBJECT_0);
    CancelWaitableTimer(periodic);
    machine->clock().Advance(1000);
    EXPECT_EQ(WaitForSingleObject(periodic, 0), WAIT_TIMEOUT);

    // Zero is read as an absolute time, since only negative values are relative.
    due.QuadPart = 0;  // an absolute time long past: due at once
    ASSERT_TRUE(SetWaitableTimer(manual, &due, 0, nullptr, nullptr, FALSE));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    CloseHandle(manual);
    CloseHandle(periodic);
}

TEST_F(WinSync, FailureSwitchesFailCreationAndForceWaitResults) {
    machine->failures().Fail("CreateMutexW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(CreateMutexW(nullptr, TRUE, u"Global\\x"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // The ":result" switch forces what the next wait returns, while the plain switch makes the
    // next wait fail with the given error. Each fires once, so the last wait sees the event as it
    // really is, signalled.
    machine->failures().Fail("WaitForSingleObject:result", WAIT_ABANDONED_0, 1);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_ABANDONED_0);
    machine->failures().Fail("WaitForSingleObject", ERROR_INVALID_HANDLE, 1);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    CloseHandle(event);
}

TEST(WinCriticalSection, IsReentrantAndExcludesOtherThreads) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    // Two enters by the owning thread raise the recursion count to 2. Another thread's TryEnter
    // fails until both leaves clear the owner.
    EXPECT_EQ(section.RecursionCount, 2);
    EXPECT_EQ(section.OwningThread, GetCurrentThreadId());
    bool entered = true;
    std::thread([&] { entered = TryEnterCriticalSection(&section); }).join();
    EXPECT_FALSE(entered);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    EXPECT_EQ(section.OwningThread, 0u);
    std::thread([&] {
        entered = TryEnterCriticalSection(&section);
        if (entered) LeaveCriticalSection(&section);
    }).join();
    EXPECT_TRUE(entered);
    DeleteCriticalSection(&section);
}

}  // namespace

namespace {

TEST(WinWaits, AnEndlessWaitInRealTimeWakesWhenSignalled) {
    // There is no UseManual here, so this checks that an endless wait on the real-time clock still
    // wakes on SetEvent.
    sim::ScopedMachine machine;  // the clock runs in real time
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    Background waiter([event] { return WaitForSingleObject(event, INFINITE); });
    EXPECT_FALSE(waiter.Done());
    SetEvent(event);
    ASSERT_TRUE(waiter.Finish());
    EXPECT_EQ(waiter.Result(), WAIT_OBJECT_0);
    CloseHandle(event);
}

}  // namespace
