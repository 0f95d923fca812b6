// The input stream routed to windows: targets, pacing, activation, keys and characters.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "host/sim/InputStream.h"
#include "host/sim/Keyboard.h"
#include "host/sim/Machine.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "tests/support/WindowRecorder.h"

namespace {

using testing_support::Recorded;
using testing_support::WindowRecorder;

// True for client and non-client mouse messages, key and character messages, and the pointer
// notifications WM_MOUSELEAVE, WM_SETCURSOR, WM_MOUSEACTIVATE and WM_CONTEXTMENU.
bool IsMouseOrKey(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK) ||
           (message >= WM_KEYFIRST && message <= WM_KEYLAST) || message == WM_MOUSELEAVE || message == WM_SETCURSOR ||
           message == WM_MOUSEACTIVATE || message == WM_CONTEXTMENU;
}

class WinInputRouting : public ::testing::Test {
protected:
    void SetUp() override { machine->clock().UseManual(); }
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }
    // The input messages the windows received, in order.
    std::vector<Recorded> Routed() {
        // Clears the recorder as it goes, so non-input messages recorded before the call are lost
        // too.
        std::vector<Recorded> routed;
        for (const Recorded& r : recorder.Take())
            if (IsMouseOrKey(r.message)) routed.push_back(r);
        return routed;
    }
    std::vector<std::pair<HWND, UINT>> Steps() {
        std::vector<std::pair<HWND, UINT>> steps;
        for (const Recorded& r : Routed()) steps.emplace_back(r.window, r.message);
        return steps;
    }
    sim::ScopedMachine machine;
    WindowRecorder recorder;
};

// Packs client coordinates into an lParam as WM_LBUTTONDOWN carries them, x in the low word and y
// in the high word, each cut to 16 bits.
LPARAM At(int x, int y) { return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))); }

TEST_F(WinInputRouting, APressGoesToTheTopMostWindowUnderThePointWithItsClientPoint) {
    HWND below = recorder.Create(WS_POPUP | WS_VISIBLE, 100, 100, 200, 150);
    HWND child = recorder.Create(WS_CHILD | WS_VISIBLE, 10, 10, 50, 30, below);
    HWND disabledChild = recorder.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, 100, 10, 50, 30, below);
    HWND transparent = recorder.Create(WS_CHILD | WS_VISIBLE, 10, 100, 50, 30, below);
    HWND above = recorder.Create(WS_POPUP | WS_VISIBLE, 250, 200, 100, 100);
    // The transparent child answers HTTRANSPARENT, so the press passes to the window beneath it,
    // here its parent. MA_NOACTIVATE keeps a click on below from activating it and raising it over
    // above.
    recorder.answer = [transparent](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (window == transparent && message == WM_NCHITTEST) return HTTRANSPARENT;
        if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;  // the z-order stays as made
        return std::nullopt;
    };
    struct Case {
        POINT screen;
        HWND expected;
        POINT client;
    };
    // below covers 100..300 by 100..250 and above covers 250..350 by 200..300. Client points are
    // screen points minus the origin of the window hit: 115,115 in child at screen 110,110 gives
    // 5,5. At 290,190 the y is less than 200, so the click misses above and lands in below at
    // 190,90.
    const Case cases[] = {
        {{105, 105}, below, {5, 5}},           // the parent's own client area
        {{115, 115}, child, {5, 5}},           // a child, in its own coordinates
        {{210, 115}, below, {110, 15}},        // a disabled child: its parent takes the press
        {{115, 205}, below, {15, 105}},        // HTTRANSPARENT passes the press on
        {{260, 210}, above, {10, 10}},         // the window above where both lie
        {{290, 190}, below, {190, 90}},        // beside the upper window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "," << c.screen.y);
        Input().Click(c.screen.x, c.screen.y);
        ASSERT_TRUE(hostwin::PumpInput());
        std::vector<Recorded> routed = Routed();
        std::vector<Recorded> presses;
        for (const Recorded& r : routed)
            if (r.message == WM_LBUTTONDOWN || r.message == WM_LBUTTONUP) presses.push_back(r);
        ASSERT_EQ(presses.size(), 2u);
        EXPECT_EQ(presses[0].window, c.expected);
        EXPECT_EQ(presses[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
        EXPECT_EQ(presses[0].lParam, At(c.client.x, c.client.y));
        EXPECT_EQ(presses[0].wParam, MK_LBUTTON) << "the button is down during its press";
        EXPECT_EQ(presses[1].message, static_cast<UINT>(WM_LBUTTONUP));
        EXPECT_EQ(presses[1].wParam, 0u);
        // WM_SETCURSOR comes before each mouse message, to the same window.
        for (size_t i = 0; i + 1 < routed.size(); ++i)
            if (routed[i + 1].message == WM_LBUTTONDOWN) {
                bool cursorFirst = false;
                for (size_t j = 0; j <= i; ++j)
                    if (routed[j].message == WM_SETCURSOR && routed[j].window == c.expected &&
                        HIWORD(static_cast<DWORD>(routed[j].lParam)) == WM_LBUTTONDOWN)
                        cursorFirst = true;
                EXPECT_TRUE(cursorFirst);
            }
    }
    (void)disabledChild;
    // The cursor stays where the last case's click left it.
    POINT cursor{};
    ASSERT_TRUE(GetCursorPos(&cursor));
    EXPECT_EQ(cursor.x, 290);
    EXPECT_EQ(cursor.y, 190);
}

TEST_F(WinInputRouting, TheCaptureWindowTakesThePointerWhereverItIs) {
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 100, 100, 50, 50);
    HWND other = recorder.Create(WS_POPUP | WS_VISIBLE, 400, 400, 50, 50);
    // Under capture the pointer goes to window even over other, and the point is in window's
    // client coordinates: 410 - 100 and 420 - 100.
    SetCapture(window);
    recorder.Take();
    Input().MoveTo(410, 420);
    ASSERT_TRUE(hostwin::PumpInput());
    auto routed = Routed();
    ASSERT_EQ(routed.size(), 1u) << "no WM_SETCURSOR under capture";
    EXPECT_EQ(routed[0].window, window);
    EXPECT_EQ(routed[0].message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(routed[0].lParam, At(310, 320));
    (void)other;
}

TEST_F(WinInputRouting, TheNextEventWaitsUntilThePreviousOnesMessagesAreTaken) {
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Input().Click(10, 10);
    Input().KeyDown('A');
    MSG message{};
    // Peeking twice without removing leaves the move in the queue, and the stream routes no
    // further event while it waits there, so Pending keeps its count.
    for (int look = 0; look < 2; ++look) {
        ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(message.message, static_cast<UINT>(WM_MOUSEMOVE));
        EXPECT_EQ(Input().Pending(), 3u) << "the move is not taken yet: nothing more is routed";
    }
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    // The left button reads down only after WM_LBUTTONDOWN itself has been taken, not when the
    // move before it is taken.
    EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0) << "the key state follows the routed events";
    EXPECT_EQ(Input().Pending(), 2u);
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(message.hwnd, window);
    // After the release is taken the key press is still to come, so the stream is not idle until
    // WM_KEYDOWN is taken too.
    EXPECT_FALSE(Input().Idle());
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_TRUE(Input().Idle());
}

TEST_F(WinInputRouting, MessagesCarryTheRoutingMomentsPointAndTime) {
    recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    // Each event's pause advances the manual clock before the event is routed: 250 ms for the move
    // and 100 ms more for the press.
    const DWORD start = static_cast<DWORD>(machine->clock().TickCountMs());
    Input().MoveTo(20, 30, 250);
    Input().ButtonDown(sim::MouseButton::Right, 100);
    MSG message{};
    std::vector<MSG> taken;
    // At most ten peeks, limited to mouse messages, so a missing message fails the size check
    // instead of looping forever.
    for (int i = 0; i < 10 && taken.size() < 2; ++i)
        if (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) taken.push_back(message);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(taken[0].time, start + 250);
    EXPECT_EQ(taken[1].message, static_cast<UINT>(WM_RBUTTONDOWN));
    EXPECT_EQ(taken[1].time, start + 350) << "each pause advances the manual clock before its event";
    EXPECT_EQ(taken[1].pt.x, 20);
    EXPECT_EQ(taken[1].pt.y, 30);
    EXPECT_EQ(taken[1].wParam, MK_RBUTTON);
    // GetMessagePos and GetMessageTime report the last message taken, the right-button press.
    EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELONG(20, 30)));
    EXPECT_EQ(GetMessageTime(), static_cast<LONG>(start + 350));
    EXPECT_LT(GetKeyState(VK_RBUTTON), 0);
    ASSERT_TRUE(SetCursorPos(5, 6));
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 5);
    EXPECT_EQ(cursor.y, 6);
}

TEST_F(WinInputRouting, APressOnAnInactiveWindowActivatesItUnlessItDeclines) {
    HWND first = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND second = recorder.Create(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    // second was created last, so it starts active.
    ASSERT_EQ(GetActiveWindow(), second);
    recorder.Take();
    Input().Click(10, 10);
    ASSERT_TRUE(hostwin::PumpInput());
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetForegroundWindow(), first);
    std::vector<UINT> order;
    // Keeps first's cursor query for the press, its mouse-activation query, its activation and the
    // press itself, to check that activation comes between the query and the press.
    for (const Recorded& r : recorder.Take())
        if (r.window == first && ((r.message == WM_SETCURSOR && HIWORD(static_cast<DWORD>(r.lParam)) == WM_LBUTTONDOWN) ||
                                  r.message == WM_MOUSEACTIVATE || r.message == WM_ACTIVATE || r.message == WM_LBUTTONDOWN)) {
            order.push_back(r.message);
            if (r.message == WM_ACTIVATE) {
                EXPECT_EQ(LOWORD(r.wParam), WA_CLICKACTIVE);
            }
            if (r.message == WM_MOUSEACTIVATE) {
                EXPECT_EQ(r.wParam, reinterpret_cast<WPARAM>(first));
                // WM_MOUSEACTIVATE names the top-level window being activated in wParam and packs
                // the hit test with the triggering mouse message in lParam.
                EXPECT_EQ(r.lParam, static_cast<LPARAM>(MAKELONG(HTCLIENT, WM_LBUTTONDOWN)));
            }
        }
    EXPECT_EQ(order, (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN}));

    struct Case {
        LRESULT answer;
        bool activates;
        bool pressArrives;
    };
    // The answer to WM_MOUSEACTIVATE decides two things separately: whether second is activated,
    // and whether the press is passed on or eaten.
    for (Case c : {Case{MA_NOACTIVATE, false, true}, Case{MA_NOACTIVATEANDEAT, false, false}, Case{MA_ACTIVATEANDEAT, true, false}}) {
        SCOPED_TRACE(c.answer);
        SetActiveWindow(first);
        // The hook captures c by reference, so it is cleared at the end of each pass before c
        // changes.
        recorder.answer = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_MOUSEACTIVATE) return c.answer;
            return std::nullopt;
        };
        recorder.Take();
        Input().Click(210, 10);
        ASSERT_TRUE(hostwin::PumpInput());
        EXPECT_EQ(GetActiveWindow() == second, c.activates);
        int presses = 0;
        for (const Recorded& r : recorder.Take()) presses += r.message == WM_LBUTTONDOWN;
        EXPECT_EQ(presses, c.pressArrives ? 1 : 0);
        recorder.answer = nullptr;
    }
}

TEST_F(WinInputRouting, KeysGoToTheFocusWindowAndTranslateWithTheUsLayout) {
    HWND top = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND edit = recorder.Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top);
    SetFocus(edit);
    recorder.Take();
    auto& input = Input();
    // Holding Shift gives a capital 'A', VK_OEM_2 is '/' on the US layout, and é is typed as a
    // character. Holding Alt makes WM_SYSKEYDOWN for Alt and X, then a lowercase 'x' WM_SYSCHAR,
    // since Shift is up.
    input.KeyDown(VK_SHIFT);
    input.Key('A');
    input.KeyUp(VK_SHIFT);
    input.Key('1');
    input.Key(VK_OEM_2);
    input.Type(u"z\u00e9");
    input.KeyDown(VK_MENU);
    input.Key('X');
    input.KeyUp(VK_MENU);
    ASSERT_TRUE(hostwin::PumpInput());
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const Recorded& r : Routed()) {
        EXPECT_EQ(r.window, edit);
        if (r.message == WM_CHAR || r.message == WM_SYSCHAR || r.message == WM_SYSKEYDOWN) seen.emplace_back(r.message, r.wParam);
    }
    const std::vector<std::pair<UINT, WPARAM>> expected{
        {WM_CHAR, u'A'}, {WM_CHAR, u'1'}, {WM_CHAR, u'/'}, {WM_CHAR, u'z'}, {WM_CHAR, 0xE9},
        {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'}, {WM_SYSCHAR, u'x'}};
    EXPECT_EQ(seen, expected);
    // Every key pressed here was also released, so Alt and Shift read up afterwards.
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(WinInputRouting, KeyMessagesCarryScanCodesAndTransitionBits) {
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    ASSERT_EQ(GetFocus(), window);
    recorder.Take();
    // Return down, down again without a release, up, then Left down and up: five key messages, of
    // which the first four are checked.
    Input().KeyDown(VK_RETURN);
    Input().KeyDown(VK_RETURN);
    Input().KeyUp(VK_RETURN);
    Input().Key(VK_LEFT);
    ASSERT_TRUE(hostwin::PumpInput());
    std::vector<LPARAM> params;
    for (const Recorded& r : Routed())
        if (r.message == WM_KEYDOWN || r.message == WM_KEYUP) params.push_back(r.lParam);
    ASSERT_EQ(params.size(), 5u);
    // The lParam bits follow the Win32 key message layout: a repeat count of 1 in the low word,
    // the scan code in bits 16–23, the extended-key flag in bit 24, the previous-state flag in bit
    // 30 and the transition flag in bit 31. Only the top byte changes between down, repeat and up.
    EXPECT_EQ(static_cast<DWORD>(params[0]), 0x001C0001u);
    EXPECT_EQ(static_cast<DWORD>(params[1]), 0x401C0001u) << "auto-repeat: previously down";
    EXPECT_EQ(static_cast<DWORD>(params[2]), 0xC01C0001u);
    EXPECT_EQ(static_cast<DWORD>(params[3]), 0x014B0001u) << "an extended key";
}

TEST_F(WinInputRouting, AHeldKeyRepeatsAsKeyDownsWithThePreviousStateBitAndTheKeypadEnterIsAnExtendedReturn) {
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    ASSERT_EQ(GetFocus(), window);
    recorder.Take();
    // Held 600 ms with a 500 ms delay and 40 ms between repeats: repeats at 500, 540 and 580.
    uint64_t start = machine->clock().TickCountMs();
    // Each repeat is another WM_KEYDOWN with the previous-state bit set, followed by a
    // carriage-return WM_CHAR with the same lParam; the release at 600 ms has both top bits set.
    Input().Hold(VK_RETURN, 600, sim::KeyRepeat{500, 40});
    // sim::kKeypadEnterKey arrives as VK_RETURN with bit 24 set, which tells it apart from the
    // main Return key.
    Input().Key(sim::kKeypadEnterKey);
    ASSERT_TRUE(hostwin::PumpInput());
    EXPECT_EQ(machine->clock().TickCountMs() - start, 600u) << "the release comes when the hold ends";
    std::vector<std::tuple<UINT, WPARAM, DWORD>> seen;
    for (const Recorded& r : Routed())
        if (r.message == WM_KEYDOWN || r.message == WM_KEYUP || r.message == WM_CHAR)
            seen.emplace_back(r.message, r.wParam, static_cast<DWORD>(r.lParam));
    const std::vector<std::tuple<UINT, WPARAM, DWORD>> expected{
        {WM_KEYDOWN, VK_RETURN, 0x001C0001u}, {WM_CHAR, u'\r', 0x001C0001u},
        {WM_KEYDOWN, VK_RETURN, 0x401C0001u}, {WM_CHAR, u'\r', 0x401C0001u},
        {WM_KEYDOWN, VK_RETURN, 0x401C0001u}, {WM_CHAR, u'\r', 0x401C0001u},
        {WM_KEYDOWN, VK_RETURN, 0x401C0001u}, {WM_CHAR, u'\r', 0x401C0001u},
        {WM_KEYUP, VK_RETURN, 0xC01C0001u},
        // The keypad's Enter: Return with the extended-key bit.
        {WM_KEYDOWN, VK_RETURN, 0x011C0001u}, {WM_CHAR, u'\r', 0x011C0001u}, {WM_KEYUP, VK_RETURN, 0xC11C0001u}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(GetKeyState(VK_RETURN) & 0x8000, 0);
}

TEST_F(WinInputRouting, WithoutAFocusWindowKeysGoToTheActiveWindowAsSystemKeys) {
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // Clearing the focus leaves window active; its key messages then come as system keys, so 'Q'
    // is translated into WM_SYSCHAR.
    SetFocus(nullptr);
    recorder.Take();
    Input().Key('Q');
    ASSERT_TRUE(hostwin::PumpInput());
    EXPECT_EQ(Steps(), (std::vector<std::pair<HWND, UINT>>{{window, WM_SYSKEYDOWN}, {window, WM_SYSCHAR}, {window, WM_SYSKEYUP}}));
}

TEST_F(WinInputRouting, TheWheelGoesToTheFocusWindowAndUpToItsParent) {
    HWND top = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = recorder.Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top);
    SetFocus(child);
    recorder.Take();
    Input().MoveTo(300, 300);  // the wheel does not follow the pointer
    Input().KeyDown(VK_CONTROL);
    // The wheel delta is in the high word of wParam, negative here, with held keys such as
    // MK_CONTROL in the low word; lParam is the pointer's screen position, not a client point.
    Input().Wheel(-WHEEL_DELTA);
    ASSERT_TRUE(hostwin::PumpInput());
    std::vector<Recorded> wheels;
    for (const Recorded& r : Routed())
        if (r.message == WM_MOUSEWHEEL) wheels.push_back(r);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].window, child);
    // The child's default handling passes the unhandled wheel to top, giving two WM_MOUSEWHEEL in
    // all.
    EXPECT_EQ(wheels[1].window, top) << "DefWindowProcW hands it to the parent";
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -WHEEL_DELTA);
    EXPECT_EQ(LOWORD(wheels[0].wParam), MK_CONTROL);
    EXPECT_EQ(wheels[0].lParam, At(300, 300)) << "screen coordinates";
}

TEST_F(WinInputRouting, ADisabledWindowOnlyHearsOfThePointer) {
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // A disabled window gets no presses; its WM_SETCURSOR queries carry HTERROR as the hit test in
    // the low lParam word.
    EnableWindow(window, FALSE);
    recorder.Take();
    Input().Click(10, 10);
    ASSERT_TRUE(hostwin::PumpInput());
    auto routed = Routed();
    ASSERT_FALSE(routed.empty());
    for (const Recorded& r : routed) {
        EXPECT_EQ(r.message, static_cast<UINT>(WM_SETCURSOR));
        EXPECT_EQ(static_cast<SHORT>(LOWORD(static_cast<DWORD>(r.lParam))), HTERROR);
    }
}

TEST_F(WinInputRouting, InputForAWindowThatIsGoneIsDropped) {
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Input().Click(10, 10);
    MSG message{};
    // The peek routes the move to window's queue; destroying window then drops it.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
    DestroyWindow(window);
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) << "its move was dropped";
    recorder.Take();
    // With the window gone nothing lies at 10,10, so the rest of the click routes to no window and
    // the stream empties.
    ASSERT_TRUE(hostwin::PumpInput());
    EXPECT_TRUE(recorder.Take().empty()) << "the press and release, over nothing, made no message";
    EXPECT_TRUE(Input().Idle());
}

}  // namespace
