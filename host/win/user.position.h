#pragma once
// Window positions of the Windows stand-in (USER): rectangles, moving, sizing, showing, z-order,
// minimising and maximising, placement in workspace coordinates, window regions, and the
// relations between windows (parent, owner, siblings).
//
// Kept from the platform:
// - A window's frame follows its styles as AdjustWindowRectEx says (host/win/user.metrics.h
//   holds the metrics): a sizing border for WS_THICKFRAME, else a dialog frame for WS_DLGFRAME
//   (WS_CAPTION includes it) or WS_EX_DLGMODALFRAME, else one pixel for WS_BORDER; the caption
//   for WS_CAPTION (the small one for WS_EX_TOOLWINDOW); a menu bar for a top-level window with a
//   menu; client edges; scroll bars take their width from the client area.
// - SetWindowPos sends WM_WINDOWPOSCHANGING (unless SWP_NOSENDCHANGING; the procedure may change
//   the WINDOWPOS), applies it and sends WM_WINDOWPOSCHANGED, whose default processing sends
//   WM_MOVE and WM_SIZE (SIZE_RESTORED, SIZE_MINIMIZED, SIZE_MAXIMIZED) for a client area that
//   moved or changed size, synchronously; without SWP_NOACTIVATE a visible top-level window is
//   activated. ShowWindow sends WM_SHOWWINDOW when the visibility changes, then goes through
//   SetWindowPos; it answers whether the window was visible before.
// - The z-order: top-level windows with WS_EX_TOPMOST above the others, owned windows above
//   their owner (they move with it unless SWP_NOOWNERZORDER); children of a parent in their own
//   order. A minimised top-level window lies at (-32000, -32000); a maximised one covers its
//   monitor's work area with its frame outside it (WM_GETMINMAXINFO may change that).
// - GetWindowPlacement gives the normal position in workspace coordinates: screen coordinates
//   less the offset of the monitor's work area, except for WS_EX_TOOLWINDOW windows.
// - SetWindowRgn takes the region over (its handle is gone afterwards).
// Not kept: animations, the system's cascading of default positions beyond one offset, deferred
// positioning, asynchronous positioning of another thread's windows.
#include "host/win/geometry.h"
#include "host/win/windows.h"

using HRGN = struct HRGN__*;

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct WINDOWPLACEMENT {
    UINT length;  // sizeof(WINDOWPLACEMENT)
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

#define HWND_TOP (reinterpret_cast<HWND>(static_cast<intptr_t>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<intptr_t>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;  // in WM_WINDOWPOSCHANGED: the client area kept its size
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;  // ... and its place
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
constexpr int SW_FORCEMINIMIZE = 11;

constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

// Hit-test codes of WM_NCHITTEST.
constexpr LRESULT HTERROR = -2;
constexpr LRESULT HTTRANSPARENT = -1;
constexpr LRESULT HTNOWHERE = 0;
constexpr LRESULT HTCLIENT = 1;
constexpr LRESULT HTCAPTION = 2;
constexpr LRESULT HTSYSMENU = 3;
constexpr LRESULT HTMENU = 5;
constexpr LRESULT HTHSCROLL = 6;
constexpr LRESULT HTVSCROLL = 7;
constexpr LRESULT HTMINBUTTON = 8;
constexpr LRESULT HTMAXBUTTON = 9;
constexpr LRESULT HTLEFT = 10;
constexpr LRESULT HTRIGHT = 11;
constexpr LRESULT HTTOP = 12;
constexpr LRESULT HTTOPLEFT = 13;
constexpr LRESULT HTTOPRIGHT = 14;
constexpr LRESULT HTBOTTOM = 15;
constexpr LRESULT HTBOTTOMLEFT = 16;
constexpr LRESULT HTBOTTOMRIGHT = 17;
constexpr LRESULT HTBORDER = 18;
constexpr LRESULT HTCLOSE = 20;

BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
// Null stands for the screen. Answers the offset (low word x, high word y, both signed).
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND window, int command);
BOOL BringWindowToTop(HWND window);
// The window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
int GetWindowRgn(HWND window, HRGN region);

// A child's parent, or a WS_POPUP window's owner.
HWND GetParent(HWND window);
HWND GetAncestor(HWND window, UINT flags);
HWND GetWindow(HWND window, UINT command);
BOOL IsChild(HWND parent, HWND window);
HWND GetDesktopWindow();
// The deepest visible window under a screen point (disabled children give way to their parent).
HWND WindowFromPoint(POINT point);
// The child of `parent` (hidden and disabled ones too) whose rectangle holds a point of the parent's
// client area; the parent itself when none does; null when the point is outside the client area.
HWND ChildWindowFromPoint(HWND parent, POINT point);
