/*
 * Recolours or mirrors the pixels of a 24- or 32-bit DIB section in place. PixelsOf reads the
 * bitmap's bits pointer, size and row stride into a Pixels view, and every public function returns
 * at once when that fails. ChangeColours walks every pixel and hands its three colour bytes to a
 * per-pixel lambda, so the tint, lighten and darken functions only say how one pixel's channels
 * change. The flips swap whole pixels within a row, or whole rows.
 */
#include "sui/win/elements/BitmapTransforms.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "sui/win/elements/ColorConversions.h"

namespace {

struct Pixels {
    uint8_t* bits = nullptr;
    int width = 0, height = 0, bytesPerPixel = 0;
    size_t stride = 0;
    uint8_t* Row(int y) const { return bits + stride * static_cast<size_t>(y); }
};

bool PixelsOf(HBITMAP bitmap, Pixels& pixels) {
    DIBSECTION section{};
    // GetObjectW returns the full DIBSECTION size only for a DIB section, so a device-dependent
    // bitmap is refused here as well as a null handle.
    if (!bitmap || GetObjectW(bitmap, sizeof section, &section) != static_cast<int>(sizeof section)) return false;
    const BITMAP& b = section.dsBm;
    if (!b.bmBits || b.bmWidth <= 0 || b.bmHeight <= 0 || (b.bmBitsPixel != 24 && b.bmBitsPixel != 32)) return false;
    pixels.bits = static_cast<uint8_t*>(b.bmBits);
    pixels.width = b.bmWidth;
    pixels.height = b.bmHeight;
    pixels.bytesPerPixel = b.bmBitsPixel / 8;
    pixels.stride = static_cast<size_t>(b.bmWidthBytes);
    return true;
}

// Calls `change(blue, green, red)` on the colours of every pixel that is not fully transparent,
// taking partly transparent ones out of and back into their premultiplication.
template <class Change>
void ChangeColours(HBITMAP bitmap, Change change) {
    Pixels pixels;
    if (!PixelsOf(bitmap, pixels)) return;
    for (int y = 0; y < pixels.height; ++y) {
        uint8_t* p = pixels.Row(y);
        for (int x = 0; x < pixels.width; ++x, p += pixels.bytesPerPixel) {
            // A 24-bit pixel has no alpha byte and counts as opaque, so its colours are changed
            // directly.
            const int alpha = pixels.bytesPerPixel == 4 ? p[3] : 255;
            if (alpha == 0) continue;
            if (alpha < 255)
                for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min(p[c] * 255 / alpha, 255));
            change(p[0], p[1], p[2]);
            // Premultiplies the changed channels again by the same alpha.
            if (alpha < 255)
                for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * alpha / 255);
        }
    }
}

}  // namespace

void TintBitmap(HBITMAP bitmap, int hue, int saturation) {
    // One entry per luminance 0 through 240, so HlsToRgb runs 241 times instead of once per pixel.
    std::array<COLORREF, 241> table{};
    for (int l = 0; l <= 240; ++l) table[static_cast<size_t>(l)] = HlsToRgb(hue, l, saturation);
    ChangeColours(bitmap, [&](uint8_t& blue, uint8_t& green, uint8_t& red) {
        COLORREF colour = table[RgbLuminance(red, green, blue)];
        red = GetRValue(colour), green = GetGValue(colour), blue = GetBValue(colour);
    });
}

void LightenBitmap(HBITMAP bitmap, uint8_t amount) {
    ChangeColours(bitmap, [amount](uint8_t& blue, uint8_t& green, uint8_t& red) {
        // The sum is taken in int, so 250 + 10 gives 260 and is capped at 255 instead of wrapping.
        for (uint8_t* c : {&blue, &green, &red}) *c = static_cast<uint8_t>(std::min(*c + amount, 255));
    });
}

void DarkenBitmap(HBITMAP bitmap, uint8_t amount) {
    ChangeColours(bitmap, [amount](uint8_t& blue, uint8_t& green, uint8_t& red) {
        for (uint8_t* c : {&blue, &green, &red}) *c = static_cast<uint8_t>(std::max(*c - amount, 0));
    });
}

void FlipBitmapHorizontally(HBITMAP bitmap) {
    Pixels pixels;
    if (!PixelsOf(bitmap, pixels)) return;
    const int size = pixels.bytesPerPixel;
    for (int y = 0; y < pixels.height; ++y) {
        uint8_t* row = pixels.Row(y);
        for (int x = 0; x < pixels.width / 2; ++x)
            std::swap_ranges(row + x * size, row + (x + 1) * size, row + (pixels.width - 1 - x) * size);
    }
}

void FlipBitmapVertically(HBITMAP bitmap) {
    Pixels pixels;
    if (!PixelsOf(bitmap, pixels)) return;
    for (int y = 0; y < pixels.height / 2; ++y)
        std::swap_ranges(pixels.Row(y), pixels.Row(y) + pixels.stride, pixels.Row(pixels.height - 1 - y));
}
