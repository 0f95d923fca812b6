#pragma once
// Activation, keyboard focus, mouse capture, enabling and the keyboard-cue state of the Windows
// stand-in (USER).
//
// Kept from the platform, with their synchronous messages:
// - SetActiveWindow (and SetForegroundWindow, SetWindowPos without SWP_NOACTIVATE) on a top-level
//   window: the old active window gets WM_NCACTIVATE(FALSE) and WM_ACTIVATE(WA_INACTIVE, new)
//   while it still holds the focus; then the new one is raised and gets WM_NCACTIVATE(TRUE) and
//   WM_ACTIVATE(WA_ACTIVE, old), whose default processing focuses it (not when minimised). A
//   focus left outside the new active window is taken away afterwards.
// - SetFocus sends WM_KILLFOCUS(new) to the old focus window (which holds the focus during it),
//   then WM_SETFOCUS(old) to the new one; focusing a window of an inactive top-level window
//   activates that first. SetFocus(null) takes the focus away. Both answer the old focus.
// - SetCapture and ReleaseCapture send WM_CAPTURECHANGED (lParam the new capture window, or null)
//   to the window losing the capture.
// - EnableWindow sends WM_ENABLE when the state changes; a disabled window loses the focus and
//   the capture (after WM_CANCELMODE) and cannot be activated. It answers whether the window was
//   disabled before.
// - Keyboard cues: WM_CHANGEUISTATE goes up to the top-level window, which applies UIS_SET,
//   UIS_CLEAR or UIS_INITIALIZE (cues shown when the last input came from the keyboard or the
//   display's "keyboardCues" flag is on, hidden otherwise) and, when the state changed, sends
//   WM_UPDATEUISTATE down to itself and all its descendants; WM_QUERYUISTATE answers the state.
//   New windows start with their parent's state, top-level ones with both cues hidden unless the
//   flag is on.
// The per-thread active and focus windows; one foreground window and one capture per machine.
#include "host/win/windows.h"

constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

constexpr WORD UIS_SET = 1;
constexpr WORD UIS_CLEAR = 2;
constexpr WORD UIS_INITIALIZE = 3;
constexpr WORD UISF_HIDEFOCUS = 0x1;
constexpr WORD UISF_HIDEACCEL = 0x2;
constexpr WORD UISF_ACTIVE = 0x4;

HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

namespace hostwin {
// For the input stream: whether the last input came from the keyboard (UIS_INITIALIZE shows the
// keyboard cues then).
void SetLastInputFromKeyboard(bool keyboard);
}  // namespace hostwin
