/*
 * Answers a few operating-system questions: whether a screen saver or a full-screen window is in
 * front, monitor work areas, and where the notification area is. Each work-area query goes either
 * through WorkAreaOf or through the SPI_GETWORKAREA fallback in GetPrimaryWorkArea, and both apply
 * ApplyWorkAreaOverrides, so every answer carries the framework's width and height overrides
 * exactly once. GetNotificationAreaRect tries its sources from the most exact to the least and
 * ends in the primary work area, so it always fills the rectangle.
 */
#include "sui/win/core/SystemHelpers.h"

#include "host/win/appbar.h"
#include "host/win/user.focus.h"
#include "host/win/user.metrics.h"
#include "host/win/user.position.h"
#include "host/win/windows.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/WindowHelpers.h"

namespace {

// The caption and the sizing frame: a window with either is not full screen.
constexpr DWORD kFrameStyles = WS_CAPTION | WS_THICKFRAME;

// Returns false for a null monitor or a failed query and leaves *rect untouched, so callers can
// fall back to the primary work area. On success the overrides are applied here, so callers must
// not apply them again.
bool WorkAreaOf(HMONITOR monitor, RECT* rect) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return false;
    *rect = info.rcWork;
    ApplyWorkAreaOverrides(rect);
    return true;
}

// The first child of a window with that class name.
HWND FindChildOfClass(HWND parent, const WCHAR* className) {
    // Walks only the direct children, in z order from the top; grandchildren are not searched.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[64] = {};
        // The buffer holds 63 characters plus the terminator, and longer class names come back
        // truncated. The comparison ignores case.
        if (GetClassNameW(child, name, 64) && StringsEqualNoCase(name, className)) return child;
    }
    return nullptr;
}

}  // namespace

bool IsScreenSaverOrFullScreenForeground() {
    BOOL saverRunning = FALSE;
    // A failed query counts as no screen saver, and the foreground test still runs.
    if (SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &saverRunning, 0) && saverRunning) return true;
    HWND foreground = GetForegroundWindow();
    RECT window{}, desktop{};
    if (!foreground || !GetWindowRect(foreground, &window)) return false;
    GetWindowRect(GetDesktopWindow(), &desktop);
    // Only an exact match with the desktop window's rectangle counts; a window one pixel larger or
    // smaller is not full screen.
    if (!EqualRect(&window, &desktop)) return false;
    auto style = static_cast<DWORD>(GetWindowLongW(foreground, GWL_STYLE));
    // A style of 0 is GetWindowLongW's failure value, so it is never taken as full screen.
    return style != 0 && (style & kFrameStyles) == 0;
}

void GetWorkAreaForWindow(HWND window, RECT* rect) {
    if (!WorkAreaOf(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), rect)) GetPrimaryWorkArea(rect);
}

void GetWorkAreaForPoint(int x, int y, RECT* rect) {
    if (!WorkAreaOf(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), rect)) GetPrimaryWorkArea(rect);
}

void GetPrimaryWorkArea(RECT* rect) {
    // On failure the area becomes empty at the origin before the overrides. For example, a width
    // override of 800 then yields {0, 0, 800, 0}.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, rect, 0)) *rect = RECT{};
    ApplyWorkAreaOverrides(rect);
}

void ApplyWorkAreaOverrides(RECT* rect) {
    // Example: the area {100, 0, 1380, 1040} with a width override of 1024 becomes {100, 0, 1124,
    // 1040}. An override can also widen the area, and 0 or a negative value leaves that side
    // alone.
    if (int width = SuiGetWorkAreaWidthOverride(); width > 0) rect->right = rect->left + width;
    if (int height = SuiGetWorkAreaHeightOverride(); height > 0) rect->bottom = rect->top + height;
}

void GetNotificationAreaRect(RECT* rect) {
    HWND tray = FindWindowW(u"Shell_TrayWnd", nullptr);
    // The notification window's own rectangle is exact, so it wins whenever both the tray and its
    // child exist.
    if (HWND notify = tray ? FindChildOfClass(tray, u"TrayNotifyWnd") : nullptr; notify && GetWindowRect(notify, rect))
        return;
    APPBARDATA taskbar{};
    taskbar.cbSize = sizeof taskbar;
    if (SHAppBarMessage(ABM_GETTASKBARPOS, &taskbar)) {
        const RECT& t = taskbar.rc;
        // A vertical taskbar gives a band across its width near the bottom end: rc {0, 0, 60,
        // 1040} gives {0, 940, 60, 1024}. A horizontal one gives a band near the right end over
        // its full height: rc {0, 1040, 1920, 1080} gives {1820, 1040, 1904, 1080}.
        if (taskbar.uEdge == ABE_LEFT || taskbar.uEdge == ABE_RIGHT) *rect = RECT{t.left, t.bottom - 100, t.right, t.bottom - 16};
        else *rect = RECT{t.right - 100, t.top, t.right - 16, t.bottom};
        return;
    }
    if (tray && GetWindowRect(tray, rect)) {
        // Keeps at most 150 by 30 pixels at the bottom-right corner of the tray window.
        if (rect->right - rect->left > 150) rect->left = rect->right - 150;
        if (rect->bottom - rect->top > 30) rect->top = rect->bottom - 30;
        return;
    }
    // This is the last resort: a 150 by 30 block in the bottom-right corner of the primary work
    // area, with the overrides included.
    RECT work{};
    GetPrimaryWorkArea(&work);
    *rect = RECT{work.right - 150, work.bottom - 30, work.right, work.bottom};
}

void UnregisterClassAtShutdown(void* atomVariable) {
    auto* atom = static_cast<ATOM*>(atomVariable);
    // A null pointer or an atom of 0 means there is nothing to unregister. Because the atom is
    // cleared afterwards, a second call does nothing.
    if (!atom || *atom == 0) return;
    UnregisterClassAtom(*atom);
    *atom = 0;
}
