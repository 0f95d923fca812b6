#pragma once
// Visual styles (uxtheme.dll) of the Windows stand-in, bound at run time by the product.
//
// IsAppThemed and IsThemeActive follow the display's "visualStyles". With them on, OpenThemeData
// opens the classes of the stand-in's table of themed parts (uxtheme.parts.cpp: the status bar's
// gripper, the border colours of edit fields and drop-downs, the slider's tick marks, the progress
// bar's track and chunks, the push button, check box and radio button of "Button" in each of their states); a class
// list names classes separated by ";", the first the table has wins, compared without regard to
// case. DrawThemeBackground draws, GetThemePartSize measures and GetThemeColor answers what the
// table's row of that part and state holds; every other class list answers null (ERROR_NOT_FOUND),
// and other parts, states and properties fail with E_INVALIDARG, so callers fall back to classic
// drawing as they do on a system without styles. A handle opened while styles were on keeps
// answering after they are switched off (the system closes nothing either). DrawThemeParentBackground
// lets the parent erase its background (WM_ERASEBKGND) under the child. "uxtheme.dll" can be
// missing from the machine (sim::LibrarySet), as on systems before XP.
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
constexpr int TKP_TICS = 9;
// The "Button" class: its parts and their states.
constexpr int BP_PUSHBUTTON = 1;
constexpr int BP_RADIOBUTTON = 2;
constexpr int BP_CHECKBOX = 3;
constexpr int PBS_NORMAL = 1, PBS_HOT = 2, PBS_PRESSED = 3, PBS_DISABLED = 4, PBS_DEFAULTED = 5;
// Check boxes: unchecked 1-4, checked 5-8 (normal, hot, pressed, disabled each); radio buttons alike.
constexpr int CBS_UNCHECKEDNORMAL = 1, CBS_CHECKEDNORMAL = 5;
constexpr int RBS_UNCHECKEDNORMAL = 1, RBS_CHECKEDNORMAL = 5;
// The "Progress" class: the track and the chunks of the filling.
constexpr int PP_BAR = 1;
constexpr int PP_CHUNK = 3;
// Theme properties.
constexpr int TMT_COLOR = 204;
constexpr int TMT_BORDERCOLOR = 3801;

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
