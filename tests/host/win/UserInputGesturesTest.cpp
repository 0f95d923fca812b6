// Gestures through the input stream: double clicks, leaving, accelerators, and the frame's own
// handling of closing, moving and sizing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "host/win/kernel.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.menus.h"
#include "host/win/user.metrics.h"
#include "host/win/user.position.h"
#include "tests/support/WindowRecorder.h"

namespace {

using testing_support::Recorded;
using testing_support::WindowRecorder;

// The fixture is parameterised by the class style given to the recorder, so the same helpers serve
// windows with and without CS_DBLCLKS. Input is queued on the machine's InputStream and delivered
// by hostwin::PumpInput.
template <UINT ClassStyle>
class WinInputGestures : public ::testing::Test {
protected:
    void SetUp() override { machine->clock().UseManual(); }
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }
    // Takes all recorded messages and keeps, in order, only those sent to window whose number is
    // in wanted; everything else recorded since the last Take is discarded too.
    std::vector<UINT> Messages(HWND window, std::initializer_list<UINT> wanted) {
        std::vector<UINT> seen;
        for (const Recorded& r : recorder.Take())
            if (r.window == window && std::find(wanted.begin(), wanted.end(), r.message) != wanted.end())
                seen.push_back(r.message);
        return seen;
    }
    // A screen point of the window where its hit test answers `hit`, searched along the caption.
    POINT PointOf(HWND window, LRESULT hit) {
        // Scans the top 40 rows of the window from the right edge leftwards, so for HTCLOSE it
        // meets the close box's top-right corner first. The returned point lies 4 pixels left of
        // and below that hit, so it falls inside the part rather than on its edge.
        RECT r = Rect(window);
        for (int y = r.top; y < r.top + 40; ++y)
            for (int x = r.right - 1; x > r.left; --x)
                if (SendMessageW(window, WM_NCHITTEST, 0, MAKELONG(x, y)) == hit) return POINT{x - 4, y + 4};  // inside, off the corner found first
        // A window with no such part in those rows fails the test but still returns a point, so
        // callers keep running.
        ADD_FAILURE() << "no such part";
        return POINT{0, 0};
    }
    RECT Rect(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return r;
    }
    sim::ScopedMachine machine;
    WindowRecorder recorder{ClassStyle};
};

using WinDoubleClicks = WinInputGestures<CS_DBLCLKS>;

TEST_F(WinDoubleClicks, ASecondPressCloseInTimeAndPlaceIsADoubleClick) {
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    struct Case {
        const char* what;
        uint64_t pause;  // before the second press
        int dx;          // how far the second press lies from the first
        std::vector<UINT> expected;
    };
    // Each case times and spaces its second click. A pause of 100 ms with a 2-pixel shift still
    // pairs, while a 600 ms pause or a 3-pixel shift makes two single presses.
    const Case cases[] = {
        {"quick and near", 100, 2, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {"too slow", 600, 0, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {"too far", 10, 3, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 1000 ms pause before the first click keeps it from pairing with the last click of
        // the previous case.
        Input().Click(50, 50, sim::MouseButton::Left, 1000);  // far from the previous case's presses
        Input().Click(50 + c.dx, 50, sim::MouseButton::Left, c.pause);
        ASSERT_TRUE(hostwin::PumpInput());
        EXPECT_EQ(Messages(window, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}), c.expected);
    }
    // A third press after a double click starts over.
    Input().Click(50, 50, sim::MouseButton::Left, 1000);
    // With default pauses the second click pairs with the first into a double click. The third
    // comes after a completed double click, so it is reported as a plain press.
    Input().Click(50, 50);
    Input().Click(50, 50);
    ASSERT_TRUE(hostwin::PumpInput());
    EXPECT_EQ(Messages(window, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

using WinInputWindows = WinInputGestures<0>;

TEST_F(WinInputWindows, WithoutTheClassStyleThereAreNoClientDoubleClicks) {
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    Input().Click(50, 50);
    Input().Click(50, 50);
    ASSERT_TRUE(hostwin::PumpInput());
    // Without CS_DBLCLKS the second quick press at the same spot stays a WM_LBUTTONDOWN.
    EXPECT_EQ(Messages(window, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
}

TEST_F(WinInputWindows, TrackingTheLeaveGivesOneMouseLeave) {
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND other = recorder.Create(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    Input().MoveTo(10, 10);
    ASSERT_TRUE(hostwin::PumpInput());
    // The pointer is already inside window from the move above, so the leave is armed rather than
    // reported at once.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&track));
    TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
    ASSERT_TRUE(TrackMouseEvent(&query));
    EXPECT_EQ(query.hwndTrack, window);
    recorder.Take();
    // Expected: the move inside, then one leave when the pointer goes over other, then a plain
    // move on the way back. Nothing comes when it leaves again, because tracking ended with the
    // first leave.
    Input().MoveTo(20, 20);  // still inside
    Input().MoveTo(210, 10);
    Input().MoveTo(10, 10);  // back, not tracked any more
    Input().MoveTo(220, 10);
    ASSERT_TRUE(hostwin::PumpInput());
    EXPECT_EQ(Messages(window, {WM_MOUSEMOVE, WM_MOUSELEAVE}),
              (std::vector<UINT>{WM_MOUSEMOVE, WM_MOUSELEAVE, WM_MOUSEMOVE}));

    // Asked while the pointer is elsewhere: the leave comes at once.
    TRACKMOUSEEVENT again{sizeof again, TME_LEAVE, window, HOVER_DEFAULT};
    // The pointer sits at 220,10 over other, outside window, so the leave is posted straight away
    // and comes with the next pump.
    ASSERT_TRUE(TrackMouseEvent(&again));
    ASSERT_TRUE(hostwin::PumpInput());
    EXPECT_EQ(Messages(window, {WM_MOUSELEAVE}), (std::vector<UINT>{WM_MOUSELEAVE}));
    // Cancelled: nothing comes.
    Input().MoveTo(10, 10);
    ASSERT_TRUE(hostwin::PumpInput());
    ASSERT_TRUE(TrackMouseEvent(&track));
    TRACKMOUSEEVENT cancel{sizeof cancel, TME_LEAVE | TME_CANCEL, window, 0};
    ASSERT_TRUE(TrackMouseEvent(&cancel));
    recorder.Take();
    Input().MoveTo(210, 10);
    ASSERT_TRUE(hostwin::PumpInput());
    EXPECT_TRUE(Messages(window, {WM_MOUSELEAVE}).empty());
    (void)other;
}

TEST_F(WinInputWindows, AcceleratorsTurnMatchingKeysIntoCommands) {
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // The entries are Ctrl+S, F5, the character '?' (no FVIRTKEY, so it is matched against the
    // typed character) and Alt+D, with command ids 101 to 104.
    ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'S', 101}, {FVIRTKEY, VK_F5, 102}, {0, u'?', 103}, {FVIRTKEY | FALT, 'D', 104}};
    HACCEL table = CreateAcceleratorTableW(entries, 4);
    ASSERT_NE(table, nullptr);
    // With a null buffer CopyAcceleratorTableW returns the number of entries.
    EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 4);
    recorder.Take();
    auto& input = Input();
    input.Key('S');  // without Ctrl: no command
    input.KeyDown(VK_CONTROL);
    input.Key('S');
    input.KeyUp(VK_CONTROL);
    input.Key(VK_F5);
    input.Type(u"?");
    input.KeyDown(VK_MENU);
    input.Key('D');
    input.KeyUp(VK_MENU);
    std::vector<WORD> commands;
    // The hook sees the messages of the recorder's windows and returns nullopt so default handling
    // still runs; HIWORD 1 in WM_COMMAND marks a command from an accelerator.
    recorder.answer = [&commands](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_COMMAND) {
            EXPECT_EQ(HIWORD(wParam), 1) << "from an accelerator";
            commands.push_back(LOWORD(wParam));
        }
        return std::nullopt;
    };
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A matched accelerator has already been sent as WM_COMMAND, so the message is neither
        // translated nor dispatched again. The '?' entry matches the WM_CHAR that TranslateMessage
        // posts later in this loop.
        if (TranslateAcceleratorW(window, table, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The hook holds a reference to commands, so it is reset before commands goes out of scope.
    recorder.answer = nullptr;
    EXPECT_EQ(commands, (std::vector<WORD>{101, 102, 103, 104}));
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    // A second destroy of the same handle fails, and a destroyed table translates nothing.
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    EXPECT_EQ(TranslateAcceleratorW(window, table, &message), 0);
}

TEST_F(WinInputWindows, AltF4AndTheCloseBoxCloseOnlyWhenTheSystemMenuHasClose) {
    struct Case {
        const char* what;
        bool clickCloseBox;
        bool closeAllowed;
    };
    for (Case c : {Case{"Alt+F4", false, true}, Case{"close box", true, true}, Case{"Alt+F4, no Close", false, false},
                   Case{"close box, no Close", true, false}}) {
        SCOPED_TRACE(c.what);
        HWND window = recorder.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
        // With SC_CLOSE grayed in the system menu, neither Alt+F4 nor a click on the close box
        // destroys the window.
        if (!c.closeAllowed) EnableMenuItem(GetSystemMenu(window, FALSE), static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND | MF_GRAYED);
        if (c.clickCloseBox) {
            POINT box = PointOf(window, HTCLOSE);
            ASSERT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELONG(box.x, box.y)), HTCLOSE);
            Input().Click(box.x, box.y);
        } else {
            Input().KeyDown(VK_MENU);
            Input().Key(VK_F4);
            Input().KeyUp(VK_MENU);
        }
        ASSERT_TRUE(hostwin::PumpInput());
        EXPECT_EQ(IsWindow(window) == FALSE, c.closeAllowed);
        // Each case makes a new window, so one left open is destroyed and its messages dropped
        // before the next case.
        if (IsWindow(window)) DestroyWindow(window);
        recorder.Take();
    }
}

TEST_F(WinInputWindows, APressOnTheCloseBoxReleasedElsewhereDoesNotClose) {
    HWND window = recorder.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    POINT box = PointOf(window, HTCLOSE);
    // The press starts on the close box but the release lands at 200,200, outside it, so no close
    // follows and no capture is left behind.
    Input().MoveTo(box.x, box.y);
    Input().ButtonDown();
    Input().MoveTo(200, 200);
    Input().ButtonUp();
    ASSERT_TRUE(hostwin::PumpInput());
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinInputWindows, ACaptionDragMovesTheWindowAndEscapePutsItBack) {
    HWND window = recorder.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    const RECT start = Rect(window);
    // 60 pixels in from the left and 12 down lies in this frame's caption, as the hit-test check
    // confirms before the drag.
    const POINT caption{start.left + 60, start.top + 12};
    ASSERT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELONG(caption.x, caption.y)), HTCAPTION);
    // The whole gesture is queued before the move loop runs.
    Input().MoveTo(caption.x, caption.y);
    Input().ButtonDown();
    Input().MoveTo(caption.x + 30, caption.y + 5);
    Input().MoveTo(caption.x + 50, caption.y + 40);
    Input().ButtonUp();
    recorder.Take();
    ASSERT_TRUE(hostwin::PumpInput());
    RECT moved = Rect(window);
    // The window follows the pointer's total offset from the press, 50 and 40, and keeps its size.
    EXPECT_EQ(moved.left, start.left + 50);
    EXPECT_EQ(moved.top, start.top + 40);
    EXPECT_EQ(moved.right - moved.left, start.right - start.left);
    // No WM_MOUSEMOVE reaches the window during the drag: the move loop consumes the pointer
    // events and reports WM_MOVING instead.
    std::vector<UINT> loop = Messages(window, {WM_ENTERSIZEMOVE, WM_MOVING, WM_EXITSIZEMOVE, WM_MOUSEMOVE});
    EXPECT_EQ(loop, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_MOVING, WM_MOVING, WM_MOVING, WM_EXITSIZEMOVE}))
        << "the loop takes the moves itself";
    EXPECT_EQ(GetCapture(), nullptr);

    Input().MoveTo(moved.left + 60, moved.top + 12);
    Input().ButtonDown();
    Input().MoveTo(moved.left + 160, moved.top + 112);
    // Escape during the drag ends the loop and restores the position it started from, while the
    // button is still down.
    Input().Key(VK_ESCAPE);
    ASSERT_TRUE(hostwin::PumpInput());
    RECT back = Rect(window);
    EXPECT_EQ(back.left, moved.left);
    EXPECT_EQ(back.top, moved.top);
    // Releases the button left down by the cancelled drag, so it is up for any later input.
    Input().ButtonUp();
    ASSERT_TRUE(hostwin::PumpInput());
}

TEST_F(WinInputWindows, BorderDragsSizeWithinTheTrackingSizes) {
    HWND window = recorder.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    // Limits every tracked size to between 200×150 and 500×400.
    recorder.answer = [](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_GETMINMAXINFO) {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize = POINT{200, 150};
            limits->ptMaxTrackSize = POINT{500, 400};
        }
        return std::nullopt;
    };
    const RECT start = Rect(window);
    struct Case {
        const char* what;
        POINT grab;  // where the press is
        POINT by;    // how far the pointer goes
        RECT expected;
    };
    // The cases run in order on the same window, and each grab sits on the edge the previous case
    // left. First, 300 wide grows to 350, putting the right edge at start.right + 50, grabbed 2
    // pixels inside. Dragging it 300 left asks for 50 wide and stops at 200. The corner at
    // start.left + 200 dragged by 400 asks for 600×600 and stops at 500×400. Moving the left edge
    // 20 right leaves 480 wide.
    const Case cases[] = {
        {"right edge grows", {start.right - 2, start.top + 100}, {50, 0}, {start.left, start.top, start.right + 50, start.bottom}},
        {"right edge, not below the minimum", {start.right + 48, start.top + 100}, {-300, 0}, {start.left, start.top, start.left + 200, start.bottom}},
        {"bottom-right, not above the maximum", {start.left + 198, start.bottom - 2}, {400, 400}, {start.left, start.top, start.left + 500, start.top + 400}},
        {"left edge moves the left side", {start.left + 1, start.top + 100}, {20, 0}, {start.left + 20, start.top, start.left + 500, start.top + 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Input().MoveTo(c.grab.x, c.grab.y);
        Input().ButtonDown();
        Input().MoveTo(c.grab.x + c.by.x, c.grab.y + c.by.y);
        Input().ButtonUp();
        ASSERT_TRUE(hostwin::PumpInput());
        RECT r = Rect(window);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
    recorder.answer = nullptr;
}

TEST_F(WinInputWindows, AGripperAnsweringBottomRightFromItsOwnHitTestSizesTheWindow) {
    // A WS_POPUP window with no frame, covering 100,100 to 400,300.
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 100, 100, 300, 200);
    // A frameless window whose bottom-right client corner is a size gripper.
    recorder.answer = [window](HWND w, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (w != window || message != WM_NCHITTEST) return std::nullopt;
        RECT r{};
        GetWindowRect(w, &r);
        // The last 12 pixels each way (x ≥ 388 and y ≥ 288 here) answer HTBOTTOMRIGHT; every other
        // point falls through to the default hit test.
        if (GET_X_LPARAM(lParam) >= r.right - 12 && GET_Y_LPARAM(lParam) >= r.bottom - 12) return HTBOTTOMRIGHT;
        return std::nullopt;
    };
    // The press at 395,295 is in the gripper; dragging by 30,40 turns 300×200 into 330×240.
    Input().MoveTo(395, 295);
    Input().ButtonDown();
    Input().MoveTo(425, 335);
    Input().ButtonUp();
    ASSERT_TRUE(hostwin::PumpInput());
    RECT r = Rect(window);
    EXPECT_EQ(r.right - r.left, 330);
    EXPECT_EQ(r.bottom - r.top, 240);
    recorder.answer = nullptr;
}

TEST_F(WinInputWindows, QuitDuringAMoveLoopEndsItAndIsPostedAgain) {
    HWND window = recorder.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    RECT start = Rect(window);
    Input().MoveTo(start.left + 60, start.top + 12);
    Input().ButtonDown();
    recorder.answer = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The quit is posted as the move loop starts, triggered by the press on the caption queued
        // above.
        if (message == WM_ENTERSIZEMOVE) PostQuitMessage(7);
        return std::nullopt;
    };
    // PumpInput returns false once it meets WM_QUIT. The move loop ends on it and posts it again,
    // so the queue still holds it with its exit code 7, and the capture is gone.
    EXPECT_FALSE(hostwin::PumpInput());
    recorder.answer = nullptr;
    MSG message{};
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinInputWindows, AThreadWaitingForMessagesIsWokenByQueuedInput) {
    std::vector<UINT> seen;
    DWORD uiThread = 0;
    std::atomic<bool> ready{false};
    std::thread ui([&] {
        // The window lives on this thread, so its input is queued here and only this thread's
        // GetMessageW takes it.
        WindowRecorder own(0, nullptr, u"Waiting");
        HWND window = own.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        uiThread = GetWindowThreadProcessId(window, nullptr);
        MSG message{};
        // Peeking once before signalling ensures the thread has its message queue before input is
        // typed from the main thread.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        ready = true;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.message == WM_CHAR) seen.push_back(static_cast<UINT>(message.wParam));
            TranslateMessage(&message);
            DispatchMessageW(&message);
            if (message.message == WM_CHAR && message.wParam == u'c') PostQuitMessage(0);
        }
    });
    while (!ready) std::this_thread::yield();
    Input().Type(u"abc");
    ui.join();
    EXPECT_EQ(seen, (std::vector<UINT>{u'a', u'b', u'c'}));
    (void)uiThread;
}

}  // namespace
