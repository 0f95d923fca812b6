/*
 * Draws part of a bitmap into a device context. DrawBitmapPart lays each axis out as tiles by its
 * stretch mode, skips tiles outside the clip, and hands each tile to DrawPiece or to the three-
 * and nine-slice helpers, which break it into DrawPiece calls. DrawPiece chooses between a plain
 * stretched copy and a blend. The blend goes through AlphaBlendSafe, which on Windows 98 computes
 * it in software on the pixels of DIB sections, blending a window's device context through a
 * 24-bit copy of the area and a stretched source through a 32-bit scratch section.
 */
#include "sui/win/elements/ImageDrawing.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "host/win/gdi.regions.h"
#include "sui/win/core/BitmapRef.h"
#include "sui/win/core/DrawingScopes.h"
#include "sui/win/core/OsVersion.h"
#include "sui/win/core/StretchCopy.h"
#include "sui/win/elements/DibSection.h"

namespace {

// How one axis is covered: `count` tiles from `start`, `step` apart.
struct AxisLayout {
    int64_t start = 0, step = 0, count = 0;
};

AxisLayout LayOutAxis(int64_t position, int64_t length, int64_t sourceLength, int mode) {
    switch (mode) {
    case kStretchStretch:
    case kStretchNineGrid: return {position, length, 1};
    // The tile count is one more than the number of whole tiles. Length 10 with source 4 gives 3
    // tiles at 0, 4 and 8, the last cut to 2 pixels. Length 8 also gives 3, and the drawing loop
    // skips the third, which is 0 wide.
    case kStretchTile: return {position, sourceLength, (length + sourceLength) / sourceLength};
    // Center: length 10 with source 4 starts at position + 3; a source longer than the length
    // starts at position and is cut.
    default: return {position + std::max<int64_t>(0, length - sourceLength) / 2, sourceLength, 1};
    }
}

// The tiles of an axis that can meet the span [low, high) of the clip: the others draw nothing.
std::pair<int64_t, int64_t> VisibleTiles(const AxisLayout& axis, int64_t low, int64_t high) {
    // Example: start 0, step 4 and 3 tiles with clip [5, 7) give first 5 / 4 = 1 and last min(3, 7
    // / 4 + 1) = 2, so only tile 1 is drawn. A clip left of the start clamps to tile 0.
    int64_t first = std::max<int64_t>(0, (low - axis.start) / axis.step);
    int64_t last = std::min(axis.count, (high - axis.start) / axis.step + 1);
    return {first, last};
}

// Stretching enlarges and never shrinks; a nine-grid needs three pixels to cut.
int EffectiveMode(int mode, int sourceLength, int tileLength) {
    // Such a source goes to DrawPiece as Center, which cuts it to the tile from its top-left
    // corner instead of shrinking it.
    if ((mode == kStretchStretch || mode == kStretchNineGrid) && sourceLength >= tileLength) return kStretchCenter;
    if (mode == kStretchNineGrid && sourceLength < 3) return kStretchCenter;
    return mode;
}

// The pixels of a 24- or 32-bit section, rows counted from the top.
struct SectionPixels {
    uint8_t* bits = nullptr;
    int width = 0, height = 0, bytesPerPixel = 0;
    size_t stride = 0;
    bool topDown = true;
    uint8_t* At(int x, int y) const {
        // A bottom-up section stores its last row first.
        int row = topDown ? y : height - 1 - y;
        return bits + stride * static_cast<size_t>(row) + static_cast<size_t>(x) * static_cast<size_t>(bytesPerPixel);
    }
};

bool SectionOf(HBITMAP bitmap, SectionPixels& pixels) {
    DIBSECTION section{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; a device-dependent bitmap fills
    // just a BITMAP and is refused here, as are sections without pixel memory or of other depths.
    if (!bitmap || GetObjectW(bitmap, sizeof section, &section) != static_cast<int>(sizeof section)) return false;
    const BITMAP& b = section.dsBm;
    if (!b.bmBits || (b.bmBitsPixel != 24 && b.bmBitsPixel != 32)) return false;
    pixels = {static_cast<uint8_t*>(b.bmBits), b.bmWidth, b.bmHeight, b.bmBitsPixel / 8,
              static_cast<size_t>(b.bmWidthBytes), section.dsBmih.biHeight < 0};
    return true;
}

HBITMAP SelectedBitmap(HDC dc) { return static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)); }

bool CopyPiece(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, int sw, int sh) {
    return StretchBltSafe(dc, x, y, w, h, sourceDc, sx, sy, sw, sh, SRCCOPY) != FALSE;
}

// The blend on the pixels, source and destination the same size, both sections.
bool BlendPixels(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, BLENDFUNCTION blend) {
    SectionPixels target, source;
    if (!SectionOf(SelectedBitmap(dc), target) || !SectionOf(SelectedBitmap(sourceDc), source)) return false;
    POINT origin{};
    // The rectangle is in logical units; adding the viewport origin turns it into pixel positions
    // in the selected bitmap.
    GetViewportOrgEx(dc, &origin);
    RECT clip{};
    int kind = GetClipBox(dc, &clip);
    if (kind == ERROR || kind == NULLREGION) clip = RECT{x, y, x + w, y + h};
    // Device pixels: the destination, cut to the clip and to both bitmaps.
    int left = std::max({x, static_cast<int>(clip.left)}) + origin.x, top = std::max({y, static_cast<int>(clip.top)}) + origin.y;
    int right = std::min(x + w, static_cast<int>(clip.right)) + origin.x, bottom = std::min(y + h, static_cast<int>(clip.bottom)) + origin.y;
    // dx and dy map a destination pixel to its source pixel: x 10, origin 5 and sx 2 give dx =
    // -13, so device column 15 reads source column 2. The limits below keep both the target pixel
    // and the source pixel inside their bitmaps.
    const int dx = sx - (x + origin.x), dy = sy - (y + origin.y);
    left = std::max({left, 0, -dx}), top = std::max({top, 0, -dy});
    right = std::min({right, target.width, source.width - dx}), bottom = std::min({bottom, target.height, source.height - dy});
    const int k = blend.SourceConstantAlpha;
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column) {
            uint8_t* d = target.At(column, row);
            const uint8_t* s = source.At(column + dx, row + dy);
            // A 24-bit source, or a blend without per-pixel alpha, counts as opaque, so only the
            // constant opacity applies.
            const int a = source.bytesPerPixel == 4 && (blend.AlphaFormat & AC_SRC_ALPHA) ? s[3] : 255;
            // Only the three colour bytes change; a 32-bit destination keeps its alpha byte.
            for (int c = 0; c < 3; ++c) {
                // Source-over with premultiplied colours; opacity k makes the alpha a*k/255 and
                // scales the source by k/255. With d 200, s 100 and a 128, k 255 gives 200*127/255
                // + 100 = 199, and k 128 gives 200*191/255 + 100*128/255 = 149 + 50 = 199. The cap
                // at 255 catches sources whose colour exceeds their alpha.
                int value = k == 255 ? d[c] * (255 - a) / 255 + s[c] : d[c] * (255 - a * k / 255) / 255 + s[c] * k / 255;
                d[c] = static_cast<uint8_t>(std::min(value, 255));
            }
        }
    return true;
}

}  // namespace

bool AlphaBlendOnPixels(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, int sw, int sh,
                        BLENDFUNCTION blend) {
    SectionPixels probe;
    if (!SectionOf(SelectedBitmap(dc), probe)) {
        // A window's device context: blend into a copy of the destination area, then put it back.
        DibSection copy(24);
        MemoryDC memory;
        // Without the scratch DC or section, the piece is copied without blending.
        if (!memory.Create() || !copy.EnsureSize(dc, w, h)) return CopyPiece(dc, x, y, w, h, sourceDc, sx, sy, sw, sh);
        SelectObjectScope selected(memory.Get(), copy.Get());
        BitBlt(memory.Get(), 0, 0, w, h, dc, x, y, SRCCOPY);
        // The memory DC now holds a section, so this recursion goes only one level deep; when it
        // fails, nothing is written back.
        if (!AlphaBlendOnPixels(memory.Get(), 0, 0, w, h, sourceDc, sx, sy, sw, sh, blend)) return false;
        return BitBlt(dc, x, y, w, h, memory.Get(), 0, 0, SRCCOPY) != FALSE;
    }
    if (!SectionOf(SelectedBitmap(sourceDc), probe)) return CopyPiece(dc, x, y, w, h, sourceDc, sx, sy, sw, sh);
    // BlendPixels needs equal sizes, so a stretched source is first scaled into a 32-bit section
    // of the destination's size and then blended from its origin.
    if (sw != w || sh != h) {
        DibSection stretched(32);
        MemoryDC memory;
        if (!memory.Create() || !stretched.Create(dc, w, h)) return CopyPiece(dc, x, y, w, h, sourceDc, sx, sy, sw, sh);
        SelectObjectScope selected(memory.Get(), stretched.Get());
        StretchBltSafe(memory.Get(), 0, 0, w, h, sourceDc, sx, sy, sw, sh, SRCCOPY);
        return BlendPixels(dc, x, y, w, h, memory.Get(), 0, 0, blend);
    }
    return BlendPixels(dc, x, y, w, h, sourceDc, sx, sy, blend);
}

uint8_t GetBitmapAlphaAt(HBITMAP bitmap, int x, int y) {
    SectionPixels pixels;
    if (!SectionOf(bitmap, pixels) || pixels.bytesPerPixel != 4 || x < 0 || y < 0 || x >= pixels.width ||
        y >= pixels.height)
        return 255;
    return pixels.At(x, y)[3];
}

bool AlphaBlendSafe(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, int sw, int sh,
                    BLENDFUNCTION blend) {
    if (!IsWin98()) return AlphaBlend(dc, x, y, w, h, sourceDc, sx, sy, sw, sh, blend) != FALSE;
    return AlphaBlendOnPixels(dc, x, y, w, h, sourceDc, sx, sy, sw, sh, blend);
}

void DrawPiece(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, int sw, int sh, BLENDFUNCTION blend) {
    // A constant alpha of 0 makes the piece invisible, so it is skipped.
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || blend.SourceConstantAlpha == 0) return;
    sw = std::min(sw, w);
    sh = std::min(sh, h);
    const bool translucent = blend.SourceConstantAlpha != 255;
    bool blending = (blend.AlphaFormat & AC_SRC_ALPHA) != 0 || translucent;
    // A 1x1 source is the stretched middle of a slice, so its one alpha byte, read at sx, sy of
    // the selected bitmap, decides. An opaque middle at full opacity is stretched with a plain
    // copy instead of a blend over the whole area.
    if (blending && sw == 1 && sh == 1) {
        uint8_t alpha = GetBitmapAlphaAt(SelectedBitmap(sourceDc), sx, sy);
        if (alpha == 0) return;
        if (alpha == 255) blending = translucent;
    }
    if (blending)
        AlphaBlendSafe(dc, x, y, w, h, sourceDc, sx, sy, sw, sh, blend);
    else
        CopyPiece(dc, x, y, w, h, sourceDc, sx, sy, sw, sh);
}

void DrawThreeSliceHorizontal(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, int sw, int sh,
                              BLENDFUNCTION blend) {
    // Each half of the source is a fixed end, and the column at sx + m is stretched between them.
    // With sw 5, m is 2: the ends are columns 0-1 and 3-4 and the middle is column 2. With sw 4,
    // the middle column 2 is also the first column of the right end.
    const int m = sw / 2;
    DrawPiece(dc, x, y, m, h, sourceDc, sx, sy, m, sh, blend);
    DrawPiece(dc, x + w - m, y, m, h, sourceDc, sx + sw - m, sy, m, sh, blend);
    DrawPiece(dc, x + m, y, w - 2 * m, h, sourceDc, sx + m, sy, 1, sh, blend);
}

void DrawThreeSliceVertical(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, int sw, int sh,
                            BLENDFUNCTION blend) {
    // The same cut along rows: the halves of sh form the top and bottom, and row sy + n is
    // stretched between them.
    const int n = sh / 2;
    DrawPiece(dc, x, y, w, n, sourceDc, sx, sy, sw, n, blend);
    DrawPiece(dc, x, y + h - n, w, n, sourceDc, sx, sy + sh - n, sw, n, blend);
    DrawPiece(dc, x, y + n, w, h - 2 * n, sourceDc, sx, sy + n, sw, 1, blend);
}

void DrawNineSlice(HDC dc, int x, int y, int w, int h, HDC sourceDc, int sx, int sy, int sw, int sh,
                   BLENDFUNCTION blend) {
    // Four m by n corners come first, then four edges each stretched from one row or column, then
    // the 1x1 centre over what remains. DrawBitmapPart calls this only when each source side is
    // shorter than its tile, so w - 2m and h - 2n are at least 1.
    const int m = sw / 2, n = sh / 2;
    DrawPiece(dc, x, y, m, n, sourceDc, sx, sy, m, n, blend);
    DrawPiece(dc, x + w - m, y, m, n, sourceDc, sx + sw - m, sy, m, n, blend);
    DrawPiece(dc, x, y + h - n, m, n, sourceDc, sx, sy + sh - n, m, n, blend);
    DrawPiece(dc, x + w - m, y + h - n, m, n, sourceDc, sx + sw - m, sy + sh - n, m, n, blend);
    DrawPiece(dc, x, y + n, m, h - 2 * n, sourceDc, sx, sy + n, m, 1, blend);
    DrawPiece(dc, x + m, y, w - 2 * m, n, sourceDc, sx + m, sy, 1, n, blend);
    DrawPiece(dc, x + w - m, y + n, m, h - 2 * n, sourceDc, sx + sw - m, sy + n, m, 1, blend);
    DrawPiece(dc, x + m, y + h - n, w - 2 * m, n, sourceDc, sx + m, sy + sh - n, 1, n, blend);
    DrawPiece(dc, x + m, y + n, w - 2 * m, h - 2 * n, sourceDc, sx + m, sy + n, 1, 1, blend);
}

void DrawBitmapPart(HBITMAP bitmap, bool hasAlpha, HDC dc, const Rect& destination, const Rect& source,
                    int horizontalMode, int verticalMode, uint8_t opacity) {
    const int x = destination.left, y = destination.top, w = destination.Width(), h = destination.Height();
    const int sx = source.left, sy = source.top, sw = source.Width(), sh = source.Height();
    if (!bitmap || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    // A nine-grid too narrow to cut is drawn centred at its own size.
    if (horizontalMode == kStretchNineGrid && sw < 3) horizontalMode = kStretchCenter;
    if (verticalMode == kStretchNineGrid && sh < 3) verticalMode = kStretchCenter;
    // Because the mode is changed before LayOutAxis, such an axis is also placed as a centred copy
    // rather than one full-length tile.
    const AxisLayout columns = LayOutAxis(x, w, sw, horizontalMode), rows = LayOutAxis(y, h, sh, verticalMode);
    MemoryDC memory;
    if (!memory.Create()) return;
    // The bitmap stays selected into the memory DC for the whole loop, and every piece reads from
    // it.
    SelectObjectScope selected(memory.Get(), bitmap);
    // Monochrome bitmaps take these colours.
    BkColorScope background(dc, RGB(255, 255, 255));
    // A white background and black text make StretchBlt turn 1 bits white and 0 bits black.
    TextColorScope text(dc, RGB(0, 0, 0));
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, static_cast<BYTE>(hasAlpha ? AC_SRC_ALPHA : 0)};
    // Tiles outside the clip are left out rather than drawn into nothing.
    RECT clip{x, y, x + w, y + h};
    if (GetClipBox(dc, &clip) == ERROR) clip = RECT{x, y, x + w, y + h};
    const auto [firstColumn, endColumn] = VisibleTiles(columns, clip.left, clip.right);
    const auto [firstRow, endRow] = VisibleTiles(rows, clip.top, clip.bottom);
    const bool stretchesH = horizontalMode == kStretchStretch || horizontalMode == kStretchNineGrid;
    const bool stretchesV = verticalMode == kStretchStretch || verticalMode == kStretchNineGrid;
    for (int64_t i = firstColumn; i < endColumn; ++i) {
        const int left = static_cast<int>(columns.start + i * columns.step);
        const int width = static_cast<int>(std::min<int64_t>(columns.step, int64_t{x} + w - left));
        // Stretching modes draw the whole source into the tile. Center and Tile take as many
        // source pixels as the tile is wide, which is what cuts the last tile.
        const int sourceWidth = stretchesH ? sw : width;
        if (sourceWidth <= 0) continue;
        for (int64_t j = firstRow; j < endRow; ++j) {
            const int top = static_cast<int>(rows.start + j * rows.step);
            const int height = static_cast<int>(std::min<int64_t>(rows.step, int64_t{y} + h - top));
            const int sourceHeight = stretchesV ? sh : height;
            if (sourceHeight <= 0) continue;
            const int modeH = EffectiveMode(horizontalMode, sourceWidth, width);
            const int modeV = EffectiveMode(verticalMode, sourceHeight, height);
            if (modeH == kStretchNineGrid && modeV == kStretchNineGrid)
                DrawNineSlice(dc, left, top, width, height, memory.Get(), sx, sy, sourceWidth, sourceHeight, blend);
            else if (modeH == kStretchNineGrid)
                DrawThreeSliceHorizontal(dc, left, top, width, height, memory.Get(), sx, sy, sourceWidth, sourceHeight, blend);
            else if (modeV == kStretchNineGrid)
                DrawThreeSliceVertical(dc, left, top, width, height, memory.Get(), sx, sy, sourceWidth, sourceHeight, blend);
            else
                DrawPiece(dc, left, top, width, height, memory.Get(), sx, sy, sourceWidth, sourceHeight, blend);
        }
    }
}
