// A minimised window belongs to the monitor it is restored to; asking for its placement (which
// needs that monitor for its workspace offset) must not ask back for the placement.
#include <gtest/gtest.h>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/user.metrics.h"
#include "host/win/user.position.h"
#include "tests/support/WindowRecorder.h"

namespace {

TEST(WinMinimisedMonitor, APlacementOfAMinimisedWindowIsInItsMonitorsWorkspace) {
    sim::ScopedMachine machine;
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) {
        s.monitors = {{{0, 0, 1280, 800}, {0, 40, 1280, 800}}, {{1280, 0, 2304, 768}, {1280, 0, 2304, 768}}};
    });
    testing_support::WindowRecorder recorder;
    for (auto [x, monitor, offset] : {std::tuple{100, 0, 40}, std::tuple{1400, 1, 0}}) {
        HWND window = recorder.Create(WS_OVERLAPPEDWINDOW, x, 150, 300, 200);
        ShowWindow(window, SW_MINIMIZE);
        ASSERT_TRUE(IsIconic(window));
        MONITORINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), &info));
        EXPECT_EQ(info.rcMonitor.left, monitor == 0 ? 0 : 1280) << "the monitor it is restored to";
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        ASSERT_TRUE(GetWindowPlacement(window, &placement));
        EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
        EXPECT_EQ(placement.rcNormalPosition.top, 150 - offset) << "workspace coordinates";
        EXPECT_EQ(placement.rcNormalPosition.left, x);
    }
}

}  // namespace
