// Painting of the Windows stand-in: update regions, the WM_PAINT the queues make, BeginPaint and
// EndPaint, window device contexts.
#include "host/win/user.paint.h"

#include <utility>

#include "host/win/gdi.draw.h"
#include "host/win/gdi.internal.h"
#include "host/win/gdi.regions.h"
#include "host/win/kernel.h"
#include "host/win/user.internal.h"
#include "host/win/user.position.h"

namespace hostwin {

namespace {

// Spans the client area in client coordinates, from (0,0) to ClientRect's right and bottom; a 300
// by 200 client gives (0,0)-(300,200). Invalidation, validation and update-region reads clip
// against it.
raster::Region WholeClient(WindowData& data, const WindowRecord& record) {
    RECT client = data.ClientRect(record);
    return raster::Region(raster::Rect{0, 0, client.right, client.bottom});
}

// A child's rectangle inside its parent's client area, and the offset from the parent's client
// coordinates to the child's.
raster::Rect ChildArea(const WindowRecord& child) {
    return {child.rect.left, child.rect.top, child.rect.right, child.rect.bottom};
}
// Adds the client area's offset inside the child to the child's position, which is in parent
// client coordinates. A child at (10,20) with a 2-pixel edge gives (12,22); callers translate by
// the negated offset to move a parent-space region into the child's client space.
POINT ChildClientOffset(WindowData& data, const WindowRecord& child) {
    RECT client = data.ClientInWindow(child);
    return POINT{child.rect.left + client.left, child.rect.top + client.top};
}

// Checked per window: All lets the walk reach every child, Unclipped only the children of windows
// without WS_CLIPCHILDREN, and None stops before any child. The recursions pass All or Unclipped
// down, never None.
bool Includes(Children children, const WindowRecord& record) {
    return children == Children::All || (children == Children::Unclipped && !(record.style & WS_CLIPCHILDREN));
}

// Subtracts the area, given in the window's client coordinates, from its update region and clears
// the erase flag once nothing is left. It then recurses into each child the Children mode admits,
// using only the child's share of the area moved into that child's client space. Unknown handles
// are ignored.
void ValidateLocked(WindowData& data, HWND window, const raster::Region& area, Children children) {
    WindowRecord* record = data.Find(window);
    if (!record) return;
    record->update = record->update.Subtract(area);
    if (record->update.Empty()) record->erase = false;
    if (!Includes(children, *record)) return;
    for (HWND child : std::vector<HWND>(record->children)) {
        WindowRecord* c = data.Find(child);
        if (!c) continue;
        // The area and the child's rectangle are both in this window's client coordinates, so they
        // intersect before the translation.
        raster::Region part = area.Intersect(ChildArea(*c));
        if (part.Empty()) continue;
        POINT offset = ChildClientOffset(data, *c);
        part.Translate(-offset.x, -offset.y);
        ValidateLocked(data, child, part, children == Children::All ? Children::All : Children::Unclipped);
    }
}

// What BeginPaint, GetDC and GetWindowDC need to make a device context.
struct DcTarget {
    // The top-level window's pixels, shared with every device context drawing into that window or
    // its descendants.
    std::shared_ptr<raster::Surface> surface;
    // Offset of the device context's (0,0) from the top-level window's origin.
    POINT origin{0, 0};
    // Clip region, in the device context's own coordinates.
    raster::Region visible;
};

// Builds the drawing target for the window's client area (client true) or its whole window. With
// the top-level window at (100,100) and the target origin at (130,150), origin becomes (30,50).
// The drawable region is moved by (-30,-50), so its point (40,60) becomes (10,10). Returns nullopt
// for an unknown window.
std::optional<DcTarget> TargetLocked(WindowData& data, HWND window, bool client) {
    WindowRecord* record = data.Find(window);
    if (!record) return std::nullopt;
    HWND top = data.TopLevelOf(window);
    WindowRecord* topRecord = data.Find(top);
    POINT topOrigin = data.WindowOrigin(top);
    POINT at = client ? data.ClientOrigin(window) : data.WindowOrigin(window);
    DcTarget target;
    target.surface = topRecord->surface;
    target.origin = POINT{at.x - topOrigin.x, at.y - topOrigin.y};
    target.visible = data.DrawableLocked(window, client);
    target.visible.Translate(-target.origin.x, -target.origin.y);
    return target;
}

HDC UserPaintMakeDc(HWND window, const DcTarget& target) {
    return gdi::CreateWindowDc(window, target.surface, target.origin, target.visible);
}

// Returns a copy of the region object's contents, taken under the GDI table lock, or nullopt when
// the handle is not a region. Callers then hold no GDI lock.
std::optional<raster::Region> RegionOf(HRGN handle) {
    auto& table = gdi::TheTable();
    std::lock_guard lock(table.mutex);
    auto region = gdi::LookupAs<gdi::RegionObject>(table, handle);
    if (!region) return std::nullopt;
    return region->region;
}

// Sends WM_ERASEBKGND with a device context clipped to the update region when the background
// waits for it; answers whether the background is still unpainted.
bool EraseNow(HWND window) {
    // The erase flag is cleared under the lock before the message goes out, so a later BeginPaint
    // or EraseNow does not erase again. The clip is narrowed to the current update region. When no
    // device context can be made, the answer is still "unpainted".
    auto data = Data();
    std::optional<DcTarget> target;
    {
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record || !record->erase) return false;
        record->erase = false;
        target = TargetLocked(*data, window, true);
        if (target) target->visible = target->visible.Intersect(record->update);
    }
    if (!target) return false;
    HDC dc = UserPaintMakeDc(window, *target);
    if (!dc) return true;
    // A window procedure that answers 0 left the background unpainted. DefPaintMessage answers 1
    // only after filling with the class brush.
    bool unpainted = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    gdi::DeleteWindowDc(dc);
    return unpainted;
}

// With paint set, sends WM_PAINT when an update region, internal paint or frame is pending.
// Without it (RDW_ERASENOW), sends only WM_NCPAINT for a pending frame and erases the background,
// leaving the update region alone. The child list is copied under the lock, then each child is
// visited the same way. A window that is not shown is skipped together with its children.
void UpdateNow(HWND window, bool paint, Children children) {
    auto data = Data();
    bool needsPaint = false, needsFrame = false;
    std::vector<HWND> kids;
    {
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record || !data->ShownLocked(window)) return;
        needsPaint = !record->update.Empty() || record->internalPaint || record->frame;
        needsFrame = record->frame;
        if (Includes(children, *record)) kids = record->children;
    }
    if (paint && needsPaint) {
        SendMessageW(window, WM_PAINT, 0, 0);
    } else if (!paint) {
        if (needsFrame) {
            {
                std::lock_guard lock(data->mutex);
                // The frame flag is cleared before WM_NCPAINT, so BeginPaint on this window does
                // not send WM_NCPAINT a second time.
                if (WindowRecord* record = data->Find(window)) record->frame = false;
            }
            SendMessageW(window, WM_NCPAINT, 1, 0);
        }
        EraseNow(window);
    }
    for (HWND child : kids) UpdateNow(child, paint, children == Children::All ? Children::All : Children::Unclipped);
}

}  // namespace

// The caller holds the lock. The area is clipped to the client area, and under WS_CLIPCHILDREN the
// visible children's rectangles are removed before the rest joins the update region. A thread is
// added to wake only when its window goes from nothing pending to pending. Callers pass wake to
// NoteInput after releasing the lock. Visible children receive the unsubtracted part, translated
// into their client space.
void InvalidateLocked(WindowData& data, HWND window, const raster::Region& area, bool erase, Children children,
                      std::vector<DWORD>& wake) {
    WindowRecord* record = data.Find(window);
    if (!record) return;
    raster::Region part = area.Intersect(WholeClient(data, *record));
    raster::Region own = part;
    if (record->style & WS_CLIPCHILDREN)
        for (HWND child : record->children)
            if (WindowRecord* c = data.Find(child); c && c->Visible()) own = own.Subtract(raster::Region(ChildArea(*c)));
    if (!own.Empty()) {
        bool wasWaiting = !record->update.Empty() || record->frame || record->internalPaint;
        record->update = record->update.Union(own);
        if (erase) record->erase = true;
        // The same thread may be collected more than once; NoteInput only ORs bits, so repeats do
        // not change the result.
        if (!wasWaiting) wake.push_back(record->thread);
    }
    if (!Includes(children, *record)) return;
    for (HWND child : std::vector<HWND>(record->children)) {
        WindowRecord* c = data.Find(child);
        if (!c || !c->Visible()) continue;
        raster::Region inChild = part.Intersect(ChildArea(*c));
        if (inChild.Empty()) continue;
        POINT offset = ChildClientOffset(data, *c);
        inChild.Translate(-offset.x, -offset.y);
        InvalidateLocked(data, child, inChild, erase, children == Children::All ? Children::All : Children::Unclipped, wake);
    }
}

// ORs the bits into the thread's queue and wakes its waiters. A thread without a queue is ignored.
void NoteInput(DWORD thread, DWORD bits) {
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    auto queue = domain->queues.find(thread);
    if (queue == domain->queues.end()) return;
    queue->second.newBits |= bits;
    domain->NotifyLocked();
}

// Returns the first window in PaintOrderLocked that belongs to the thread, is shown, and has an
// update region, internal paint or frame pending. A filter of HWND_THREAD_MESSAGES yields no
// window. Any other non-null filter must equal the window exactly, so a child of the filter window
// does not match.
HWND PaintCandidate(DWORD thread, HWND filter) {
    if (filter == HWND_THREAD_MESSAGES) return nullptr;
    auto data = Data();
    std::lock_guard lock(data->mutex);
    for (HWND window : data->PaintOrderLocked()) {
        WindowRecord* record = data->Find(window);
        if (!record || record->thread != thread || (filter && filter != window)) continue;
        if (!data->ShownLocked(window)) continue;
        if (!record->update.Empty() || record->internalPaint || record->frame) return window;
    }
    return nullptr;
}

std::optional<LRESULT> DefPaintMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        // BeginPaint validates, so the default WM_PAINT empties the update region even when
        // nothing is drawn, and the repeated WM_PAINT stops.
        if (BeginPaint(window, &paint)) EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = nullptr;
        {
            auto data = Data();
            std::lock_guard lock(data->mutex);
            WindowRecord* record = data->Find(window);
            // The lock scope ends before GetClientRect, which takes the same data mutex itself.
            if (record) brush = record->windowClass->info.hbrBackground;
        }
        // Without a class brush or a device context in wParam, the answer is 0 and the background
        // counts as unpainted.
        if (!brush || !wParam) return 0;
        RECT client{};
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_NCPAINT:
        PaintFrame(window);
        return 0;
    default:
        return std::nullopt;
    }
}

}  // namespace hostwin

using namespace hostwin;

// Works in two locked phases. The first takes and clears the frame flag; WM_NCPAINT then goes out
// unlocked. The second copies the update region clipped to the client area, clears the update
// region, erase flag and internal paint, and builds a target clipped to the copied region. rcPaint
// receives that region's bounds.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    if (!paint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto data = Data();
    bool frame = false;
    {
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->FindOrFail(window);
        if (!record) return nullptr;
        frame = std::exchange(record->frame, false);
    }
    // The message goes out with no lock held, because the window procedure can call back into
    // these functions.
    if (frame) SendMessageW(window, WM_NCPAINT, 1, 0);
    raster::Region region;
    bool erase = false;
    std::optional<DcTarget> target;
    {
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->FindOrFail(window);
        // The window is looked up again because WM_NCPAINT ran the window procedure in between.
        if (!record) return nullptr;
        region = record->update.Intersect(WholeClient(*data, *record));
        erase = record->erase;
        // Validation happens before any drawing. Invalidations made while painting start a fresh
        // region and produce another WM_PAINT.
        record->update = raster::Region();
        record->erase = false;
        record->internalPaint = false;
        target = TargetLocked(*data, window, true);
        target->visible = target->visible.Intersect(region);
    }
    HDC dc = UserPaintMakeDc(window, *target);
    if (!dc) return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    raster::Rect bounds = region.Bounds();
    paint->rcPaint = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom};
    // WM_ERASEBKGND is sent with the new device context, so erasing is clipped to the region being
    // painted.
    if (erase) paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return dc;
}

// Only the device context in paint is released; the window argument is not used.
BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    gdi::DeleteWindowDc(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND window) {
    // A null window gets a device context with no surface and an empty visible region.
    if (!window) return gdi::CreateWindowDc(nullptr, nullptr, POINT{0, 0}, raster::Region());
    std::optional<DcTarget> target;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        target = TargetLocked(*data, window, true);
    }
    if (!target) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return UserPaintMakeDc(window, *target);
}

HDC GetWindowDC(HWND window) {
    if (!window) return GetDC(nullptr);
    std::optional<DcTarget> target;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        // client false gives an origin at the window's top-left instead of its client origin, so
        // the frame is inside the device context.
        target = TargetLocked(*data, window, false);
    }
    if (!target) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return UserPaintMakeDc(window, *target);
}

int ReleaseDC(HWND, HDC dc) { return gdi::DeleteWindowDc(dc) ? 1 : 0; }

// A null window repeats the call for each top-level window over its whole client area. A region
// handle takes precedence over the rectangle, and RDW_ALLCHILDREN over RDW_NOCHILDREN; the default
// is Unclipped. Invalidation runs before validation in the same call. Waiting threads are woken
// after the lock is released, and RDW_UPDATENOW takes precedence over RDW_ERASENOW.
BOOL RedrawWindow(HWND window, const RECT* rect, HRGN regionHandle, UINT flags) {
    if (!window) {
        for (const TopLevelWindow& top : TopLevelWindows()) RedrawWindow(top.handle, nullptr, nullptr, flags);
        return TRUE;
    }
    std::optional<raster::Region> given;
    if (regionHandle) {
        given = RegionOf(regionHandle);
        if (!given) return FailUser(ERROR_INVALID_HANDLE);
    } else if (rect) {
        given = raster::Region(raster::Rect{rect->left, rect->top, rect->right, rect->bottom});
    }
    const Children children = (flags & RDW_ALLCHILDREN) ? Children::All : (flags & RDW_NOCHILDREN) ? Children::None : Children::Unclipped;
    auto data = Data();
    std::vector<DWORD> wake;
    {
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->FindOrFail(window);
        if (!record) return FALSE;
        raster::Region area = given ? *given : WholeClient(*data, *record);
        // This is read before InvalidateLocked runs, so a frame or internal-paint request on an
        // idle window still wakes its thread even when no area was added.
        bool wasWaiting = !record->update.Empty() || record->frame || record->internalPaint;
        if (flags & RDW_INVALIDATE) {
            InvalidateLocked(*data, window, area, (flags & RDW_ERASE) != 0, children, wake);
            if (flags & RDW_FRAME) record->frame = true;
            if (flags & RDW_INTERNALPAINT) record->internalPaint = true;
            if (!wasWaiting && (record->frame || record->internalPaint)) wake.push_back(record->thread);
        }
        if (flags & RDW_VALIDATE) {
            ValidateLocked(*data, window, area, children);
            if (flags & RDW_NOFRAME) record->frame = false;
            if (flags & RDW_NOINTERNALPAINT) record->internalPaint = false;
        }
        // RDW_NOERASE clears only this window's erase flag, not its children's.
        if (flags & RDW_NOERASE) record->erase = false;
    }
    for (DWORD thread : wake) NoteInput(thread, QS_PAINT);
    if (flags & RDW_UPDATENOW) UpdateNow(window, true, children);
    else if (flags & RDW_ERASENOW) UpdateNow(window, false, children);
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    return RedrawWindow(window, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase) {
    return RedrawWindow(window, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    // RDW_NOCHILDREN limits validation to this window's own update region.
    return RedrawWindow(window, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND window, HRGN region) {
    return RedrawWindow(window, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL UpdateWindow(HWND window) {
    if (!IsWindow(window)) return FailUser(ERROR_INVALID_WINDOW_HANDLE);
    // Children::None leaves UpdateNow no child list, so only this window can receive WM_PAINT.
    UpdateNow(window, true, Children::None);
    return TRUE;
}

// Returns whether the update region, clipped to the client area, is non-empty; a pending frame or
// internal paint does not count. rect receives the region's bounds. A pending erase runs only when
// something waits.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase) {
    raster::Region region;
    bool waiting = false;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->FindOrFail(window);
        if (!record) return FALSE;
        region = record->update.Intersect(WholeClient(*data, *record));
        waiting = !region.Empty();
    }
    if (rect) {
        raster::Rect bounds = region.Bounds();
        *rect = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom};
    }
    if (erase && waiting) EraseNow(window);
    return waiting;
}

// Copies the clipped update region into the caller's region object and returns gdi::RegionType of
// it. The erase runs only for a non-empty region.
int GetUpdateRgn(HWND window, HRGN regionHandle, BOOL erase) {
    raster::Region region;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record) return ERROR;
        region = record->update.Intersect(WholeClient(*data, *record));
    }
    {
        auto& table = gdi::TheTable();
        std::lock_guard lock(table.mutex);
        auto target = gdi::LookupAs<gdi::RegionObject>(table, regionHandle);
        if (!target) {
            SetLastError(ERROR_INVALID_HANDLE);
            return ERROR;
        }
        target->region = region;
    }
    if (erase && !region.Empty()) EraseNow(window);
    return gdi::RegionType(region);
}
