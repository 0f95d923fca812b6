// The X11 presenter under a virtual X server: windows mirrored, X input back as window messages.
// Skipped when Xvfb, xdotool or ImageMagick's import is not installed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/present/X11Presenter.h"
#include "host/raster/Surface.h"
#include "host/sim/Display.h"
#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.h"
#include "host/win/present.h"
#include "host/win/user.input.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "tests/support/PumpedWait.h"
#include "tests/support/VirtualXServer.h"
#include "tests/support/XWindows.h"
#include "tests/support/WindowRecorder.h"
// After the project's headers: Xlib defines macros (None, True, Bool...) that clash with names there.
#include <X11/Xlib.h>

namespace {

using testing_support::Recorded;
using testing_support::WindowRecorder;

// A display number without a server (no socket and no lock file).
int UnusedDisplay() {
    for (int n = 1000 + static_cast<int>(getpid() % 1000);; ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return n;
}

using testsupport::Await;

class WinPresenterX11 : public ::testing::Test {
protected:
    void SetUp() override {
        using testsupport::VirtualXServer;
        if (!VirtualXServer::Installed("Xvfb") || !VirtualXServer::Installed("xdotool") ||
            !VirtualXServer::Installed("import"))
            GTEST_SKIP() << "needs xvfb, xdotool and imagemagick";
        std::string error;
        ASSERT_TRUE(server_.Start(&error)) << error;
        display_ = server_.DisplayName();
        probe_ = XOpenDisplay(display_.c_str());
        ASSERT_NE(probe_, nullptr) << "Xvfb did not start";
        machine->clock().UseManual();
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.presenter = "x11"; });
    }
    void TearDown() override {
        if (probe_) XCloseDisplay(probe_);
        server_.Stop();
    }
    int Run(const std::string& command) { return server_.Run(command); }
    // The X windows shown on the root.
    int ViewableWindows() { return testsupport::ViewableXWindows(probe_); }

    sim::ScopedMachine machine;
    testsupport::VirtualXServer server_;
    std::string display_;
    Display* probe_ = nullptr;
};

TEST_F(WinPresenterX11, AWindowIsMirroredAndDrivenThroughTheXServer) {
    WindowRecorder recorder(0, GetSysColorBrush(COLOR_WINDOW), u"Presented");
    auto presenter = hostwin::StartPresenter();
    ASSERT_NE(presenter, nullptr);
    HWND window = recorder.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 320, 240, nullptr, 0, u"Mirror");
    ASSERT_TRUE(Await([&] { return ViewableWindows() == 1; }));

    // A click at a screen point reaches the window at its client point.
    POINT client{40, 30};
    ClientToScreen(window, &client);
    recorder.Take();
    ASSERT_EQ(Run("xdotool mousemove --sync " + std::to_string(client.x) + " " + std::to_string(client.y) + " click 1"), 0);
    Recorded press{};
    ASSERT_TRUE(Await([&] {
        for (const Recorded& r : recorder.Take())
            if (r.message == WM_LBUTTONDOWN) press = r;
        return press.message == WM_LBUTTONDOWN;
    }));
    EXPECT_EQ(press.window, window);
    EXPECT_EQ(GET_X_LPARAM(press.lParam), 40);
    EXPECT_EQ(GET_Y_LPARAM(press.lParam), 30);

    // Typing reaches the focus window as characters.
    ASSERT_EQ(Run("xdotool type abc"), 0);
    std::vector<WPARAM> characters;
    ASSERT_TRUE(Await([&] {
        for (const Recorded& r : recorder.Take())
            if (r.message == WM_CHAR) characters.push_back(r.wParam);
        return characters.size() >= 3;
    }));
    EXPECT_EQ(characters, (std::vector<WPARAM>{u'a', u'b', u'c'}));

    // The root shows the window's pixels as the machine composes them.
    const auto dir = std::filesystem::temp_directory_path() / ("presenter-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string ours = (dir / "screen.png").string(), theirs = (dir / "root.png").string();
    RECT r{};
    GetWindowRect(window, &r);
    const std::string crop = "[" + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
                             std::to_string(r.left) + "+" + std::to_string(r.top) + "]";
    // ImageMagick's count of differing pixels: 0, or compare fails.
    const std::string compare = "compare -metric AE '" + ours + crop + "' '" + theirs + crop + "' null: 2>/dev/null";
    // The presenter pushes on its own thread: the picture settles shortly after the last paint.
    const auto rootShowsTheScreen = [&] {
        return hostwin::WriteScreenPng(ours) && Run("import -window root " + theirs) == 0 && std::system(compare.c_str()) == 0;
    };
    EXPECT_TRUE(Await(rootShowsTheScreen));
    // Drawing again is pushed again: the presenter keeps a window's last pixels only while they
    // are the same.
    HDC dc = GetDC(window);
    RECT patch{10, 10, 60, 40};
    FillRect(dc, &patch, GetSysColorBrush(COLOR_HIGHLIGHT));
    ReleaseDC(window, dc);
    PostMessageW(window, WM_NULL, 0, 0);
    EXPECT_TRUE(Await(rootShowsTheScreen));
    std::filesystem::remove_all(dir);

    // A click on the close box closes the window, and its X window goes.
    POINT box_{0, 0};
    for (int y = r.top; y < r.top + 40 && !box_.x; ++y)
        for (int x = r.right - 1; x > r.left && !box_.x; --x)
            if (SendMessageW(window, WM_NCHITTEST, 0, MAKELONG(x, y)) == HTCLOSE) box_ = POINT{x - 4, y + 4};
    ASSERT_NE(box_.x, 0);
    ASSERT_EQ(Run("xdotool mousemove --sync " + std::to_string(box_.x) + " " + std::to_string(box_.y) + " click 1"), 0);
    ASSERT_TRUE(Await([&] { return !IsWindow(window); }));
    EXPECT_TRUE(Await([&] { return ViewableWindows() == 0; }));
}

TEST_F(WinPresenterX11, ALostConnectionLeavesTheProgramHeadless) {
    WindowRecorder recorder(0, GetSysColorBrush(COLOR_WINDOW), u"Presented");
    auto presenter = hostwin::StartPresenter();
    ASSERT_NE(presenter, nullptr);
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50);
    ASSERT_TRUE(Await([&] { return ViewableWindows() == 1; }));
    XCloseDisplay(probe_);
    probe_ = nullptr;
    server_.Kill();
    // The program goes on: windows still paint and move, and the presenter goes away quietly.
    ASSERT_TRUE(MoveWindow(window, 20, 20, 60, 60, TRUE));
    hostwin::PumpInput();
    presenter.reset();
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(WinPresenterX11, WithoutAServerTheProgramStaysHeadless) {
    setenv("DISPLAY", (":" + std::to_string(UnusedDisplay())).c_str(), 1);
    EXPECT_EQ(hostwin::StartPresenter(), nullptr);
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.presenter = ""; });
    setenv("DISPLAY", display_.c_str(), 1);
    EXPECT_EQ(hostwin::StartPresenter(), nullptr) << "not asked for";
}

// A face that looks often hands the presenter the same pixels again: the last shot comes back
// itself (nothing copied or pushed) while the surface is unchanged, and a fresh copy otherwise.
TEST(PresenterPixels, TheLastShotComesBackWhileThePixelsAreTheSame) {
    auto surface = raster::Surface::Create(raster::Format::Bgrx32, 7, 5);
    ASSERT_NE(surface, nullptr);
    surface->SetPixelAt(3, 2, 0xFF102030);
    const auto first = hostpresent::PixelsOf(*surface);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(hostpresent::PixelsOf(*surface, first), first);

    surface->SetPixelAt(6, 4, 0xFF405060);  // the last pixel of the last row
    const auto changed = hostpresent::PixelsOf(*surface, first);
    ASSERT_NE(changed, first);
    EXPECT_EQ(*changed, *hostpresent::PixelsOf(*surface));
    EXPECT_EQ(changed->bytes[(4 * 7 + 6) * 4 + 2], 0x40);
    EXPECT_EQ(first->bytes[(4 * 7 + 6) * 4 + 2], 0x00);  // a shot already handed over never changes

    auto wider = raster::Surface::Create(raster::Format::Bgrx32, 8, 5);
    EXPECT_NE(hostpresent::PixelsOf(*wider, changed), changed);
    auto paletted = raster::Surface::Create(raster::Format::Indexed8, 7, 5);
    EXPECT_EQ(hostpresent::PixelsOf(*paletted, changed), nullptr);
}

}  // namespace
