/*
 * Checks that SHAppBarMessage reports the taskbar as the band of the primary monitor that lies
 * outside its work area. For each edge the display settings are changed, and ABM_GETTASKBARPOS
 * must then return that edge and that band. The test also covers ABM_GETSTATE, a record of the
 * wrong size, an injected failure and a display with no taskbar.
 */
#include "host/win/appbar.h"

#include <gtest/gtest.h>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"

namespace {

TEST(WinAppBar, TheTaskbarIsTheBandOutsideThePrimaryWorkArea) {
    sim::ScopedMachine machine;
    struct Case {
        sim::TaskbarEdge edge;
        UINT abe;
        RECT band;
    } cases[] = {
        {sim::TaskbarEdge::Bottom, ABE_BOTTOM, {0, 760, 1280, 800}},
        {sim::TaskbarEdge::Top, ABE_TOP, {0, 0, 1280, 40}},
        {sim::TaskbarEdge::Left, ABE_LEFT, {0, 0, 40, 800}},
        {sim::TaskbarEdge::Right, ABE_RIGHT, {1240, 0, 1280, 800}},
    };
    for (const Case& c : cases) {
        machine->State<sim::Display>().Change([&](sim::DisplaySettings& s) {
            s.taskbarEdge = c.edge;
            // The work area has to change along with the edge. The expected bands, 40 pixels thick
            // on a 1280 by 800 monitor, are the part of the bounds left outside the work area.
            s.monitors.front().work = sim::WorkAreaWithTaskbar(s.monitors.front().bounds, c.edge, s.taskbarSize);
        });
        APPBARDATA data{};
        data.cbSize = sizeof data;
        ASSERT_TRUE(SHAppBarMessage(ABM_GETTASKBARPOS, &data)) << c.abe;
        EXPECT_EQ(data.uEdge, c.abe);
        EXPECT_TRUE(EqualRect(&data.rc, &c.band)) << c.abe << ": " << data.rc.left << "," << data.rc.top << ","
                                                  << data.rc.right << "," << data.rc.bottom;
    }
    APPBARDATA data{};
    data.cbSize = sizeof data;
    EXPECT_EQ(SHAppBarMessage(ABM_GETSTATE, &data), 0u);
    data.cbSize = 4;
    EXPECT_FALSE(SHAppBarMessage(ABM_GETTASKBARPOS, &data)) << "a record of the wrong size";
    data.cbSize = sizeof data;
    machine->failures().Fail("SHAppBarMessage", 0, 1);
    EXPECT_FALSE(SHAppBarMessage(ABM_GETTASKBARPOS, &data));
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) {
        s.taskbarSize = 0;
        s.monitors.front().work = s.monitors.front().bounds;
    });
    EXPECT_FALSE(SHAppBarMessage(ABM_GETTASKBARPOS, &data)) << "no taskbar";
}

}  // namespace
