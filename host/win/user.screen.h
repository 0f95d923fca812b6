#pragma once
// The pixels of windows and of the simulated screen in the Windows stand-in (USER), and layered
// windows.
//
// Every top-level window keeps its pixels (its frame and client area with its children's, in
// window coordinates); nothing is shown unless a presenter mirrors them. The screen is composed
// on demand: the desktop colour (COLOR_BACKGROUND), the taskbar's band outside the primary
// monitor's work area (COLOR_BTNFACE, a COLOR_BTNHIGHLIGHT line along its inner edge), then the
// visible, not minimised top-level windows from the bottom of the z-order up, each inside its
// window region; a window with SetLayeredWindowAttributes blends with its constant alpha
// (LWA_ALPHA) or leaves its key colour out (LWA_COLORKEY); a window given pixels with
// UpdateLayeredWindow shows those, blended per pixel (ULW_ALPHA) and with the constant alpha.
// Frames are the stand-in's own: a raised edge and border, the caption in COLOR_ACTIVECAPTION
// (COLOR_INACTIVECAPTION when inactive) with the small icon, the title and the caption buttons.
//
// UpdateLayeredWindow and SetLayeredWindowAttributes are exported from user32.dll for run-time
// binding, as the platform's systems that have them do; both need WS_EX_LAYERED (else
// ERROR_INVALID_PARAMETER). Failure switch: "UpdateLayeredWindow".
#include <functional>
#include <memory>
#include <string>

#include "host/raster/Surface.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.text.h"
#include "host/win/windows.h"

constexpr DWORD ULW_COLORKEY = 0x00000001;
constexpr DWORD ULW_ALPHA = 0x00000002;
constexpr DWORD ULW_OPAQUE = 0x00000004;
constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;

BOOL UpdateLayeredWindow(HWND window, HDC screen, POINT* position, SIZE* size, HDC source, POINT* sourcePosition,
                         COLORREF key, BLENDFUNCTION* blend, DWORD flags);
BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags);

namespace hostwin {

// A text a window draws, as it draws it: the box it is drawn in (in the window's own pixels, its
// frame included), the font, the colour and the DrawTextW format; so that a check of a picture of
// the window can draw it again and compare.
struct DrawnText {
    std::u16string text;
    RECT box{};
    LOGFONTW font{};
    COLORREF colour = 0;
    UINT format = 0;
};
// The title in a top-level window's caption bar; false for a window without a caption.
bool CaptionText(HWND window, DrawnText& drawn);

// A copy of a top-level window's pixels (null for a window without any, or not top-level).
std::shared_ptr<raster::Surface> WindowPixels(HWND window);
// Calls `visit` with a top-level window's own surface while nothing draws (no copy); false, without
// calling it, for a window without one or not top-level.
bool VisitWindowSurface(HWND window, const std::function<void(raster::Surface&)>& visit);
// The composed screen (all monitors), with its top-left corner at the virtual screen's.
std::shared_ptr<raster::Surface> ComposeScreen();
// The same written as PNG files (RGB); false with a message on stderr when it cannot be written.
bool WriteWindowPng(HWND window, const std::string& path);
bool WriteScreenPng(const std::string& path);

}  // namespace hostwin
