#pragma once
// Small services of the framework that ask the operating system: whether a screen saver or a
// full-screen program is in front, monitor work areas (with the framework's overrides), the
// taskbar's notification area, window classes unregistered at shutdown and a few value helpers.
#include <cstdint>

#include "host/win/geometry.h"
#include "host/win/types.h"

// A screen saver runs, or the foreground window covers the desktop exactly without caption and
// sizing frame.
bool IsScreenSaverOrFullScreenForeground();

// The work area of the monitor nearest the window / point, else the primary one; then the
// framework's work-area overrides.
void GetWorkAreaForWindow(HWND window, RECT* rect);
void GetWorkAreaForPoint(int x, int y, RECT* rect);
void GetPrimaryWorkArea(RECT* rect);
// A positive width (height) override makes the area that wide (high) from its left (top).
void ApplyWorkAreaOverrides(RECT* rect);

// Where the taskbar's notification area is: its window when there is one, else a band near the
// taskbar's far end, else the corner of the work area.
void GetNotificationAreaRect(RECT* rect);

// A shutdown callback of the framework: unregisters the window class whose atom the variable holds
// and clears it (nothing for 0).
void UnregisterClassAtShutdown(void* atomVariable);

inline int MaxOf(int a, int b) { return a > b ? a : b; }
inline void ClearBits(uint32_t& flags, uint32_t mask) { flags &= ~mask; }
inline bool HasAnyBit(uint32_t value, uint32_t mask) { return (value & mask) != 0; }
