/*
 * When the host's input stream header is absent, declares the mouse and system-key message
 * numbers, the leave-tracking record and accelerator types and functions the window host calls.
 * The inline bodies do no work: they report success, a zero position or zero.
 */
#pragma once
// TEMPORARY until the input stream lands: the input names the window host uses.
#include "host/win/user.input.h"
#if !__has_include("host/sim/InputStream.h")
#include "host/win/messages.h"
#include "host/win/geometry.h"
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr DWORD TME_LEAVE = 0x2;
struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
using HACCEL = struct HACCEL__*;
// A packed position of 0 decodes to x 0 and y 0, the same point GetCursorPos below writes.
inline DWORD GetMessagePos() { return 0; }
inline BOOL GetCursorPos(POINT* p) { *p = POINT{0, 0}; return TRUE; }
inline BOOL TrackMouseEvent(TRACKMOUSEEVENT*) { return TRUE; }
// Returning 0 means the message was not translated, so callers go on to dispatch it.
inline int TranslateAcceleratorW(HWND, HACCEL, MSG*) { return 0; }
inline BOOL DestroyAcceleratorTable(HACCEL) { return TRUE; }
#endif
