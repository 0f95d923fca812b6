/*
 * Checks the screen image the simulation composes: the desktop colour, a taskbar band under the
 * work area, visible windows stacked in z order and clipped to their regions, layered-window
 * blending, caption drawing with hit-test codes, and a minimised window's stored pixels. The
 * fixture sets a 200 x 150 monitor with a shorter work area and a fixed background colour, and at
 * teardown requires the GDI object count to match the start, so every brush, DC and region a test
 * makes must be released or handed to the system. Pixels are read through At, which composes the
 * whole screen afresh on each call, so stacking changes show without repainting.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/raster/Png.h"
#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.regions.h"
#include "host/win/user.menus.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/Messages.h"
#include "tests/support/WindowRecorder.h"

namespace {

using testing_support::WindowRecorder;

class WinUserScreen : public ::testing::Test {
protected:
    void SetUp() override {
        machine->clock().UseManual();
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) {
            // The work area stops at row 130, leaving a 20-row band along the bottom that the
            // first test finds drawn as a taskbar.
            s.monitors = {{{0, 0, 200, 150}, {0, 0, 200, 130}}};
            s.colors["background"] = 0x000080;
        });
    }
    // start is counted when the fixture is built, after machine, because members initialise in
    // declaration order.
    void TearDown() override { EXPECT_EQ(hostwin::CountGdiObjects(), start); }
    // Fills a window's client area with one colour.
    void Paint(HWND window, COLORREF colour) {
        HDC dc = GetDC(window);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &client, brush);
        // Deleting the brush and releasing the DC at once keeps the count TearDown compares in
        // balance.
        DeleteObject(brush);
        ReleaseDC(window, dc);
    }
    uint32_t At(int x, int y) {
        auto screen = hostwin::ComposeScreen();
        // The top byte is masked off so results compare as 0xRRGGBB values.
        return screen->PixelAt(x, y) & 0xFFFFFF;
    }
    sim::ScopedMachine machine;
    hostwin::GdiCounts start = hostwin::CountGdiObjects();
};

TEST_F(WinUserScreen, TheScreenShowsVisibleWindowsInZOrderInsideTheirRegions) {
    WindowRecorder recorder;
    HWND back = recorder.Create(WS_POPUP | WS_VISIBLE, 10, 10, 60, 60);
    HWND front = recorder.Create(WS_POPUP | WS_VISIBLE, 40, 40, 60, 60);
    // Lets the new windows handle their pending messages before the test paints over them.
    testing_support::PumpMessages();
    Paint(back, RGB(255, 0, 0));
    Paint(front, RGB(0, 255, 0));
    EXPECT_EQ(At(5, 5), 0x000080u) << "the desktop";
    // (100, 140) lies in the band below the work area and (100, 130) is its first row.
    EXPECT_EQ(At(100, 140), testing_support::SystemPixel(COLOR_BTNFACE)) << "the taskbar's band below the work area";
    EXPECT_EQ(At(100, 130), testing_support::SystemPixel(COLOR_BTNHIGHLIGHT)) << "its light edge";
    EXPECT_EQ(At(20, 20), 0xFF0000u);
    // back spans 10..70 and front 40..100, so (50, 50) is inside both.
    EXPECT_EQ(At(50, 50), 0x00FF00u) << "the front window covers the back one";
    SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(At(50, 50), 0xFF0000u);
    // The region is in back's window coordinates, screen 10..40, so (50, 50) is outside it; the
    // region handle goes to the system, keeping TearDown's count balanced.
    SetWindowRgn(back, CreateRectRgn(0, 0, 30, 30), FALSE);
    EXPECT_EQ(At(50, 50), 0x00FF00u) << "outside the back window's region";
    ShowWindow(front, SW_HIDE);
    EXPECT_EQ(At(50, 50), 0x000080u);

    // The process id keeps parallel runs from sharing one file.
    auto file = std::filesystem::temp_directory_path() / ("corvane-screen-" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(hostwin::WriteScreenPng(file.string()));
    std::string error;
    auto read = raster::ReadPng(file.string(), &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->width(), 200);
    EXPECT_EQ(read->PixelAt(20, 20) & 0xFFFFFF, 0xFF0000u);
    std::filesystem::remove(file);
    // A handle that no window has makes WriteWindowPng fail.
    EXPECT_FALSE(hostwin::WriteWindowPng(reinterpret_cast<HWND>(0x6666), file.string()));
}

TEST_F(WinUserScreen, LayeredWindowsBlendWithTheirAlphaOrTheirOwnPixels) {
    WindowRecorder recorder;
    HWND under = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND layered = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, WS_EX_LAYERED);
    testing_support::PumpMessages();
    Paint(under, RGB(0, 0, 0));
    Paint(layered, RGB(200, 100, 0));
    // Constant alpha is refused for a window without WS_EX_LAYERED.
    EXPECT_FALSE(SetLayeredWindowAttributes(under, 0, 10, LWA_ALPHA)) << "needs WS_EX_LAYERED";
    ASSERT_TRUE(SetLayeredWindowAttributes(layered, 0, 128, LWA_ALPHA));
    // Over black each channel is source × 128 / 255 rounded to nearest: red (51200 + 255) / 510 =
    // 100, green (25600 + 255) / 510 = 50, blue 0.
    EXPECT_EQ(At(10, 10), static_cast<uint32_t>(((200 * 128 * 2 + 255) / 510) << 16 | ((100 * 128 * 2 + 255) / 510) << 8));
    testing_support::DibCanvas pixels(50, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            uint8_t* p = pixels.At(x, y);
            // Bytes are blue, green, red, alpha: the right half is opaque green, the left half
            // fully transparent black.
            p[0] = 0, p[1] = x < 25 ? 0 : 255, p[2] = 0, p[3] = x < 25 ? 0 : 255;  // left half transparent
        }
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // AC_SRC_ALPHA makes each pixel's own alpha decide the blend, and the pure green read below
    // shows the earlier constant 128 no longer applies; SourceConstantAlpha 255 leaves pixel
    // alphas unscaled.
    ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, nullptr, nullptr, pixels.dc(), &origin, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(At(10, 10), 0x000000u) << "transparent: the window under it";
    EXPECT_EQ(At(40, 10), 0x00FF00u);
}

TEST_F(WinUserScreen, FramesHaveACaptionButtonsAndHitTestCodes) {
    WindowRecorder recorder;
    HWND window = recorder.Create(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE, 20,
                                  20, 150, 100, nullptr, 0, u"Title");
    testing_support::PumpMessages();
    // WindowPixels are in window coordinates, so (60, 10) lies in the caption strip.
    auto pixels = hostwin::WindowPixels(window);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->PixelAt(60, 10) & 0xFFFFFF, testing_support::SystemPixel(COLOR_ACTIVECAPTION)) << "the active caption";
    struct Hit {
        int x, y;
        LRESULT code;
    };
    // Points are screen coordinates, the corner 20,20 plus an offset: the close button 12 pixels
    // in from the right edge, the left sizing border at x + 1, the last pixel for the bottom-right
    // corner, and (0, 0) outside the window.
    const Hit hits[] = {{20 + 60, 20 + 10, HTCAPTION}, {20 + 150 - 12, 20 + 10, HTCLOSE}, {20 + 75, 20 + 60, HTCLIENT},
                        {20 + 1, 20 + 60, HTLEFT},    {20 + 149, 20 + 99, HTBOTTOMRIGHT}, {0, 0, HTNOWHERE}};
    for (const Hit& h : hits)
        EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELONG(h.x, h.y)), h.code) << h.x << "," << h.y;
    // A new visible window takes activation, so the first window's caption is redrawn inactive.
    HWND other = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    testing_support::PumpMessages();
    pixels = hostwin::WindowPixels(window);
    EXPECT_EQ(pixels->PixelAt(60, 10) & 0xFFFFFF, testing_support::SystemPixel(COLOR_INACTIVECAPTION)) << "the inactive caption";
    (void)other;
}

}  // namespace

namespace {

// A minimised window keeps the pixels of its restored self for the restore: the small frame it has
// while minimised is never drawn into them (it once showed as a second, short title bar over the
// real one once the window was back).
TEST_F(WinUserScreen, AMinimisedWindowKeepsItsRestoredPixelsUntouched) {
    WindowRecorder recorder;
    HWND window = recorder.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 180, 100);
    testing_support::PumpMessages();
    // Finishes any pending paint so the reference pixels are complete.
    UpdateWindow(window);
    auto before = hostwin::WindowPixels(window);
    ASSERT_NE(before, nullptr);
    ShowWindow(window, SW_MINIMIZE);
    testing_support::PumpMessages();
    // RDW_FRAME with RDW_UPDATENOW forces a frame paint while minimised, the moment the small
    // frame could reach the stored pixels.
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    auto kept = hostwin::WindowPixels(window);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->width(), before->width());
    // The top 24 rows hold the sizing border and caption, 4 + 19 rows for this style, where a
    // second title bar would appear.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < before->width(); ++x)
            ASSERT_EQ(kept->PixelAt(x, y), before->PixelAt(x, y)) << "at " << x << "," << y;
}

}  // namespace
