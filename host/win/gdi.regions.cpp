// Regions and clipping of the Windows stand-in's GDI.
#include <cstring>
#include <optional>
#include <utility>
#include <limits>

#include "host/win/gdi.draw.h"
#include "host/win/gdi.internal.h"
#include "host/win/gdi.regions.h"
#include "host/win/inject.h"

namespace hostwin::gdi {

// An empty region is NULLREGION, a single rectangle SIMPLEREGION, and more rectangles
// COMPLEXREGION.
int RegionType(const raster::Region& region) {
    if (region.Empty()) return NULLREGION;
    return region.RectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

namespace {

// Accepts edges in either order: (10, 0, 2, 5) becomes (2, 0, 10, 5), so a flipped rectangle
// covers the area between its edges instead of being empty.
raster::Rect Normalised(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return {left, top, right, bottom};
}

// A logical rectangle in device units: cut to GDI's drawing space, then moved by the viewport
// origin, so that edges at either end of the int range cannot overflow.
raster::Rect DeviceRect(int left, int top, int right, int bottom, POINT viewport) {
    const RECT d = OffsetInGdiSpace(RECT{left, top, right, bottom}, viewport.x, viewport.y);
    return Normalised(d.left, d.top, d.right, d.bottom);
}

// A region object, or null with ERROR_INVALID_HANDLE (caller holds the lock).
std::shared_ptr<RegionObject> RegionOrFail(Table& table, HRGN handle) {
    auto region = LookupAs<RegionObject>(table, handle);
    if (!region) SetLastError(ERROR_INVALID_HANDLE);
    return region;
}

// A device context and a region object, both existing, or nothing with ERROR_INVALID_HANDLE.
std::optional<std::pair<std::shared_ptr<Dc>, std::shared_ptr<RegionObject>>> DcAndRegion(Table& table, HDC dc, HRGN region) {
    auto context = LookupAs<Dc>(table, dc);
    auto object = LookupAs<RegionObject>(table, region);
    if (!context || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    return std::pair{context, object};
}

// Takes the lock itself; since the mutex is recursive, callers that already hold it may call it.
// Answers null past the quota.
HRGN MakeRegion(raster::Region region) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto object = std::make_shared<RegionObject>();
    object->region = std::move(region);
    return static_cast<HRGN>(Insert(table, std::move(object)));
}

// What a device context may draw on without a clip region of its own, in device units.
raster::Region WholeDevice(Table& table, Dc& dc) {
    if (!dc.memory) return dc.visible;
    auto bitmap = LookupAs<Bitmap>(table, dc.state.bitmap);
    // A memory DC with no bitmap selected has nothing to draw on, so its whole device is empty.
    return bitmap ? raster::Region(bitmap->surface->Bounds()) : raster::Region();
}

// The type is that of the area that can actually be drawn, the whole device cut by the clip, not
// of the clip alone. A clip lying outside a window's visible region therefore gives NULLREGION.
int ClipType(Table& table, Dc& dc) {
    raster::Region all = WholeDevice(table, dc);
    return RegionType(dc.state.clip ? all.Intersect(*dc.state.clip) : all);
}

// Writes `into` only for a known mode; an unknown mode leaves it as it was and answers ERROR.
// RGN_COPY copies `a` and ignores `b`.
int Combine(raster::Region& into, const raster::Region& a, const raster::Region& b, int mode) {
    switch (mode) {
    case RGN_AND: into = a.Intersect(b); break;
    case RGN_OR: into = a.Union(b); break;
    case RGN_XOR: into = a.Xor(b); break;
    case RGN_DIFF: into = a.Subtract(b); break;
    case RGN_COPY: into = a; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return ERROR;
    }
    return RegionType(into);
}

// Changes a device context's clip by combining it with a region in device units.
int ChangeClip(HDC handle, const raster::Region& with, int mode) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, handle);
    if (!dc) return ERROR;
    // With no clip the current area is the whole device. So RGN_AND cuts the device down to the
    // region, and RGN_DIFF removes the region from the device, not from an empty clip.
    raster::Region current = dc->state.clip ? *dc->state.clip : WholeDevice(table, *dc);
    raster::Region result;
    // The region given replaces the clip for RGN_COPY, and is combined with it otherwise.
    if (Combine(result, mode == RGN_COPY ? with : current, with, mode) == ERROR) return ERROR;
    // Reached only when Combine succeeded, so an ERROR leaves the clip unchanged.
    dc->state.clip = std::move(result);
    return ClipType(table, *dc);
}

}  // namespace

}  // namespace hostwin::gdi

using namespace hostwin;
using namespace hostwin::gdi;

// Flipped edges are normalised. Answers null when Injected answers true, or past the quota.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    if (Injected("CreateRectRgn")) return nullptr;
    return MakeRegion(raster::Region(Normalised(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// Replaces the whole region, however many rectangles it held.
BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto region = RegionOrFail(table, handle);
    if (!region) return FALSE;
    region->region = raster::Region(Normalised(left, top, right, bottom));
    return TRUE;
}

// For RGN_COPY only the destination and the first source must exist. The result is built in a
// temporary and moved in afterwards, so the destination may also be a source, as in CombineRgn(a,
// a, b, RGN_OR). An unknown mode leaves the destination unchanged.
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
    if (Injected("CombineRgn")) return ERROR;
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto into = LookupAs<RegionObject>(table, destination);
    auto a = LookupAs<RegionObject>(table, source1);
    auto b = mode == RGN_COPY ? a : LookupAs<RegionObject>(table, source2);
    if (!into || !a || !b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    raster::Region result;
    int type = Combine(result, a->region, b->region, mode);
    if (type != ERROR) into->region = std::move(result);
    return type;
}

int OffsetRgn(HRGN handle, int dx, int dy) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto region = RegionOrFail(table, handle);
    if (!region) return ERROR;
    region->region.Translate(dx, dy);
    return RegionType(region->region);
}

// An unknown handle answers ERROR_INVALID_HANDLE. A null box answers ERROR_INVALID_PARAMETER only
// when the region exists.
int GetRgnBox(HRGN handle, LPRECT box) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto region = LookupAs<RegionObject>(table, handle);
    if (!region || !box) {
        SetLastError(region ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return ERROR;
    }
    raster::Rect bounds = region->region.Bounds();
    *box = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom};
    return RegionType(region->region);
}

// An unknown handle answers FALSE without setting a last error.
BOOL PtInRegion(HRGN handle, int x, int y) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto region = LookupAs<RegionObject>(table, handle);
    return region && region->region.Contains(x, y);
}

// The rectangle is normalised first, so flipped edges still test the area between them. An unknown
// region or a null rectangle answers FALSE.
BOOL RectInRegion(HRGN handle, const RECT* rect) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto region = LookupAs<RegionObject>(table, handle);
    return region && rect && region->region.Overlaps(Normalised(rect->left, rect->top, rect->right, rect->bottom));
}

BOOL EqualRgn(HRGN a, HRGN b) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto first = LookupAs<RegionObject>(table, a);
    auto second = LookupAs<RegionObject>(table, b);
    if (!first || !second) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
    }
    return first->region == second->region;
}

// With no buffer, the size needed is answered: the header plus one RECT for each rectangle of the
// region's view. A buffer smaller than that answers 0 with ERROR_INSUFFICIENT_BUFFER.
DWORD GetRegionData(HRGN handle, DWORD size, RGNDATA* data) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto region = LookupAs<RegionObject>(table, handle);
    if (!region) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto rects = region->region.View();
    const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    if (!data) return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    raster::Rect bounds = region->region.Bounds();
    data->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()),
                              static_cast<DWORD>(rects.size() * sizeof(RECT)),
                              RECT{bounds.left, bounds.top, bounds.right, bounds.bottom}};
    for (size_t i = 0; i < rects.size(); ++i) {
        RECT r{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
        // Buffer is raw bytes, so each RECT is copied in with memcpy, with no alignment assumed.
        std::memcpy(data->Buffer + i * sizeof(RECT), &r, sizeof r);
    }
    return size;
}

// Only RDH_RECTANGLES records without a transform are accepted, and their dwSize must match the
// header.
HRGN ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data) {
    if (Injected("ExtCreateRegion")) return nullptr;
    auto refuse = [] {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    };
    if (transform || !data || size < sizeof(RGNDATAHEADER)) return refuse();
    const RGNDATAHEADER& header = data->rdh;
    if (header.dwSize != sizeof(RGNDATAHEADER) || header.iType != RDH_RECTANGLES) return refuse();
    // The rectangles must lie inside the record the caller says it handed over.
    if (header.nCount > (size - sizeof(RGNDATAHEADER)) / sizeof(RECT)) return refuse();
    // The count check above divides the room after the header by sizeof(RECT), so a huge nCount
    // cannot overflow a multiplication; room for two and a half rectangles admits two.
    std::vector<raster::Rect> rects;
    rects.reserve(header.nCount);
    for (DWORD i = 0; i < header.nCount; ++i) {
        RECT r;
        // Read with memcpy because Buffer promises no RECT alignment. Each rectangle is normalised
        // before the region is built.
        std::memcpy(&r, data->Buffer + static_cast<size_t>(i) * sizeof(RECT), sizeof r);
        rects.push_back(Normalised(r.left, r.top, r.right, r.bottom));
    }
    return MakeRegion(raster::Region::FromRects(rects));
}

// The region is in logical units. It is moved by the canvas offset into surface pixels and cut to
// the canvas clip. A null brush, or a DC with nothing to draw on, answers TRUE having drawn
// nothing.
BOOL FillRgn(HDC dcHandle, HRGN regionHandle, HBRUSH brush) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto pair = DcAndRegion(table, dcHandle, regionHandle);
    if (!pair) return FALSE;
    auto& [dc, region] = *pair;
    auto colour = BrushColour(table, brush);
    auto canvas = CanvasOf(table, *dc);
    if (!colour || !canvas) return TRUE;
    raster::Region area = region->region;
    area.Translate(canvas->dx, canvas->dy);
    raster::Region clip = canvas->clip.Intersect(area);
    raster::Pixel pixel = PixelOf(table, *dc, *colour);
    for (const raster::Rect& r : clip.View()) raster::Fill(*canvas->surface, clip, r, pixel);
    return TRUE;
}

// A null region removes the clip, so the DC draws over its whole device again. The answer is the
// type of the resulting drawable area.
int SelectClipRgn(HDC dc, HRGN region) {
    if (!region) {
        auto& table = TheTable();
        std::lock_guard lock(table.mutex);
        auto context = LookupDc(table, dc);
        if (!context) return ERROR;
        context->state.clip.reset();
        return ClipType(table, *context);
    }
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}

// The region is copied under the lock, and the lock is left before ChangeClip takes it again, so
// later changes to the region object do not reach the clip. The region is taken as device units
// and is not moved by the viewport. A null region is accepted only with RGN_COPY.
int ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    raster::Region with;
    {
        auto& table = TheTable();
        std::lock_guard lock(table.mutex);
        if (!region && mode == RGN_COPY) return SelectClipRgn(dc, nullptr);
        auto object = LookupAs<RegionObject>(table, region);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return ERROR;
        }
        with = object->region;
    }
    return ChangeClip(dc, with, mode);
}

// Answers 1 with the DC's clip copied in device units. Answers 0, leaving the region untouched,
// when the DC has no clip, and -1 when either handle is unknown.
int GetClipRgn(HDC dcHandle, HRGN regionHandle) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto pair = DcAndRegion(table, dcHandle, regionHandle);
    if (!pair) return -1;
    auto& [dc, region] = *pair;
    if (!dc->state.clip) return 0;
    region->region = *dc->state.clip;
    return 1;
}

// The box is in logical units: the bounds of the drawable area less the viewport origin. A device
// clip of (10, 10, 50, 50) with viewport (10, 0) gives the box (0, 10, 40, 50), and an empty area
// gives an empty box at (0, 0).
int GetClipBox(HDC dcHandle, LPRECT box) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto dc = LookupDc(table, dcHandle);
    if (!dc || !box) return ERROR;
    raster::Region all = WholeDevice(table, *dc);
    if (dc->state.clip) all = all.Intersect(*dc->state.clip);
    raster::Rect bounds = all.Bounds();
    POINT v = dc->state.viewport;
    *box = all.Empty() ? RECT{0, 0, 0, 0}
                       : RECT{bounds.left - v.x, bounds.top - v.y, bounds.right - v.x, bounds.bottom - v.y};
    return RegionType(all);
}

// The logical rectangle is moved by the viewport into device units before it cuts the clip. When
// GetViewportOrgEx fails for an unknown DC, the answer is ERROR.
int IntersectClipRect(HDC dcHandle, int left, int top, int right, int bottom) {
    POINT v{};
    if (!GetViewportOrgEx(dcHandle, &v)) return ERROR;
    return ChangeClip(dcHandle, raster::Region(DeviceRect(left, top, right, bottom, v)), RGN_AND);
}

// As IntersectClipRect, but the rectangle is removed from the clip, or from the whole device when
// the DC has no clip.
int ExcludeClipRect(HDC dcHandle, int left, int top, int right, int bottom) {
    POINT v{};
    if (!GetViewportOrgEx(dcHandle, &v)) return ERROR;
    return ChangeClip(dcHandle, raster::Region(DeviceRect(left, top, right, bottom, v)), RGN_DIFF);
}
