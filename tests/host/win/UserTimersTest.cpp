/*
 * Checks the simulated timers against a manual clock: a window timer queues one WM_TIMER however
 * many intervals pass, setting again replaces and killing removes, thread timers get ids of their
 * own and call their procedures, a due timer wakes MsgWaitForMultipleObjects, due times survive
 * the 32-bit tick count wrapping, and SetTimer reports an injected failure. Time moves only
 * through Advance, so every due time below is exact. Ticks drains the whole queue, dispatching
 * each message, and returns the timer ids in queue order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/messages.h"
#include "host/win/sync.h"
#include "host/win/time.h"
#include "host/win/user.timers.h"
#include "tests/support/Background.h"
#include "tests/support/RealTime.h"
#include "tests/support/WindowRecorder.h"

namespace {

using testing_support::Background;
using testing_support::WindowRecorder;

class WinUserTimers : public ::testing::Test {
protected:
    void SetUp() override { machine->clock().UseManual(); }
    // The WM_TIMER messages the queue has now (wParam of each), taken and dispatched.
    std::vector<WPARAM> Ticks() {
        std::vector<WPARAM> ticks;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_TIMER) ticks.push_back(message.wParam);
            // Every message is dispatched, not just WM_TIMER, so nothing else stays queued for the
            // next call.
            DispatchMessageW(&message);
        }
        return ticks;
    }
    sim::ScopedMachine machine;
    WindowRecorder recorder;
};

// Global because a TIMERPROC has no context argument; it outlives each test, so the test using it
// clears it first.
std::vector<UINT_PTR> procedureTicks;
void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) { procedureTicks.push_back(id); }

TEST_F(WinUserTimers, ATimerHasOneWmTimerPendingHoweverLongItWaited) {
    HWND window = recorder.Create(WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(SetTimer(window, 3, 100, nullptr), 3u);
    EXPECT_EQ(SetTimer(window, 4, 250, nullptr), 4u);
    EXPECT_TRUE(Ticks().empty());
    machine->clock().Advance(99);
    EXPECT_TRUE(Ticks().empty());
    // At 1099 ms both are overdue many times over yet each yields one message; 3, due at 100,
    // comes before 4, due at 250.
    machine->clock().Advance(1000);
    EXPECT_EQ(Ticks(), (std::vector<WPARAM>{3, 4})) << "one each, the one due first first";
    // At 1199 timer 3 is due again (1099 + 100); 4 waits until 1349.
    machine->clock().Advance(100);
    EXPECT_EQ(Ticks(), (std::vector<WPARAM>{3})) << "due again an interval after it was taken";
    EXPECT_EQ(SetTimer(window, 3, 500, nullptr), 3u);  // setting it again replaces it
    // At 1499 timer 4 fires; 3, reset to 500 at 1199, waits until 1699.
    machine->clock().Advance(300);
    EXPECT_EQ(Ticks(), (std::vector<WPARAM>{4}));
    EXPECT_TRUE(KillTimer(window, 4));
    EXPECT_FALSE(KillTimer(window, 4));
    // At 1799 only 3 remains, due at 1699.
    machine->clock().Advance(300);
    EXPECT_EQ(Ticks(), (std::vector<WPARAM>{3}));
    DestroyWindow(window);
    machine->clock().Advance(1000);
    EXPECT_TRUE(Ticks().empty()) << "a window's timers go with it";
}

TEST_F(WinUserTimers, ThreadTimersGetIdsOfTheirOwnAndProceduresAreCalled) {
    procedureTicks.clear();
    // A null window with id 0 makes SetTimer choose a new id.
    UINT_PTR first = SetTimer(nullptr, 0, 50, &Tick);
    UINT_PTR second = SetTimer(nullptr, 0, 50, nullptr);
    ASSERT_NE(first, 0u);
    EXPECT_NE(second, first);
    // Setting the existing id again changes its interval to 80 ms.
    EXPECT_EQ(SetTimer(nullptr, first, 80, &Tick), first) << "an existing thread timer is replaced";
    machine->clock().Advance(100);
    MSG message;
    // After 100 ms both timers are due; HWND_THREAD_MESSAGES takes only messages with no window,
    // and both messages are then dispatched, though only first has a procedure.
    ASSERT_TRUE(PeekMessageW(&message, HWND_THREAD_MESSAGES, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(message.hwnd, nullptr);
    DispatchMessageW(&message);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageW(&message);
    EXPECT_EQ(procedureTicks, (std::vector<UINT_PTR>{first})) << "dispatched to its procedure";
    KillTimer(nullptr, first);
    KillTimer(nullptr, second);
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x7777), 1, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    HWND window = recorder.Create(WS_POPUP, 0, 0, 10, 10);
    // SetTimer is refused on a window another thread owns.
    std::thread([window] {
        EXPECT_EQ(SetTimer(window, 1, 10, nullptr), 0u) << "another thread's window";
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }).join();
}

TEST_F(WinUserTimers, ATimerBecomingDueWakesAWaitForTimerInput) {
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> done{false};
    Background waiter([&] {
        // The waiter makes its own window so the timer is on its own thread.
        WindowRecorder own(0, nullptr, u"Waiter");
        window = own.Create(WS_POPUP, 0, 0, 10, 10);
        SetTimer(window, 1, 1000, nullptr);
        // With no handles, WAIT_OBJECT_0 means input arrived.
        DWORD result = MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_TIMER);
        MSG message;
        bool timer = PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
        while (!done) std::this_thread::yield();
        return timer ? result : WAIT_FAILED;
    });
    // The waiter must be blocked before any time moves.
    ASSERT_TRUE(Background::Asleep());
    EXPECT_FALSE(waiter.Done());
    machine->clock().Advance(999);
    Background::Settle();
    EXPECT_FALSE(waiter.Done()) << "not due yet";
    machine->clock().Advance(1);
    // One more millisecond reaches the due time; this waits until no thread is asleep.
    testsupport::WaitUntil([] { return hostwin::ThreadsAsleep() == 0; });
    done = true;
    ASSERT_TRUE(waiter.Finish());
    EXPECT_EQ(waiter.Result(), WAIT_OBJECT_0) << "input, and it was the timer";
}

TEST_F(WinUserTimers, TimersRunAcrossTheTickCountsWrap) {
    // The clock ran in real time until SetUp stopped it: go from wherever it stopped to just
    // before the 32-bit count wraps.
    machine->clock().Advance(0xFFFFFFFFull - 50 - machine->clock().TickCountMs());
    HWND window = recorder.Create(WS_POPUP, 0, 0, 10, 10);
    // Due at (0xFFFFFFFF - 50 + 100) mod 2^32 = 49, past the wrap.
    SetTimer(window, 9, 100, nullptr);
    machine->clock().Advance(60);
    MSG message;
    // At 9 after the wrap only 60 ms have passed, so nothing is due.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_LT(GetTickCount(), 100u) << "the 32-bit count wrapped";
    machine->clock().Advance(40);
    // 40 ms more reaches 49; message.time carries the wrapped count.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(message.time, GetTickCount());
    KillTimer(window, 9);
}

TEST_F(WinUserTimers, TheClockIncrementIsTheSystemsInterrupt) {
    DWORD adjustment = 0, increment = 0;
    BOOL disabled = FALSE;
    ASSERT_TRUE(GetSystemTimeAdjustment(&adjustment, &increment, &disabled));
    // 156250 in 100-nanosecond units is 15.625 ms.
    EXPECT_EQ(increment, 156250u);
    EXPECT_EQ(adjustment, 156250u);
    EXPECT_TRUE(disabled);
    // The machine injects a failure with this error into SetTimer.
    machine->failures().Fail("SetTimer", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(SetTimer(nullptr, 0, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace
