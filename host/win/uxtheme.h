#pragma once
// Visual styles (uxtheme.dll) of the Windows stand-in, bound at run time by the product.
//
// IsAppThemed and IsThemeActive follow the display's "visualStyles". With them on, OpenThemeData
// opens only the class "Status", whose gripper (part 3) DrawThemeBackground draws and
// GetThemePartSize measures (13 x 13); every other class list answers null (ERROR_NOT_FOUND), and
// other parts and properties fail with E_INVALIDARG, so callers fall back to classic drawing as
// they do on a system without styles. DrawThemeParentBackground lets the parent erase its
// background (WM_ERASEBKGND) under the child. "uxtheme.dll" can be missing from the machine
// (sim::LibrarySet), as on systems before XP.
#include "host/win/gdi.h"
#include "host/win/windows.h"

using HTHEME = void*;
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
struct MARGINS {
    int cxLeftWidth;
    int cxRightWidth;
    int cyTopHeight;
    int cyBottomHeight;
};
enum THEMESIZE { TS_MIN = 0, TS_TRUE = 1, TS_DRAW = 2 };
constexpr int SP_GRIPPER = 3;

BOOL IsAppThemed();
BOOL IsThemeActive();
HTHEME OpenThemeData(HWND window, LPCWSTR classList);
HRESULT CloseThemeData(HTHEME theme);
HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip);
HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect);
HRESULT GetThemePartSize(HTHEME theme, HDC dc, int part, int state, LPCRECT rect, THEMESIZE kind, SIZE* size);
HRESULT GetThemeInt(HTHEME theme, int part, int state, int property, int* value);
HRESULT GetThemeMargins(HTHEME theme, HDC dc, int part, int state, int property, LPCRECT rect, MARGINS* margins);
HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* colour);
