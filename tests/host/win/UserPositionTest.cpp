/*
 * Checks the simulated window manager's geometry and ordering: frame insets per style, the
 * messages around SetWindowPos, creation and ShowWindow, z-order rules for topmost and owned
 * windows, maximise and minimise placement against a work area cut by a taskbar, and finding
 * windows by point and by window region. Every test uses one fixture whose WindowRecorder creates
 * windows and records what their procedure receives, with the machine's clock switched to manual
 * so time moves only when a test says so. Tests call Take or TakeMessages to empty the record just
 * before the step they check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.regions.h"
#include "host/win/user.metrics.h"
#include "host/win/user.position.h"
#include "tests/support/WindowRecorder.h"

namespace {

using testing_support::WindowRecorder;

class WinUserPosition : public ::testing::Test {
protected:
    void SetUp() override { machine->clock().UseManual(); }
    sim::ScopedMachine machine;
    WindowRecorder recorder;
};

// Window rectangle in screen coordinates, frame included, used to see where moves, maximising and
// minimising put a window.
RECT Screen(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

TEST_F(WinUserPosition, FramesFollowTheStylesAsAdjustWindowRectExSays) {
    struct Case {
        DWORD style, exStyle;
        BOOL menu;
        RECT insets;  // left, top, right, bottom
    };
    // Each inset is what AdjustWindowRectEx adds on that side of a client rectangle; for
    // WS_CAPTION the 100..200 square becomes left 97, top 78, right 203, bottom 203. The thick
    // frame adds one pixel a side over the dialog frame, and WS_BORDER plus WS_EX_CLIENTEDGE gives
    // 1 + 2 = 3, the 1 being the plain border of the second case.
    const Case cases[] = {
        {WS_POPUP, 0, FALSE, {0, 0, 0, 0}},
        {WS_POPUP | WS_BORDER, 0, FALSE, {1, 1, 1, 1}},
        {WS_CAPTION, 0, FALSE, {3, 22, 3, 3}},                        // dialog frame and caption 19
        {WS_CAPTION | WS_THICKFRAME, 0, FALSE, {4, 23, 4, 4}},        // the sizing border
        {WS_CAPTION, WS_EX_TOOLWINDOW, FALSE, {3, 19, 3, 3}},         // the small caption, 16
        {WS_CAPTION, 0, TRUE, {3, 41, 3, 3}},                         // and a menu bar of 19
        {WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, FALSE, {3, 3, 3, 3}},
        {WS_POPUP, WS_EX_DLGMODALFRAME, FALSE, {3, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        RECT r{100, 100, 200, 200};
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.exStyle));
        EXPECT_EQ(r.left, 100 - c.insets.left) << std::hex << c.style;
        EXPECT_EQ(r.top, 100 - c.insets.top) << std::hex << c.style;
        EXPECT_EQ(r.right, 200 + c.insets.right);
        EXPECT_EQ(r.bottom, 200 + c.insets.bottom);
    }
    HWND window = recorder.Create(WS_OVERLAPPED, 10, 20, 300, 200);
    // WS_OVERLAPPED is zero, so the caption bit seen here comes from creation itself.
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION)) << "an overlapped window gets a caption";
    RECT client{};
    GetClientRect(window, &client);
    // Client size is the window size less the WS_CAPTION insets: 300 - 3 - 3 = 294 wide, 200 - 22
    // - 3 = 175 high.
    EXPECT_EQ(client.right, 294);
    EXPECT_EQ(client.bottom, 175);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The client origin lies one frame and one caption in from the window's corner: 10 + 3 = 13
    // and 20 + 22 = 42.
    EXPECT_EQ(origin.x, 13);
    EXPECT_EQ(origin.y, 42);
}

TEST_F(WinUserPosition, SetWindowPosSendsItsMessagesInOrderAndThePositionCanBeChanged) {
    HWND window = recorder.Create(WS_POPUP, 0, 0, 50, 50);
    // Drops the creation messages so only SetWindowPos's own are counted.
    recorder.Take();
    recorder.answer = [](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        // Writing cx in the WINDOWPOS during WM_WINDOWPOSCHANGING overrides the requested 60, and
        // WM_SIZE and the screen rectangle then carry 70.
        if (message == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lParam)->cx = 70;  // the procedure's say
        return std::nullopt;
    };
    ASSERT_TRUE(SetWindowPos(window, nullptr, 5, 6, 60, 40, SWP_NOZORDER | SWP_NOACTIVATE));
    auto seen = recorder.Take();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].message, WM_WINDOWPOSCHANGING);
    EXPECT_EQ(seen[1].message, WM_WINDOWPOSCHANGED);
    EXPECT_EQ(seen[2].message, WM_MOVE);
    EXPECT_EQ(seen[2].lParam, MAKELONG(5, 6));
    EXPECT_EQ(seen[3].message, WM_SIZE);
    EXPECT_EQ(seen[3].lParam, MAKELONG(70, 40));
    // New x plus the procedure's width: 5 + 70 = 75.
    EXPECT_EQ(Screen(window).right, 75);

    // Same place, no size and SWP_NOSENDCHANGING, so WM_WINDOWPOSCHANGING is skipped as well.
    SetWindowPos(window, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    EXPECT_EQ(recorder.TakeMessages(), (std::vector<UINT>{WM_WINDOWPOSCHANGED})) << "nothing moved, no WM_MOVE or WM_SIZE";
    // A handle that no window has fails and sets the last error.
    EXPECT_FALSE(SetWindowPos(reinterpret_cast<HWND>(0x4444), nullptr, 0, 0, 1, 1, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WinUserPosition, CreationSendsSizeAndMoveUnlessTheWindowMovedMeanwhile) {
    recorder.answer = [](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Moving the window inside WM_CREATE makes creation skip its own WM_SIZE and WM_MOVE; the
        // four messages after WM_CREATE all come from this SetWindowPos.
        if (message == WM_CREATE) SetWindowPos(w, nullptr, 1, 1, 20, 20, SWP_NOZORDER | SWP_NOACTIVATE);
        return std::nullopt;
    };
    recorder.Create(WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(recorder.TakeMessages(), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_WINDOWPOSCHANGING,
                                                          WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    // Clearing answer gives the next window default handling.
    recorder.answer = nullptr;
    HWND shown = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // The expected list leaves out the painting and activation messages named in the argument;
    // creation's WM_SIZE and WM_MOVE come first, then the sequence that WS_VISIBLE's showing
    // produces.
    EXPECT_EQ(recorder.TakeMessages({WM_NCPAINT, WM_ERASEBKGND, WM_PAINT, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                                     WM_KILLFOCUS}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                                 WM_WINDOWPOSCHANGED}));
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_EQ(GetActiveWindow(), shown) << "shown with SW_SHOW: activated";
}

TEST_F(WinUserPosition, ShowWindowAnswersThePreviousVisibility) {
    HWND window = recorder.Create(WS_POPUP, 0, 0, 10, 10);
    recorder.Take();
    // FALSE because the window was created without WS_VISIBLE; WM_SHOWWINDOW with wParam TRUE
    // comes first.
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNA));
    auto seen = recorder.Take();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].message, WM_SHOWWINDOW);
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(GetActiveWindow(), nullptr) << "SW_SHOWNA does not activate";
    // Each call returns the visibility from before it: visible before SW_SHOW, and again before
    // SW_HIDE.
    EXPECT_TRUE(ShowWindow(window, SW_SHOW));
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(ShowWindow(window, SW_HIDE)) << "already hidden";
    // The child has WS_VISIBLE itself, yet IsWindowVisible also looks at the hidden parent.
    HWND child = recorder.Create(WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, window);
    EXPECT_FALSE(IsWindowVisible(child)) << "its parent is hidden";
}

TEST_F(WinUserPosition, TheZOrderKeepsTopmostWindowsAndOwnedWindowsAbove) {
    HWND owner = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HWND topmost = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, WS_EX_TOPMOST);
    HWND owned = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, owner);
    // After these four the order is topmost, other, owned, owner: a new non-topmost window goes in
    // front of earlier ones but below the topmost band.
    HWND other = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    EXPECT_EQ(GetWindow(other, GW_HWNDFIRST), topmost) << "the topmost window stays on top";
    EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), other);
    // Raising the owner takes its owned window along, giving topmost, owned, owner, other.
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), owned) << "the owned window comes along above its owner";
    EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), owner);
    // Sent to the bottom, the owned window stops directly above its owner rather than going below
    // other.
    SetWindowPos(owned, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(owner, GW_HWNDPREV), owned) << "never below its owner";
    // HWND_NOTOPMOST also clears the WS_EX_TOPMOST style bit.
    SetWindowPos(topmost, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindowLongW(topmost, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetWindow(owner, GW_OWNER), nullptr);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    EXPECT_EQ(GetParent(owned), owner) << "a pop-up's parent is its owner";
}

TEST_F(WinUserPosition, MaximisedAndMinimisedWindowsKeepTheirPlacementInWorkspaceCoordinates) {
    // A 60-pixel taskbar on the left narrows the work area; the monitor's right edge stays at
    // 1280, as the maximised rectangle shows.
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) {
        s.monitors[0].work = sim::WorkAreaWithTaskbar(s.monitors[0].bounds, sim::TaskbarEdge::Left, 60);
    });
    HWND window = recorder.Create(WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 100, 50, 300, 200);
    recorder.Take();
    ShowWindow(window, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(window));
    RECT maximised = Screen(window);
    // Maximised, the client side of the thick frame fills the work area, leaving the 4-pixel
    // sizing border outside on both sides: 60 - 4 = 56 and 1280 + 4 = 1284.
    EXPECT_EQ(maximised.left, 60 - 4) << "the work area with the frame outside";
    EXPECT_EQ(maximised.right, 1280 + 4);
    bool sawMinMax = false, sawMaximised = false;
    // Maximising must ask WM_GETMINMAXINFO and report SIZE_MAXIMIZED in a WM_SIZE.
    for (const auto& r : recorder.Take()) {
        sawMinMax |= r.message == WM_GETMINMAXINFO;
        sawMaximised |= r.message == WM_SIZE && r.wParam == SIZE_MAXIMIZED;
    }
    EXPECT_TRUE(sawMinMax && sawMaximised);
    // length must be the structure's size; the last call checks that 12 is refused.
    WINDOWPLACEMENT placement{sizeof placement, 0, 0, {}, {}, {}};
    ASSERT_TRUE(GetWindowPlacement(window, &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(placement.rcNormalPosition.left, 40) << "screen 100 less the taskbar's 60";
    // The taskbar is on the left, so y is unchanged: 50 + 200 = 250.
    EXPECT_EQ(placement.rcNormalPosition.bottom, 250);
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(window));
    EXPECT_EQ(Screen(window).left, -32000);
    ShowWindow(window, SW_RESTORE);
    // Restore goes back to the normal placement, which in screen terms is 40 + 60 = 100.
    EXPECT_EQ(Screen(window).left, 100);
    placement.length = 12;
    EXPECT_FALSE(GetWindowPlacement(window, &placement));
}

TEST_F(WinUserPosition, WindowRegionsAndPointsFindTheRightWindow) {
    HWND back = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND front = recorder.Create(WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
    // back spans 0..100 and front 50..150; a WS_POPUP without border has its client area at its
    // window corner, so the child covers 60..80 on screen.
    HWND child = recorder.Create(WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, front);
    EXPECT_EQ(WindowFromPoint(POINT{70, 70}), child);
    EXPECT_EQ(WindowFromPoint(POINT{55, 55}), front);
    EXPECT_EQ(WindowFromPoint(POINT{20, 20}), back);
    // The region is in front's window coordinates, screen 70..150; (55, 55) is front's (5, 5),
    // outside it.
    HRGN region = CreateRectRgn(20, 20, 100, 100);
    EXPECT_TRUE(SetWindowRgn(front, region, FALSE));
    EXPECT_EQ(WindowFromPoint(POINT{55, 55}), back) << "outside the front window's region";
    // After a successful SetWindowRgn the test must not delete the handle.
    EXPECT_EQ(GetObjectType(region), 0u) << "the region belongs to the system now";
    EnableWindow(child, FALSE);
    // WindowFromPoint passes over the disabled child and returns its parent.
    EXPECT_EQ(WindowFromPoint(POINT{75, 75}), front) << "a disabled child gives way";
    POINT p{1, 2};
    // Child (1, 2) is screen (61, 62), and back's client origin is the screen origin, so the
    // numbers stay.
    MapWindowPoints(child, back, &p, 1);
    EXPECT_EQ(p.x, 61);
    EXPECT_EQ(p.y, 62);
    EXPECT_TRUE(IsChild(front, child));
    EXPECT_EQ(GetAncestor(child, GA_ROOT), front);
    EXPECT_EQ(GetAncestor(front, GA_PARENT), GetDesktopWindow());
}

}  // namespace
