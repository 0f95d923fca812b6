// Window positions of the Windows stand-in: rectangles, SetWindowPos and ShowWindow with their
// messages, z-order, minimising and maximising, placement, window regions and window relations.
#include "host/win/user.position.h"

#include <algorithm>

#include "host/win/gdi.internal.h"
#include "host/win/gdi.regions.h"
#include "host/win/user.focus.h"
#include "host/win/user.internal.h"
#include "host/win/user.metrics.h"

namespace hostwin {

namespace {

// The handle GetDesktopWindow and GA_PARENT return. GetWindowRect, GetClientRect and
// MapWindowPoints test for it before looking up a window record.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00010010));

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// An unknown handle counts as not topmost.
bool Topmost(WindowData& data, HWND window) {
    WindowRecord* record = data.Find(window);
    return record && (record->exStyle & WS_EX_TOPMOST);
}

// Places a window in its siblings' z-order (caller holds the lock).
void PlaceLocked(WindowData& data, HWND window, HWND after, bool withOwned) {
    // The caller holds the lock, and index 0 is the top of the z-order. The window is removed
    // first, so every index refers to the list without it.
    WindowRecord* record = data.Find(window);
    if (!record) return;
    std::vector<HWND>* siblings = data.SiblingsOf(*record);
    if (!siblings) return;
    std::erase(*siblings, window);
    // Children have no bands. HWND_BOTTOM places the window last. HWND_TOP, HWND_TOPMOST and
    // HWND_NOTOPMOST place it first. A named sibling places it just below that sibling, and an
    // unknown sibling places it first.
    if (record->Child()) {
        size_t at = 0;
        if (after == HWND_BOTTOM) {
            at = siblings->size();
        } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
            auto it = std::find(siblings->begin(), siblings->end(), after);
            at = it == siblings->end() ? 0 : static_cast<size_t>(it - siblings->begin()) + 1;
        }
        siblings->insert(siblings->begin() + static_cast<ptrdiff_t>(at), window);
        return;
    }
    // For top-level windows, HWND_TOPMOST sets WS_EX_TOPMOST, while HWND_NOTOPMOST and HWND_BOTTOM
    // clear it, before the band is chosen.
    if (after == HWND_TOPMOST) record->exStyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST || after == HWND_BOTTOM) record->exStyle &= ~WS_EX_TOPMOST;
    const bool topmost = (record->exStyle & WS_EX_TOPMOST) != 0;
    // Topmost windows lead the list. A topmost window's band runs from 0 to the count of leading
    // topmost windows; another window's band runs from that count to the end.
    auto bandStart = [&] {
        size_t i = 0;
        if (!topmost)
            while (i < siblings->size() && Topmost(data, (*siblings)[i])) ++i;
        return i;
    };
    auto bandEnd = [&] {
        size_t i = 0;
        while (i < siblings->size() && Topmost(data, (*siblings)[i])) ++i;
        return topmost ? i : siblings->size();
    };
    size_t at;
    if (after == HWND_BOTTOM) {
        at = siblings->size();
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        at = bandStart();
    } else {
        auto it = std::find(siblings->begin(), siblings->end(), after);
        at = it == siblings->end() ? bandStart() : static_cast<size_t>(it - siblings->begin()) + 1;
        // With siblings [T1, T2, A, B], where T1 and T2 are topmost, a plain window placed after
        // T1 gets index 1. Clamping raises it to 2, giving [T1, T2, W, A, B].
        at = std::clamp(at, bandStart(), bandEnd());
    }
    // An owned window never sinks below its owner.
    if (record->owner) {
        auto owner = std::find(siblings->begin(), siblings->end(), record->owner);
        if (owner != siblings->end()) at = std::min(at, static_cast<size_t>(owner - siblings->begin()));
    }
    siblings->insert(siblings->begin() + static_cast<ptrdiff_t>(at), window);
    if (!withOwned) return;
    // The owned windows come along, just above it, in their own order.
    std::vector<HWND> owned;
    for (HWND other : *siblings) {
        for (HWND o = other; o;) {
            WindowRecord* r = data.Find(o);
            if (!r) break;
            if (r->owner == window) {
                owned.push_back(other);
                break;
            }
            o = r->owner;
        }
    }
    for (HWND o : owned) std::erase(*siblings, o);
    auto self = std::find(siblings->begin(), siblings->end(), window);
    siblings->insert(self, owned.begin(), owned.end());
}

// Uses the work area of the monitor nearest the normal rectangle. The maximized width is the work
// area's width plus the left and right insets, so 1920 with 4-pixel insets gives 1928, and the
// position is pulled back by the left inset so the frame lies just past the work area's edge. When
// GetMonitorInfoW fails, the work area stays empty. Track sizes come from GetSystemMetrics.
MINMAXINFO DefaultMinMax(WindowData& data, const WindowRecord& record) {
    RECT insets = FrameInsets(record.style, record.exStyle, false);
    RECT work{0, 0, 0, 0};
    HMONITOR monitor = MonitorFromRect(&record.normal, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{sizeof info, {}, {}, 0};
    if (GetMonitorInfoW(monitor, &info)) work = info.rcWork;
    MINMAXINFO minMax{};
    minMax.ptMaxSize = POINT{Width(work) + insets.left + insets.right, Height(work) + insets.left + insets.right};
    minMax.ptMaxPosition = POINT{-insets.left, -insets.left};
    minMax.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    minMax.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    (void)data;
    return minMax;
}

// Applies a position (caller holds the lock); sets the WM_WINDOWPOSCHANGED flags of what the
// client area kept and collects the threads whose windows wait for painting.
void ApplyLocked(WindowData& data, WINDOWPOS& pos, std::vector<DWORD>& wake) {
    // The caller holds the lock. The old rectangle, client area and visibility are kept before
    // anything changes. They are compared afterwards to set SWP_NOCLIENTSIZE and SWP_NOCLIENTMOVE,
    // to choose what to invalidate and to find what a child uncovered in its parent.
    WindowRecord* record = data.Find(pos.hwnd);
    if (!record) return;
    const RECT oldRect = record->rect;
    const RECT oldClient = data.ClientInWindow(*record);
    const POINT oldClientAt{oldRect.left + oldClient.left, oldRect.top + oldClient.top};
    const bool wasVisible = record->Visible();
    if (!(pos.flags & SWP_NOZORDER)) PlaceLocked(data, pos.hwnd, pos.hwndInsertAfter, !(pos.flags & SWP_NOOWNERZORDER));
    record = data.Find(pos.hwnd);
    if (pos.flags & SWP_SHOWWINDOW) record->style |= WS_VISIBLE;
    if (pos.flags & SWP_HIDEWINDOW) record->style &= ~WS_VISIBLE;
    // A negative width or height becomes 0, so cx of -5 gives a zero-wide rectangle.
    record->rect = RECT{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    // The normal rectangle follows the window only while it is neither minimized nor maximized.
    // ShowWindow sets those styles before calling SetWindowPos, so the restore rectangle survives.
    if (!(record->style & (WS_MINIMIZE | WS_MAXIMIZE))) record->normal = record->rect;
    SizeSurfaceLocked(data, *record);
    const RECT newClient = data.ClientInWindow(*record);
    const POINT newClientAt{record->rect.left + newClient.left, record->rect.top + newClient.top};
    // DefPositionMessage sends WM_SIZE only without SWP_NOCLIENTSIZE and WM_MOVE only without
    // SWP_NOCLIENTMOVE. SetWindowPos strips the caller's copies of both flags, so only these lines
    // set them.
    if (Width(newClient) == Width(oldClient) && Height(newClient) == Height(oldClient)) pos.flags |= SWP_NOCLIENTSIZE;
    if (newClientAt.x == oldClientAt.x && newClientAt.y == oldClientAt.y) pos.flags |= SWP_NOCLIENTMOVE;
    const bool sized = Width(record->rect) != Width(oldRect) || Height(record->rect) != Height(oldRect);
    const bool moved = record->rect.left != oldRect.left || record->rect.top != oldRect.top;
    const bool visible = record->Visible();
    const RECT client = data.ClientRect(*record);
    if (visible && !(pos.flags & SWP_NOREDRAW)) {
        // A newly shown window, or one with SWP_FRAMECHANGED, gets its frame and whole client area
        // invalidated with erase.
        if (!wasVisible || (pos.flags & SWP_FRAMECHANGED)) {
            record->frame = true;
            InvalidateLocked(data, pos.hwnd, raster::Region(raster::Rect{0, 0, client.right, client.bottom}), true, Children::Unclipped, wake);
        } else if (sized || (record->Child() && moved)) {
            record->frame = true;
            UINT classStyle = record->windowClass->info.style;
            bool whole = record->Child() || (classStyle & (CS_HREDRAW | CS_VREDRAW));
            raster::Region area(raster::Rect{0, 0, client.right, client.bottom});
            if (!whole) area = area.Subtract(raster::Region(raster::Rect{0, 0, Width(oldClient), Height(oldClient)}));
            InvalidateLocked(data, pos.hwnd, area, true, Children::Unclipped, wake);
        }
    }
    // What a moved, sized, shown or hidden child uncovered of its parent.
    if (record->Child() && (wasVisible || visible) && (sized || moved || wasVisible != visible)) {
        if (WindowRecord* parent = data.Find(record->parent)) {
            raster::Region uncovered = wasVisible ? raster::Region(raster::Rect{oldRect.left, oldRect.top, oldRect.right, oldRect.bottom})
                                                  : raster::Region();
            if (visible) uncovered = uncovered.Subtract(raster::Region(raster::Rect{record->rect.left, record->rect.top,
                                                                                    record->rect.right, record->rect.bottom}));
            if (!uncovered.Empty()) InvalidateLocked(data, parent->handle, uncovered, true, Children::None, wake);
        }
    }
}

// Converts from one window's client space to another's, with null standing for the screen. A
// from-origin of (100,50) and a to-origin of (20,10) give (80,40).
POINT UserPositionOffset(WindowData& data, HWND from, HWND to) {
    POINT a = from ? data.ClientOrigin(from) : POINT{0, 0};
    POINT b = to ? data.ClientOrigin(to) : POINT{0, 0};
    return POINT{a.x - b.x, a.y - b.y};
}

}  // namespace

// The edge borders add to each other, then exactly one of thick frame, dialog frame or plain
// border is added, the same on all four sides. A full WS_CAPTION adds the caption height to the
// top, and a menu adds its height. With the table's defaults, a thick frame with a caption gives 4
// on three sides and 23 at the top, or 42 with a menu.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu) {
    int border = 0;
    if (exStyle & WS_EX_CLIENTEDGE) border += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) border += GetSystemMetrics(SM_CXBORDER);
    if (style & WS_THICKFRAME) border += GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) border += GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER) border += GetSystemMetrics(SM_CXBORDER);
    RECT insets{border, border, border, border};
    if ((style & WS_CAPTION) == WS_CAPTION)
        insets.top += GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    if (menu) insets.top += GetSystemMetrics(SM_CYMENU);
    return insets;
}

FrameLayout FrameLayoutOf(WindowData& data, const WindowRecord& record) {
    FrameLayout layout;
    // Children and windows without a full caption get an empty layout, so hit-testing finds no
    // caption parts for them.
    if (record.Child() || (record.style & WS_CAPTION) != WS_CAPTION) return layout;
    RECT insets = FrameInsets(record.style, record.exStyle, false);
    const LONG width = Width(record.rect);
    const int border = insets.left;
    const int captionHeight = insets.top - border;
    // With the table's defaults and a 400-wide window, caption is (4,4,396,22). Buttons are 16 by
    // 14 at top 6. close is (378,6,394,20), maximize (360,6,376,20) and minimize (344,6,360,20).
    // Both of the last two appear if either box style is set.
    layout.caption = RECT{border, border, width - border, border + captionHeight - 1};
    if (record.menu) layout.menuBar = RECT{border, border + captionHeight, width - border, border + captionHeight + GetSystemMetrics(SM_CYMENU)};
    if (!(record.style & WS_SYSMENU)) return layout;
    const int buttonWidth = GetSystemMetrics(SM_CXSIZE) - 2, buttonHeight = captionHeight - 5;
    const int top = border + 2;
    layout.close = RECT{layout.caption.right - 2 - buttonWidth, top, layout.caption.right - 2, top + buttonHeight};
    if (record.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
        layout.maximize = RECT{layout.close.left - 2 - buttonWidth, top, layout.close.left - 2, top + buttonHeight};
        layout.minimize = RECT{layout.maximize.left - buttonWidth, top, layout.maximize.left, top + buttonHeight};
    }
    if (!(record.exStyle & WS_EX_TOOLWINDOW)) {
        int size = GetSystemMetrics(SM_CXSMICON);
        // With a 19-pixel caption and a 16-pixel icon, iconTop = 4 + (19-1-16)/2 = 5, so the icon
        // is (6,5,22,21). Tool windows have no icon.
        int iconTop = border + (captionHeight - 1 - size) / 2;
        layout.icon = RECT{border + 2, iconTop, border + 2 + size, iconTop + size};
    }
    (void)data;
    return layout;
}

// Moves the window to the top of its band, with its owned windows just above it.
void RaiseLocked(WindowData& data, HWND window) { PlaceLocked(data, window, HWND_TOP, true); }

std::optional<LRESULT> DefPositionMessage(HWND window, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos) return 0;
        RECT client{};
        POINT at{};
        WPARAM kind = SIZE_RESTORED;
        {
            auto data = Data();
            std::lock_guard lock(data->mutex);
            WindowRecord* record = data->Find(window);
            if (!record) return 0;
            client = data->ClientRect(*record);
            RECT inWindow = data->ClientInWindow(*record);
            // The client area's origin in the coordinates of the window's rectangle, which WM_MOVE
            // reports. MAKELONG keeps only 16 bits of each coordinate.
            at = POINT{record->rect.left + inWindow.left, record->rect.top + inWindow.top};
            kind = (record->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (record->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        }
        if (!(pos->flags & SWP_NOCLIENTMOVE))
            SendMessageW(window, WM_MOVE, 0, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(at.x), static_cast<WORD>(at.y))));
        if (!(pos->flags & SWP_NOCLIENTSIZE))
            SendMessageW(window, WM_SIZE, kind,
                         static_cast<LPARAM>(MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom))));
        return 0;
    }
    case WM_WINDOWPOSCHANGING:
    case WM_GETMINMAXINFO:
    case WM_NCCALCSIZE:
    case WM_SHOWWINDOW:
        return 0;
    case WM_NCHITTEST: {
        // Each half of lParam is read as a signed 16-bit value, so negative screen coordinates
        // keep their sign.
        POINT point{static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam))), static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)))};
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record) return HTNOWHERE;
        POINT origin = data->WindowOrigin(window);
        POINT p{point.x - origin.x, point.y - origin.y};
        RECT whole{0, 0, Width(record->rect), Height(record->rect)};
        // The point is now in window coordinates, which is also how the window region is tested.
        if (!PtInRect(&whole, p) || (record->shape && !record->shape->Contains(p.x, p.y))) return HTNOWHERE;
        RECT client = data->ClientInWindow(*record);
        if (PtInRect(&client, p)) return HTCLIENT;
        FrameLayout layout = FrameLayoutOf(*data, *record);
        if (PtInRect(&layout.close, p)) return HTCLOSE;
        if (PtInRect(&layout.maximize, p)) return HTMAXBUTTON;
        if (PtInRect(&layout.minimize, p)) return HTMINBUTTON;
        if (PtInRect(&layout.icon, p)) return HTSYSMENU;
        if (PtInRect(&layout.caption, p)) return HTCAPTION;
        if (PtInRect(&layout.menuBar, p)) return HTMENU;
        // Resize zones exist only for sizable windows that are neither minimized nor maximized. An
        // edge is the side of the client area the point lies beyond, except that top uses the
        // frame inset because the caption lies in between. A corner also needs the point within
        // caption-height pixels of that corner. For a 400x300 window, (2,10) gives HTTOPLEFT and
        // (2,150) gives HTLEFT.
        if ((record->style & WS_THICKFRAME) && !(record->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
            const int corner = GetSystemMetrics(SM_CYCAPTION);
            bool left = p.x < client.left, right = p.x >= client.right, top = p.y < FrameInsets(record->style, 0, false).left,
                 bottom = p.y >= client.bottom;
            bool nearLeft = p.x < corner, nearRight = p.x >= whole.right - corner;
            bool nearTop = p.y < corner, nearBottom = p.y >= whole.bottom - corner;
            if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
            if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
            if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
            if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
            if (left) return HTLEFT;
            if (right) return HTRIGHT;
            if (top) return HTTOP;
            if (bottom) return HTBOTTOM;
        }
        return HTBORDER;
    }
    default:
        return std::nullopt;
    }
}

}  // namespace hostwin

using namespace hostwin;

// Reports screen coordinates: WindowOrigin plus the stored size. The desktop handle gives the
// screen size at (0,0).
BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (!rect) return FailUser(ERROR_INVALID_PARAMETER);
    if (window == kDesktop) {
        *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->FindOrFail(window);
    if (!record) return FALSE;
    POINT origin = data->WindowOrigin(window);
    *rect = RECT{origin.x, origin.y, origin.x + Width(record->rect), origin.y + Height(record->rect)};
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (!rect) return FailUser(ERROR_INVALID_PARAMETER);
    if (window == kDesktop) return GetWindowRect(window, rect);
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->FindOrFail(window);
    if (!record) return FALSE;
    *rect = data->ClientRect(*record);
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// Grows the rectangle by FrameInsets. A client of (0,0,300,200) with a thick frame and caption
// becomes (-4,-23,304,204) with the table's defaults.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FailUser(ERROR_INVALID_PARAMETER);
    RECT insets = FrameInsets(style, exStyle, menu != FALSE);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return TRUE;
}

namespace {
// Moves a point by a window's client origin, forwards (+1) or back (-1).
BOOL ShiftByClientOrigin(HWND window, LPPOINT point, int direction) {
    if (!point) return FALSE;
    auto data = Data();
    std::lock_guard lock(data->mutex);
    if (!data->Find(window)) return FailUser(ERROR_INVALID_WINDOW_HANDLE);
    POINT origin = data->ClientOrigin(window);
    point->x += direction * origin.x;
    point->y += direction * origin.y;
    return TRUE;
}
}  // namespace

BOOL ClientToScreen(HWND window, LPPOINT point) { return ShiftByClientOrigin(window, point, +1); }
BOOL ScreenToClient(HWND window, LPPOINT point) { return ShiftByClientOrigin(window, point, -1); }

// The desktop handle and null both stand for the screen. The return value packs the x offset in
// the low word and the y offset in the high word. Setting ERROR_SUCCESS lets a zero result be told
// apart from failure. A null points array or a zero count still returns the offset.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    if (from == kDesktop) from = nullptr;
    if (to == kDesktop) to = nullptr;
    if ((from && !data->Find(from)) || (to && !data->Find(to))) return FailUser(ERROR_INVALID_WINDOW_HANDLE);
    POINT offset = UserPositionOffset(*data, from, to);
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += offset.x;
        points[i].y += offset.y;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<int>(MAKELONG(static_cast<WORD>(offset.x), static_cast<WORD>(offset.y)));
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    auto data = Data();
    // Caller-supplied SWP_NOCLIENTSIZE and SWP_NOCLIENTMOVE are dropped, because ApplyLocked
    // recomputes them.
    WINDOWPOS pos{window, insertAfter, x, y, width, height, flags & ~(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE)};
    bool child = false;
    {
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->FindOrFail(window);
        if (!record) return FALSE;
        if (flags & SWP_NOMOVE) pos.x = record->rect.left, pos.y = record->rect.top;
        if (flags & SWP_NOSIZE) pos.cx = Width(record->rect), pos.cy = Height(record->rect);
        // Showing a visible window or hiding a hidden one loses that flag, so ApplyLocked sees no
        // visibility change and SWP_HIDEWINDOW later means a real hide.
        if (record->Visible()) pos.flags &= ~SWP_SHOWWINDOW;
        else pos.flags &= ~SWP_HIDEWINDOW;
        child = record->Child();
    }
    // The window procedure gets a pointer to pos and can change it before it is applied. No lock
    // is held while it runs.
    if (!(pos.flags & SWP_NOSENDCHANGING)) SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    std::vector<DWORD> wake;
    {
        std::lock_guard lock(data->mutex);
        ApplyLocked(*data, pos, wake);
    }
    for (DWORD thread : wake) NoteInput(thread, QS_PAINT);
    // The window may have been destroyed during WM_WINDOWPOSCHANGING; the call still reports
    // success.
    if (!IsWindow(window)) return TRUE;
    SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // A hide drops activation and focus. Any other call on a visible top-level window without
    // SWP_NOACTIVATE or WS_EX_NOACTIVATE activates it, even a plain move.
    if (pos.flags & SWP_HIDEWINDOW) {
        LoseActivationAndFocus(window);
    } else if (!child && !(pos.flags & SWP_NOACTIVATE) && IsWindowVisible(window) &&
               !(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) {
        Activate(window);
    }
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    // repaint false adds SWP_NOREDRAW, which skips this window's own invalidation but not a
    // child's uncovered area in its parent.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Returns whether the window was visible before the call. SW_HIDE on a hidden window returns FALSE
// and sends nothing. A requested state the window already has collapses to Keep. WM_SHOWWINDOW
// goes out only when a hidden window is shown. Any state change adds SWP_FRAMECHANGED, so the
// frame and whole client area are repainted.
BOOL ShowWindow(HWND window, int command) {
    auto data = Data();
    bool wasVisible = false, minimized = false, maximized = false;
    {
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->FindOrFail(window);
        if (!record) return FALSE;
        wasVisible = record->Visible();
        minimized = record->style & WS_MINIMIZE;
        maximized = record->style & WS_MAXIMIZE;
    }
    if (command == SW_HIDE) {
        if (!wasVisible) return FALSE;
        SendMessageW(window, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    enum class State { Keep, Restore, Minimize, Maximize } state = State::Keep;
    bool activate = true;
    switch (command) {
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT: state = State::Restore; break;
    case SW_SHOWNOACTIVATE: state = State::Restore, activate = false; break;
    case SW_SHOW: break;
    case SW_SHOWNA: activate = false; break;
    case SW_SHOWMINIMIZED: state = State::Minimize; break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: state = State::Minimize, activate = false; break;
    case SW_SHOWMAXIMIZED: state = State::Maximize; break;
    default: return FailUser(ERROR_INVALID_PARAMETER);
    }
    if (state == State::Restore && !minimized && !maximized) state = State::Keep;
    if ((state == State::Minimize && minimized) || (state == State::Maximize && maximized)) state = State::Keep;
    if (!wasVisible) SendMessageW(window, WM_SHOWWINDOW, TRUE, 0);
    UINT flags = SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE);
    RECT target{};
    {
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record) return wasVisible;
        target = record->rect;
        if (state != State::Keep) {
            // The normal rectangle is saved only from a restored window. Going from minimized to
            // maximized and then restoring therefore returns to the rectangle saved before the
            // minimize.
            if (!(record->style & (WS_MINIMIZE | WS_MAXIMIZE))) record->normal = record->rect;
            record->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            flags |= SWP_FRAMECHANGED | SWP_NOZORDER;
        }
        if (state == State::Restore) target = record->normal;
        if (state == State::Minimize) {
            record->style |= WS_MINIMIZE;
            // Minimized windows go to -32000 with the minimized metrics' size, 160 by 24 by
            // default.
            target = RECT{-32000, -32000, -32000 + GetSystemMetrics(SM_CXMINIMIZED), -32000 + GetSystemMetrics(SM_CYMINIMIZED)};
        }
    }
    if (state == State::Maximize) {
        MINMAXINFO minMax{};
        RECT work{};
        {
            std::lock_guard lock(data->mutex);
            WindowRecord* record = data->Find(window);
            if (!record) return wasVisible;
            minMax = DefaultMinMax(*data, *record);
        }
        // The window can change minMax. Its position is then taken relative to the work area of
        // the monitor nearest the current window, so a (0,0,1920,1040) work area and a position of
        // (-4,-4) start the window at (-4,-4).
        SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&minMax));
        MONITORINFO info{sizeof info, {}, {}, 0};
        RECT normal{};
        GetWindowRect(window, &normal);
        if (GetMonitorInfoW(MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST), &info)) work = info.rcWork;
        target = RECT{work.left + minMax.ptMaxPosition.x, work.top + minMax.ptMaxPosition.y,
                      work.left + minMax.ptMaxPosition.x + minMax.ptMaxSize.x, work.top + minMax.ptMaxPosition.y + minMax.ptMaxSize.y};
        std::lock_guard lock(data->mutex);
        // WS_MAXIMIZE is set before SetWindowPos so that ApplyLocked leaves the normal rectangle
        // unchanged.
        if (WindowRecord* record = data->Find(window)) record->style |= WS_MAXIMIZE;
    }
    SetWindowPos(window, nullptr, target.left, target.top, Width(target), Height(target), flags);
    // A minimize without activation explicitly drops activation and focus after the move.
    if (state == State::Minimize && !activate) LoseActivationAndFocus(window);
    return wasVisible;
}

BOOL BringWindowToTop(HWND window) { return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL IsWindowVisible(HWND window) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    return data->ShownLocked(window);
}

BOOL IsIconic(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_MINIMIZE) != 0; }
BOOL IsZoomed(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_MAXIMIZE) != 0; }

namespace {
// The offset of workspace coordinates from screen coordinates for a window: its monitor's work
// area's corner less the monitor's (none for tool windows and children).
POINT WorkspaceOffset(HWND window, const WindowRecord& record) {
    // A monitor at (0,0) whose work area starts at (0,40) gives (0,40). GetWindowPlacement
    // subtracts it and SetWindowPlacement adds it back, so a normal rectangle makes the round trip
    // unchanged.
    if (record.Child() || (record.exStyle & WS_EX_TOOLWINDOW)) return POINT{0, 0};
    MONITORINFO info{sizeof info, {}, {}, 0};
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return POINT{0, 0};
    return POINT{info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top};
}
}  // namespace

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) return FailUser(ERROR_INVALID_PARAMETER);
    // Only the fields WorkspaceOffset reads are copied under the lock; the offset itself is
    // computed after the lock is released.
    WindowRecord copy;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->FindOrFail(window);
        if (!record) return FALSE;
        copy.style = record->style;
        copy.exStyle = record->exStyle;
        copy.parent = record->parent;
        copy.normal = record->normal;
        copy.rect = record->rect;
    }
    POINT offset = WorkspaceOffset(window, copy);
    placement->flags = 0;
    placement->showCmd = (copy.style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (copy.style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // Minimized and maximized positions are always reported as (-1,-1), and flags as 0.
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = copy.normal;
    OffsetRect(&placement->rcNormalPosition, -offset.x, -offset.y);
    return TRUE;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) return FailUser(ERROR_INVALID_PARAMETER);
    RECT normal = placement->rcNormalPosition;
    bool restored = true;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->FindOrFail(window);
        if (!record) return FALSE;
        POINT offset = WorkspaceOffset(window, *record);
        OffsetRect(&normal, offset.x, offset.y);
        restored = !(record->style & (WS_MINIMIZE | WS_MAXIMIZE));
        // The new normal rectangle is stored in screen coordinates. A minimized or maximized
        // window keeps its current rectangle until ShowWindow restores it to this one.
        record->normal = normal;
    }
    if (restored)
        SetWindowPos(window, nullptr, normal.left, normal.top, Width(normal), Height(normal), SWP_NOZORDER | SWP_NOACTIVATE);
    // The result of ShowWindow does not affect the TRUE returned.
    ShowWindow(window, static_cast<int>(placement->showCmd));
    return TRUE;
}

// Copies the region's contents, or clears the shape for a null handle. The shape is kept in window
// coordinates, as WM_NCHITTEST and WindowFromPoint test it. After success the caller's region
// handle is deleted. With redraw set, a visible window gets its frame and whole client area
// invalidated.
int SetWindowRgn(HWND window, HRGN regionHandle, BOOL redraw) {
    std::optional<raster::Region> shape;
    if (regionHandle) {
        auto& table = gdi::TheTable();
        std::lock_guard lock(table.mutex);
        auto region = gdi::LookupAs<gdi::RegionObject>(table, regionHandle);
        if (!region) return FailUser(ERROR_INVALID_HANDLE);
        shape = region->region;
    }
    std::vector<DWORD> wake;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->FindOrFail(window);
        if (!record) return FALSE;
        record->shape = shape;
        if (redraw && record->Visible()) {
            record->frame = true;
            RECT client = data->ClientRect(*record);
            InvalidateLocked(*data, window, raster::Region(raster::Rect{0, 0, client.right, client.bottom}), true, Children::Unclipped, wake);
        }
    }
    for (DWORD thread : wake) NoteInput(thread, QS_PAINT);
    if (regionHandle) DeleteObject(regionHandle);  // the system owns the region from now on
    return TRUE;
}

// Returns ERROR when the window has no shape. Otherwise the shape is copied into the caller's
// region object and its region type returned.
int GetWindowRgn(HWND window, HRGN regionHandle) {
    std::optional<raster::Region> shape;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record) return ERROR;
        shape = record->shape;
    }
    if (!shape) return ERROR;
    auto& table = gdi::TheTable();
    std::lock_guard lock(table.mutex);
    auto region = gdi::LookupAs<gdi::RegionObject>(table, regionHandle);
    if (!region) return ERROR;
    region->region = *shape;
    return gdi::RegionType(*shape);
}

HWND GetParent(HWND window) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->FindOrFail(window);
    if (!record) return nullptr;
    // A child's parent, a popup's owner, and null for any other top-level window.
    if (record->Child()) return record->parent;
    return (record->style & WS_POPUP) ? record->owner : nullptr;
}

HWND GetAncestor(HWND window, UINT flags) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    if (!record) return nullptr;
    switch (flags) {
    // A top-level window's parent is the desktop handle.
    case GA_PARENT: return record->Child() ? record->parent : kDesktop;
    case GA_ROOT: return data->TopLevelOf(window);
    // Starts at the top-level window and follows owner links until a window has no owner.
    case GA_ROOTOWNER: {
        HWND root = data->TopLevelOf(window);
        while (WindowRecord* r = data->Find(root)) {
            if (!r->owner) break;
            root = r->owner;
        }
        return root;
    }
    default: return nullptr;
    }
}

HWND GetWindow(HWND window, UINT command) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->FindOrFail(window);
    if (!record) return nullptr;
    if (command == GW_OWNER) return record->owner;
    // Children are kept top first, so this is the topmost child.
    if (command == GW_CHILD) return record->children.empty() ? nullptr : record->children.front();
    std::vector<HWND>* siblings = data->SiblingsOf(*record);
    if (!siblings || siblings->empty()) return nullptr;
    auto self = std::find(siblings->begin(), siblings->end(), window);
    switch (command) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    // GW_HWNDNEXT is the sibling just below, and null for the last one.
    case GW_HWNDNEXT: return self == siblings->end() || self + 1 == siblings->end() ? nullptr : *(self + 1);
    case GW_HWNDPREV: return self == siblings->begin() || self == siblings->end() ? nullptr : *(self - 1);
    default: return nullptr;
    }
}

// Walks up the parent links only while each window is a child, so owner links never count.
BOOL IsChild(HWND parent, HWND window) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    for (WindowRecord* record = data->Find(window); record && record->Child(); record = data->Find(record->parent))
        if (record->parent == parent) return TRUE;
    return FALSE;
}

HWND GetDesktopWindow() { return kDesktop; }

// Scans zOrder front to back for the first visible top-level window that holds the point in its
// rectangle and shape. It then descends while the point is inside the current window's client
// area, into the first child that is visible, enabled and holds the point. A disabled child leaves
// the point with its parent.
HWND WindowFromPoint(POINT point) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    auto contains = [&](HWND window, const WindowRecord& record) {
        POINT origin = data->WindowOrigin(window);
        RECT r{origin.x, origin.y, origin.x + Width(record.rect), origin.y + Height(record.rect)};
        if (!PtInRect(&r, point)) return false;
        return !record.shape || record.shape->Contains(point.x - origin.x, point.y - origin.y);
    };
    for (HWND top : data->zOrder) {
        WindowRecord* record = data->Find(top);
        if (!record || !record->Visible() || !contains(top, *record)) continue;
        HWND found = top;
        for (bool deeper = true; deeper;) {
            deeper = false;
            WindowRecord* current = data->Find(found);
            POINT client = data->ClientOrigin(found);
            RECT area = data->ClientRect(*current);
            if (!PtInRect(&area, POINT{point.x - client.x, point.y - client.y})) break;
            for (HWND child : current->children) {
                WindowRecord* c = data->Find(child);
                if (c && c->Visible() && !(c->style & WS_DISABLED) && contains(child, *c)) {
                    found = child;
                    deeper = true;
                    break;
                }
            }
        }
        return found;
    }
    return nullptr;
}

// The point is in the parent's client coordinates. Outside the client area the result is null.
// Otherwise it is the first child whose rectangle holds the point, or the parent itself.
HWND ChildWindowFromPoint(HWND parent, POINT point) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(parent);
    if (!record) return nullptr;
    RECT area = data->ClientRect(*record);
    if (!PtInRect(&area, point)) return nullptr;
    POINT client = data->ClientOrigin(parent);
    POINT screen{point.x + client.x, point.y + client.y};
    // The top child (children are kept top first) whose rectangle holds the point, hidden and
    // disabled ones included.
    for (HWND child : record->children) {
        WindowRecord* c = data->Find(child);
        if (!c) continue;
        POINT origin = data->WindowOrigin(child);
        RECT r{origin.x, origin.y, origin.x + Width(c->rect), origin.y + Height(c->rect)};
        if (PtInRect(&r, screen)) return child;
    }
    return parent;
}
