#include "host/mac/CFRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/host/mac/MacTest.h"

namespace {

// A source that records its calls.
struct Recorder {
    std::vector<std::string> calls;
    static void Schedule(void* info, CFRunLoopRef, CFStringRef) { static_cast<Recorder*>(info)->calls.push_back("schedule"); }
    static void Cancel(void* info, CFRunLoopRef, CFStringRef) { static_cast<Recorder*>(info)->calls.push_back("cancel"); }
    static void Perform(void* info) { static_cast<Recorder*>(info)->calls.push_back("perform"); }
    static void Fire(CFRunLoopTimerRef, void* info) { static_cast<Recorder*>(info)->calls.push_back("fire"); }

    CFRunLoopSourceRef MakeSource(CFIndex order = 0) {
        CFRunLoopSourceContext context{0, this, nullptr, nullptr, nullptr, nullptr, nullptr, Schedule, Cancel, Perform};
        return CFRunLoopSourceCreate(kCFAllocatorDefault, order, &context);
    }
    CFRunLoopTimerRef MakeTimer(CFAbsoluteTime fireDate, CFTimeInterval interval) {
        CFRunLoopTimerContext context{0, this, nullptr, nullptr, nullptr};
        return CFRunLoopTimerCreate(kCFAllocatorDefault, fireDate, interval, 0, 0, Fire, &context);
    }
};

class MacRunLoop : public mactest::MacTest {};

TEST_F(MacRunLoop, SourcesArePerformedOncePerSignal) {
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, true), kCFRunLoopRunFinished) << "nothing to serve";
    Recorder first, second;
    CFRunLoopSourceRef a = first.MakeSource(1), b = second.MakeSource(0);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), a, kCFRunLoopDefaultMode);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), b, kCFRunLoopCommonModes);
    EXPECT_EQ(first.calls, std::vector<std::string>{"schedule"});
    EXPECT_EQ(CFGetRetainCount(a), 2) << "the run loop holds what it serves";
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunTimedOut) << "nothing pending";
    CFRunLoopSourceSignal(a);
    CFRunLoopSourceSignal(b);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(second.calls.back(), "perform") << "the lower order first";
    EXPECT_EQ(first.calls.size(), 1u) << "one source per pass";
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(first.calls.back(), "perform");
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunTimedOut);

    CFRunLoopSourceInvalidate(a);
    EXPECT_EQ(first.calls.back(), "cancel");
    EXPECT_FALSE(CFRunLoopSourceIsValid(a));
    EXPECT_FALSE(CFRunLoopContainsSource(CFRunLoopGetCurrent(), a, kCFRunLoopDefaultMode));
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), b, kCFRunLoopDefaultMode);
    EXPECT_EQ(second.calls.back(), "cancel");
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, true), kCFRunLoopRunFinished);
    CFRelease(a);
    CFRelease(b);
}

TEST_F(MacRunLoop, TimersFireOnTheMachineClock) {
    Recorder recorder;
    CFRunLoopTimerRef timer = recorder.MakeTimer(CFAbsoluteTimeGetCurrent() + 0.1, 0.1);
    CFRunLoopTimerRef once = recorder.MakeTimer(CFAbsoluteTimeGetCurrent() + 0.28, 0);
    std::atomic<int> returned{0};
    std::vector<SInt32> results;
    // The run loop serves on a thread of its own; the test steps the clock each time it sleeps.
    std::thread runner([&] {
        CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
        for (CFTimeInterval seconds : {10.0, 10.0, 0.05}) {
            results.push_back(CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, true));
            ++returned;
        }
        CFRunLoopTimerInvalidate(timer);
        CFRunLoopAddTimer(CFRunLoopGetCurrent(), once, kCFRunLoopDefaultMode);
        results.push_back(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, false));
        ++returned;
    });
    uint64_t start = machine->clock().TickCountMs();
    for (uint64_t step : {100, 100, 50, 30}) {
        int seen = returned;
        ASSERT_TRUE(mactest::Asleep(processes()));
        machine->clock().Advance(step);
        while (returned == seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    runner.join();
    EXPECT_EQ(machine->clock().TickCountMs() - start, 280u);
    EXPECT_EQ(results, (std::vector<SInt32>{kCFRunLoopRunHandledSource, kCFRunLoopRunHandledSource, kCFRunLoopRunTimedOut,
                                            kCFRunLoopRunFinished}))
        << "every tenth of a second, then nothing within 50 ms, then a one-shot timer that goes once it fired";
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"fire", "fire", "fire"}));
    EXPECT_FALSE(CFRunLoopTimerIsValid(once));
    CFRelease(once);
    CFRelease(timer);
}

TEST_F(MacRunLoop, StopAndWakeUpComeFromOtherThreads) {
    Recorder recorder;
    CFRunLoopSourceRef source = recorder.MakeSource();
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CFRunLoopAddSource(loop, source, kCFRunLoopDefaultMode);
    CFRunLoopStop(loop);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, false), kCFRunLoopRunStopped) << "a stop made before the run";

    std::thread other([&] {
        ASSERT_TRUE(mactest::Asleep(processes()));
        CFRunLoopSourceSignal(source);
        CFRunLoopWakeUp(loop);
    });
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, true), kCFRunLoopRunHandledSource);
    other.join();
    EXPECT_EQ(recorder.calls.back(), "perform");

    std::thread stopper([&] {
        ASSERT_TRUE(mactest::Asleep(processes()));
        CFRunLoopStop(loop);
    });
    CFRunLoopRun();  // returns once stopped
    stopper.join();
    CFRunLoopSourceInvalidate(source);
    CFRelease(source);
}

TEST_F(MacRunLoop, EachThreadHasItsOwnRunLoop) {
    CFRunLoopRef mine = CFRunLoopGetCurrent();
    EXPECT_EQ(CFRunLoopGetCurrent(), mine);
    CFRunLoopRef theirs = nullptr;
    Recorder recorder;
    CFRunLoopSourceRef source = recorder.MakeSource();
    std::thread([&] {
        theirs = CFRunLoopGetCurrent();
        CFRunLoopAddSource(theirs, source, kCFRunLoopDefaultMode);
    }).join();
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"schedule", "cancel"})) << "its run loop went with the thread";
    EXPECT_EQ(CFGetRetainCount(source), 1);
    CFRelease(source);
}

}  // namespace
