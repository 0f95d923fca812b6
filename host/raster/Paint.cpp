/*
 * Implements software drawing on Surfaces: fills, alpha writes, copies, nearest-pixel stretches,
 * blends, bitwise raster operations, gradients and coverage masks. Each operation clips its
 * rectangle to the surface, then to each rectangle of the clip Region through ForEachPart. Pixels
 * are written through StoreRun, which lays a Pixel out as 4 bytes, 3 bytes or a palette index by
 * destination format. Stretch, Blend and RasterOp read through SourceFor, which snapshots the
 * source when it is the destination itself, while Copy instead orders its row moves.
 * Differing-format copies and all blends go through pixman, with the clip set on the destination
 * image only for the call.
 */
#include "host/raster/Paint.h"

#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace raster {

namespace {

// Both 32-bit formats store four bytes per pixel, so they share the byte-copy paths.
bool Is32(const Surface& s) { return s.format() == Format::Bgra32 || s.format() == Format::Bgrx32; }

// Calls f(rect) for each part of `rect` inside the clip and the surface.
template <class F>
void ForEachPart(const Surface& dst, const Region& clip, const Rect& rect, F f) {
    // Clipping to the surface first keeps every part inside its rows; an empty clip or a rectangle
    // wholly off the surface calls f zero times.
    Rect limited = rect.Intersect(dst.Bounds());
    if (limited.Empty()) return;
    for (const Rect& band : clip.View()) {
        Rect part = band.Intersect(limited);
        if (!part.Empty()) f(part);
    }
}

// The bytes a pixel takes in a 24- or 32-bit row, or the index of an 8-bit one.
void StoreRun(Surface& dst, int x, int y, int count, Pixel value) {
    // Precondition: columns x .. x + count - 1 lie inside row y, as ForEachPart guarantees to its
    // callers.
    uint8_t* row = dst.Row(y);
    switch (dst.format()) {
    case Format::Bgra32:
    case Format::Bgrx32:
        for (int i = 0; i < count; ++i) std::memcpy(row + (x + i) * 4, &value, 4);
        break;
    case Format::Bgr24:
        for (int i = 0; i < count; ++i) {
            uint8_t* p = row + (x + i) * 3;
            p[0] = BlueOf(value);
            p[1] = GreenOf(value);
            p[2] = RedOf(value);
        }
        break;
    case Format::Indexed8:
        // The nearest palette index is looked up once for the whole run.
        std::memset(row + x, dst.NearestIndex(value), static_cast<size_t>(count));
        break;
    }
}

// A pixel read for a copy into `dst`: 32-bit pairs keep all four bytes; a source without alpha
// gives the destination's fill byte.
Pixel ReadFor(const Surface& src, int x, int y, uint8_t alphaForOpaqueSource) {
    Pixel p = src.PixelAt(x, y);
    // The alpha byte is replaced only for 24-bit and indexed sources: a 24-bit pixel 0x00112233
    // with fill byte 0xFF becomes 0xFF112233.
    if (!Is32(src)) p = (p & 0x00FFFFFFu) | (Pixel{alphaForOpaqueSource} << 24);
    return p;
}

// A copy of part of a surface, for operations whose source and destination overlap.
std::shared_ptr<Surface> Snapshot(Surface& src, const Rect& rect) {
    Rect inside = rect.Intersect(src.Bounds());
    if (inside.Empty()) return nullptr;
    // The copy has the same format and palette, so the raw row bytes mean the same colours.
    auto copy = Surface::Create(src.format(), inside.Width(), inside.Height());
    if (!copy) return nullptr;
    copy->SetPalette(src.Palette());
    size_t bytes = static_cast<size_t>(inside.Width()) * static_cast<size_t>(BitsPerPixel(src.format()) / 8);
    for (int y = 0; y < inside.Height(); ++y)
        std::memcpy(copy->Row(y), src.Row(inside.top + y) + inside.left * (BitsPerPixel(src.format()) / 8), bytes);
    return copy;
}

// The source of an operation whose destination may be the source itself: a copy of the source
// rectangle then (with the rectangle moved onto the copy), the source as it is otherwise.
struct Source {
    Surface* surface = nullptr;
    Rect rect;
    // Owns the snapshot, so the surface pointer stays valid as long as the Source does.
    std::shared_ptr<Surface> copy;
};
std::optional<Source> SourceFor(Surface& dst, Surface& src, const Rect& rect) {
    if (&dst != &src) return Source{&src, rect, nullptr};
    auto copy = Snapshot(src, rect);
    // A failed snapshot (the rectangle is off the surface or allocation failed) makes each caller
    // draw nothing.
    if (!copy) return std::nullopt;
    Rect inside = rect.Intersect(src.Bounds());
    // The rectangle is shifted by its clipped origin, so the on-surface part starts at (0, 0) of
    // the copy. A rectangle starting at x = -2 keeps left -2, and those columns fall outside the
    // copy.
    return Source{copy.get(), rect.Offset(-inside.left, -inside.top), copy};
}

// Rounds value / 255 to the nearest integer: 127 gives 509 / 510 = 0, 128 gives 511 / 510 = 1, and
// 255 * 200 gives exactly 200.
uint8_t Div255(uint32_t value) { return static_cast<uint8_t>((value * 2 + 255) / 510); }

}  // namespace

Pixel Pattern::At(int x, int y) const {
    if (solid) return colour0;
    // The second modulo keeps negative offsets in 0..7: an offset of -1 gives (-1 + 8) % 8 = 7.
    // Column 0 reads the high bit of the row byte.
    int px = ((x - originX) % 8 + 8) % 8, py = ((y - originY) % 8 + 8) % 8;
    return (rows[py] >> (7 - px)) & 1 ? colour1 : colour0;
}

void Fill(Surface& dst, const Region& clip, const Rect& rect, Pixel value) {
    ForEachPart(dst, clip, rect, [&](const Rect& part) {
        for (int y = part.top; y < part.bottom; ++y) StoreRun(dst, part.left, y, part.Width(), value);
    });
}

void SetAlpha(Surface& dst, const Region& clip, const Rect& rect, uint8_t alpha) {
    // Only the 32-bit formats have an alpha byte; other surfaces are left unchanged.
    if (!Is32(dst)) return;
    ForEachPart(dst, clip, rect, [&](const Rect& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            uint8_t* row = dst.Row(y);
            for (int x = part.left; x < part.right; ++x) row[x * 4 + 3] = alpha;
        }
    });
}

void Copy(Surface& dst, const Region& clip, int dx, int dy, Surface& src, int sx, int sy, int w, int h,
          uint8_t alphaForOpaqueSource) {
    if (w <= 0 || h <= 0) return;
    Rect target{dx, dy, dx + w, dy + h};
    // Where the source exists; the rest of the target reads black.
    Rect fromSource = src.Bounds().Offset(dx - sx, dy - sy).Intersect(target);
    Region outside = Region(target).Subtract(Region(fromSource)).Intersect(clip);
    // The black fill carries the fill byte only when a source without alpha lands on a 32-bit
    // destination; otherwise all four bytes are zero.
    Pixel black = Is32(dst) && !Is32(src) ? Pixel{alphaForOpaqueSource} << 24 : 0;
    for (const Rect& r : outside.View()) Fill(dst, clip, r, black);
    if (fromSource.Empty()) return;

    // Raw bytes are copied only when layouts match: any two 32-bit formats, two 24-bit surfaces,
    // or two indexed surfaces whose Palette() compares equal.
    bool sameBytes = (Is32(dst) && Is32(src)) || (dst.format() == src.format() && dst.format() == Format::Bgr24) ||
                     (dst.format() == Format::Indexed8 && src.format() == Format::Indexed8 &&
                      dst.Palette() == src.Palette());
    if (sameBytes) {
        int bytes = BitsPerPixel(dst.format()) / 8;
        std::vector<Rect> parts;
        ForEachPart(dst, clip, fromSource, [&](const Rect& part) { parts.push_back(part); });
        // Within one surface, rows move in the order that reads each before it is overwritten.
        bool upward = &dst == &src && dy > sy;
        if (upward) std::reverse(parts.begin(), parts.end());
        for (const Rect& part : parts) {
            size_t length = static_cast<size_t>(part.Width() * bytes);
            for (int i = 0; i < part.Height(); ++i) {
                int y = upward ? part.bottom - 1 - i : part.top + i;
                // memmove handles rows that overlap sideways when a surface is copied onto itself.
                // Source row and column are the destination ones shifted back by (dx - sx, dy -
                // sy).
                std::memmove(dst.Row(y) + part.left * bytes, src.Row(y - dy + sy) + (part.left - dx + sx) * bytes,
                             length);
            }
        }
        return;
    }
    // Different formats: pixman converts.
    Region inside = clip.Intersect(fromSource);
    pixman_image_t* dstImage = dst.Image();
    pixman_image_t* srcImage = src.Image();
    if (!dstImage || !srcImage) return;
    // The clip is set on the destination image only for this composite and cleared right after, so
    // later pixman uses of that image are unclipped.
    pixman_image_set_clip_region32(dstImage, static_cast<pixman_region32_t*>(inside.Native()));
    // PIXMAN_OP_SRC replaces destination pixels, converting between formats.
    pixman_image_composite32(PIXMAN_OP_SRC, srcImage, nullptr, dstImage, sx, sy, 0, 0, dx, dy, w, h);
    pixman_image_set_clip_region32(dstImage, nullptr);
    // Leaves the copied area's alpha byte at alphaForOpaqueSource, matching the black fill and
    // ReadFor.
    if (Is32(dst) && !Is32(src)) SetAlpha(dst, inside, fromSource, alphaForOpaqueSource);
}

void Stretch(Surface& dst, const Region& clip, const Rect& dstRect, Surface& src, const Rect& srcRect,
             uint8_t alphaForOpaqueSource) {
    if (dstRect.Empty() || srcRect.Empty()) return;
    auto source = SourceFor(dst, src, srcRect);
    if (!source) return;
    Surface* from = source->surface;
    const Rect sourceRect = source->rect;
    const int64_t dw = dstRect.Width(), dh = dstRect.Height(), sw = sourceRect.Width(), sh = sourceRect.Height();
    auto column = [&](int x) {
        int64_t i = x - dstRect.left;
        // Samples at pixel centres: with dw = 4 and sw = 2, i = 0..3 gives (2i + 1) * 2 / 8 = 0,
        // 0, 1, 1.
        int64_t s = sourceRect.left + (2 * i + 1) * sw / (2 * dw);
        // The clamp is to the surface, not the source rectangle, so a source rectangle hanging off
        // the surface repeats its edge pixels.
        return static_cast<int>(std::clamp<int64_t>(s, 0, from->width() - 1));
    };
    auto row = [&](int y) {
        int64_t i = y - dstRect.top;
        int64_t s = sourceRect.top + (2 * i + 1) * sh / (2 * dh);
        return static_cast<int>(std::clamp<int64_t>(s, 0, from->height() - 1));
    };
    // When both surfaces are 32-bit, all four bytes including alpha are copied; otherwise each
    // pixel goes through ReadFor and StoreRun.
    bool both32 = Is32(dst) && Is32(*from);
    ForEachPart(dst, clip, dstRect, [&](const Rect& part) {
        // The column map is built once per part and reused for every row.
        std::vector<int> columns(static_cast<size_t>(part.Width()));
        for (int x = part.left; x < part.right; ++x) columns[static_cast<size_t>(x - part.left)] = column(x);
        for (int y = part.top; y < part.bottom; ++y) {
            int sy = row(y);
            if (both32) {
                const uint8_t* in = from->Row(sy);
                uint8_t* out = dst.Row(y);
                for (int x = part.left; x < part.right; ++x)
                    std::memcpy(out + x * 4, in + columns[static_cast<size_t>(x - part.left)] * 4, 4);
            } else {
                for (int x = part.left; x < part.right; ++x)
                    StoreRun(dst, x, y, 1, ReadFor(*from, columns[static_cast<size_t>(x - part.left)], sy, alphaForOpaqueSource));
            }
        }
    });
}

void Blend(Surface& dst, const Region& clip, const Rect& dstRect, Surface& src, const Rect& srcRect,
           uint8_t constantAlpha, bool sourceAlpha) {
    if (dstRect.Empty() || srcRect.Empty() || constantAlpha == 0) return;
    auto source = SourceFor(dst, src, srcRect);
    if (!source) return;
    Surface* from = source->surface;
    const Rect sourceRect = source->rect;
    pixman_image_t* dstImage = dst.Image();
    if (!dstImage) return;
    // A 32-bit source read as opaque is seen through a view that ignores its fourth byte.
    pixman_image_t* srcImage = nullptr;
    bool ownSource = false;
    if (from->format() == Format::Bgra32 && !sourceAlpha) {
        // Wraps the same bits in an x8r8g8b8 view with the surface's stride; the view is released
        // at the end through ownSource.
        srcImage = pixman_image_create_bits(PIXMAN_x8r8g8b8, from->width(), from->height(),
                                            reinterpret_cast<uint32_t*>(from->Row(0)), static_cast<int>(from->Step()));
        ownSource = true;
    } else {
        srcImage = from->Image();
    }
    if (!srcImage) return;
    pixman_image_t* mask = nullptr;
    if (constantAlpha != 255) {
        // Multiplying by 257 maps 8 bits onto pixman's 16-bit channel: 255 gives 65535 and 128
        // gives 32896.
        pixman_color_t alpha{0, 0, 0, static_cast<uint16_t>(constantAlpha * 257)};
        mask = pixman_image_create_solid_fill(&alpha);
    }
    // Limiting the clip to dstRect keeps padded samples from reaching outside the destination
    // rectangle.
    Region limited = clip.Intersect(dstRect);
    pixman_image_set_clip_region32(dstImage, static_cast<pixman_region32_t*>(limited.Native()));
    if (sourceRect.Width() == dstRect.Width() && sourceRect.Height() == dstRect.Height()) {
        pixman_image_composite32(PIXMAN_OP_OVER, srcImage, mask, dstImage, sourceRect.left, sourceRect.top, 0, 0,
                                 dstRect.left, dstRect.top, dstRect.Width(), dstRect.Height());
    } else {
        pixman_transform_t transform;
        pixman_transform_init_identity(&transform);
        // Destination offsets (pixel centres) map onto the source rectangle; the small nudge keeps
        // a centre that lands exactly on a pixel edge in the pixel to its right, as the copies do.
        transform.matrix[0][0] = pixman_double_to_fixed(static_cast<double>(sourceRect.Width()) / dstRect.Width());
        transform.matrix[0][2] = pixman_int_to_fixed(sourceRect.left) + pixman_fixed_e;
        transform.matrix[1][1] = pixman_double_to_fixed(static_cast<double>(sourceRect.Height()) / dstRect.Height());
        transform.matrix[1][2] = pixman_int_to_fixed(sourceRect.top) + pixman_fixed_e;
        pixman_image_set_transform(srcImage, &transform);
        pixman_image_set_filter(srcImage, PIXMAN_FILTER_NEAREST, nullptr, 0);
        // PAD makes samples past the image edge take the nearest edge pixel.
        pixman_image_set_repeat(srcImage, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_OVER, srcImage, mask, dstImage, 0, 0, 0, 0, dstRect.left, dstRect.top,
                                 dstRect.Width(), dstRect.Height());
        // srcImage may be the surface's own image, used by later calls, so its transform and
        // repeat are reset before returning.
        pixman_image_set_transform(srcImage, nullptr);
        pixman_image_set_repeat(srcImage, PIXMAN_REPEAT_NONE);
    }
    pixman_image_set_clip_region32(dstImage, nullptr);
    if (mask) pixman_image_unref(mask);
    if (ownSource) pixman_image_unref(srcImage);
}

void RasterOp(Surface& dst, const Region& clip, const Rect& rect, Surface* src, int sx, int sy, const Pattern& pattern,
              uint8_t rop) {
    // A rop reads the source when some result bit changes with s alone. For 0xCC: 0x33 ^ 0xCC =
    // 0xFF, and masked with 0x33 this is non-zero.
    const bool usesSource = ((rop >> 2) ^ rop) & 0x33;
    if (usesSource && !src) return;
    std::optional<Source> source;
    int sourceLeft = sx, sourceTop = sy;
    if (usesSource) {
        // The source rectangle has the destination rectangle's size at (sx, sy), and after
        // SourceFor it may lie on a snapshot.
        source = SourceFor(dst, *src, Rect{sx, sy, sx + rect.Width(), sy + rect.Height()});
        if (!source) return;
        src = source->surface;
        sourceLeft = source->rect.left;
        sourceTop = source->rect.top;
    }
    const bool indexed = dst.format() == Format::Indexed8;
    // Indexed surfaces combine 8-bit palette indices; the others combine the 24 colour bits, so
    // the alpha byte written is zero.
    const uint32_t mask = indexed ? 0xFFu : 0xFFFFFFu;
    // Forms a bitwise sum of products: each set bit of rop at index p * 4 + s * 2 + d adds that
    // minterm. For 0xCC, bits 2, 3, 6 and 7 reduce to s.
    auto combine = [rop, mask](uint32_t p, uint32_t s, uint32_t d) {
        uint32_t result = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (!((rop >> bit) & 1)) continue;
            uint32_t term = ((bit & 4) ? p : ~p) & ((bit & 2) ? s : ~s) & ((bit & 1) ? d : ~d);
            result |= term;
        }
        return result & mask;
    };
    ForEachPart(dst, clip, rect, [&](const Rect& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            for (int x = part.left; x < part.right; ++x) {
                uint32_t p = pattern.At(x, y), s = 0, d = dst.PixelAt(x, y);
                if (usesSource) {
                    int px = x - rect.left + sourceLeft, py = y - rect.top + sourceTop;
                    bool in = px >= 0 && py >= 0 && px < src->width() && py < src->height();
                    // Source pixels off the surface read as 0.
                    s = in ? src->PixelAt(px, py) : 0;
                    // An indexed source gives its raw index directly; any other colour goes
                    // through the destination's nearest index.
                    if (indexed) s = in && src->format() == Format::Indexed8 ? src->Row(py)[px] : dst.NearestIndex(s);
                }
                if (indexed) {
                    p = dst.NearestIndex(p);
                    d = dst.Row(y)[x];
                    dst.Row(y)[x] = static_cast<uint8_t>(combine(p, s, d));
                } else {
                    StoreRun(dst, x, y, 1, combine(p, s, d));
                }
            }
        }
    });
}

void GradientRect(Surface& dst, const Region& clip, const GradientVertex& a, const GradientVertex& b, bool horizontal) {
    Rect rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (rect.Empty()) return;
    // The vertex whose coordinate is smaller along the gradient gives the first colour.
    const GradientVertex& first = (horizontal ? a.x <= b.x : a.y <= b.y) ? a : b;
    const GradientVertex& last = &first == &a ? b : a;
    // n counts pixels along the gradient; the larger coordinate is exclusive, so the last colour
    // lands one pixel before it.
    const int64_t n = horizontal ? rect.Width() : rect.Height();
    auto channel = [n](int64_t from, int64_t to, int64_t i) {
        // Channels are 16-bit and the top byte is kept. With n = 3 from 0 to 0xFF00, i = 1 gives
        // 0x7F80, so 0x7F, and i = 2 gives 0xFF; n = 1 uses the first colour.
        int64_t value = n <= 1 ? from : from + (to - from) * i / (n - 1);
        return static_cast<uint8_t>(value >> 8);
    };
    std::vector<Pixel> colours(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        colours[static_cast<size_t>(i)] =
            MakePixel(channel(first.alpha, last.alpha, i), channel(first.red, last.red, i),
                      channel(first.green, last.green, i), channel(first.blue, last.blue, i));
    ForEachPart(dst, clip, rect, [&](const Rect& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            if (horizontal && Is32(dst)) {
                // Copies Pixel values straight into the row, the same byte layout StoreRun's
                // 32-bit memcpy writes.
                std::memcpy(dst.Row(y) + part.left * 4, colours.data() + (part.left - rect.left),
                            static_cast<size_t>(part.Width()) * 4);
            } else if (horizontal) {
                for (int x = part.left; x < part.right; ++x) StoreRun(dst, x, y, 1, colours[static_cast<size_t>(x - rect.left)]);
            } else {
                StoreRun(dst, part.left, y, part.Width(), colours[static_cast<size_t>(y - rect.top)]);
            }
        }
    });
}

void GradientTriangle(Surface& dst, const Region& clip, const GradientVertex& v0, const GradientVertex& v1,
                      const GradientVertex& v2) {
    // Twice the pixel coordinates, so that pixel centres (x + 0.5) are whole numbers.
    struct P {
        int64_t x, y;
    };
    P p[3] = {{2 * int64_t{v0.x}, 2 * int64_t{v0.y}}, {2 * int64_t{v1.x}, 2 * int64_t{v1.y}}, {2 * int64_t{v2.x}, 2 * int64_t{v2.y}}};
    const GradientVertex* v[3] = {&v0, &v1, &v2};
    auto edge = [](const P& a, const P& b, int64_t x, int64_t y) { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); };
    // The sign gives the winding; swapping two vertices makes the area positive, so inside points
    // have every weight >= 0.
    int64_t area = edge(p[0], p[1], p[2].x, p[2].y);
    if (area == 0) return;
    if (area < 0) {
        std::swap(p[1], p[2]);
        std::swap(v[1], v[2]);
        area = -area;
    }
    // Weight i belongs to vertex i: the edge opposite it.
    const int opposite[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    bool topLeft[3];
    for (int i = 0; i < 3; ++i) {
        const P& a = p[opposite[i][0]];
        const P& b = p[opposite[i][1]];
        int64_t nx = -(b.y - a.y), ny = b.x - a.x;  // points into the triangle
        // Top-left rule: a pixel centre exactly on an edge is drawn only for a left edge or a
        // horizontal top edge, so two triangles sharing an edge never both draw it.
        topLeft[i] = nx > 0 || (nx == 0 && ny > 0);
    }
    // Halving the extremes gives back the vertex coordinates, and the maximum column and row are
    // exclusive.
    Rect box{static_cast<int>(std::min({p[0].x, p[1].x, p[2].x}) / 2), static_cast<int>(std::min({p[0].y, p[1].y, p[2].y}) / 2),
             static_cast<int>(std::max({p[0].x, p[1].x, p[2].x}) / 2), static_cast<int>(std::max({p[0].y, p[1].y, p[2].y}) / 2)};
    auto mix = [&](const int64_t w[3], uint16_t GradientVertex::*field) {
        // The three weights sum to area, so sum / area is the weighted mean of the 16-bit channel;
        // at vertex 0, w0 = area gives that vertex's value.
        int64_t sum = w[0] * (v[0]->*field) + w[1] * (v[1]->*field) + w[2] * (v[2]->*field);
        return static_cast<uint8_t>((sum / area) >> 8);
    };
    ForEachPart(dst, clip, box, [&](const Rect& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            for (int x = part.left; x < part.right; ++x) {
                int64_t w[3];
                bool inside = true;
                // The loop stops at the first weight that puts the centre outside.
                for (int i = 0; i < 3 && inside; ++i) {
                    w[i] = edge(p[opposite[i][0]], p[opposite[i][1]], 2 * int64_t{x} + 1, 2 * int64_t{y} + 1);
                    inside = w[i] > 0 || (w[i] == 0 && topLeft[i]);
                }
                if (!inside) continue;
                StoreRun(dst, x, y, 1,
                         MakePixel(mix(w, &GradientVertex::alpha), mix(w, &GradientVertex::red), mix(w, &GradientVertex::green),
                                   mix(w, &GradientVertex::blue)));
            }
        }
    });
}

void DrawMask(Surface& dst, const Region& clip, int x, int y, const uint8_t* coverage, int width, int height, int pitch,
              Pixel colour, MaskMode mode) {
    // A null mask or zero size draws nothing.
    if (!coverage || width <= 0 || height <= 0) return;
    const uint32_t cr = RedOf(colour), cg = GreenOf(colour), cb = BlueOf(colour);
    ForEachPart(dst, clip, Rect{x, y, x + width, y + height}, [&](const Rect& part) {
        for (int py = part.top; py < part.bottom; ++py) {
            // pitch separates mask rows, so a mask row may be wider than width; px - x and py - y
            // index into the mask.
            const uint8_t* in = coverage + static_cast<ptrdiff_t>(py - y) * pitch;
            for (int px = part.left; px < part.right; ++px) {
                uint32_t c = in[px - x];
                // Zero coverage leaves the destination pixel untouched.
                if (c == 0) continue;
                Pixel d = dst.PixelAt(px, py);
                Pixel out;
                if (mode == MaskMode::ColourAlphaZero) {
                    // Mixes the colour into the destination by coverage and writes alpha 0: c =
                    // 255 gives the colour exactly.
                    auto lerp = [c](uint32_t from, uint32_t to) { return Div255(from * (255 - c) + to * c); };
                    out = MakePixel(0, lerp(RedOf(d), cr), lerp(GreenOf(d), cg), lerp(BlueOf(d), cb));
                } else {
                    auto over = [c](uint32_t s, uint32_t dv) {
                        // Draws an opaque source over the destination: alpha 0 under c = 128
                        // becomes Div255(255 * 128) + 0 = 128. The min keeps the sum of the two
                        // rounded halves within a byte.
                        uint32_t value = Div255(s * c) + Div255(dv * (255 - c));
                        return static_cast<uint8_t>(std::min<uint32_t>(value, 255));
                    };
                    out = MakePixel(over(255, AlphaOf(d)), over(cr, RedOf(d)), over(cg, GreenOf(d)), over(cb, BlueOf(d)));
                }
                StoreRun(dst, px, py, 1, out);
            }
        }
    });
}

}  // namespace raster
