/*
 * Exercises the run loop on the simulated machine: sources performed by signal and order, timers
 * driven by the machine's clock, observers of sleeps and exits, stops and wake-ups from other
 * threads, and one run loop per thread. Recorder and the structs beside it are callback targets
 * whose info pointer is the struct itself, so each must outlive what it was registered with. Tests
 * call CFRunLoopRunInMode with a time limit and a return-after-source flag, then compare the
 * result code with the log of callbacks. Where a run must sleep, the test advances the clock, or a
 * helper thread waits for mactest::Asleep before acting.
 */
#include "host/mac/CFRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/host/mac/MacTest.h"
#include "tests/support/RealTime.h"

namespace {

// A source that records its calls.
struct Recorder {
    // Callbacks in the order they came; SleepWatcher appends to the same vector, so one sequence
    // shows sources and observers together.
    std::vector<std::string> calls;
    // Each callback casts info back to the Recorder that MakeSource or MakeTimer put in the
    // context.
    static void Schedule(void* info, CFRunLoopRef, CFStringRef) { static_cast<Recorder*>(info)->calls.push_back("schedule"); }
    static void Cancel(void* info, CFRunLoopRef, CFStringRef) { static_cast<Recorder*>(info)->calls.push_back("cancel"); }
    static void Perform(void* info) { static_cast<Recorder*>(info)->calls.push_back("perform"); }
    static void Fire(CFRunLoopTimerRef, void* info) {
        static_cast<Recorder*>(info)->calls.push_back("fire");
        ++static_cast<Recorder*>(info)->progress;
    }
    std::atomic<int> progress{0};  // fires, readable from another thread

    // Fields follow CFRunLoopSourceContext: version, info, retain, release, copyDescription,
    // equal, hash, then schedule, cancel and perform. order decides which signalled source is
    // performed first, lower first.
    CFRunLoopSourceRef MakeSource(CFIndex order = 0) {
        CFRunLoopSourceContext context{0, this, nullptr, nullptr, nullptr, nullptr, nullptr, Schedule, Cancel, Perform};
        return CFRunLoopSourceCreate(kCFAllocatorDefault, order, &context);
    }
    // An interval of 0 makes a one-shot timer; flags and order are 0.
    CFRunLoopTimerRef MakeTimer(CFAbsoluteTime fireDate, CFTimeInterval interval) {
        CFRunLoopTimerContext context{0, this, nullptr, nullptr, nullptr};
        return CFRunLoopTimerCreate(kCFAllocatorDefault, fireDate, interval, 0, 0, Fire, &context);
    }
};

class MacRunLoop : public mactest::MacTest {};

TEST_F(MacRunLoop, SourcesArePerformedOncePerSignal) {
    // With no source or timer in the mode, a run returns Finished at once despite its ten seconds.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, true), kCFRunLoopRunFinished) << "nothing to serve";
    Recorder first, second;
    // a has order 1 and b order 0, so b is performed first once both are signalled.
    CFRunLoopSourceRef a = first.MakeSource(1), b = second.MakeSource(0);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), a, kCFRunLoopDefaultMode);
    // b joins the common modes, which include the default mode, so default-mode runs serve it too.
    CFRunLoopAddSource(CFRunLoopGetCurrent(), b, kCFRunLoopCommonModes);
    EXPECT_EQ(first.calls, std::vector<std::string>{"schedule"});
    // One reference is the creator's, one the run loop's.
    EXPECT_EQ(CFGetRetainCount(a), 2) << "the run loop holds what it serves";
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunTimedOut) << "nothing pending";
    CFRunLoopSourceSignal(a);
    CFRunLoopSourceSignal(b);
    // With returnAfterSourceHandled true each run performs one source and returns: b now, a in the
    // next run.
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
    // b was added to the common modes, yet removing it from the default mode cancels it.
    CFRunLoopRemoveSource(CFRunLoopGetCurrent(), b, kCFRunLoopDefaultMode);
    EXPECT_EQ(second.calls.back(), "cancel");
    // Both sources are gone, so the mode is empty again and the run finishes.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, true), kCFRunLoopRunFinished);
    CFRelease(a);
    CFRelease(b);
}

// A source whose every perform signals it again, as a redraw that asks for the next one does.
struct Insistent {
    CFRunLoopSourceRef self = nullptr;
    int performs = 0;
    static void Perform(void* info) {
        auto* insistent = static_cast<Insistent*>(info);
        ++insistent->performs;
        // Signalling itself from its own perform keeps it pending for every later pass.
        CFRunLoopSourceSignal(insistent->self);
    }
};

TEST_F(MacRunLoop, ASourceSignalledAtEveryPassDoesNotStarveTheOthers) {
    Insistent busy;
    CFRunLoopSourceContext context{};
    context.info = &busy;
    context.perform = &Insistent::Perform;
    busy.self = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context);
    Recorder input;
    CFRunLoopSourceRef later = input.MakeSource(1);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), busy.self, kCFRunLoopDefaultMode);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), later, kCFRunLoopDefaultMode);
    // Drops the schedule entry so calls holds only later's performs.
    input.calls.clear();
    CFRunLoopSourceSignal(busy.self);
    for (int round = 0; round < 3; ++round) {
        CFRunLoopSourceSignal(later);
        int before = busy.performs;
        // At most four runs per round, each handling one source; the loop stops once later was
        // performed this round. Round 0: run 1 performs busy (order 0), run 2 performs later.
        for (int run = 0; run < 4 && input.calls.size() <= static_cast<size_t>(round); ++run)
            EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, true), kCFRunLoopRunHandledSource);
        EXPECT_EQ(input.calls.size(), static_cast<size_t>(round + 1)) << "round " << round << ": the later source waits for ever";
        // Within a round busy may be performed at most once before later.
        EXPECT_LE(busy.performs - before, 1) << "round " << round << ": at most one pass of the busy source before the other";
    }
    // busy is still signalled, so a run still handles a source, but later's count stays at its
    // three signals.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(input.calls.size(), 3u) << "performed once per signal";

    // A perform that takes another signalled source out of the loop (its last reference) leaves
    // nothing behind for the rest of the pass.
    struct Remover {
        CFRunLoopSourceRef victim;
        static void Perform(void* info) {
            auto* remover = static_cast<Remover*>(info);
            CFRunLoopRemoveSource(CFRunLoopGetCurrent(), remover->victim, kCFRunLoopDefaultMode);
            // Removal takes the run loop's reference; this release drops the test's own, the last
            // one.
            CFRelease(remover->victim);
        }
    } remover{later};
    CFRunLoopSourceContext removing{};
    removing.info = &remover;
    removing.perform = &Remover::Perform;
    // Order -1 puts it ahead of busy (0) and later (1), so it removes later before later's turn in
    // the same pass.
    CFRunLoopSourceRef first = CFRunLoopSourceCreate(kCFAllocatorDefault, -1, &removing);
    CFRunLoopAddSource(CFRunLoopGetCurrent(), first, kCFRunLoopDefaultMode);
    CFRunLoopSourceSignal(first);
    CFRunLoopSourceSignal(later);
    // Without returnAfterSourceHandled and with no time, one pass serves what is due and the run
    // times out.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
    EXPECT_EQ(input.calls.back(), "cancel") << "removed before its turn, never performed";
    CFRunLoopSourceInvalidate(first);
    CFRelease(first);
    CFRunLoopSourceInvalidate(busy.self);
    CFRelease(busy.self);
}

TEST_F(MacRunLoop, TimersFireOnTheMachineClock) {
    Recorder recorder;
    // A repeating timer due 0.1 s from now and every 0.1 s after; once is a one-shot due at 0.28
    // s.
    CFRunLoopTimerRef timer = recorder.MakeTimer(CFAbsoluteTimeGetCurrent() + 0.1, 0.1);
    CFRunLoopTimerRef once = recorder.MakeTimer(CFAbsoluteTimeGetCurrent() + 0.28, 0);
    std::atomic<int> returned{0};
    std::vector<SInt32> results;
    // The run loop serves on a thread of its own; the test steps the clock each time it sleeps.
    std::atomic<CFRunLoopRef> runnerLoop{nullptr};
    std::thread runner([&] {
        CFRetain(CFRunLoopGetCurrent());  // stopped below even when the thread has ended
        runnerLoop = CFRunLoopGetCurrent();
        CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
        // Run 1 lasts 0.25 s and returns after a source; the timer fires at 0.1 and 0.2 s, yet the
        // run ends only when its time is up.
        results.push_back(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.25, true));
        ++returned;
        CFRunLoopTimerInvalidate(timer);
        // Added only after the repeating timer is invalidated, so the second run has the one-shot
        // as its sole item.
        CFRunLoopAddTimer(CFRunLoopGetCurrent(), once, kCFRunLoopDefaultMode);
        // Run 2: once fires at 0.28 s and, invalid after firing, leaves the mode empty, so the run
        // finishes long before its 10 s.
        results.push_back(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, false));
        ++returned;
    });
    uint64_t start = machine->clock().TickCountMs();
    // Steps of 100, 100, 50 and 30 ms: a fire at 100, a fire at 200, the first run times out at
    // 250, the one-shot fires at 280. Each step waits for the runner to sleep, then for a fire or
    // a return to show.
    for (uint64_t step : {100, 100, 50, 30}) {
        int seen = recorder.progress + returned;
        if (!mactest::Asleep(processes())) break;
        machine->clock().Advance(step);
        if (!testsupport::WaitUntil([&] { return recorder.progress + returned != seen; })) break;  // the runner is stuck: the checks below fail
    }
    while (!runnerLoop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // If the runner did not return twice, stopping its loop keeps join from blocking for ever.
    if (returned < 2) CFRunLoopStop(runnerLoop);
    runner.join();
    CFRelease(runnerLoop);
    // The four steps add up to 280 ms.
    EXPECT_EQ(machine->clock().TickCountMs() - start, 280u);
    EXPECT_EQ(results, (std::vector<SInt32>{kCFRunLoopRunTimedOut, kCFRunLoopRunFinished}))
        << "a timer is no handled source: the run goes on past its fires until its time is up; a one-shot timer "
           "goes once it fired";
    // Two fires of the repeating timer and one of the one-shot.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"fire", "fire", "fire"}));
    EXPECT_FALSE(CFRunLoopTimerIsValid(once));
    CFRelease(once);
    CFRelease(timer);
}

// A timer whose work takes as long as its interval is due again at every pass; it must neither
// end a run that waits for a source nor keep the signalled source from being performed.
struct BusyTimer {
    sim::Clock* clock;
    Recorder* recorder;
    CFRunLoopSourceRef source;
    int signalAt;
    int fires = 0;
    static void Fire(CFRunLoopTimerRef, void* info) {
        auto* busy = static_cast<BusyTimer*>(info);
        // Each fire uses 5 ms of clock, the timer's interval, so the timer is due again at the
        // next pass.
        busy->clock->Advance(5);
        // Signals the source at the signalAt-th fire; 0 never matches, since the count reaches 1
        // at the first fire.
        if (++busy->fires == busy->signalAt) CFRunLoopSourceSignal(busy->source);
    }
};

TEST_F(MacRunLoop, ABusyTimerNeitherEndsARunNorStarvesTheSources) {
    Recorder recorder;
    CFRunLoopSourceRef source = recorder.MakeSource();
    CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopDefaultMode);
    struct Case {
        const char* what;
        bool signalFirst;  // the source signalled before the run
        int signalAt;      // or at this fire of the timer (0: never)
        CFTimeInterval seconds;
        SInt32 result;
        int fires;
        size_t performs;
    };
    // Traces: signalled at fire 10, the run goes on until that fire, then returns HandledSource;
    // signalled before, the first pass fires once and performs the source; never signalled, 0.05 s
    // at 5 ms a fire gives 10 fires, then a timeout.
    const Case cases[] = {
        {"signalled at the tenth fire", false, 10, 10, kCFRunLoopRunHandledSource, 10, 1},
        {"signalled before a busy pass", true, 0, 10, kCFRunLoopRunHandledSource, 1, 1},
        {"never signalled", false, 0, 0.05, kCFRunLoopRunTimedOut, 10, 0},
    };
    for (const Case& c : cases) {
        recorder.calls.clear();
        BusyTimer busy{&machine->clock(), &recorder, source, c.signalAt};
        CFRunLoopTimerContext context{0, &busy, nullptr, nullptr, nullptr};
        // First due now, then every 5 ms.
        CFRunLoopTimerRef timer =
            CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent(), 0.005, 0, 0, BusyTimer::Fire, &context);
        CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
        if (c.signalFirst) CFRunLoopSourceSignal(source);
        EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, c.seconds, true), c.result) << c.what;
        EXPECT_EQ(busy.fires, c.fires) << c.what;
        EXPECT_EQ(recorder.calls.size(), c.performs) << c.what << ": the source's performs";
        CFRunLoopTimerInvalidate(timer);
        CFRelease(timer);
    }
    CFRunLoopSourceInvalidate(source);
    CFRelease(source);
}

TEST_F(MacRunLoop, StopAndWakeUpComeFromOtherThreads) {
    Recorder recorder;
    CFRunLoopSourceRef source = recorder.MakeSource();
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CFRunLoopAddSource(loop, source, kCFRunLoopDefaultMode);
    // A stop made while no run is going is kept and ends the next run at once.
    CFRunLoopStop(loop);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, false), kCFRunLoopRunStopped) << "a stop made before the run";

    std::thread other([&] {
        // Waits until the main thread sleeps in its run, so the signal and the wake-up arrive
        // during that sleep.
        ASSERT_TRUE(mactest::Asleep(processes()));
        CFRunLoopSourceSignal(source);
        CFRunLoopWakeUp(loop);
    });
    // The wake-up ends the sleep and the signalled source is performed, long before the ten
    // seconds.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, true), kCFRunLoopRunHandledSource);
    other.join();
    EXPECT_EQ(recorder.calls.back(), "perform");

    std::thread stopper([&] {
        ASSERT_TRUE(mactest::Asleep(processes()));
        CFRunLoopStop(loop);
    });
    // No time limit: only the stopper's CFRunLoopStop ends this run.
    CFRunLoopRun();  // returns once stopped
    stopper.join();
    CFRunLoopSourceInvalidate(source);
    CFRelease(source);
}

// A stop made during a run that then ends on its handled source waits for the next run of the same
// program; a later machine on the same thread (the next test's program) never inherits it.
TEST_F(MacRunLoop, AStopLeftPendingBelongsToItsMachine) {
    // The source's work stops the loop, as a program's reply to a question does.
    CFRunLoopSourceContext context{};
    // A lambda without captures converts to the C function pointer the context needs.
    context.perform = [](void*) { CFRunLoopStop(CFRunLoopGetCurrent()); };
    CFRunLoopSourceRef source = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context);
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CFRunLoopAddSource(loop, source, kCFRunLoopDefaultMode);
    auto stopWhileHandled = [&] {
        CFRunLoopSourceSignal(source);
        // Stopped inside the perform, yet the run returns HandledSource, leaving the stop pending.
        EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, true), kCFRunLoopRunHandledSource);
    };
    stopWhileHandled();
    // The pending stop ends this run at once.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunStopped) << "the same program's next run";

    stopWhileHandled();
    {
        // A new machine on this thread, prepared as the fixture prepares one; the stop pending
        // from the outer machine does not reach its run.
        sim::ScopedMachine next;
        mactest::MacTest::Prepare(*next);
        EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut) << "another program's run";
    }
    CFRunLoopSourceInvalidate(source);
    CFRelease(source);
}

// An observer of the loop's sleeps that, at each call, does what the test asks of that call: wake
// the loop with a source signalled, or let the clock pass the run's time.
struct SleepWatcher {
    std::vector<std::string>* calls;
    CFRunLoopSourceRef source;
    sim::Clock* clock;
    std::string name;
    std::vector<std::string> plan;  // per call: "signal", "pass" or "" (nothing)
    size_t heard = 0;
    static void Heard(CFRunLoopObserverRef, CFRunLoopActivity activity, void* info) {
        auto* watcher = static_cast<SleepWatcher*>(info);
        watcher->calls->push_back(watcher->name + (activity == kCFRunLoopBeforeWaiting ? " before waiting" : " ?"));
        // Calls beyond the plan default to "pass".
        const std::string act = watcher->heard < watcher->plan.size() ? watcher->plan[watcher->heard] : "pass";
        ++watcher->heard;
        if (act == "signal") {
            CFRunLoopSourceSignal(watcher->source);
            // Signals and wakes the loop that is about to sleep, so it performs the source at once
            // instead of sleeping.
            CFRunLoopWakeUp(CFRunLoopGetCurrent());
        } else if (act == "pass") {
            // 60000 ms is 60 s, past the 10 s these runs allow, so the sleep ends with the run
            // timed out.
            watcher->clock->Advance(60000);
        }
    }
    CFRunLoopObserverRef Make(CFIndex order, bool repeats) {
        CFRunLoopObserverContext context{0, this, nullptr, nullptr, nullptr};
        // Watches only kCFRunLoopBeforeWaiting; repeats false makes a one-shot observer, and lower
        // order is called first.
        return CFRunLoopObserverCreate(kCFAllocatorDefault, kCFRunLoopBeforeWaiting, repeats, order, Heard, &context);
    }
};

TEST_F(MacRunLoop, ObserversHearOfEachSleepAndEachEndInTheirOrder) {
    Recorder recorder;
    CFRunLoopSourceRef source = recorder.MakeSource();
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    CFRunLoopAddSource(loop, source, kCFRunLoopDefaultMode);
    recorder.calls.clear();
    // late signals at its first call and lets the time pass at its second; early does nothing
    // twice.
    SleepWatcher late{&recorder.calls, source, &machine->clock(), "late", {"signal", "pass"}};
    SleepWatcher early{&recorder.calls, source, &machine->clock(), "early", {"", ""}};
    // early (order 1) is called before late (order 2), though late is added first.
    CFRunLoopObserverRef lateObserver = late.Make(2, true), earlyObserver = early.Make(1, true);
    // late joins the common modes, so default-mode runs call it too.
    CFRunLoopAddObserver(loop, lateObserver, kCFRunLoopCommonModes);
    CFRunLoopAddObserver(loop, earlyObserver, kCFRunLoopDefaultMode);
    EXPECT_EQ(CFGetRetainCount(lateObserver), 2) << "the run loop holds its observers";

    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, true), kCFRunLoopRunHandledSource);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"early before waiting", "late before waiting", "perform"}))
        << "what an observer makes due wakes the loop at once";
    recorder.calls.clear();
    CFRunLoopSourceSignal(source);
    // A run of no time never sleeps, so no observer is called.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"perform"}) << "a pass of no time never sleeps";

    // One sleep, until the time is up: each hears once.
    recorder.calls.clear();
    // early does nothing; late plays its second step and passes 60 s, ending the run timed out.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, false), kCFRunLoopRunTimedOut);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"early before waiting", "late before waiting"}));

    // Taken out, and a one-shot observer: heard once, then invalid.
    CFRunLoopRemoveObserver(loop, earlyObserver, kCFRunLoopDefaultMode);
    // early is removed and late invalidated; neither is called in the next run.
    CFRunLoopObserverInvalidate(lateObserver);
    EXPECT_FALSE(CFRunLoopObserverIsValid(lateObserver));
    SleepWatcher once{&recorder.calls, source, &machine->clock(), "once", {"pass"}};
    CFRunLoopObserverRef onceObserver = once.Make(0, false);
    CFRunLoopAddObserver(loop, onceObserver, kCFRunLoopDefaultMode);
    recorder.calls.clear();
    // once lets the time pass at its only call.
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 10, false), kCFRunLoopRunTimedOut);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"once before waiting"});
    // A non-repeating observer is invalidated after its call, and the run loop drops its
    // reference.
    EXPECT_FALSE(CFRunLoopObserverIsValid(onceObserver));
    EXPECT_EQ(CFGetRetainCount(onceObserver), 1) << "the run loop let go of it";

    // Every run's return, of no time or after a source, is told to the observers of its end.
    int exits = 0;
    CFRunLoopObserverContext counting{0, &exits, nullptr, nullptr, nullptr};
    // The callback counts only calls whose activity is kCFRunLoopExit.
    CFRunLoopObserverRef exitObserver = CFRunLoopObserverCreate(
        kCFAllocatorDefault, kCFRunLoopExit, true, 0,
        [](CFRunLoopObserverRef, CFRunLoopActivity activity, void* info) { *static_cast<int*>(info) += activity == kCFRunLoopExit; },
        &counting);
    CFRunLoopAddObserver(loop, exitObserver, kCFRunLoopDefaultMode);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunTimedOut);
    CFRunLoopSourceSignal(source);
    EXPECT_EQ(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true), kCFRunLoopRunHandledSource);
    // Both runs, the one of no time and the one ending on a source, reported their exit.
    EXPECT_EQ(exits, 2);
    CFRunLoopRemoveObserver(loop, exitObserver, kCFRunLoopDefaultMode);
    CFRelease(exitObserver);

    // Through the machine's failure table, makes CFRunLoopObserverCreate fail, so Make returns
    // nullptr.
    machine->failures().Fail("CFRunLoopObserverCreate", 1, 1);
    EXPECT_EQ(once.Make(0, true), nullptr);
    for (CFRunLoopObserverRef observer : {lateObserver, earlyObserver, onceObserver}) CFRelease(observer);
    CFRunLoopSourceInvalidate(source);
    CFRelease(source);
}

TEST_F(MacRunLoop, EachThreadHasItsOwnRunLoop) {
    CFRunLoopRef mine = CFRunLoopGetCurrent();
    // Repeated calls on one thread give the same run loop.
    EXPECT_EQ(CFRunLoopGetCurrent(), mine);
    CFRunLoopRef theirs = nullptr;
    Recorder recorder;
    CFRunLoopSourceRef source = recorder.MakeSource();
    std::thread([&] {
        theirs = CFRunLoopGetCurrent();
        // The source is scheduled on the other thread's loop, not on this one.
        CFRunLoopAddSource(theirs, source, kCFRunLoopDefaultMode);
    }).join();
    EXPECT_NE(theirs, mine);
    // Scheduled on that thread's loop, then cancelled when the thread ended.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"schedule", "cancel"})) << "its run loop went with the thread";
    // The ended thread's loop let go of it, leaving the creator's single reference.
    EXPECT_EQ(CFGetRetainCount(source), 1);
    CFRelease(source);
}

}  // namespace
