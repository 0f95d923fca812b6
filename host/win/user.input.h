#pragma once
// Key and mouse-button state and accessibility events of the Windows stand-in (USER).
//
// GetKeyState and GetAsyncKeyState answer from the simulated machine's keyboard (host/sim/
// Keyboard.h), which tests set: the high bit (a negative SHORT) while the key is down, and for
// GetKeyState the low bit when the key is toggled. Both read the same state here; the platform's
// distinction between the thread's view as of its last message and the physical state, and the
// "pressed since the last call" bit of GetAsyncKeyState, are not kept.
//
// NotifyWinEvent is recorded per machine (WinEvents) for tests to read.
#include <vector>

#include "host/win/types.h"

// Virtual keys.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_F1 = 0x70;

SHORT GetKeyState(int key);
SHORT GetAsyncKeyState(int key);

// Accessibility events.
constexpr DWORD EVENT_OBJECT_FOCUS = 0x8005;
constexpr DWORD EVENT_OBJECT_STATECHANGE = 0x800A;
constexpr DWORD EVENT_OBJECT_VALUECHANGE = 0x800E;
constexpr LONG OBJID_CLIENT = -4;
constexpr LONG CHILDID_SELF = 0;

void NotifyWinEvent(DWORD event, HWND window, LONG objectId, LONG childId);

namespace hostwin {
struct WinEventRecord {
    DWORD event = 0;
    HWND window = nullptr;
    LONG objectId = 0;
    LONG childId = 0;
};
// The events the current machine was told of, in order.
std::vector<WinEventRecord> WinEvents();
}  // namespace hostwin
