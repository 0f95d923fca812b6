// NSRunLoop's modes and the performs of NSObject: on the main thread from other threads, after a
// delay on the machine's clock, and only in the modes they were made for.
#include <gtest/gtest.h>

#include "host/mac/NSApplication.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSThread.h"

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "host/mac/CFArray.h"
#include "tests/host/mac/MacTest.h"

namespace {

using MacRunLoopModes = mactest::MacTest;

// One pass over what is due, in a mode.
void Pass(CFStringRef mode = NSDefaultRunLoopMode) { NSRunLoop::currentRunLoop()->runModeBeforeDate(mode, 0); }

TEST_F(MacRunLoopModes, APerformWaitsForARunInOneOfItsModes) {
    NSApplication::sharedApplication();
    std::string order;
    std::thread worker([&] {
        performSelectorOnMainThread(nullptr, [&] { order += "d"; }, false, {NSDefaultRunLoopMode});
        performSelectorOnMainThread(nullptr, [&] { order += "c"; }, false);
        performSelectorOnMainThread(nullptr, [&] { order += "m"; }, false, {NSModalPanelRunLoopMode});
    });
    worker.join();
    EXPECT_EQ(order, "") << "nothing runs before the main run loop turns";
    // A modal loop nested in the default mode's perform: only the common and modal performs run
    // in it; the default one waits for the outer mode to come back.
    performSelectorAfterDelay(nullptr, [&] {
        order += "[";
        EXPECT_TRUE(CFEqual(NSRunLoop::currentMode(), NSDefaultRunLoopMode));
        Pass(NSModalPanelRunLoopMode);
        EXPECT_TRUE(CFEqual(NSRunLoop::currentMode(), NSDefaultRunLoopMode)) << "the nested mode ends with its run";
        order += "]";
    }, 0);
    Pass(NSEventTrackingRunLoopMode);
    EXPECT_EQ(order, "c") << "event tracking is one of the common modes, the others wait";
    Pass(NSModalPanelRunLoopMode);
    EXPECT_EQ(order, "cm");
    Pass();
    Pass();
    EXPECT_EQ(order, "cmd[]") << "the default-mode performs, in the order they became due";
}

TEST_F(MacRunLoopModes, AWorkerWaitingForItsPerformGoesOnOnceTheMainThreadRanIt) {
    NSApplication* application = NSApplication::sharedApplication();
    std::atomic<bool> ranOnMain{false};
    std::thread worker([&] {
        performSelectorOnMainThread(nullptr, [&] { ranOnMain = NSThread::isMainThread(); }, true);
        // The worker goes on only after the perform ran; it ends the application's loop.
        performSelectorOnMainThread(nullptr, [&] { application->stop(); }, false);
    });
    application->run();  // sleeps on the stopped clock until the worker's performs wake it
    worker.join();
    EXPECT_TRUE(ranOnMain);
    EXPECT_FALSE(application->isRunning());

    // On the main thread itself, waiting means running at once.
    bool now = false;
    performSelectorOnMainThread(nullptr, [&] { now = true; }, true);
    EXPECT_TRUE(now);
}

TEST_F(MacRunLoopModes, ADelayedPerformRunsAfterItsTimeAndCancellingReleasesItsTarget) {
    NSApplication::sharedApplication();
    CFMutableArrayRef target = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    int fired = 0, cancelled = 0;
    performSelectorAfterDelay(target, [&] { ++fired; }, 0.5);
    EXPECT_EQ(CFGetRetainCount(target), 2) << "kept until it runs";
    machine->clock().Advance(400);
    Pass();
    EXPECT_EQ(fired, 0);
    machine->clock().Advance(100);
    Pass();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(CFGetRetainCount(target), 1);

    performSelectorAfterDelay(target, [&] { ++cancelled; }, 0.5);
    performSelectorAfterDelay(nullptr, [&] { ++fired; }, 0.5);
    cancelPreviousPerformRequestsWithTarget(target);
    EXPECT_EQ(CFGetRetainCount(target), 1) << "a cancelled perform lets go of its target";
    machine->clock().Advance(1000);
    Pass();
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(fired, 2) << "the other target's perform still runs";
    CFRelease(target);
}

TEST_F(MacRunLoopModes, ThreadsOneAfterAnotherEachGetTheirPerforms) {
    // Threads started one after another often reuse the id of the one before, whose run loop went
    // with it.
    std::atomic<int> ran{0};
    for (int i = 0; i < 4; ++i)
        std::thread([&] {
            performSelectorAfterDelay(nullptr, [&] { ++ran; }, 0);
            Pass();
        }).join();
    EXPECT_EQ(ran, 4);
}

TEST_F(MacRunLoopModes, PerformsLeftWhenTheMachineEndsReleaseTheirTargets) {
    CFMutableArrayRef target = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    {
        sim::ScopedMachine other;
        NSApplication::sharedApplication();
        performSelectorAfterDelay(target, [] {}, 10);
        std::thread([&] { performSelectorOnMainThread(target, [] {}, false); }).join();
        EXPECT_EQ(CFGetRetainCount(target), 3);
    }
    EXPECT_EQ(CFGetRetainCount(target), 1);
    CFRelease(target);
}

}  // namespace
