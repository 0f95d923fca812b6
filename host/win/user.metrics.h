#pragma once
// System metrics, interface settings and monitors of the Windows stand-in (USER).
//
// GetSystemMetrics answers a fixed table (the display's "metrics" overrides win, by the names in
// the table's last column), except for the sizes that follow the display (screen, work area,
// virtual screen, monitors):
//   SM_CXVSCROLL 17    SM_CYHSCROLL 17    SM_CYCAPTION 19    SM_CXBORDER 1      SM_CYBORDER 1
//   SM_CXDLGFRAME 3    SM_CYDLGFRAME 3    SM_CYVTHUMB 16     SM_CXHTHUMB 16     SM_CXICON 32
//   SM_CYICON 32       SM_CXCURSOR 32     SM_CYCURSOR 32     SM_CYMENU 19       SM_CYVSCROLL 17
//   SM_CXHSCROLL 17    SM_CXMIN 112       SM_CYMIN 27        SM_CXSIZE 18       SM_CYSIZE 18
//   SM_CXFRAME 4       SM_CYFRAME 4       SM_CXMINTRACK 112  SM_CYMINTRACK 27   SM_CXDOUBLECLK 4
//   SM_CYDOUBLECLK 4   SM_CXEDGE 2        SM_CYEDGE 2        SM_CXSMICON 16     SM_CYSMICON 16
//   SM_CYSMCAPTION 16  SM_CXSMSIZE 12     SM_CYSMSIZE 15     SM_CXMENUSIZE 18   SM_CYMENUSIZE 18
//   SM_CXMINIMIZED 160 SM_CYMINIMIZED 24  SM_CXDRAG 4        SM_CYDRAG 4        SM_CXMENUCHECK 13
//   SM_CYMENUCHECK 13  SM_CXFOCUSBORDER 1 SM_CYFOCUSBORDER 1 SM_MOUSEPRESENT 1  SM_CMOUSEBUTTONS 3
//   SM_MOUSEWHEELPRESENT 1, and 0 for the rest (SM_SWAPBUTTON, SM_REMOTESESSION, SM_CXPADDEDBORDER...).
// Override names: "cxVScroll", "cyHScroll", "cyCaption", "cxBorder", "cxDlgFrame", "cxIcon",
// "cyMenu", "cxSize", "cxFrame", "cxEdge", "cxSmIcon", "cySmIcon", "cySmCaption", "cxDrag",
// "cyDrag", "cxDoubleClk", "cyDoubleClk", "cxMenuCheck" and the same pattern for the others.
//
// SystemParametersInfoW answers from the display: the primary work area, the screen saver, the
// interface flags (animation, menu and tooltip animation, drop shadows, keyboard cues, font
// smoothing, full-window dragging, high contrast) and the mouse-hover rectangle; other actions
// fail with ERROR_INVALID_SPI_VALUE, and no setting is changed through it.
//
// Monitors are the display's, the first one primary at (0, 0); a monitor handle stays valid while
// the display keeps as many monitors.
#include "host/win/geometry.h"
#include "host/win/types.h"

using HDC = struct HDC__*;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CMOUSEBUTTONS = 43;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXSMSIZE = 52;
constexpr int SM_CYSMSIZE = 53;
constexpr int SM_CXMENUSIZE = 54;
constexpr int SM_CYMENUSIZE = 55;
constexpr int SM_CXMINIMIZED = 57;
constexpr int SM_CYMINIMIZED = 58;
constexpr int SM_CXMAXTRACK = 59;
constexpr int SM_CYMAXTRACK = 60;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_MOUSEWHEELPRESENT = 75;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;
constexpr int SM_SAMEDISPLAYFORMAT = 81;
constexpr int SM_CXFOCUSBORDER = 83;
constexpr int SM_CYFOCUSBORDER = 84;
constexpr int SM_CXPADDEDBORDER = 92;
constexpr int SM_REMOTESESSION = 0x1000;

int GetSystemMetrics(int index);

constexpr UINT SPI_GETDRAGFULLWINDOWS = 0x0026;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_GETHIGHCONTRAST = 0x0042;
constexpr UINT SPI_GETANIMATION = 0x0048;
constexpr UINT SPI_GETFONTSMOOTHING = 0x004A;
constexpr UINT SPI_GETMOUSEHOVERWIDTH = 0x0062;
constexpr UINT SPI_GETMOUSEHOVERHEIGHT = 0x0064;
constexpr UINT SPI_GETMOUSEHOVERTIME = 0x0066;
constexpr UINT SPI_GETSCREENSAVERRUNNING = 0x0072;
constexpr UINT SPI_GETMENUANIMATION = 0x1002;
constexpr UINT SPI_GETKEYBOARDCUES = 0x100A;
constexpr UINT SPI_GETTOOLTIPANIMATION = 0x1016;
constexpr UINT SPI_GETDROPSHADOW = 0x1024;
constexpr DWORD ERROR_INVALID_SPI_VALUE = 1439;

struct ANIMATIONINFO {
    UINT cbSize;  // sizeof(ANIMATIONINFO)
    int iMinAnimate;
};
constexpr DWORD HCF_HIGHCONTRASTON = 0x00000001;
struct HIGHCONTRASTW {
    UINT cbSize;
    DWORD dwFlags;
    LPWSTR lpszDefaultScheme;
};

BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);

using HMONITOR = struct HMONITOR__*;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;
constexpr int CCHDEVICENAME = 32;

struct MONITORINFO {
    DWORD cbSize;  // sizeof(MONITORINFO) or sizeof(MONITORINFOEXW)
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
struct MONITORINFOEXW : MONITORINFO {
    WCHAR szDevice[CCHDEVICENAME];  // "\\.\DISPLAY1"...
};

HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags);
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
using MONITORENUMPROC = BOOL (*)(HMONITOR, HDC, LPRECT, LPARAM);
BOOL EnumDisplayMonitors(HDC dc, LPCRECT clip, MONITORENUMPROC callback, LPARAM data);
