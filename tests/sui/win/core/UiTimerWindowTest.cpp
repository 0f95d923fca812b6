// The timers' table and window on the machine's manual clock: ids, ticks through the message loop,
// the tolerance before the due time, the tick count's wrap, shutdown and failures.
#include "sui/win/core/UiTimer.h"

#include <gtest/gtest.h>

#include "host/win/messages.h"
#include "host/win/time.h"
#include "host/win/user.position.h"
#include "host/win/windows.h"
#include "tests/sui/win/core/SuiTestSupport.h"
#include "tests/support/Messages.h"

namespace {

class UiTimerWindowTest : public suitest::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // A manual clock moves only when a test advances it, so ticks and due times are exact.
        machine->clock().UseManual();
    }
    // Advances the clock, then pumps the queue so every WM_TIMER made due by that time is
    // dispatched to the timer window.
    void Pass(uint64_t ms) {
        machine->clock().Advance(ms);
        testing_support::PumpMessages();
    }
};

// Callback for every timer here; it counts ticks in the int its context points to.
void UiTimerWindowCount(UiTimer*, void* counter) { ++*static_cast<int*>(counter); }

TEST_F(UiTimerWindowTest, IdsStartAtOneInARunningFramework) {
    UiTimer first, second;
    int ticks = 0;
    first.Start(100, &UiTimerWindowCount, &ticks);
    second.Start(100, &UiTimerWindowCount, &ticks);
    // Ids are handed out from 1 in the order timers are started.
    EXPECT_EQ(first.GetId(), 1u);
    EXPECT_EQ(second.GetId(), 2u);
    first.Start(300, &UiTimerWindowCount, &ticks);
    EXPECT_EQ(first.GetId(), 1u) << "restarting keeps the id";
    WCHAR name[80] = {};
    GetClassNameW(GetUiTimerWindow(), name, 80);
    EXPECT_EQ(std::u16string(name), u"__Sui_WndClass_UiTimerWndClass_0x00400000");
    EXPECT_FALSE(IsWindowVisible(GetUiTimerWindow()));

    // A shutdown takes the window and the ids; the timers start afresh in the next framework.
    HWND window = GetUiTimerWindow();
    // Uninitialize destroys the timer window and zeroes the ids, leaving every timer inactive.
    SuiUninitialize();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(first.GetId(), 0u);
    EXPECT_FALSE(second.IsActive());
    ASSERT_TRUE(SuiInitialize(false));
    second.Start(100, &UiTimerWindowCount, &ticks);
    // Ids restart at 1 in the new framework, and the window made there delivers a tick after 100
    // ms.
    EXPECT_EQ(second.GetId(), 1u);
    Pass(100);
    EXPECT_EQ(ticks, 1);
}

TEST_F(UiTimerWindowTest, TicksAcrossTheTickCountsWrap) {
    // 50 ms before GetTickCount wraps to 0.
    machine->clock().Advance(0x100000000ull - GetTickCount() - 50);
    ASSERT_EQ(GetTickCount(), 0xFFFFFFCEu);
    UiTimer timer;
    int ticks = 0;
    timer.Start(100, &UiTimerWindowCount, &ticks);
    HWND window = GetUiTimerWindow();
    machine->clock().Advance(60);  // 40 ms early, past the wrap
    // WM_TIMER is sent by hand so the due-time check runs at this exact clock value.
    SendMessageW(window, WM_TIMER, timer.GetId(), 0);
    EXPECT_EQ(ticks, 0) << "early is early across the wrap";
    machine->clock().Advance(15);  // 25 ms early: within twice the 15 ms clock increment
    SendMessageW(window, WM_TIMER, timer.GetId(), 0);
    EXPECT_EQ(ticks, 1);
    Pass(100);
    EXPECT_EQ(ticks, 2) << "the window timer ticks on through the message loop";
    // Ten intervals pass, but pumping yields a single tick, so the count goes from 2 to 3 only.
    Pass(1000);
    EXPECT_EQ(ticks, 3) << "one pending tick however much time passed";
}

TEST_F(UiTimerWindowTest, FailuresAreNotReported) {
    int ticks = 0;
    // SetTimer fails once. Start still marks the timer active, but no system timer exists, so 300
    // ms pass without a tick.
    machine->failures().Fail("SetTimer", ERROR_NOT_ENOUGH_MEMORY, 1);
    UiTimer timer;
    timer.Start(100, &UiTimerWindowCount, &ticks);
    EXPECT_TRUE(timer.IsActive()) << "the timer is kept, the system timer is not there";
    Pass(300);
    EXPECT_EQ(ticks, 0);
    // A second Start calls SetTimer again, which now succeeds.
    timer.Start(100, &UiTimerWindowCount, &ticks);
    Pass(100);
    EXPECT_EQ(ticks, 1) << "a new start sets it again";

    SuiUninitialize();
    ASSERT_TRUE(SuiInitialize(false));
    // After the restart, RegisterClassExW fails once, so no timer window can be made; ticks stays
    // at the 1 counted earlier.
    machine->failures().Fail("RegisterClassExW", ERROR_NOT_ENOUGH_MEMORY, 1);
    UiTimer windowless;
    windowless.Start(100, &UiTimerWindowCount, &ticks);
    EXPECT_EQ(GetUiTimerWindow(), nullptr);
    Pass(300);
    EXPECT_EQ(ticks, 1) << "without its window no timer ticks";
    // A Start without a callback is ignored, and the timer stays active.
    windowless.Start(100, nullptr, nullptr);
    EXPECT_TRUE(windowless.IsActive()) << "a start without callback changes nothing";
}

}  // namespace
