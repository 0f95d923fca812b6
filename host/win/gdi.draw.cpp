// Drawing of the Windows stand-in's GDI: blits, stretching, alpha blending, gradients, pixels,
// filled and framed rectangles and the focus rectangle.
#include <algorithm>

#include "host/raster/Paint.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.internal.h"
#include "host/win/inject.h"

using namespace hostwin;
using namespace hostwin::gdi;

namespace {

// Sets the last error and returns FALSE, so each failing check stays on one line.
BOOL GdiDrawFail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool UsesSource(DWORD rop) {
    // The operation code is bits 16 to 23, and bit (P*4 + S*2 + D) holds the result for those
    // inputs. The source matters if any bit differs from the one two places above it. SRCCOPY's
    // 0xCC: (0x33 ^ 0xCC) & 0x33 = 0x33, so it uses the source. PATCOPY's 0xF0: (0x3C ^ 0xF0) &
    // 0x33 = 0, so it does not.
    uint8_t code = static_cast<uint8_t>(rop >> 16);
    return ((code >> 2) ^ code) & 0x33;
}

// The brush of a device context as a raster pattern (nothing for a null brush).
std::optional<raster::Pattern> BrushPattern(Table& table, Dc& dc) {
    // BrushColour gives nothing for a null brush, and then no pattern is made. Otherwise the
    // pattern is a solid one in the brush colour, converted to this device context's pixel.
    auto colour = BrushColour(table, static_cast<HBRUSH>(dc.state.brush));
    if (!colour) return std::nullopt;
    raster::Pattern pattern;
    pattern.colour0 = PixelOf(table, dc, *colour);
    return pattern;
}

// The drawing of a call: the device context, its canvas and the table's lock.
struct Drawing {
    Table& table;
    std::unique_lock<std::recursive_mutex> lock;
    std::shared_ptr<Dc> dc;
    std::optional<Canvas> canvas;

    // The lock is held for the Drawing's whole life, so the device context and its canvas stay put
    // during the call. A found device context may still have no canvas; callers then succeed
    // without drawing.
    explicit Drawing(HDC handle) : table(TheTable()), lock(table.mutex) {
        dc = LookupDc(table, handle);
        if (dc) canvas = CanvasOf(table, *dc);
    }
    explicit operator bool() const { return dc != nullptr; }
};

// A source device context's pixels: logical (x, y) is surface pixel (x + dx, y + dy).
struct Source {
    raster::Surface* surface = nullptr;
    int dx = 0, dy = 0;
};
std::optional<Source> SourceOf(Table& table, HDC handle) {
    // An unknown handle gives nothing, and callers fail. A device context without a canvas gives a
    // Source with a null surface, and callers succeed without drawing.
    auto dc = LookupDc(table, handle);
    if (!dc) return std::nullopt;
    auto canvas = CanvasOf(table, *dc);
    if (!canvas) return Source{};
    return Source{canvas->surface, canvas->dx, canvas->dy};
}

// Corner plus size, with no ordering: Rect(2, 3, 4, 5) is {2, 3, 6, 8}.
raster::Rect Rect(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

void FillWith(Drawing& d, const raster::Rect& rect, COLORREF colour) {
    raster::Fill(*d.canvas->surface, d.canvas->clip, rect, PixelOf(d.table, *d.dc, colour));
}

// The surface rectangle of a logical one given by its corner and (possibly negative) size: the
// edges are cut to GDI's drawing space before the DC's offset moves them, so that a rectangle at
// either end of the int range cannot overflow.
raster::Rect SurfaceRect(const Canvas& canvas, int x, int y, int width, int height) {
    const RECT logical{x, y, hostwin::SaturateInt(int64_t{x} + width), hostwin::SaturateInt(int64_t{y} + height)};
    // Negative sizes are ordered here: x 10 with width -4 covers 6 to 10.
    RECT ordered{std::min(logical.left, logical.right), std::min(logical.top, logical.bottom),
                 std::max(logical.left, logical.right), std::max(logical.top, logical.bottom)};
    return canvas.ToSurface(ordered);
}

BOOL PatternBlt(Drawing& d, int x, int y, int width, int height, DWORD rop) {
    // Zero sizes draw nothing but succeed. Negative ones are allowed and ordered by SurfaceRect,
    // unlike in BitBlt.
    if (!d.canvas || width == 0 || height == 0) return TRUE;
    raster::Rect target = SurfaceRect(*d.canvas, x, y, width, height);
    switch (rop) {
    // These two fill a fixed colour without consulting the brush.
    case BLACKNESS: FillWith(d, target, 0); return TRUE;
    case WHITENESS: FillWith(d, target, RGB(255, 255, 255)); return TRUE;
    default: break;
    }
    auto pattern = BrushPattern(d.table, *d.dc);
    // The same test as UsesSource, for the pattern bit four places up. PATCOPY's 0xF0 gives 0x0F
    // and uses the brush. DSTINVERT's 0x55 gives (0x05 ^ 0x55) & 0x0F = 0 and does not.
    const bool usesPattern = ((static_cast<uint8_t>(rop >> 16) >> 4) ^ static_cast<uint8_t>(rop >> 16)) & 0x0F;
    if (usesPattern && !pattern) return TRUE;  // a null brush paints nothing
    if (rop == PATCOPY) {
        // pattern is present here, because PATCOPY uses the pattern and a missing one returned
        // above.
        raster::Fill(*d.canvas->surface, d.canvas->clip, target, pattern->colour0);
        return TRUE;
    }
    // A default pattern stands in only for operations that ignore it.
    raster::RasterOp(*d.canvas->surface, d.canvas->clip, target, nullptr, 0, 0, pattern.value_or(raster::Pattern{}),
                     static_cast<uint8_t>(rop >> 16));
    return TRUE;
}

}  // namespace

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    Drawing d(dc);
    if (!d) return FALSE;
    // Checked after the lookup, so an unknown device context fails without a last error.
    if (UsesSource(rop)) return GdiDrawFail(ERROR_INVALID_PARAMETER);
    return PatternBlt(d, x, y, width, height, rop);
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    if (Injected("BitBlt")) return FALSE;
    Drawing d(dc);
    if (!d) return FALSE;
    // Operations without a source never look at the source handle, so even an unknown one
    // succeeds.
    if (!UsesSource(rop)) return PatternBlt(d, x, y, width, height, rop);
    auto from = SourceOf(d.table, source);
    if (!from) return FALSE;
    // Non-positive sizes draw nothing and succeed, unlike PatBlt's ordered negative sizes.
    if (!d.canvas || !from->surface || width <= 0 || height <= 0) return TRUE;
    // Both corners move from logical to surface coordinates by their own device context's offset.
    int tx = x + d.canvas->dx, ty = y + d.canvas->dy, fx = sx + from->dx, fy = sy + from->dy;
    if (rop == SRCCOPY) {
        raster::Copy(*d.canvas->surface, d.canvas->clip, tx, ty, *from->surface, fx, fy, width, height);
    } else {
        raster::RasterOp(*d.canvas->surface, d.canvas->clip, Rect(tx, ty, width, height), from->surface, fx, fy,
                         BrushPattern(d.table, *d.dc).value_or(raster::Pattern{}), static_cast<uint8_t>(rop >> 16));
    }
    return TRUE;
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sourceWidth,
                int sourceHeight, DWORD rop) {
    if (Injected("StretchBlt")) return FALSE;
    // Equal sizes go to BitBlt before any checks. So width = sourceWidth = -5 succeeds without
    // drawing, whereas unequal negative sizes fail below.
    if (width == sourceWidth && height == sourceHeight) return BitBlt(dc, x, y, width, height, source, sx, sy, rop);
    Drawing d(dc);
    if (!d) return FALSE;
    if (!UsesSource(rop)) return PatternBlt(d, x, y, width, height, rop);
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) return GdiDrawFail(ERROR_INVALID_PARAMETER);
    auto from = SourceOf(d.table, source);
    if (!from) return FALSE;
    if (!d.canvas || !from->surface || width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;
    raster::Rect target = Rect(x + d.canvas->dx, y + d.canvas->dy, width, height);
    raster::Rect origin = Rect(sx + from->dx, sy + from->dy, sourceWidth, sourceHeight);
    if (rop == SRCCOPY) {
        raster::Stretch(*d.canvas->surface, d.canvas->clip, target, *from->surface, origin);
        return TRUE;
    }
    // Other operations combine with the stretched source.
    auto stretched = raster::Surface::Create(d.canvas->surface->format() == raster::Format::Bgr24 ? raster::Format::Bgr24
                                                                                                 : raster::Format::Bgra32,
                                             width, height);
    if (!stretched) return GdiDrawFail(ERROR_NOT_ENOUGH_MEMORY);
    raster::Stretch(*stretched, raster::Region(stretched->Bounds()), stretched->Bounds(), *from->surface, origin);
    raster::RasterOp(*d.canvas->surface, d.canvas->clip, target, stretched.get(), 0, 0,
                     BrushPattern(d.table, *d.dc).value_or(raster::Pattern{}), static_cast<uint8_t>(rop >> 16));
    return TRUE;
}

BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sourceWidth,
                int sourceHeight, BLENDFUNCTION blend) {
    if (Injected("AlphaBlend")) return FALSE;
    Drawing d(dc);
    if (!d) return FALSE;
    auto from = SourceOf(d.table, source);
    if (!from) return FALSE;
    // Both handles are looked up before the blend parameters are checked, so an unknown device
    // context fails without a last error.
    if (blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 || (blend.AlphaFormat & ~AC_SRC_ALPHA) != 0 || width < 0 ||
        height < 0 || sourceWidth < 0 || sourceHeight < 0)
        return GdiDrawFail(ERROR_INVALID_PARAMETER);
    if (!d.canvas || !from->surface) return TRUE;
    raster::Rect origin = Rect(sx + from->dx, sy + from->dy, sourceWidth, sourceHeight);
    // The source rectangle must lie inside the source's pixels.
    if (origin.Intersect(from->surface->Bounds()) != origin && !origin.Empty()) return GdiDrawFail(ERROR_INVALID_PARAMETER);
    raster::Rect target = Rect(x + d.canvas->dx, y + d.canvas->dy, width, height);
    // Blending within one surface fails only where target and source overlap.
    if (from->surface == d.canvas->surface && !target.Intersect(origin).Empty()) return GdiDrawFail(ERROR_INVALID_PARAMETER);
    // Zero sizes succeed, but only after every check above has passed.
    if (width == 0 || height == 0 || origin.Empty()) return TRUE;
    raster::Blend(*d.canvas->surface, d.canvas->clip, target, *from->surface, origin, blend.SourceConstantAlpha,
                  (blend.AlphaFormat & AC_SRC_ALPHA) != 0);
    return TRUE;
}

BOOL GradientFill(HDC dc, TRIVERTEX* vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode) {
    if (Injected("GradientFill")) return FALSE;
    Drawing d(dc);
    if (!d) return FALSE;
    // Modes run from 0 to GRADIENT_FILL_TRIANGLE; anything above fails before the mesh is read.
    if (!vertices || !mesh || mode > GRADIENT_FILL_TRIANGLE) return GdiDrawFail(ERROR_INVALID_PARAMETER);
    auto vertex = [&](ULONG index) {
        const TRIVERTEX& v = vertices[index];
        // Vertices move by the canvas offset. Without a canvas nothing is drawn, so the zero
        // offset is never used for drawing.
        return raster::GradientVertex{static_cast<int>(v.x) + (d.canvas ? d.canvas->dx : 0),
                                      static_cast<int>(v.y) + (d.canvas ? d.canvas->dy : 0), v.Red, v.Green, v.Blue,
                                      v.Alpha};
    };
    // Every index is checked before anything is drawn.
    for (ULONG i = 0; i < meshCount; ++i) {
        if (mode == GRADIENT_FILL_TRIANGLE) {
            const auto& t = static_cast<const GRADIENT_TRIANGLE*>(mesh)[i];
            if (t.Vertex1 >= vertexCount || t.Vertex2 >= vertexCount || t.Vertex3 >= vertexCount)
                return GdiDrawFail(ERROR_INVALID_PARAMETER);
        } else {
            const auto& r = static_cast<const GRADIENT_RECT*>(mesh)[i];
            if (r.UpperLeft >= vertexCount || r.LowerRight >= vertexCount) return GdiDrawFail(ERROR_INVALID_PARAMETER);
        }
    }
    if (!d.canvas) return TRUE;
    for (ULONG i = 0; i < meshCount; ++i) {
        if (mode == GRADIENT_FILL_TRIANGLE) {
            const auto& t = static_cast<const GRADIENT_TRIANGLE*>(mesh)[i];
            raster::GradientTriangle(*d.canvas->surface, d.canvas->clip, vertex(t.Vertex1), vertex(t.Vertex2),
                                     vertex(t.Vertex3));
        } else {
            const auto& r = static_cast<const GRADIENT_RECT*>(mesh)[i];
            raster::GradientRect(*d.canvas->surface, d.canvas->clip, vertex(r.UpperLeft), vertex(r.LowerRight),
                                 mode == GRADIENT_FILL_RECT_H);
        }
    }
    return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    Drawing d(dc);
    if (!d || !d.canvas) return CLR_INVALID;
    int px = x + d.canvas->dx, py = y + d.canvas->dy;
    // Points outside the clip, like a device context without a canvas, give CLR_INVALID.
    if (!d.canvas->clip.Contains(px, py)) return CLR_INVALID;
    raster::Pixel p = d.canvas->surface->PixelAt(px, py);
    return RGB(raster::RedOf(p), raster::GreenOf(p), raster::BlueOf(p));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    Drawing d(dc);
    if (!d || !d.canvas) return CLR_INVALID;
    int px = x + d.canvas->dx, py = y + d.canvas->dy;
    if (!d.canvas->clip.Contains(px, py)) return CLR_INVALID;
    d.canvas->surface->SetPixelAt(px, py, PixelOf(d.table, *d.dc, colour));
    // The colour is read back after writing, so the return is what the surface holds after
    // PixelOf's conversion rather than the colour asked for.
    raster::Pixel p = d.canvas->surface->PixelAt(px, py);
    return RGB(raster::RedOf(p), raster::GreenOf(p), raster::BlueOf(p));
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF colour) { return SetPixel(dc, x, y, colour) != CLR_INVALID; }

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Drawing d(dc);
    // FillRect returns int; FALSE and TRUE are its failure and success values.
    if (!d || !rect) return FALSE;
    auto colour = BrushColour(d.table, brush);
    // A brush without a colour, or a device context without a canvas, succeeds without painting.
    if (colour && d.canvas) FillWith(d, d.canvas->ToSurface(*rect), *colour);
    return TRUE;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    Drawing d(dc);
    if (!d || !rect) return FALSE;
    auto colour = BrushColour(d.table, brush);
    // Empty or inverted rectangles draw nothing but succeed.
    if (!colour || !d.canvas || rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
    raster::Rect r = d.canvas->ToSurface(*rect);
    // The four one-pixel edges overlap at the corners. Filling is a plain copy, so covering a
    // corner twice changes nothing.
    for (const raster::Rect& edge : {raster::Rect{r.left, r.top, r.right, r.top + 1},
                                     raster::Rect{r.left, r.bottom - 1, r.right, r.bottom},
                                     raster::Rect{r.left, r.top, r.left + 1, r.bottom},
                                     raster::Rect{r.right - 1, r.top, r.right, r.bottom}})
        FillWith(d, edge, *colour);
    return TRUE;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
    Drawing d(dc);
    if (!d || !rect) return FALSE;
    // DSTINVERT needs neither pattern nor source, so an empty pattern and a null source are
    // passed.
    if (d.canvas)
        raster::RasterOp(*d.canvas->surface, d.canvas->clip, d.canvas->ToSurface(*rect), nullptr, 0, 0, raster::Pattern{},
                         static_cast<uint8_t>(DSTINVERT >> 16));
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    Drawing d(dc);
    if (!d || !rect) return FALSE;
    if (!d.canvas || rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
    // A checked pattern brush (its set bits in the background colour, the others in the text
    // colour) inverted into the four edges, each pixel once.
    raster::Pattern pattern;
    pattern.solid = false;
    pattern.colour0 = PixelOf(d.table, *d.dc, d.dc->state.text);
    pattern.colour1 = PixelOf(d.table, *d.dc, d.dc->state.background);
    // Alternating rows of 0xAA and 0x55 make a checkerboard.
    for (int i = 0; i < 8; ++i) pattern.rows[i] = i % 2 ? 0x55 : 0xAA;
    // The pattern is anchored at the device context's origin.
    pattern.originX = d.dc->origin.x;
    pattern.originY = d.dc->origin.y;
    raster::Rect r = d.canvas->ToSurface(*rect);
    // Edges are built so no pixel is in two of them, since a second PATINVERT would undo the
    // first. A 1×3 rectangle gets its top row, bottom row and the middle pixel of the left column.
    // The right column is skipped because it would repeat the left one.
    std::vector<raster::Rect> edges{{r.left, r.top, r.right, r.top + 1}};
    if (r.Height() > 1) edges.push_back({r.left, r.bottom - 1, r.right, r.bottom});
    if (r.Height() > 2) {
        edges.push_back({r.left, r.top + 1, r.left + 1, r.bottom - 1});
        if (r.Width() > 1) edges.push_back({r.right - 1, r.top + 1, r.right, r.bottom - 1});
    }
    for (const raster::Rect& edge : edges)
        raster::RasterOp(*d.canvas->surface, d.canvas->clip, edge, nullptr, 0, 0, pattern,
                         static_cast<uint8_t>(PATINVERT >> 16));
    return TRUE;
}
