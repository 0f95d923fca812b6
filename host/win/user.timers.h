#pragma once
// Window and thread timers of the Windows stand-in (USER), due on the simulated machine's clock,
// and the system clock's increment.
//
// Kept from the platform: a timer belongs to the queue of the thread that owns its window (or that
// set it); WM_TIMER is not queued but made by GetMessageW and PeekMessageW when the timer is due,
// after posted messages and WM_PAINT, one at a time per timer however much time passed (the next
// one is due an interval after it was taken); a timer becoming due wakes a wait for QS_TIMER;
// setting a timer again replaces it; intervals are held to 10 .. 0x7FFFFFFF ms; a timer with a
// TIMERPROC is dispatched to that function; a window's timers go with the window. Thread timers
// (no window) get identifiers of their own. The tick count's 32-bit wrap does not disturb them.
// GetSystemTimeAdjustment reports the clock interrupt of 15.625 ms (156250 in 100-ns units).
// Failure switch: "SetTimer".
#include "host/win/windows.h"

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// The timer's identifier (a new one for a thread timer), or 0 on failure (ERROR_INVALID_WINDOW_HANDLE;
// ERROR_ACCESS_DENIED for another thread's window).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

BOOL GetSystemTimeAdjustment(DWORD* adjustment, DWORD* increment, BOOL* adjustmentDisabled);
