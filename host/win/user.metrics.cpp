// System metrics, interface settings and monitors of the Windows stand-in.
#include "host/win/user.metrics.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/user.internal.h"
#include "host/win/user.position.h"

namespace {

// name is the key that MetricOverride looks up. value is used when no override is set.
struct Metric {
    int index;
    const char* name;
    int value;
};

// GetSystemMetrics searches this table before anything else. An index listed here is therefore
// never derived from the monitors, even when an override is absent.
constexpr Metric kMetrics[] = {
    {SM_CXVSCROLL, "cxVScroll", 17},     {SM_CYHSCROLL, "cyHScroll", 17},     {SM_CYCAPTION, "cyCaption", 19},
    {SM_CXBORDER, "cxBorder", 1},        {SM_CYBORDER, "cyBorder", 1},        {SM_CXDLGFRAME, "cxDlgFrame", 3},
    {SM_CYDLGFRAME, "cyDlgFrame", 3},    {SM_CYVTHUMB, "cyVThumb", 16},       {SM_CXHTHUMB, "cxHThumb", 16},
    {SM_CXICON, "cxIcon", 32},           {SM_CYICON, "cyIcon", 32},           {SM_CXCURSOR, "cxCursor", 32},
    {SM_CYCURSOR, "cyCursor", 32},       {SM_CYMENU, "cyMenu", 19},           {SM_MOUSEPRESENT, "mousePresent", 1},
    {SM_CYVSCROLL, "cyVScroll", 17},     {SM_CXHSCROLL, "cxHScroll", 17},     {SM_SWAPBUTTON, "swapButton", 0},
    {SM_CXMIN, "cxMin", 112},            {SM_CYMIN, "cyMin", 27},             {SM_CXSIZE, "cxSize", 18},
    {SM_CYSIZE, "cySize", 18},           {SM_CXFRAME, "cxFrame", 4},          {SM_CYFRAME, "cyFrame", 4},
    {SM_CXMINTRACK, "cxMinTrack", 112},  {SM_CYMINTRACK, "cyMinTrack", 27},   {SM_CXDOUBLECLK, "cxDoubleClk", 4},
    {SM_CYDOUBLECLK, "cyDoubleClk", 4},  {SM_CMOUSEBUTTONS, "cMouseButtons", 3}, {SM_CXEDGE, "cxEdge", 2},
    {SM_CYEDGE, "cyEdge", 2},            {SM_CXSMICON, "cxSmIcon", 16},       {SM_CYSMICON, "cySmIcon", 16},
    {SM_CYSMCAPTION, "cySmCaption", 16}, {SM_CXSMSIZE, "cxSmSize", 12},       {SM_CYSMSIZE, "cySmSize", 15},
    {SM_CXMENUSIZE, "cxMenuSize", 18},   {SM_CYMENUSIZE, "cyMenuSize", 18},   {SM_CXMINIMIZED, "cxMinimized", 160},
    {SM_CYMINIMIZED, "cyMinimized", 24}, {SM_CXDRAG, "cxDrag", 4},            {SM_CYDRAG, "cyDrag", 4},
    {SM_CXMENUCHECK, "cxMenuCheck", 13}, {SM_CYMENUCHECK, "cyMenuCheck", 13}, {SM_MOUSEWHEELPRESENT, "mouseWheelPresent", 1},
    {SM_SAMEDISPLAYFORMAT, "sameDisplayFormat", 1}, {SM_CXFOCUSBORDER, "cxFocusBorder", 1},
    {SM_CYFOCUSBORDER, "cyFocusBorder", 1}, {SM_CXPADDEDBORDER, "cxPaddedBorder", 0}, {SM_REMOTESESSION, "remoteSession", 0},
};

// Returns a copy of the settings, so each caller works on one consistent snapshot.
sim::DisplaySettings Display() { return sim::Machine::Current().State<sim::Display>().Settings(); }

RECT ToRect(const sim::DisplayRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Monitor index i maps to 0x00010001 + 2i. Index 1 gives 0x00010003.
HMONITOR Handle(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x00010001 + index * 2)); }

// Undoes Handle. Values below the base, or at an odd distance from it, are rejected. With 2
// monitors, 0x00010003 gives 1, while 0x00010002 and 0x00010005 give nothing.
std::optional<size_t> IndexOf(HMONITOR monitor, size_t count) {
    auto value = reinterpret_cast<uintptr_t>(monitor);
    if (value < 0x00010001 || (value - 0x00010001) % 2) return std::nullopt;
    size_t index = (value - 0x00010001) / 2;
    return index < count ? std::optional<size_t>(index) : std::nullopt;
}

// The distance between two rectangles (0 when they meet).
int64_t Distance(const RECT& a, const RECT& b) {
    // The result is the squared gap, which callers only compare, so it orders monitors the same
    // way a true distance would. Overlapping rectangles give 0. For a = {0,0,10,10} and b =
    // {20,0,30,10}: dx = 20 - 10 + 1 = 11 and dy = 0, giving 121.
    int64_t dx = std::max<int64_t>({0, int64_t{b.left} - a.right + 1, int64_t{a.left} - b.right + 1});
    int64_t dy = std::max<int64_t>({0, int64_t{b.top} - a.bottom + 1, int64_t{a.top} - b.bottom + 1});
    return dx * dx + dy * dy;
}

// The monitor with the largest intersection area wins, and ties go to the earlier monitor. With no
// overlap, MONITOR_DEFAULTTOPRIMARY gives index 0, and MONITOR_DEFAULTTONEAREST gives the smallest
// Distance, with ties going to the earlier monitor. Any other flag gives null.
HMONITOR FromRect(const RECT& rect, DWORD flags) {
    sim::DisplaySettings display = Display();
    size_t best = 0;
    int64_t bestArea = 0;
    for (size_t i = 0; i < display.monitors.size(); ++i) {
        RECT bounds = ToRect(display.monitors[i].bounds), common;
        if (IntersectRect(&common, &bounds, &rect)) {
            int64_t area = int64_t{common.right - common.left} * (common.bottom - common.top);
            if (area > bestArea) bestArea = area, best = i;
        }
    }
    if (bestArea > 0) return Handle(best);
    if (flags == MONITOR_DEFAULTTOPRIMARY) return Handle(0);
    if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
    int64_t nearest = INT64_MAX;
    for (size_t i = 0; i < display.monitors.size(); ++i) {
        int64_t d = Distance(ToRect(display.monitors[i].bounds), rect);
        if (d < nearest) nearest = d, best = i;
    }
    return Handle(best);
}

// The caller has already checked that out is not null.
BOOL UserMetricsAnswer(PVOID out, BOOL value) {
    *static_cast<BOOL*>(out) = value;
    return TRUE;
}

}  // namespace

// Recursive calls to GetSystemMetrics go through overrides as well. A caption override of 25 with
// a work height of 1040 makes SM_CYFULLSCREEN 1015. The derived cases need at least one monitor,
// since primary is front(). Unknown indices give 0.
int GetSystemMetrics(int index) {
    sim::Display& display = sim::Machine::Current().State<sim::Display>();
    for (const Metric& m : kMetrics)
        if (m.index == index) return display.MetricOverride(m.name).value_or(m.value);
    sim::DisplaySettings settings = display.Settings();
    const sim::Monitor& primary = settings.monitors.front();
    const sim::DisplayRect all = sim::VirtualScreen(settings);
    const int left = all.left, top = all.top, right = all.right, bottom = all.bottom;
    switch (index) {
    case SM_CXSCREEN: return primary.bounds.Width();
    case SM_CYSCREEN: return primary.bounds.Height();
    case SM_CXFULLSCREEN: return primary.work.Width();
    case SM_CYFULLSCREEN: return primary.work.Height() - GetSystemMetrics(SM_CYCAPTION);
    // With a work width of 1920 and the default frame of 4, SM_CXMAXIMIZED is 1920 + 8 = 1928.
    case SM_CXMAXIMIZED: return primary.work.Width() + 2 * GetSystemMetrics(SM_CXFRAME);
    case SM_CYMAXIMIZED: return primary.work.Height() + 2 * GetSystemMetrics(SM_CYFRAME);
    case SM_XVIRTUALSCREEN: return left;
    case SM_YVIRTUALSCREEN: return top;
    case SM_CXVIRTUALSCREEN: return right - left;
    case SM_CYVIRTUALSCREEN: return bottom - top;
    case SM_CXMAXTRACK: return right - left + 12;
    case SM_CYMAXTRACK: return bottom - top + 12;
    case SM_CMONITORS: return static_cast<int>(settings.monitors.size());
    default: return 0;
    }
}

// Only out is read; the second and fourth parameters are ignored. Every answer needs a non-null
// out. Unknown actions fail with ERROR_INVALID_SPI_VALUE.
BOOL SystemParametersInfoW(UINT action, UINT, PVOID out, UINT) {
    sim::Display& display = sim::Machine::Current().State<sim::Display>();
    auto flag = [&](const char* name) {
        if (!out) return hostwin::FailUser(ERROR_INVALID_PARAMETER);
        return UserMetricsAnswer(out, display.Flag(name) ? TRUE : FALSE);
    };
    switch (action) {
    case SPI_GETWORKAREA:
        if (!out) return hostwin::FailUser(ERROR_INVALID_PARAMETER);
        *static_cast<RECT*>(out) = ToRect(display.Settings().monitors.front().work);
        return TRUE;
    case SPI_GETSCREENSAVERRUNNING:
        if (!out) return hostwin::FailUser(ERROR_INVALID_PARAMETER);
        return UserMetricsAnswer(out, display.Settings().screenSaverRunning ? TRUE : FALSE);
    case SPI_GETANIMATION: {
        auto* info = static_cast<ANIMATIONINFO*>(out);
        // The cbSize check means a structure with the wrong size is refused rather than filled.
        if (!info || info->cbSize != sizeof(ANIMATIONINFO)) return hostwin::FailUser(ERROR_INVALID_PARAMETER);
        info->iMinAnimate = display.Flag("animation") ? 1 : 0;
        return TRUE;
    }
    case SPI_GETHIGHCONTRAST: {
        auto* info = static_cast<HIGHCONTRASTW*>(out);
        if (!info || info->cbSize != sizeof(HIGHCONTRASTW)) return hostwin::FailUser(ERROR_INVALID_PARAMETER);
        info->dwFlags = display.Flag("highContrast") ? HCF_HIGHCONTRASTON : 0;
        info->lpszDefaultScheme = nullptr;
        return TRUE;
    }
    case SPI_GETMENUANIMATION: return flag("menuAnimation");
    case SPI_GETTOOLTIPANIMATION: return flag("tooltipAnimation");
    case SPI_GETDROPSHADOW: return flag("dropShadow");
    case SPI_GETKEYBOARDCUES: return flag("keyboardCues");
    case SPI_GETFONTSMOOTHING: return flag("fontSmoothing");
    case SPI_GETDRAGFULLWINDOWS: return flag("dragFullWindows");
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
    case SPI_GETMOUSEHOVERTIME:
        if (!out) return hostwin::FailUser(ERROR_INVALID_PARAMETER);
        *static_cast<UINT*>(out) = action == SPI_GETMOUSEHOVERTIME ? 400 : 4;
        return TRUE;
    default:
        return hostwin::FailUser(ERROR_INVALID_SPI_VALUE);
    }
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    // A point counts as the 1 by 1 rectangle at that point, so it can intersect a monitor's
    // bounds.
    RECT r{point.x, point.y, point.x + 1, point.y + 1};
    return FromRect(r, flags);
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
    if (!rect) return nullptr;
    RECT r = *rect;
    // An empty rectangle such as {5,5,5,5} becomes {5,5,6,6}.
    if (r.right <= r.left) r.right = r.left + 1;  // an empty rectangle counts as its corner
    if (r.bottom <= r.top) r.bottom = r.top + 1;
    return FromRect(r, flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
    // A minimised window counts where it is restored to. Its record is read directly: the placement
    // asks for the window's monitor itself (for its workspace offset).
    std::optional<RECT> restored;
    if (IsIconic(window)) {
        auto data = hostwin::Data();
        std::lock_guard lock(data->mutex);
        if (const hostwin::WindowRecord* record = data->Find(window)) restored = record->normal;
    }
    RECT rect{};
    if (restored) {
        rect = *restored;
    } else if (!GetWindowRect(window, &rect)) {
        // A window that cannot be found gives null only with MONITOR_DEFAULTTONULL. Any other flag
        // gives the primary monitor's handle.
        return flags == MONITOR_DEFAULTTONULL ? nullptr : Handle(0);
    }
    return MonitorFromRect(&rect, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
    // Either structure size is accepted. Only the larger one receives the device name.
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW)))
        return hostwin::FailUser(ERROR_INVALID_PARAMETER);
    sim::DisplaySettings display = Display();
    auto index = IndexOf(monitor, display.monitors.size());
    if (!index) return hostwin::FailUser(ERROR_INVALID_HANDLE);
    info->rcMonitor = ToRect(display.monitors[*index].bounds);
    info->rcWork = ToRect(display.monitors[*index].work);
    info->dwFlags = *index == 0 ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(MONITORINFOEXW)) {
        // Index 0 gives "\\.\DISPLAY1". The buffer is zero-filled before the copy, so the name
        // ends with a NUL.
        std::string name = "\\\\.\\DISPLAY" + std::to_string(*index + 1);
        auto* ex = static_cast<MONITORINFOEXW*>(info);
        std::fill(std::begin(ex->szDevice), std::end(ex->szDevice), 0);
        std::copy(name.begin(), name.end(), ex->szDevice);
    }
    return TRUE;
}

// The device context is ignored and the callback always receives nullptr for it. Each call gets
// the monitor's bounds cut down to clip, and monitors that miss clip are skipped. A FALSE from the
// callback stops the walk, and the function still returns TRUE.
BOOL EnumDisplayMonitors(HDC, LPCRECT clip, MONITORENUMPROC callback, LPARAM data) {
    if (!callback) return hostwin::FailUser(ERROR_INVALID_PARAMETER);
    sim::DisplaySettings display = Display();
    for (size_t i = 0; i < display.monitors.size(); ++i) {
        RECT bounds = ToRect(display.monitors[i].bounds), part = bounds;
        if (clip && !IntersectRect(&part, &bounds, clip)) continue;
        if (!callback(Handle(i), nullptr, &part, data)) break;
    }
    return TRUE;
}
