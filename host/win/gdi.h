#pragma once
// GDI of the Windows stand-in: objects and their handle table, device contexts, brushes, bitmaps
// (device-independent sections with real pixel memory), palettes and the display's device
// capabilities. Drawing is in host/win/gdi.draw.h, regions and clipping in gdi.regions.h, fonts
// and text in gdi.text.h. Pixels are made by the raster core (host/raster).
//
// Kept from the platform:
// - One handle table per machine with a quota of 10,000 objects (device contexts included); past
//   it every creation fails with ERROR_NOT_ENOUGH_MEMORY. Stock objects are never deleted
//   (DeleteObject answers TRUE and does nothing); DeleteObject of an object selected into a
//   device context answers FALSE and keeps it; a stale or unknown handle answers FALSE/null with
//   ERROR_INVALID_HANDLE and nothing changes.
// - A new memory device context holds the stock 1 x 1 monochrome bitmap, the white brush, the
//   black pen, the system font and the default palette; a bitmap is selected into one device
//   context at a time; SaveDC/RestoreDC keep the selections, colours, modes, viewport origin and
//   clip region (a negative level counts back from the newest).
// - On a 32-bit bitmap, drawing primitives (fills, frames, text, raster operations) write 0 into
//   the fourth byte, blits copy all four bytes, AlphaBlend computes alpha like the colours.
// - GetDeviceCaps answers from the simulated display (bits per pixel, resolution, palette).
// Not kept: pens and lines, metafiles, world transforms, mapping modes other than MM_TEXT,
// monochrome drawing rules beyond the nearest of black and white, bitmaps of 1, 4 and 16 bits.
// Failure switches: "CreateCompatibleDC", "CreateDIBSection", "CreateCompatibleBitmap",
// "CreateSolidBrush", "CreatePalette", and those of the other GDI headers.
#include "host/win/geometry.h"
#include "host/win/types.h"

using COLORREF = DWORD;
using HGDIOBJ = void*;
using HDC = struct HDC__*;
using HBITMAP = struct HBITMAP__*;
using HFONT = struct HFONT__*;
using HRGN = struct HRGN__*;
using HPEN = struct HPEN__*;
using HPALETTE = struct HPALETTE__*;

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>(c >> 16); }
constexpr COLORREF PALETTERGB(BYTE red, BYTE green, BYTE blue) { return 0x02000000u | RGB(red, green, blue); }
constexpr COLORREF PALETTEINDEX(WORD index) { return 0x01000000u | index; }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr int GDI_ERROR_INT = static_cast<int>(0xFFFFFFFFu);
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

// Object types (GetObjectType).
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_PAL = 5;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
constexpr DWORD OBJ_MEMDC = 10;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

HGDIOBJ GetStockObject(int index);
DWORD GetObjectType(HGDIOBJ object);
// Selects a pen, brush, font or bitmap (a region sets the clip, answering its region type);
// answers the object it replaces, or null.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
// The object's record (BITMAP or DIBSECTION, LOGBRUSH, LOGFONTW, a palette's entry count as a
// WORD); with a null buffer, the size of the record. 0 on failure.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
// The stand-in flushes nothing: every call has drawn when it returns.
BOOL GdiFlush();

// ---- Brushes ----
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
};
HBRUSH CreateSolidBrush(COLORREF colour);
// The stock brush of a system colour (never deleted).
HBRUSH GetSysColorBrush(int index);

// ---- Device contexts ----
// A memory device context like `dc` (null: the screen).
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int savedLevel);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_RTLREADING = 256;
constexpr UINT GDI_ERROR = 0xFFFFFFFFu;
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// The viewport origin: device = logical + origin (the only mapping kept).
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);

// Device capabilities.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
constexpr int RC_BITBLT = 1;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_STRETCHBLT = 0x0800;
int GetDeviceCaps(HDC dc, int index);

// ---- Bitmaps ----
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: rows top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the platform's 40-byte header");

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};

// A device-independent bitmap of 8, 24 or 32 bits per pixel (BI_RGB) whose pixels live in memory
// the caller can reach through *bits (zeroed at first); rows top-down for a negative height.
// Sides of at most 32767 pixels. Fails with ERROR_INVALID_PARAMETER for other formats or sizes
// (bits set to null). An 8-bit bitmap takes its colour table from the header's colours.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A bitmap like the one selected into a memory DC (a new DC's 1 x 1 monochrome bitmap gives a
// monochrome bitmap), or like the screen (32 bits).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// The colour table of the 8-bit section selected into a memory DC: entries copied, or 0.
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);

// ---- Palettes ----
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
struct LOGPALETTE {
    WORD palVersion;  // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// The entries mapped into the display's palette (0 on a display without one).
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);

namespace hostwin {

// For tests: the live GDI objects of the current machine (stock objects not counted).
struct GdiCounts {
    int total = 0;
    int deviceContexts = 0;
    int bitmaps = 0;
    int brushes = 0;
    int fonts = 0;
    int regions = 0;
    int palettes = 0;
    friend bool operator==(const GdiCounts&, const GdiCounts&) = default;
};
GdiCounts CountGdiObjects();
constexpr int kGdiQuota = 10000;

}  // namespace hostwin
