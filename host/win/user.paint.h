#pragma once
// Painting of the Windows stand-in (USER): update regions, WM_PAINT, BeginPaint and EndPaint,
// window device contexts.
//
// Kept from the platform:
// - Each window keeps an update region (client coordinates) and whether its background and its
//   frame need painting. InvalidateRect and its kin add to it, for the window's children too
//   unless the window has WS_CLIPCHILDREN (RedrawWindow's RDW_ALLCHILDREN and RDW_NOCHILDREN
//   decide otherwise); two invalidated rectangles make one region of both.
// - WM_PAINT is not queued: GetMessageW and PeekMessageW make it for a visible window of the
//   thread whose update region is not empty, only when no posted (or input) message waits, before
//   WM_TIMER, and again and again until the region is validated (PM_REMOVE does not remove it).
// - BeginPaint sends WM_NCPAINT when the frame needs it, validates the update region, gives a
//   device context clipped to that region and, when the background needs it, sends
//   WM_ERASEBKGND (fErase says whether that left the background unpainted); EndPaint releases
//   the device context. DefWindowProcW paints WM_PAINT that way (so validating), and fills
//   WM_ERASEBKGND with the class brush (answering 1) or answers 0 without one.
// - A window device context draws into the top-level window's pixels (host/win/user.screen.h)
//   inside the window's client area, its ancestors' client areas and window regions, without its
//   visible children when it has WS_CLIPCHILDREN and without the visible siblings above it when
//   it has WS_CLIPSIBLINGS; a window of a CS_PARENTDC class draws with its parent's clipping.
//   GetDC(null) gives the screen's device context, good for measuring and for making compatible
//   device contexts and bitmaps; it draws nothing.
// - UpdateWindow sends WM_PAINT at once to a visible window whose update region is not empty.
#include "host/win/gdi.h"
#include "host/win/windows.h"

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;

HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);
HDC GetWindowDC(HWND window);
// 1 when the device context was released, 0 otherwise.
int ReleaseDC(HWND window, HDC dc);

// A null rectangle (or region) stands for the whole client area; a null window for every top-level
// window.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL ValidateRgn(HWND window, HRGN region);
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags);
BOOL UpdateWindow(HWND window);
// The update region's bounds, or its copy; with `erase`, a background still to be erased is
// erased first (WM_ERASEBKGND).
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
