// A wizard shown through the X11 presenter under a virtual X server, driven by xdotool: the X
// input reaches the wizard's elements as window messages. Skipped when Xvfb or xdotool is not
// installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/present.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "sui/win/core/SableDialog.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/elements/SuiElements.h"
#include "tests/support/PumpedWait.h"
#include "tests/support/VirtualXServer.h"
#include "tests/tools/sui-window/XViewable.h"

namespace {

// No button's access key among the letters typed below, so that they stay characters.
constexpr const char* kPages = R"(<SableWizard>
  <Container Id="One"><Text Text="One"/></Container>
  <Container Id="Two"><Text Text="Two"/></Container>
  <Container Id="Three"><Text Text="Three"/></Container>
  <Button Id="Back" Text="&amp;Previous" KnownButton="Back"/>
  <Button Id="Next" Text="&amp;Next" KnownButton="Next" IsDefaultButton="true"/>
  <Button Id="Cancel" Text="Cancel" KnownButton="Cancel"/>
</SableWizard>)";

std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(SXI_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

using testsupport::Await;

// Records the button presses its window gets and the characters no element took.
class RecordingWizard : public SableWizard {
public:
    RecordingWizard() : SableWizard(u"Pages.sui", nullptr) {}
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        if (message == WM_LBUTTONDOWN) presses.push_back(POINT{static_cast<LONG>(GET_X_LPARAM(lParam)), static_cast<LONG>(GET_Y_LPARAM(lParam))});
        return SableWizard::HandleMessage(message, wParam, lParam, handled);
    }
    bool OnChar(WCHAR c, Element*) override {
        chars.push_back(c);
        return true;
    }
    std::vector<POINT> presses;
    std::u16string chars;
};

class SuiWizardPresented : public ::testing::Test {
protected:
    void SetUp() override {
        using testsupport::VirtualXServer;
        if (!VirtualXServer::Installed("Xvfb") || !VirtualXServer::Installed("xdotool"))
            GTEST_SKIP() << "needs xvfb and xdotool";
        std::string error;
        ASSERT_TRUE(server_.Start(&error)) << error;
        ASSERT_GE(ViewableWindows(), 0) << "Xvfb did not start";
        machine->clock().UseManual();
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.presenter = "x11"; });
        ASSERT_TRUE(SuiInitialize(false));
        started_ = true;
        ASSERT_TRUE(RegisterSuiElements());
        SuiSetAllowFileResources(true);
        SuiSetResourceFolder(u"C:\\Setup");
        machine->disk().WriteFile("C:\\Setup\\SableDialogFrame.sui", ReadSource("sui/win/data/SableDialogFrame.sui"));
        machine->disk().WriteFile("C:\\Setup\\Pages.sui", kPages);
    }
    void TearDown() override {
        if (started_) SuiUninitialize();
        server_.Stop();
    }
    int Run(const std::string& command) { return server_.Run(command); }
    int Click(POINT at) {
        return Run("xdotool mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
    }
    int ViewableWindows() { return ViewableXWindows(server_.DisplayName()); }

    sim::ScopedMachine machine;
    testsupport::VirtualXServer server_;
    bool started_ = false;
};

TEST_F(SuiWizardPresented, ClicksTypingAndTheCloseBoxComeThroughTheXServer) {
    auto presenter = hostwin::StartPresenter();
    ASSERT_NE(presenter, nullptr);
    RecordingWizard wizard;
    wizard.Window::Create(nullptr, false, true);
    HWND hwnd = wizard.GetHwnd();
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(Await([&] { return ViewableWindows() == 1 && !wizard.IsLayoutPending(); }));
    ASSERT_EQ(wizard.GetCurrentPageIndex(), 0);

    // A click on Next turns the page; the window sees the press at Next's client point.
    Rect next = wizard.FindElementWithId(u"Next")->GetScreenBorderRect();
    POINT at{(next.left + next.right) / 2, (next.top + next.bottom) / 2};
    POINT client = at;
    ScreenToClient(hwnd, &client);
    ASSERT_EQ(Click(at), 0);
    ASSERT_TRUE(Await([&] { return wizard.GetCurrentPageIndex() == 1; }));
    ASSERT_EQ(wizard.presses.size(), 1u);
    EXPECT_EQ(wizard.presses[0].x, client.x);
    EXPECT_EQ(wizard.presses[0].y, client.y);

    // Typed letters reach the focused element as characters, and bubble up untaken.
    ASSERT_EQ(Run("xdotool type abc"), 0);
    EXPECT_TRUE(Await([&] { return wizard.chars.size() >= 3; }));
    EXPECT_EQ(wizard.chars, u"abc");

    // The frame's close box closes the wizard, and its X window goes.
    RECT r{};
    GetWindowRect(hwnd, &r);
    POINT box{0, 0};
    for (int y = r.top; y < r.top + 40 && !box.x; ++y)
        for (int x = r.right - 1; x > r.left && !box.x; --x)
            if (SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELONG(x, y)) == HTCLOSE) box = POINT{x - 4, y + 4};
    ASSERT_NE(box.x, 0) << "the frame has a close box";
    ASSERT_EQ(Click(box), 0);
    ASSERT_TRUE(Await([&] { return !IsWindow(hwnd); }));
    EXPECT_TRUE(Await([&] { return ViewableWindows() == 0; }));
}

}  // namespace
