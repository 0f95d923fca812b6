#pragma once
// Drawing operations of the raster core. Every operation draws only inside `clip` (in the
// destination's pixel coordinates) and inside the destination; nothing happens for empty
// rectangles. Alpha is never guessed: each operation says what it writes into a 32-bit
// destination's fourth byte.
#include <cstdint>

#include "host/raster/Region.h"
#include "host/raster/Surface.h"

namespace raster {

// Stores one value in every pixel of the rectangle (Bgr24 without its alpha, Indexed8 as the
// nearest palette entry).
void Fill(Surface& dst, const Region& clip, const Rect& rect, Pixel value);

// Copies w x h pixels from (sx, sy) of src to (dx, dy) of dst; src may be dst itself, overlapping.
// Between two 32-bit surfaces all four bytes are copied; other pairs convert the colour, and a
// 32-bit destination of a source without alpha gets `alphaForOpaqueSource` in its fourth byte.
// Source pixels outside the source read as black.
void Copy(Surface& dst, const Region& clip, int dx, int dy, Surface& src, int sx, int sy, int w, int h,
          uint8_t alphaForOpaqueSource = 0);

// Stretches (or shrinks) the source rectangle over the destination rectangle, each destination
// pixel taking the source pixel under its centre: source x = sx + floor((2i + 1) * sw / (2 * dw)),
// exactly, in integers; likewise y. Bytes as for Copy. The source rectangle is read with its
// edges extended where it leaves the source.
void Stretch(Surface& dst, const Region& clip, const Rect& dstRect, Surface& src, const Rect& srcRect,
             uint8_t alphaForOpaqueSource = 0);

// Premultiplied source over the destination with a constant alpha k (pixman's OVER with a solid
// mask): s' = s*k/255, then d = s' + d*(255 - a')/255 for every byte including alpha, each
// product rounded to nearest. `sourceAlpha` false reads the source as opaque. Sizes may differ
// (nearest source pixel).
void Blend(Surface& dst, const Region& clip, const Rect& dstRect, Surface& src, const Rect& srcRect,
           uint8_t constantAlpha, bool sourceAlpha);

// An 8 x 8 two-colour pattern, or one colour (solid).
struct Pattern {
    Pixel colour0 = 0;     // where the pattern bit is 0
    Pixel colour1 = 0;     // where it is 1
    uint8_t rows[8] = {};  // bit 7 is the leftmost pixel; rows repeat from the origin
    int originX = 0, originY = 0;
    bool solid = true;     // colour0 everywhere
    Pixel At(int x, int y) const;
};

// A ternary raster operation (the low byte of the platform's codes: 0xCC source copy, 0xF0
// pattern copy, 0x5A pattern xor destination, 0x55 destination inverted...) over the colour bits;
// the fourth byte of a 32-bit destination becomes 0. `src` may be null for operations that do not
// read the source.
void RasterOp(Surface& dst, const Region& clip, const Rect& rect, Surface* src, int sx, int sy, const Pattern& pattern,
              uint8_t rop);

// Sets the fourth byte of a 32-bit surface's pixels to a value (nothing for other formats).
void SetAlpha(Surface& dst, const Region& clip, const Rect& rect, uint8_t alpha);

// A colour at a gradient vertex: 16 bits a channel, of which the high byte reaches the pixels.
struct GradientVertex {
    int x = 0, y = 0;
    uint16_t red = 0, green = 0, blue = 0, alpha = 0;
};

// A rectangle from (a.x, a.y) to (b.x, b.y) (exclusive) shaded from a's colour at its first column
// (or row) to b's colour at its last: channel(i) = a + (b - a) * i / (n - 1), the quotient
// truncated toward zero, n the width (or height). Writes all four channels.
void GradientRect(Surface& dst, const Region& clip, const GradientVertex& a, const GradientVertex& b, bool horizontal);
// A triangle: the pixels whose centres lie inside (top-left rule on the edges) take the colours
// interpolated at their centres: channel = (w0 c0 + w1 c1 + w2 c2) / (w0 + w1 + w2), truncated,
// with w the barycentric weights in twice-the-pixel units.
void GradientTriangle(Surface& dst, const Region& clip, const GradientVertex& v0, const GradientVertex& v1,
                      const GradientVertex& v2);

// How a coverage mask (glyphs) meets the destination.
enum class MaskMode {
    // d = d + (colour - d) * coverage / 255, rounded, on the three colour channels; a 32-bit
    // destination's fourth byte becomes 0 where the coverage is not 0 (what the platform's text
    // output does to 32-bit bitmaps).
    ColourAlphaZero,
    // Premultiplied OVER of an opaque colour with alpha = coverage.
    Over,
};
void DrawMask(Surface& dst, const Region& clip, int x, int y, const uint8_t* coverage, int width, int height,
              int pitch, Pixel colour, MaskMode mode);

}  // namespace raster
