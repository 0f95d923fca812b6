// The autorelease pools of the run loop's passes: on the application's main thread what a timer, a
// perform or a source autoreleases goes when its pass ends, not with an outer pool at the program's
// end; a nested run (a modal session) drains its own; loops the application kit does not wrap keep
// what they autorelease in the thread's own pool.
#include <gtest/gtest.h>

#include "host/mac/CFRunLoop.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSTimer.h"
#include "host/mac/NSWindow.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/mac/MacTest.h"

namespace {

// An object that says when it is freed.
class PassWatched : public NSObject {
public:
    // The flag is false while the object lives and becomes true once it is freed; tests start it
    // at true, so a callout that never ran also leaves it true, which is why the first test checks
    // `ran` as well.
    explicit PassWatched(bool& gone) : gone_(gone) { gone_ = false; }

private:
    // The destructor is private, so the object can only end through its reference count, never
    // through a scope or an outside delete.
    ~PassWatched() override { gone_ = true; }
    bool& gone_;
};

// A new object in the calling thread's innermost pool.
void AutoreleaseWatched(bool& gone) { (new PassWatched(gone))->autorelease(); }

// Both trampolines read `info` as the address of a std::function, so that function must stay alive
// until the timer or source has fired.
void PassPoolTimerFires(CFRunLoopTimerRef, void* info) { (*static_cast<std::function<void()>*>(info))(); }
void PassPoolSourcePerforms(void* info) { (*static_cast<std::function<void()>*>(info))(); }

// A one-shot run-loop timer due now on the calling thread's loop, calling `call`.
void AddTimerNow(std::function<void()>& call) {
    // With no retain or release callbacks, the context holds only a plain pointer to `call`.
    CFRunLoopTimerContext context{0, &call, nullptr, nullptr, nullptr};
    // An interval of 0 makes the timer one-shot, and a fire date of now lets the next pass of the
    // default mode fire it.
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent(), 0, 0, 0, &PassPoolTimerFires, &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
    // The run loop keeps its own reference to the added timer, so the creator's reference can go
    // here.
    CFRelease(timer);
}

class MacPassPools : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        // This pool stands in for main's pool; an object that no pass pool takes waits here until
        // TearDown, so finding it freed earlier proves that a pass pool drained it.
        outer = NSAutoreleasePool::alloc()->init();  // as the program's main has one
    }
    void TearDown() override { outer->drain(); }
    // A limit date of 0 runs a single pass over whatever is ready and returns without waiting.
    static void Pass(CFStringRef mode = NSDefaultRunLoopMode) { NSRunLoop::currentRunLoop()->runModeBeforeDate(mode, 0); }

    NSAutoreleasePool* outer = nullptr;
};

TEST_F(MacPassPools, WhatACalloutOfTheMainLoopAutoreleasesGoesWithItsPass) {
    // The application has to exist for the main loop's passes to get pools; the third test shows a
    // loop without it keeping its objects.
    NSApplication::sharedApplication();
    struct Case {
        const char* callout;
        std::function<void(std::function<void()>& call)> arrange;
    };
    CFRunLoopSourceRef source = nullptr;
    const std::vector<Case> cases = {
        {"run-loop timer", [](std::function<void()>& call) { AddTimerNow(call); }},
        {"NSTimer", [this](std::function<void()>& call) {
             NSTimer::scheduledTimerWithTimeInterval(0.001, false, [&call](NSTimer*) { call(); });
             // The machine's clock is simulated, and advancing it makes the 0.001 timer due before
             // Pass runs.
             machine->clock().Advance(1);
         }},
        {"delayed perform", [](std::function<void()>& call) { performSelectorAfterDelay(nullptr, [&call] { call(); }, 0); }},
        {"perform from another thread", [](std::function<void()>& call) {
             // Not waiting lets the thread finish while the main thread sits in join; waiting for
             // a main loop that cannot run would never return. After join the perform is queued
             // for the next pass.
             std::thread([&call] { performSelectorOnMainThread(nullptr, [&call] { call(); }, false); }).join();
         }},
        {"source", [&source](std::function<void()>& call) {
             CFRunLoopSourceContext context{};
             context.info = &call;
             context.perform = &PassPoolSourcePerforms;
             // The source is kept outside the lambda so it can be invalidated after the loop;
             // signalling it marks it ready, and common modes include the default mode that Pass
             // runs.
             source = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context);
             CFRunLoopAddSource(CFRunLoopGetCurrent(), source, kCFRunLoopCommonModes);
             CFRunLoopSourceSignal(source);
         }},
    };
    // This counter grows when an autorelease finds no pool at all; finding it unchanged at the end
    // shows that each callout ran inside some pool.
    const long withoutPool = hostmac::AutoreleasedWithoutPool();
    for (const Case& c : cases) {
        bool gone = true;
        bool ran = false;
        std::function<void()> call = [&] {
            AutoreleaseWatched(gone);
            ran = true;
        };
        // Each case schedules its callout on the main loop, and the following single pass has to
        // run it.
        c.arrange(call);
        Pass();
        EXPECT_TRUE(ran) << c.callout;
        EXPECT_TRUE(gone) << c.callout << ": released as its pass ended, while the outer pool still stands";
    }
    // Only the last case creates the source; it is invalidated so it can never perform again
    // through a pointer to that iteration's `call`, which is already gone.
    CFRunLoopSourceInvalidate(source);
    CFRelease(source);
    EXPECT_EQ(hostmac::AutoreleasedWithoutPool(), withoutPool);
}

TEST_F(MacPassPools, APassKeepsWhatItAutoreleasedWhileANestedModalRunDrainsItsOwn) {
    NSApplication* application = NSApplication::sharedApplication();
    NSWindow* panel = NSWindow::initWithContentRect(NSMakeRect(100, 100, 200, 100), NSTitledWindowMask, NSBackingStoreBuffered, true);
    // With release-on-close turned off, the panel outlives orderOut, and the release below is its
    // only release.
    panel->setReleasedWhenClosed(false);
    bool outerGone = true, innerGone = true;
    std::string seen;
    // The outer perform autoreleases into the outer pass's pool, queues an inner perform, then
    // blocks in a modal run; the inner perform autoreleases into the modal pass's pool and stops
    // the session.
    performSelectorAfterDelay(nullptr, [&] {
        AutoreleaseWatched(outerGone);
        performSelectorAfterDelay(nullptr, [&] {
            AutoreleaseWatched(innerGone);
            application->stopModal();
        }, 0, {NSRunLoopCommonModes});
        application->runModalForWindow(panel);
        // The result is recorded after runModalForWindow returns, while the outer pass, and with
        // it the outer pool, is still open.
        seen = std::string(innerGone ? "inner gone" : "inner kept") + ", " + (outerGone ? "outer gone" : "outer kept");
    }, 0);
    Pass();
    EXPECT_EQ(seen, "inner gone, outer kept") << "the modal session's pass drained only its own pool";
    EXPECT_TRUE(outerGone) << "the outer pass drained once the session had ended";
    panel->orderOut();
    panel->release();
}

TEST_F(MacPassPools, LoopsTheApplicationDoesNotWrapKeepWhatTheyAutoreleaseInTheThreadsPool) {
    // A program without the application (the daemon) running its main thread's loop.
    bool mainGone = true;
    std::function<void()> onMain = [&] { AutoreleaseWatched(mainGone); };
    AddTimerNow(onMain);
    // No NSApplication exists yet in this test, so nothing wraps this pass, and the object falls
    // to the fixture's outer pool.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    EXPECT_FALSE(mainGone) << "no pass pool: the object waits for the thread's own pool";

    // A secondary thread of the application's program, with its pool around its runs.
    NSApplication::sharedApplication();
    bool workerGone = true;
    bool goneAfterRun = true;
    // The worker wraps its run in its own pool; goneAfterRun is read before that pool drains, to
    // show that the run itself released nothing.
    std::thread worker([&] {
        NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
        std::function<void()> onWorker = [&] { AutoreleaseWatched(workerGone); };
        AddTimerNow(onWorker);
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        goneAfterRun = workerGone;
        pool->drain();
    });
    worker.join();
    EXPECT_FALSE(goneAfterRun) << "only the main thread's passes are wrapped";
    EXPECT_TRUE(workerGone) << "the thread's pool took it";
    // Draining the outer pool frees the main thread's object; a new pool is put in its place
    // because TearDown drains `outer` again.
    outer->drain();
    outer = NSAutoreleasePool::alloc()->init();
    EXPECT_TRUE(mainGone);
}

TEST_F(MacPassPools, AnExceptionOutOfACalloutLeavesThePassesObjectsToTheOuterPool) {
    NSApplication::sharedApplication();
    bool gone = true;
    std::function<void()> throwing = [&] {
        AutoreleaseWatched(gone);
        throw std::runtime_error("the callout broke");
    };
    AddTimerNow(throwing);
    // The exception leaves CFRunLoopRunInMode, and the pass's pool is left undrained rather than
    // drained on the way out.
    EXPECT_THROW(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), std::runtime_error);
    EXPECT_FALSE(gone) << "a handler may still look at what the pass autoreleased";
    // The pass's pool was opened inside the outer pool, so draining the outer pool drains it as
    // well.
    outer->drain();
    outer = NSAutoreleasePool::alloc()->init();
    EXPECT_TRUE(gone) << "the outer pool drained the pass's pool with its own";
}

}  // namespace
