/*
 * Exercises activation, keyboard focus, mouse capture, enabling and keyboard-cue state on the
 * simulated machine by watching the messages each window receives. The fixture's WindowRecorder
 * creates the windows and records their messages. Each test calls Take to throw away what creation
 * produced before the step under test. Steps keeps only the activation, focus, capture and enable
 * messages recorded since the last Take, so the expected lists fix the order of deactivation,
 * activation and focus moves.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/user.focus.h"
#include "host/win/user.position.h"
#include "tests/support/WindowRecorder.h"

namespace {

using testing_support::Recorded;
using testing_support::WindowRecorder;

class WinUserFocus : public ::testing::Test {
protected:
    void SetUp() override { machine->clock().UseManual(); }
    // The activation and focus messages of a step, with their windows.
    std::vector<std::pair<HWND, UINT>> Steps() {
        std::vector<std::pair<HWND, UINT>> steps;
        for (const Recorded& r : recorder.Take())
            if (r.message == WM_NCACTIVATE || r.message == WM_ACTIVATE || r.message == WM_SETFOCUS ||
                r.message == WM_KILLFOCUS || r.message == WM_CAPTURECHANGED || r.message == WM_ENABLE)
                steps.emplace_back(r.window, r.message);
        return steps;
    }
    sim::ScopedMachine machine;
    WindowRecorder recorder;
};

TEST_F(WinUserFocus, TheOldWindowHearsOfItsDeactivationWhileItStillHoldsTheFocus) {
    // Only the first window is visible, so creating it activates and focuses it; the hidden second
    // one takes nothing until SetActiveWindow.
    HWND first = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HWND second = recorder.Create(WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), first) << "DefWindowProcW's WM_ACTIVATE focused it";
    recorder.Take();
    EXPECT_EQ(SetActiveWindow(second), first);
    auto seen = recorder.Take();
    std::vector<std::pair<HWND, UINT>> steps;
    // r.focus is the focus window at the moment the message was delivered, which shows the focus
    // still on first during its deactivation and its WM_KILLFOCUS.
    for (const Recorded& r : seen) {
        if (r.message == WM_ACTIVATE && LOWORD(r.wParam) == WA_INACTIVE) {
            EXPECT_EQ(r.window, first);
            EXPECT_EQ(r.focus, first) << "still focused during its WM_ACTIVATE(WA_INACTIVE)";
            EXPECT_EQ(r.lParam, reinterpret_cast<LPARAM>(second));
        }
        if (r.message == WM_KILLFOCUS) {
            EXPECT_EQ(r.focus, first) << "the focus moves after WM_KILLFOCUS";
        }
        if (r.message == WM_NCACTIVATE || r.message == WM_ACTIVATE || r.message == WM_SETFOCUS || r.message == WM_KILLFOCUS)
            steps.emplace_back(r.window, r.message);
    }
    EXPECT_EQ(steps, (std::vector<std::pair<HWND, UINT>>{{first, WM_NCACTIVATE}, {first, WM_ACTIVATE}, {second, WM_NCACTIVATE},
                                                        {second, WM_ACTIVATE}, {first, WM_KILLFOCUS}, {second, WM_SETFOCUS}}));
    EXPECT_EQ(GetForegroundWindow(), second);
    // GW_HWNDFIRST gives the top of the z-order, so finding second there shows that activation
    // raised it above first.
    EXPECT_EQ(GetWindow(first, GW_HWNDFIRST), second) << "activation raises";
}

TEST_F(WinUserFocus, FocusingAChildOfAnInactiveWindowActivatesItFirst) {
    HWND first = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // Both are visible and the one created last ends up active and focused, so SetFocus returns
    // second as the previous focus.
    HWND second = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HWND child = recorder.Create(WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, first);
    recorder.Take();
    EXPECT_EQ(SetFocus(child), second);
    // Focusing a child of an inactive top-level window first swaps the activation. The focus then
    // goes to first through its own WM_ACTIVATE handling, and only afterwards from first to child:
    // two focus changes for one call.
    EXPECT_EQ(Steps(), (std::vector<std::pair<HWND, UINT>>{{second, WM_NCACTIVATE}, {second, WM_ACTIVATE},
                                                          {first, WM_NCACTIVATE},  {first, WM_ACTIVATE},
                                                          {second, WM_KILLFOCUS},  {first, WM_SETFOCUS},
                                                          {first, WM_KILLFOCUS},   {child, WM_SETFOCUS}}));
    EXPECT_EQ(SetFocus(child), child) << "focusing it again sends nothing";
    EXPECT_TRUE(Steps().empty());
    EXPECT_EQ(SetFocus(nullptr), child);
    EXPECT_EQ(Steps(), (std::vector<std::pair<HWND, UINT>>{{child, WM_KILLFOCUS}}));
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WinUserFocus, TheWindowLosingTheCaptureHearsOfIt) {
    HWND a = recorder.Create(WS_POPUP, 0, 0, 10, 10);
    HWND b = recorder.Create(WS_POPUP, 0, 0, 10, 10);
    recorder.Take();
    // SetCapture returns the previous capture window, none at first. Taking the capture from a
    // sends WM_CAPTURECHANGED to a with the new holder in lParam, while ReleaseCapture names none.
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(SetCapture(b), a);
    auto seen = recorder.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].window, a);
    EXPECT_EQ(seen[0].message, WM_CAPTURECHANGED);
    EXPECT_EQ(seen[0].lParam, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(GetCapture(), b);
    EXPECT_TRUE(ReleaseCapture());
    seen = recorder.Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].window, b);
    EXPECT_EQ(seen[0].lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(a);
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), nullptr) << "a destroyed window gives its capture up";
}

TEST_F(WinUserFocus, ADisabledWindowLosesFocusAndCaptureAndCannotBeActivated) {
    HWND window = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HWND other = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    SetFocus(window);
    SetCapture(window);
    recorder.Take();
    // EnableWindow returns the previous disabled state, so FALSE here means window was enabled and
    // TRUE later means it was disabled.
    EXPECT_FALSE(EnableWindow(window, FALSE)) << "it was enabled";
    EXPECT_FALSE(IsWindowEnabled(window));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    auto steps = Steps();
    // WM_ENABLE is the last step, so focus and capture are already gone before the window hears it
    // is disabled.
    EXPECT_EQ(steps.back(), (std::pair<HWND, UINT>{window, WM_ENABLE}));
    SetActiveWindow(other);
    EXPECT_EQ(SetActiveWindow(window), nullptr) << "refused";
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_TRUE(EnableWindow(window, TRUE)) << "it was disabled";
    EXPECT_TRUE(IsWindowEnabled(window));
}

TEST_F(WinUserFocus, HidingTheActiveWindowActivatesTheNextOne) {
    HWND owner = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HWND other = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // dialog is owned by owner; created last, it is the active window.
    HWND dialog = recorder.Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, owner);
    EXPECT_EQ(GetActiveWindow(), dialog);
    ShowWindow(dialog, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner) << "the owner first";
    // With owner destroyed, other is activated and, through its WM_ACTIVATE, focused.
    DestroyWindow(owner);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), other);
}

TEST_F(WinUserFocus, KeyboardCuesChangeAtTheTopAndReachEveryDescendant) {
    HWND top = recorder.Create(WS_POPUP, 0, 0, 10, 10);
    HWND child = recorder.Create(WS_CHILD, 0, 0, 5, 5, top);
    HWND grandchild = recorder.Create(WS_CHILD, 0, 0, 2, 2, child);
    const LRESULT hidden = UISF_HIDEFOCUS | UISF_HIDEACCEL;
    EXPECT_EQ(SendMessageW(grandchild, WM_QUERYUISTATE, 0, 0), hidden) << "cues hidden at first";
    recorder.Take();
    // WM_CHANGEUISTATE sent to the grandchild climbs to the top window, which applies the change
    // and sends WM_UPDATEUISTATE down. The top is therefore updated first and every descendant
    // after it.
    SendMessageW(grandchild, WM_CHANGEUISTATE, MAKELONG(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    std::vector<HWND> updated;
    for (const Recorded& r : recorder.Take())
        if (r.message == WM_UPDATEUISTATE) updated.push_back(r.window);
    EXPECT_EQ(updated, (std::vector<HWND>{top, child, grandchild}));
    EXPECT_EQ(SendMessageW(grandchild, WM_QUERYUISTATE, 0, 0), UISF_HIDEACCEL);
    // Clearing a flag that is already clear changes nothing, so no WM_UPDATEUISTATE goes out, even
    // though the request starts from another window.
    SendMessageW(child, WM_CHANGEUISTATE, MAKELONG(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    for (const Recorded& r : recorder.Take()) {
        EXPECT_NE(r.message, WM_UPDATEUISTATE) << "no change, no update";
    }
    // UIS_INITIALIZE picks the cues from the kind of the last input: shown after keyboard input
    // and hidden otherwise, unless the display setting below forces them on.
    hostwin::SetLastInputFromKeyboard(true);
    SendMessageW(top, WM_CHANGEUISTATE, MAKELONG(UIS_INITIALIZE, 0), 0);
    EXPECT_EQ(SendMessageW(child, WM_QUERYUISTATE, 0, 0), 0) << "after keyboard input the cues show";
    hostwin::SetLastInputFromKeyboard(false);
    SendMessageW(top, WM_CHANGEUISTATE, MAKELONG(UIS_INITIALIZE, 0), 0);
    EXPECT_EQ(SendMessageW(child, WM_QUERYUISTATE, 0, 0), hidden);
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.flags["keyboardCues"] = true; });
    SendMessageW(top, WM_CHANGEUISTATE, MAKELONG(UIS_INITIALIZE, 0), 0);
    EXPECT_EQ(SendMessageW(grandchild, WM_QUERYUISTATE, 0, 0), 0) << "the display always shows them";
}

}  // namespace
