/*
 * Checks that system metrics, system parameters, monitors and system colours are answered from the
 * simulated display's settings, with a table of defaults beneath them. Each test changes the
 * display through Display::Change and reads the Win32 answers again, so every call reflects the
 * current settings. A change also notifies top-level windows, which the recorder captures; a
 * window on another thread gets the notice through its own queue.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.h"
#include "host/win/syscolor.h"
#include "host/win/user.metrics.h"
#include "host/win/user.position.h"
#include "tests/support/Messages.h"
#include "tests/support/WindowRecorder.h"

namespace {

using testing_support::WindowRecorder;

class WinUserMetrics : public ::testing::Test {
protected:
    void SetUp() override { machine->clock().UseManual(); }
    sim::ScopedMachine machine;
};

TEST_F(WinUserMetrics, MetricsComeFromTheTableTheDisplayAndItsOverrides) {
    EXPECT_EQ(GetSystemMetrics(SM_CXDRAG), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYSMICON), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    // 760 is the work area's bottom, as SPI_GETWORKAREA reports below; the full-screen height is
    // 19 less.
    EXPECT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 760 - 19);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(GetSystemMetrics(SM_REMOTESESSION), 0);
    EXPECT_EQ(GetSystemMetrics(12345), 0);
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) {
        // Overrides are keyed by name and win over the table, so cxDrag turns 4 into 10.
        s.metrics["cxDrag"] = 10;
        // A 1024-wide monitor left of the primary widens the virtual screen: it starts at x -1024
        // and spans 1024 + 1280 = 2304.
        s.monitors.push_back({{-1024, 0, 0, 768}, {-1024, 0, 0, 768}});
    });
    EXPECT_EQ(GetSystemMetrics(SM_CXDRAG), 10);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1024);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2304);
}

TEST_F(WinUserMetrics, SystemParametersAnswerFromTheDisplay) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.bottom, 760);
    BOOL on = TRUE;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &on, 0));
    EXPECT_FALSE(on);
    ANIMATIONINFO animation{sizeof animation, 0};
    // cbSize must equal the structure's size; the same call with 4 fails.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETANIMATION, sizeof animation, &animation, 0));
    EXPECT_EQ(animation.iMinAnimate, 1);
    animation.cbSize = 4;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETANIMATION, 4, &animation, 0));
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) {
        s.screenSaverRunning = true;
        s.flags["dropShadow"] = false;
    });
    SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &on, 0);
    EXPECT_TRUE(on);
    SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &on, 0);
    EXPECT_FALSE(on);
    UINT hover = 0;
    SystemParametersInfoW(SPI_GETMOUSEHOVERWIDTH, 0, &hover, 0);
    EXPECT_EQ(hover, 4u);
    // An action with no handler fails with ERROR_INVALID_SPI_VALUE; a null output pointer also
    // fails.
    EXPECT_FALSE(SystemParametersInfoW(0x1234, 0, &hover, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SPI_VALUE);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
}

TEST_F(WinUserMetrics, MonitorsAreFoundByPointRectangleAndWindow) {
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) {
        s.monitors.push_back({{1280, 0, 3200, 1080}, {1280, 0, 3200, 1040}});
    });
    HMONITOR primary = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
    HMONITOR second = MonitorFromPoint(POINT{1300, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(primary && second);
    EXPECT_NE(primary, second);
    // x 5000 lies on no monitor: DEFAULTTONULL gives nullptr, DEFAULTTONEAREST the second monitor,
    // whose right edge 3200 is closer, and DEFAULTTOPRIMARY the primary.
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONEAREST), second);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTOPRIMARY), primary);
    RECT mostlyRight{1200, 0, 1500, 100};
    // The rectangle covers 80 pixels of the primary (1200 to 1280) and 220 of the second (1280 to
    // 1500), so the second wins.
    EXPECT_EQ(MonitorFromRect(&mostlyRight, MONITOR_DEFAULTTONULL), second) << "the larger share";
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(second, &info));
    EXPECT_EQ(info.rcWork.bottom, 1040);
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_EQ(std::u16string(info.szDevice), u"\\\\.\\DISPLAY2");
    // A cbSize of 12 fits neither MONITORINFO nor MONITORINFOEXW, so the call fails.
    MONITORINFO bad{12, {}, {}, 0};
    EXPECT_FALSE(GetMonitorInfoW(second, &bad));
    WindowRecorder recorder;
    HWND window = recorder.Create(WS_POPUP, 1400, 100, 50, 50);
    EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), second);
    int count = 0;
    // The callback counts monitors through the LPARAM and returns TRUE to keep enumerating.
    EnumDisplayMonitors(nullptr, nullptr, [](HMONITOR, HDC, LPRECT, LPARAM data) {
        ++*reinterpret_cast<int*>(data);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 2);
}

TEST_F(WinUserMetrics, DisplayChangesReachEveryTopLevelWindowHiddenOnesToo) {
    WindowRecorder recorder;
    HWND hidden = recorder.Create(WS_POPUP, 0, 0, 10, 10);
    HWND shown = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HWND child = recorder.Create(WS_CHILD, 0, 0, 5, 5, shown);
    HWND messageOnly = recorder.Create(0, 0, 0, 0, 0, HWND_MESSAGE);
    // Discards the creation messages so only the notifications are compared.
    recorder.Take();
    auto heard = [&] {
        std::vector<std::pair<HWND, UINT>> messages;
        for (const auto& r : recorder.Take())
            if (r.message == WM_SETTINGCHANGE || r.message == WM_SYSCOLORCHANGE || r.message == WM_DISPLAYCHANGE)
                messages.emplace_back(r.window, r.message);
        return messages;
    };
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.colors["btnFace"] = 0xECE9D8; });
    auto messages = heard();
    // Only the two top-level windows hear anything, hidden included: each colour change comes
    // before any settings change.
    EXPECT_EQ(messages, (std::vector<std::pair<HWND, UINT>>{{shown, WM_SYSCOLORCHANGE}, {hidden, WM_SYSCOLORCHANGE},
                                                           {shown, WM_SETTINGCHANGE}, {hidden, WM_SETTINGCHANGE}}))
        << "colours, then settings; not to children, not to message-only windows";
    (void)child;
    (void)messageOnly;
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.visualStyles = true; });
    EXPECT_EQ(heard().size(), 2u);

    // Another thread's window hears of it through its queue.
    std::mutex gate;
    // The main thread holds the gate, so the other thread blocks after creating its window; the
    // change then happens while that thread cannot take sent messages, and its WM_SETTINGCHANGE
    // has to wait in its queue until it pumps.
    gate.lock();
    std::atomic<bool> made{false};
    std::vector<UINT> theirs;
    std::thread other([&] {
        WindowRecorder own(0, nullptr, u"OtherThread");
        own.Create(WS_POPUP, 0, 0, 10, 10);
        made = true;
        std::lock_guard wait(gate);
        testing_support::PumpMessages();
        for (const auto& r : own.Take())
            if (r.message == WM_SETTINGCHANGE) theirs.push_back(r.message);
    });
    while (!made) std::this_thread::yield();
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.dpi = 120; });
    gate.unlock();
    other.join();
    EXPECT_EQ(theirs, (std::vector<UINT>{WM_SETTINGCHANGE}));
}

}  // namespace

namespace {

TEST(WinSysColors, TheDisplaysColoursWinOverTheDefaultScheme) {
    sim::ScopedMachine machine;
    const COLORREF standard = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(standard, hostwin::DefaultSysColor(COLOR_BTNFACE));
    // The display keeps colours as 0xRRGGBB, while COLORREF puts red in the low byte: 0x102030
    // becomes RGB(0x10, 0x20, 0x30).
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.colors["btnFace"] = 0x102030; });
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), hostwin::DefaultSysColor(COLOR_WINDOW)) << "the others keep the scheme's";
    EXPECT_EQ(GetSysColor(25), 0u);
}

}  // namespace
