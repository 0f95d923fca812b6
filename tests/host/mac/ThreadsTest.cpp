// NSThread and NSLock: worker threads with their own dictionaries, the main thread, mutual
// exclusion.
#include <gtest/gtest.h>

#include "host/mac/NSLock.h"
#include "host/mac/NSThread.h"

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/mac/CFArray.h"
#include "host/mac/CFNumber.h"
#include "tests/host/mac/MacTest.h"
#include "tests/support/RealTime.h"

namespace {

using MacThreads = mactest::MacTest;

// Waits (really, up to testsupport::kRealTimeLimit) for a condition another thread makes true.
template <typename Condition>
bool Eventually(Condition condition) {
    // The result is false only when the limit passed before the condition held, so callers turn a
    // thread that never finishes into a failed expectation instead of a hung test.
    return testsupport::WaitUntil(condition);
}

// The worker records what it sees and then blocks on the released future, so the retain counts and
// dictionaries are checked while it is still alive; releasing it afterwards lets the test see
// those references given back.
TEST_F(MacThreads, ADetachedThreadKeepsItsTargetAndArgumentWhileItRunsAndHasItsOwnDictionary) {
    NSThread* main = NSThread::currentThread();
    EXPECT_TRUE(NSThread::isMainThread()) << "the test's thread asked first";
    EXPECT_EQ(NSThread::mainThread(), main);
    EXPECT_EQ(NSThread::currentThread(), main) << "the same object for the thread's whole life";
    // One key is used in both threads' dictionaries, so differing values under it show that each
    // thread has a dictionary of its own.
    CFStringRef key = CFSTR("key");
    main->threadDictionary()->setObject(CFSTR("main"), key);

    CFMutableArrayRef target = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    const int seven = 7;
    CFNumberRef argument = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &seven);
    // These are the baseline counts; later checks are offsets from them, for example the argument
    // at argumentCount + 2 while the worker runs.
    const CFIndex targetCount = CFGetRetainCount(target), argumentCount = CFGetRetainCount(argument);
    std::promise<void> release;
    // The future is shared so the lambda can wait on it through its reference while this thread
    // keeps the promise to set later.
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    // The worker writes these fields before setting started, and the test reads them only after
    // that future is ready, so the promise orders the accesses and the fields need no atomics.
    struct Seen {
        bool main = true;
        NSThread* thread = nullptr;
        const void* ownValue = nullptr;
        CFIndex targetCount = 0, argumentCount = 0;
    } seen;
    NSThread::detachNewThreadSelector(
        [&](NSObject* object, NSObject* value) {
            seen.main = NSThread::isMainThread();
            seen.thread = NSThread::currentThread();
            seen.thread->threadDictionary()->setObject(value, key);
            seen.ownValue = CFDictionaryGetValue(seen.thread->threadDictionary(), key);
            seen.targetCount = CFGetRetainCount(object);
            seen.argumentCount = CFGetRetainCount(value);
            started.set_value();
            // Without this wait the thread could end and drop its references before the test reads
            // the counts.
            released.wait();
        },
        target, const_cast<NSNumber*>(argument));
    started.get_future().wait();
    EXPECT_FALSE(seen.main);
    EXPECT_NE(seen.thread, main);
    EXPECT_EQ(NSThread::mainThread(), main) << "a started thread never takes the main thread's place";
    EXPECT_EQ(seen.ownValue, argument);
    EXPECT_EQ(seen.targetCount, targetCount + 1);
    EXPECT_EQ(seen.argumentCount, argumentCount + 2) << "kept by the thread and by its dictionary";
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(main->threadDictionary(), key), CFSTR("main")))
        << "each thread has a dictionary of its own";
    release.set_value();
    // The worker returns on its own schedule after the release, so the count is awaited rather
    // than checked at once.
    EXPECT_TRUE(Eventually([&] { return CFGetRetainCount(argument) == argumentCount; }))
        << "the thread and its dictionary let go of the argument when it ends";
    EXPECT_EQ(CFGetRetainCount(target), targetCount);
    CFRelease(argument);
    CFRelease(target);
}

// Each thread is joined before the next one starts, and each fills its dictionary, so a thread
// handed an earlier thread's id and object would find that entry and fail the empty check.
TEST_F(MacThreads, AThreadNotStartedHereGetsAFreshObjectAndDictionary) {
    // Called first so that the test's own thread is settled as the main thread before any
    // std::thread asks.
    NSThread::mainThread();
    // Threads one after another often reuse the id of the one before.
    for (int i = 0; i < 3; ++i)
        std::thread([] {
            NSMutableDictionary* own = NSThread::currentThread()->threadDictionary();
            EXPECT_EQ(CFDictionaryGetCount(own), 0) << "nothing of an earlier thread";
            own->setObject(CFSTR("value"), CFSTR("key"));
            EXPECT_FALSE(NSThread::isMainThread());
        }).join();
}

TEST_F(MacThreads, AFailedDetachStartsNothingAndKeepsNothing) {
    // This arms the machine's failure switch for the detach call, so the first detach below is the
    // one that fails.
    machine->failures().Fail("detachNewThreadSelector", 1, 1);
    CFMutableArrayRef target = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    std::atomic<bool> ran{false};
    NSThread::detachNewThreadSelector([&](NSObject*, NSObject*) { ran = true; }, target, nullptr);
    // A count of 1 means the failed detach took no reference on the target.
    EXPECT_EQ(CFGetRetainCount(target), 1);
    // The next detach works again; the machine waits for it when it ends.
    NSThread::detachNewThreadSelector([&](NSObject*, NSObject*) {}, nullptr, nullptr);
    // The failed detach's lambda captured ran, so true here would mean its selector had run
    // anyway.
    EXPECT_FALSE(ran);
    CFRelease(target);
}

TEST_F(MacThreads, ALockLetsOneThreadInAtATime) {
    NSLock* lock = NSLock::alloc()->init();
    lock->lock();
    std::promise<bool> tried;
    // tryLock is asked from a second thread because this thread already holds the lock.
    std::thread other([&] { tried.set_value(lock->tryLock()); });
    EXPECT_FALSE(tried.get_future().get()) << "tryLock answers at once while another thread holds it";
    other.join();
    lock->unlock();
    EXPECT_TRUE(lock->tryLock());
    lock->unlock();

    // Four threads adding to an unguarded count: only the lock keeps the sum whole.
    long count = 0;
    // Each adder reads, yields, then writes, which widens the gap in which another adder could
    // overwrite the count; with the lock held over the whole step, the total is exactly 4 × 2000 =
    // 8000.
    std::vector<std::thread> adders;
    for (int t = 0; t < 4; ++t)
        adders.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                lock->lock();
                long read = count;
                std::this_thread::yield();
                count = read + 1;
                lock->unlock();
            }
        });
    for (std::thread& adder : adders) adder.join();
    EXPECT_EQ(count, 8000);
    lock->release();
}

TEST_F(MacThreads, LockingAgainOnTheOwningThreadIsAReportedMisuse) {
    // Threads of earlier tests may have run: the child starts afresh; the flag is the program's, so
    // it is put back.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // The threadsafe style runs each death statement in a freshly started copy of the test binary,
    // so the child does not inherit threads of earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    NSLock* lock = NSLock::alloc()->init();
    EXPECT_DEATH(
        {
            lock->lock();
            lock->lock();
        },
        "locked again");
    // The parent never locked this lock, because the double lock ran only in a child, so here
    // unlock is called with no holder.
    EXPECT_DEATH(lock->unlock(), "does not hold it");
    // The flag is restored so later tests in the program keep their original death-test style.
    GTEST_FLAG_SET(death_test_style, style);
    lock->release();
}

}  // namespace
