// The Mac setup thread: its counts from both threads, Sleep on the machine's clock serving the
// thread's run loop, and the hand-over of a notification to the main thread and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "apps/mac/Darwin/Source/MacSetupThread.h"
#include "host/mac/CFDate.h"
#include "host/mac/CFNumber.h"
#include "host/mac/CFString.h"
#include "host/mac/NSValue.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSThread.h"
#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "setup/engine/SetupThread.h"
#include "setup/headless/RecordingSetup.h"

namespace {

class MacSetupThreading : public ::testing::Test {
protected:
    MacSetupThreading() : machine(sim::LoadScenarioFile(sim::NamedScenarioFile("mac106"))), scoped(machine) {
        machine->clock().UseManual(/*advanceOnSleep=*/true);
        NSThread::currentThread();  // the test's thread is the program's main thread
        callback = MacSetupCallbackObject::Make();
        MacSetupCallbackObject::SetCurrent(callback);
    }
    ~MacSetupThreading() override {
        MacSetupCallbackObject::SetCurrent(nullptr);
        callback->release();
    }
    // Runs `work` on a thread of the machine and serves the main run loop until it is done.
    void OnSetupThread(std::function<void()> work) {
        std::atomic<bool> done{false};
        NSThread::detachNewThreadSelector(
            [&](NSObject*, NSObject*) {
                work();
                done = true;
            },
            nullptr, nullptr);
        for (int i = 0; i < 20000 && !done; ++i) {
            NSRunLoop::currentRunLoop()->runModeBeforeDate(kCFRunLoopDefaultMode, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(done.load()) << "the setup thread never finished";
        // Its tail too (the thread's own objects), so that counts taken next see it gone.
        hostmac::JoinDetachedThreads();
    }
    uint64_t NowMs() { return machine->clock().TickCountMs(); }

    std::shared_ptr<sim::Machine> machine;
    sim::ScopedMachine scoped;
    MacSetupCallbackObject* callback = nullptr;
};

TEST_F(MacSetupThreading, CountsChangeFromEitherThreadAndNest) {
    MacSetupThread thread;
    struct Step {
        std::function<void()> change;
        bool cancelled, back, suppressed;
    } steps[] = {
        {[&] { thread.Cancel(); }, true, false, false},
        {[&] { thread.Cancel(); }, true, false, false},  // twice: still cancelled
        {[&] { thread.SuppressCancel(true); }, true, false, true},
        {[&] { thread.SuppressCancel(true); }, true, false, true},
        {[&] { thread.SuppressCancel(false); }, true, false, true},  // one of two released
        {[&] { thread.SuppressCancel(false); }, true, false, false},
        {[&] { thread.RequestBack(); }, true, true, false},
        {[&] { thread.ClearBack(); }, true, false, false},
    };
    bool onSetupThread = false;
    for (const Step& step : steps) {
        if (onSetupThread)
            OnSetupThread(step.change);
        else
            step.change();
        onSetupThread = !onSetupThread;
        EXPECT_EQ(thread.IsCancelled(), step.cancelled);
        EXPECT_EQ(thread.IsBackRequested(), step.back);
        EXPECT_EQ(thread.IsCancelSuppressed(), step.suppressed);
    }
}

TEST_F(MacSetupThreading, SleepServesTheThreadsRunLoopForTheTimeOnTheMachinesClock) {
    // The fixture's clock moves only by the process's sleeps: the waits are the machine's, and a
    // loaded machine cannot stretch them past the bounds below.
    MacSetupThread thread;
    struct Case {
        int32_t ms;
        int minTicks, maxTicks;
    } cases[] = {{0, 0, 0}, {1500, 1, 15}, {250, 1, 2}};
    for (const Case& c : cases) {
        OnSetupThread([&] {
            int ticks = 0;
            const uint64_t scheduled = NowMs();
            NSTimer* timer = NSTimer::scheduledTimerWithTimeInterval(0.1, true, [&](NSTimer*) { ++ticks; });
            const uint64_t start = NowMs();
            EXPECT_EQ(thread.Sleep(c.ms), 0);
            const uint64_t end = NowMs();
            const uint64_t slept = end - start;
            timer->invalidate();
            EXPECT_GE(slept, static_cast<uint64_t>(c.ms)) << c.ms;
            EXPECT_LT(slept, static_cast<uint64_t>(c.ms) + 1000) << c.ms;
            // The run loop is served while the thread sleeps. A repeating timer that falls behind
            // (a sleep's slice may span several intervals) fires once for the intervals it missed,
            // so only the first tick is certain.
            EXPECT_GE(ticks, c.minTicks) << c.ms;
            // The timer fires at most once per 100 ms of its life.
            EXPECT_LE(ticks, std::max<int>(c.maxTicks, static_cast<int>((end - scheduled) / 100))) << c.ms;
        });
    }
    EXPECT_EQ(thread.Sleep(-1), MacSetupThread::kInvalidArgument);
}

TEST_F(MacSetupThreading, ANotificationIsHandedToTheMainThreadAndWaitsForItsCompletion) {
    MacSetupThread thread;
    int handledCode = 0;
    void* handledData = nullptr;
    bool onMain = false;
    callback->notificationHandler = [&](int32_t code, void* data) {
        handledCode = code;
        handledData = data;
        onMain = NSThread::isMainThread();
        thread.CompleteNotification();
    };
    int payload = 7;
    int32_t result = -1;
    OnSetupThread([&] { result = thread.NotifyForegroundThread(5, &payload); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(handledCode, 5);
    EXPECT_EQ(handledData, &payload);
    EXPECT_TRUE(onMain);

    // A completion given before the wait is not lost, and only one is kept.
    thread.CompleteNotification();
    thread.CompleteNotification();
    callback->notificationHandler = [](int32_t, void*) {};
    OnSetupThread([&] { result = thread.NotifyForegroundThread(6, nullptr); });
    EXPECT_EQ(result, 0);
}

TEST_F(MacSetupThreading, TheContextCarriesTheCodeAndTheDataPointerAndIsFreedAfterDelivery) {
    MacSetupThread thread;
    callback->notificationHandler = [&](int32_t, void*) { thread.CompleteNotification(); };
    int payload = 7;
    OnSetupThread([] {});  // what a thread of its own leaves behind
    // The main run loop makes its perform source the first time it is served, and keeps it; a
    // thread that ends before the loop above is served once would leave that to the delivery.
    NSRunLoop::currentRunLoop()->runModeBeforeDate(kCFRunLoopDefaultMode, 0);
    const long before = hostmac::LiveObjects();
    int32_t result = -1;
    OnSetupThread([&] { result = thread.NotifyForegroundThread(9, &payload); });
    EXPECT_EQ(result, 0);
    // The delivery's objects go on the main thread once it has handled the notification.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (hostmac::LiveObjects() != before && std::chrono::steady_clock::now() < deadline) {
        NSRunLoop::currentRunLoop()->runModeBeforeDate(kCFRunLoopDefaultMode, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(hostmac::LiveObjects(), before) << "the context and its entries go after the delivery";

    // Delivered straight: only a context holding both entries reaches the handler.
    std::vector<std::pair<int32_t, void*>> handled;
    callback->notificationHandler = [&](int32_t code, void* data) { handled.emplace_back(code, data); };
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSMutableDictionary* whole = NSMutableDictionary::dictionary();
    whole->setObject(NSNumber::numberWithInt(-3), CFSTR("ID"));
    whole->setObject(NSValue::valueWithPointer(&payload), CFSTR("Data"));
    NSMutableDictionary* noData = NSMutableDictionary::dictionary();
    noData->setObject(NSNumber::numberWithInt(4), CFSTR("ID"));
    NSMutableDictionary* noId = NSMutableDictionary::dictionary();
    noId->setObject(NSValue::valueWithPointer(&payload), CFSTR("Data"));
    for (const NSDictionary* context : {static_cast<const NSDictionary*>(whole), static_cast<const NSDictionary*>(noData),
                                        static_cast<const NSDictionary*>(noId), static_cast<const NSDictionary*>(nullptr)})
        callback->onNotifyForegroundThreadWithContext(context);
    pool->drain();
    EXPECT_EQ(handled, (std::vector<std::pair<int32_t, void*>>{{-3, &payload}}));
}

TEST_F(MacSetupThreading, WhileCancelIsPendingNoPageSeesANotificationButTheEndOfTheRun) {
    MacSetupThread thread;
    headless::RecordingSetup host;
    host.SetSetupThread(&thread);
    callback->notificationHandler = [&](int32_t code, void* data) { host.HandleNotification(code, data); };
    thread.Cancel();
    int32_t result = -1;
    OnSetupThread([&] { result = thread.NotifyForegroundThread(5, nullptr); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::count(host.PropertyWrites().begin(), host.PropertyWrites().end(), "Working=false"), 0);
    SetupResult end;
    OnSetupThread([&] { result = thread.NotifyForegroundThread(SetupNotification::RunEnded, &end); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::count(host.PropertyWrites().begin(), host.PropertyWrites().end(), "Working=false"), 1)
        << "the end of the run reaches the pages";
    host.SetSetupThread(nullptr);
}

TEST_F(MacSetupThreading, WithoutARunningApplicationNothingIsPostedOrAwaited) {
    MacSetupThread thread;
    MacSetupCallbackObject::SetCurrent(nullptr);
    int32_t result = 0;
    OnSetupThread([&] { result = thread.NotifyForegroundThread(5, nullptr); });
    EXPECT_EQ(result, MacSetupThread::kUnexpected);
}

TEST_F(MacSetupThreading, TheCallbackObjectSwallowsAssertionFailures) {
    NSAssertionHandler::setCurrentHandler(callback);
    NSAssertionHandler::currentHandler()->handleFailureInMethod("m", nullptr, "f", 1, nullptr);
    NSAssertionHandler::setCurrentHandler(nullptr);
    SUCCEED() << "the failure did not raise";
}

}  // namespace
