// A person-like drag under a virtual X server: xdotool presses on one element, moves onto another
// and lets go; the X input comes through the presenter, drag detection and OLE's loop, and the
// drop arrives. Skipped when Xvfb or xdotool is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/present.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "sui/win/core/DataObjects.h"
#include "sui/win/core/SuiRuntime.h"
#include "tests/sui/win/core/DragChip.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/core/SideBySide.h"
#include "tests/support/PumpedWait.h"
#include "tests/support/VirtualXServer.h"
#include "tests/support/XWindows.h"

namespace {

using testsupport::Await;

using Tile = suitest::DragChip;

class DragPresented : public ::testing::Test {
protected:
    void SetUp() override {
        using testsupport::VirtualXServer;
        if (!VirtualXServer::Installed("Xvfb") || !VirtualXServer::Installed("xdotool"))
            GTEST_SKIP() << "needs xvfb and xdotool";
        std::string error;
        ASSERT_TRUE(server_.Start(&error)) << error;
        probe_ = XOpenDisplay(server_.DisplayName().c_str());
        ASSERT_NE(probe_, nullptr) << "Xvfb did not start";
        machine->clock().UseManual();
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.presenter = "x11"; });
        ASSERT_TRUE(SuiInitialize(false));
        started_ = true;
        ASSERT_EQ(OleInitialize(nullptr), S_OK);
        ole_ = true;
    }
    void TearDown() override {
        if (ole_) OleUninitialize();
        if (started_) SuiUninitialize();
        if (probe_) XCloseDisplay(probe_);
        server_.Stop();
    }
    int Run(const std::string& command) { return server_.Run(command); }

    sim::ScopedMachine machine;
    testsupport::VirtualXServer server_;
    Display* probe_ = nullptr;  // the test's own connection, to see what the server shows
    bool started_ = false;
    bool ole_ = false;
};

TEST_F(DragPresented, XdotoolDragsOneElementOntoAnother) {
    auto presenter = hostwin::StartPresenter();
    ASSERT_NE(presenter, nullptr);
    {
        suitest::HiddenWindow window(POINT{200, 150}, Size{300, 120});
        auto* row = new suitest::SideBySide;
        auto* from = new Tile;
        auto* onto = new Tile;
        ASSERT_EQ(row->AddChild(from), 0);
        ASSERT_EQ(row->AddChild(onto), 0);
        ASSERT_EQ(window.AddChild(row), 0);
        ShowWindow(window.GetHwnd(), SW_SHOW);
        window.LayOut(Size{300, 120});
        hostwin::PumpInput();
        // The presenter maps the window's mirror on its own thread: input sent before the mirror is
        // on the screen lands on the root window and never reaches the program.
        ASSERT_TRUE(Await([&] { return testsupport::ViewableXWindows(probe_) == 1; }))
            << "the window's mirror is shown on the X server";

        // A person's drag: press on the left tile, move in steps onto the right one, let go.
        std::string drag = "xdotool mousemove --sync 250 200 mousedown 1";
        for (int x = 260; x <= 420; x += 20) drag += " mousemove --sync " + std::to_string(x) + " 200";
        drag += " mouseup 1";
        ASSERT_EQ(Run(drag), 0);
        ASSERT_TRUE(Await([&] { return !from->finished.empty(); })) << "the drag ended";
        EXPECT_EQ(onto->dropped, (std::vector<std::u16string>{u"payload"}));
        EXPECT_EQ(from->finished, (std::vector<DWORD>{DROPEFFECT_COPY}));
        EXPECT_TRUE(from->dropped.empty());
    }
    presenter.reset();
}

}  // namespace
