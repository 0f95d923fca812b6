#pragma once
// Regions and clipping of the Windows stand-in's GDI.
//
// Kept from the platform: region calls answer the region's kind (NULLREGION, SIMPLEREGION for one
// rectangle, COMPLEXREGION) or ERROR; CombineRgn writes into an existing destination region
// (which may be a source); GetRegionData answers the size it needs when the buffer is null or too
// small, and fills an RGNDATA of RDH_RECTANGLES (the rectangles banded top to bottom, left to
// right) otherwise; ExtCreateRegion takes such a record back, refusing a count that does not fit
// its size. The clip region of a device context is kept in device units (SelectClipRgn copies
// the region; null removes the clip); GetClipRgn answers 0 without one; GetClipBox answers the
// clip's bounds in logical units; IntersectClipRect and ExcludeClipRect take logical units.
// Failure switches: "CreateRectRgn", "CombineRgn", "ExtCreateRegion".
#include "host/win/gdi.h"

constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr DWORD RDH_RECTANGLES = 1;

struct RGNDATAHEADER {
    DWORD dwSize;  // sizeof(RGNDATAHEADER)
    DWORD iType;   // RDH_RECTANGLES
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};
struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];  // nCount RECTs
};

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, LPRECT box);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
// The transform must be null (the stand-in keeps no world transforms).
struct XFORM;
HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);

int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
// 1 and a copy of the clip region in device units, 0 without one, -1 on failure.
int GetClipRgn(HDC dc, HRGN region);
int GetClipBox(HDC dc, LPRECT box);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
