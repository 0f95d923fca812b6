// The X11 presenter on the Mac under a virtual X server: windows mirrored with their title bars,
// X input back as events to the view under the pointer and keys to the first responder. Skipped when Xvfb, xdotool or
// ImageMagick's import is not installed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/mac/NSApplication.h"
#include "host/mac/NSBezierPath.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSView.h"
#include "host/mac/NSWindow.h"
#include "host/mac/WindowServer.h"
#include "host/mac/present.h"
#include "host/sim/Display.h"
#include "tests/host/mac/MacTest.h"
#include "tests/support/RealTime.h"
#include "tests/support/VirtualXServer.h"
#include "tests/support/XWindows.h"
// After the project's headers: Xlib defines macros (None, True, Bool...) that clash with names there.
#include <X11/Xlib.h>

namespace {

// Waits, in real time, for the presenter's thread or the X server, turning the main run loop;
// false only after testsupport::kRealTimeLimit.
template <class Done>
bool MacPresenterAwait(Done done) {
    const auto until = std::chrono::steady_clock::now() + testsupport::kRealTimeLimit;
    while (std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 20; ++i) NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A filled view that notes where its presses land, in its own (y-up) coordinates.
class PressRecorder : public NSView {
public:
    explicit PressRecorder(NSRect frame) : NSView(frame) {}
    void drawRect(NSRect) override {
        NSColor::orangeColor()->set();
        NSRectFill(bounds());
        NSColor::blueColor()->set();
        NSRectFill(NSMakeRect(10, 10, 30, 20));
    }
    bool acceptsFirstResponder() override { return true; }
    void mouseDown(NSEvent* e) override { presses.push_back(convertPointFromView(e->locationInWindow(), nullptr)); }
    void keyDown(NSEvent* e) override {
        keys.push_back(hostmac::Utf8(e->characters()) + ((e->modifierFlags() & NSCommandKeyMask) ? " cmd" : ""));
    }
    std::vector<NSPoint> presses;
    std::vector<std::string> keys;
};

class MacPresenterX11 : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        using testsupport::VirtualXServer;
        if (!VirtualXServer::Installed("Xvfb") || !VirtualXServer::Installed("xdotool") ||
            !VirtualXServer::Installed("import"))
            GTEST_SKIP() << "needs xvfb, xdotool and imagemagick";
        std::string error;
        ASSERT_TRUE(server_.Start(&error)) << error;
        probe_ = XOpenDisplay(server_.DisplayName().c_str());
        ASSERT_NE(probe_, nullptr) << "Xvfb did not start";
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.presenter = "x11"; });
        NSApplication::sharedApplication();
    }
    void TearDown() override {
        if (probe_) XCloseDisplay(probe_);
        server_.Stop();
    }
    int Run(const std::string& command) { return server_.Run(command); }
    // The X windows shown on the root.
    int ViewableWindows() { return testsupport::ViewableXWindows(probe_); }
    // A titled, closable window whose content is 200 x 100 at (100, 500) of the 1280 x 800 screen:
    // on the display its frame spans x 100..299 and y 178..299, the content y 200..299.
    NSWindow* MakeWindow(NSView* content) {
        NSWindow* window = NSWindow::initWithContentRect(NSMakeRect(100, 500, 200, 100), NSTitledWindowMask | NSClosableWindowMask,
                                                         NSBackingStoreBuffered, true);
        window->setReleasedWhenClosed(false);
        window->contentView()->addSubview(content);
        window->makeKeyAndOrderFront();
        return window;
    }

    testsupport::VirtualXServer server_;
    Display* probe_ = nullptr;
};

TEST_F(MacPresenterX11, AWindowIsMirroredAndAnXClickReachesTheViewAsMouseDown) {
    auto presenter = hostmac::StartPresenter();
    ASSERT_NE(presenter, nullptr);
    auto* view = new PressRecorder(NSMakeRect(20, 10, 160, 80));
    NSWindow* window = MakeWindow(view);
    ASSERT_TRUE(MacPresenterAwait([&] { return ViewableWindows() == 1; }));

    // The pointer on the display's pixel (150, 250) is at its centre: the window's base point
    // (50.5, 49.5), the view's (30.5, 39.5).
    ASSERT_EQ(Run("xdotool mousemove --sync 150 250 click 1"), 0);
    ASSERT_TRUE(MacPresenterAwait([&] { return !view->presses.empty(); }));
    EXPECT_EQ(view->presses.front().x, 30.5);
    EXPECT_EQ(view->presses.front().y, 39.5);
    // Away and back before the program looks: the click lands where the pointer came back to.
    ASSERT_EQ(Run("xdotool mousemove --sync 170 270 mousemove --sync 150 250 click 1"), 0);
    ASSERT_TRUE(MacPresenterAwait([&] { return view->presses.size() >= 2; })) << "the second click";
    EXPECT_EQ(view->presses.back().x, 30.5);
    EXPECT_EQ(view->presses.back().y, 39.5);

    // Keys reach the view the click made first responder; Super is Command.
    ASSERT_EQ(Run("xdotool type ab"), 0);
    ASSERT_EQ(Run("xdotool key super+c"), 0);
    ASSERT_TRUE(MacPresenterAwait([&] { return view->keys.size() >= 3; }));
    EXPECT_EQ(view->keys, (std::vector<std::string>{"a", "b", "c cmd"}));

    // The root shows the window's pixels, title bar included, as the window drew them.
    const auto dir = std::filesystem::temp_directory_path() / ("mac-presenter-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string ours = (dir / "window.png").string(), theirs = (dir / "root.png").string();
    // ImageMagick's count of differing pixels: 0, or compare fails.
    const std::string compare = "compare -metric AE '" + ours + "' '" + theirs + "[200x122+100+178]' null: 2>/dev/null";
    EXPECT_TRUE(MacPresenterAwait([&] {
        return hostmac::WriteWindowPng(window, ours) && Run("import -window root " + theirs) == 0 && std::system(compare.c_str()) == 0;
    }));
    std::filesystem::remove_all(dir);

    // A click on the title bar's close button closes the window, and its X window goes.
    ASSERT_EQ(Run("xdotool mousemove --sync 114 189 click 1"), 0);
    ASSERT_TRUE(MacPresenterAwait([&] { return !window->isVisible(); }));
    EXPECT_TRUE(MacPresenterAwait([&] { return ViewableWindows() == 0; }));
    view->release();
    window->release();
}

TEST_F(MacPresenterX11, ALostConnectionLeavesTheProgramHeadless) {
    auto presenter = hostmac::StartPresenter();
    ASSERT_NE(presenter, nullptr);
    auto* view = new PressRecorder(NSMakeRect(0, 0, 50, 50));
    NSWindow* window = MakeWindow(view);
    ASSERT_TRUE(MacPresenterAwait([&] { return ViewableWindows() == 1; }));
    XCloseDisplay(probe_);
    probe_ = nullptr;
    server_.Kill();
    // The program goes on: windows still draw and move, and the presenter goes away quietly.
    window->setFrameOrigin(NSMakePoint(20, 20));
    view->setNeedsDisplay(true);
    for (int i = 0; i < 5; ++i) NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    presenter.reset();
    EXPECT_TRUE(window->isVisible());
    window->close();
    view->release();
    window->release();
}

TEST_F(MacPresenterX11, WithoutAServerOrUnaskedTheProgramStaysHeadless) {
    const std::string display = server_.DisplayName();
    int unused = 1000 + static_cast<int>(getpid() % 1000);
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unused)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(unused) + "-lock"))
        ++unused;
    setenv("DISPLAY", (":" + std::to_string(unused)).c_str(), 1);
    EXPECT_EQ(hostmac::StartPresenter(), nullptr);
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.presenter = ""; });
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(hostmac::StartPresenter(), nullptr) << "not asked for";
}

}  // namespace
