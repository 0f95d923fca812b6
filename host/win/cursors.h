#pragma once
// Cursors and icons of the Windows stand-in (USER): the system's stock cursors and icons, the
// current cursor, icons read from .ico files, and drawing icons.
//
// Kept from the platform: LoadCursorW and LoadIconW with a null instance answer the shared stock
// objects (IDC_..., IDI_...), which DestroyIcon leaves alone; SetCursor answers the previous
// cursor; LoadImageW(null, path, IMAGE_ICON, cx, cy, LR_LOADFROMFILE) reads an .ico file on the
// simulated disk (images stored as BMP or PNG, 1 to 32 bits per pixel), takes the entry nearest
// the size asked (0: the first entry's own size, or SM_CXICON with LR_DEFAULTSIZE) and scales it;
// LoadImageW(module, name, IMAGE_ICON, ...) reads an icon group of the module's resources
// (RT_GROUP_ICON and its RT_ICON images) the same way, among images of one size the deepest
// colours, with LR_VGACOLOR the deepest of at most 16 colours; GetIconInfo hands out the icon's
// mask and colour bitmaps, which the caller deletes (a stock cursor, which has no colour
// bitmap, a mask twice its height: the AND mask over the XOR mask); DrawIconEx blends the icon's premultiplied
// pixels over the destination (DI_NORMAL).
// Not kept: cursors in module resources (ERROR_RESOURCE_TYPE_NOT_FOUND), animated cursors,
// cursor images (stock cursors have a shape id, no pixels), colour reduction of images deeper
// than the display, masks drawn apart (DI_MASK and DI_IMAGE draw as DI_NORMAL).
// Failure switches: "LoadImageW", "GetIconInfo". A file that is missing fails with
// ERROR_FILE_NOT_FOUND, one that is no icon with ERROR_INVALID_DATA; a missing icon group with the
// resource functions' error.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "host/raster/Surface.h"
#include "host/win/gdi.h"

#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(id) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))
#endif
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)
#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_ERROR MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_WARNING MAKEINTRESOURCEW(32515)
#define IDI_INFORMATION MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_SHIELD MAKEINTRESOURCEW(32518)

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_VGACOLOR = 0x0080;
constexpr UINT LR_SHARED = 0x8000;
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
constexpr DWORD ERROR_INVALID_CURSOR_HANDLE = 1402;
constexpr DWORD ERROR_INVALID_ICON_HANDLE = 1403;

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

struct ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;   // monochrome: 1 where the icon is transparent
    HBITMAP hbmColor;  // 32 bits per pixel, premultiplied; null for a stock cursor (no pixels)
};
using PICONINFO = ICONINFO*;
// An icon's hot spot is its centre, a cursor's its top-left corner.
BOOL GetIconInfo(HICON icon, PICONINFO info);
// comctl32.dll (bound at run time): a new icon of a stock icon at the size asked.
HRESULT LoadIconWithScaleDown(HINSTANCE instance, LPCWSTR name, int width, int height, HICON* icon);

namespace hostwin {

// The stock shape id of a cursor (32512 for IDC_ARROW...), 0 for others.
int CursorShape(HCURSOR cursor);
// The icon's premultiplied pixels (null for a cursor or an unknown handle).
std::shared_ptr<raster::Surface> IconPixels(HICON icon);

// The images of .ico file data, nearest first to the size asked: premultiplied Bgra32 at the
// entry's own size. An empty answer with `error` set for data that is no icon file.
struct IconImage {
    int width = 0, height = 0;
    std::shared_ptr<raster::Surface> pixels;
};
std::vector<IconImage> ReadIconFile(std::span<const uint8_t> data, int width, int height, std::string* error);
// The same for an icon group of a module's resources, the image chosen as LoadImageW chooses it.
std::vector<IconImage> ReadGroupIcon(HMODULE module, LPCWSTR name, int width, int height, bool vgaColours,
                                     std::string* error);

}  // namespace hostwin
