/*
 * Holds the GDI painting helpers that elements draw with. Lines and frames are painted as
 * rectangles with PatBlt and a solid brush. Solid fills use an opaque ExtTextOut with the
 * background colour. Gradients go through GradientFill with two vertices, or with four vertices
 * and two triangles for the diagonal directions. A rounded frame is a filled cross, four straight
 * edges and four 7 x 7 corners. Each corner is drawn pixel by pixel from one grid, mirrored into
 * place.
 */
#include "sui/win/core/Drawing.h"

#include <cstdint>
#include <initializer_list>

#include "host/win/gdi.draw.h"
#include "host/win/gdi.text.h"
#include "host/win/user.paint.h"
#include "sui/win/core/DrawingScopes.h"
#include "sui/win/core/OsVersion.h"

namespace {

// The rounded frame's corner cell is 7 x 7 pixels; below twice that the frame is square.
constexpr int kCorner = 7;

// One corner, drawn as the bottom-right one: for each pixel whether it lies inside the frame and
// how much of the frame colour it takes (0 all of it, 255 none). Both grids are symmetric.
struct CornerGrid {
    // Nonzero marks a pixel that takes the fill colour when the fill is not transparent.
    uint8_t inside[kCorner][kCorner];
    uint8_t weight[kCorner][kCorner];
};

// The grid used when smoothing is off or the display has few colours.
constexpr CornerGrid kSquareCorner = {
    {{1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 0},
     {1, 1, 1, 1, 1, 1, 0},
     {1, 1, 1, 1, 1, 0, 0},
     {1, 1, 1, 1, 0, 0, 0},
     {1, 1, 0, 0, 0, 0, 0}},
    {{255, 255, 255, 255, 255, 255, 0},
     {255, 255, 255, 255, 255, 255, 0},
     {255, 255, 255, 255, 255, 0, 255},
     {255, 255, 255, 255, 255, 0, 255},
     {255, 255, 255, 255, 0, 255, 255},
     {255, 255, 0, 0, 255, 255, 255},
     {0, 0, 255, 255, 255, 255, 255}},
};

// The grid used for anti-aliased corners.
constexpr CornerGrid kSmoothCorner = {
    {{1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 0},
     {1, 1, 1, 1, 1, 1, 0},
     {1, 1, 1, 1, 1, 0, 0},
     {1, 1, 1, 0, 0, 0, 0}},
    {{255, 255, 255, 255, 255, 255, 0},
     {255, 255, 255, 255, 255, 255, 0},
     {255, 255, 255, 255, 255, 192, 63},
     {255, 255, 255, 255, 255, 111, 144},
     {255, 255, 255, 255, 132, 45, 249},
     {255, 255, 192, 111, 45, 228, 255},
     {0, 0, 63, 144, 249, 255, 255}},
};

// Blends each of the three colour channels by weight / 255 toward the base. With base 200, frame 0
// and weight 128, a channel becomes 25600 / 255 = 100.
COLORREF Mix(COLORREF base, COLORREF frame, unsigned weight) {
    auto channel = [&](int shift) {
        unsigned b = (base >> shift) & 0xFF, f = (frame >> shift) & 0xFF;
        return ((b * weight + f * (255 - weight)) / 255) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

void DrawRoundedCorner(HDC dc, int left, int top, bool mirrorX, bool mirrorY, const CornerGrid& grid, COLORREF frame,
                       Color fill) {
    bool filled = !fill.IsTransparent();
    COLORREF fillRef = filled ? ToColorRef(fill) : 0;
    for (int r = 0; r < kCorner; ++r)
        for (int c = 0; c < kCorner; ++c) {
            unsigned weight = grid.weight[r][c];
            bool inside = grid.inside[r][c] && filled;
            // The grid is laid out as the bottom-right corner; mirroring the column and the row
            // places it at the other three corners.
            int x = left + (mirrorX ? kCorner - 1 - c : c), y = top + (mirrorY ? kCorner - 1 - r : r);
            // Weight 0 is pure frame colour. Weight 255 paints only inside pixels, and only when
            // there is a fill, so outside pixels keep what is already there. Weights in between
            // blend with the fill, or with the pixel already on screen.
            if (weight == 0) {
                SetPixelV(dc, x, y, frame);
            } else if (weight == 255) {
                if (inside) SetPixelV(dc, x, y, fillRef);
            } else {
                COLORREF base = inside ? fillRef : GetPixel(dc, x, y);
                // GetPixel returns CLR_INVALID for a point outside the clip region, and such
                // pixels are left alone.
                if (base != CLR_INVALID) SetPixelV(dc, x, y, Mix(base, frame, weight));
            }
        }
}

TRIVERTEX Vertex(LONG x, LONG y, Color color) {
    COLORREF c = ToColorRef(color);
    // TRIVERTEX channels are 16 bits wide, so each 8-bit value moves into the high byte: 255
    // becomes 0xFF00.
    return TRIVERTEX{x, y, static_cast<COLOR16>(GetRValue(c) << 8), static_cast<COLOR16>(GetGValue(c) << 8),
                     static_cast<COLOR16>(GetBValue(c) << 8), 0};
}

struct Patch {
    int x, y, width, height;
};

// PatBlt with one brush of the colour over each patch that is not empty.
void PatchRects(HDC dc, Color color, std::initializer_list<Patch> patches) {
    SolidBrush brush(ToColorRef(color));
    // If the brush cannot be made, nothing is drawn; the scope below puts the old brush back after
    // the loop.
    if (!brush.Get()) return;
    SelectObjectScope selected(dc, brush.Get());
    for (const Patch& p : patches)
        if (p.width > 0 && p.height > 0) PatBlt(dc, p.x, p.y, p.width, p.height, PATCOPY);
}

}  // namespace

void DrawHorizontalLine(HDC dc, int x, int y, int width, Color color) {
    if (!color.IsTransparent() && width > 0) PatchRects(dc, color, {Patch{x, y, width, 1}});
}

void DrawVerticalLine(HDC dc, int x, int y, int height, Color color) {
    if (!color.IsTransparent() && height > 0) PatchRects(dc, color, {Patch{x, y, 1, height}});
}

void FillSolidRect(HDC dc, const Rect& rect, Color color) {
    if (color.IsTransparent() || rect.IsEmpty()) return;
    BkColorScope background(dc, color);
    RECT box = ToRECT(rect);
    // ExtTextOut with ETO_OPAQUE and no characters paints just the box in the background colour;
    // the scope then restores the old background colour.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
}

void DrawFrameRect(HDC dc, const Rect& rect, Color color) {
    if (color.IsTransparent() || rect.IsEmpty()) return;
    const int w = rect.Width(), h = rect.Height();
    // Left, top, right and bottom edges, overlapping at the corners. For the rectangle 0,0,10,5
    // the patches are (0,0,1,5), (0,0,10,1), (9,0,1,5) and (0,4,10,1).
    PatchRects(dc, color,
               {Patch{rect.left, rect.top, 1, h}, Patch{rect.left, rect.top, w, 1}, Patch{rect.right - 1, rect.top, 1, h},
                Patch{rect.left, rect.bottom - 1, w, 1}});
}

void DrawFocusRectangle(HDC dc, const Rect& rect) {
    TextColorScope text(dc, RGB(0, 0, 0));
    BkColorScope background(dc, RGB(255, 255, 255));
    RECT box = ToRECT(rect);
    DrawFocusRect(dc, &box);
}

void FillGradient(HDC dc, const Rect& rect, Color start, Color end, int direction) {
    if (rect.IsEmpty() || direction == kGradientNone || start.IsTransparent() || end.IsTransparent()) return;
    // The fallback is the even blend of both colours at weight 128.
    if (IsLowColorDisplay() || IsWin98()) {
        FillSolidRect(dc, rect, BlendColors(start, end, 128));
        return;
    }
    if (direction == kGradientHorizontal || direction == kGradientVertical) {
        // The two vertices are opposite corners; GRADIENT_RECT refers to them by index 0 and 1.
        TRIVERTEX v[2] = {Vertex(rect.left, rect.top, start), Vertex(rect.right, rect.bottom, end)};
        GRADIENT_RECT mesh{0, 1};
        GradientFill(dc, v, 2, &mesh, 1, direction == kGradientHorizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
        return;
    }
    // The two other corners mix the colours by the height's share of the squared diagonal. The
    // squares take 64 bits and the scaled quotient 128, so that no size overflows.
    uint64_t h = static_cast<uint64_t>(rect.Height()), w = static_cast<uint64_t>(rect.Width());
    uint64_t diagonal = h * h + w * w;
    // For 100 x 100, weight = 255 * 10000 / 20000 = 127. For 300 wide by 100 high, weight = 255 *
    // 10000 / 100000 = 25. The diagonal cannot be zero here because empty rectangles have already
    // returned.
    int weight = static_cast<int>(static_cast<unsigned __int128>(255) * (h * h) / diagonal);
    Color startSide = BlendColors(start, end, weight), endSide = BlendColors(end, start, weight);
    TRIVERTEX v[4];
    // Direction 4 puts start at the bottom-left and end at the top-right; any other direction
    // reaching here puts start at the top-left and end at the bottom-right.
    if (direction == 4) {
        v[0] = Vertex(rect.left, rect.top, endSide);
        v[1] = Vertex(rect.right, rect.top, end);
        v[2] = Vertex(rect.right, rect.bottom, startSide);
        v[3] = Vertex(rect.left, rect.bottom, start);
    } else {
        v[0] = Vertex(rect.left, rect.top, start);
        v[1] = Vertex(rect.right, rect.top, startSide);
        v[2] = Vertex(rect.right, rect.bottom, end);
        v[3] = Vertex(rect.left, rect.bottom, endSide);
    }
    // Both triangles share the diagonal from vertex 0 to vertex 2, together covering the
    // rectangle.
    GRADIENT_TRIANGLE mesh[2] = {{0, 1, 2}, {0, 3, 2}};
    GradientFill(dc, v, 4, mesh, 2, GRADIENT_FILL_TRIANGLE);
}

void DrawRoundedFrame(HDC dc, const Rect& rect, Color frame, Color fill, bool antialiased) {
    // Below 14 pixels in either dimension, the corner cells would overlap, so a plain filled
    // square frame is drawn instead.
    if (rect.Width() < 2 * kCorner || rect.Height() < 2 * kCorner) {
        FillSolidRect(dc, rect, fill);
        DrawFrameRect(dc, rect, frame);
        return;
    }
    if (frame.IsTransparent() && fill.IsTransparent()) return;
    if (frame.IsTransparent()) frame = fill;
    if (IsLowColorDisplay()) antialiased = false;

    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    // The two overlapping fills form a cross that leaves the four 7 x 7 corner cells unpainted.
    // For 0,0,20,20 they are 0,7,20,13 and 7,0,13,20.
    FillSolidRect(dc, Rect{l, t + kCorner, r, b - kCorner}, fill);
    FillSolidRect(dc, Rect{l + kCorner, t, r - kCorner, b}, fill);
    const int w = rect.Width() - 2 * kCorner, h = rect.Height() - 2 * kCorner;
    // The straight edges run only between the corner cells, each 14 pixels shorter than the side.
    PatchRects(dc, frame,
               {Patch{l, t + kCorner, 1, h}, Patch{l + kCorner, t, w, 1}, Patch{r - 1, t + kCorner, 1, h},
                Patch{l + kCorner, b - 1, w, 1}});
    const CornerGrid& grid = antialiased ? kSmoothCorner : kSquareCorner;
    COLORREF frameRef = ToColorRef(frame);
    // The top-left corner mirrors both axes, top-right mirrors the rows, bottom-right is drawn as
    // laid out and bottom-left mirrors the columns.
    DrawRoundedCorner(dc, l, t, true, true, grid, frameRef, fill);
    DrawRoundedCorner(dc, r - kCorner, t, false, true, grid, frameRef, fill);
    DrawRoundedCorner(dc, r - kCorner, b - kCorner, false, false, grid, frameRef, fill);
    DrawRoundedCorner(dc, l, b - kCorner, true, false, grid, frameRef, fill);
}

HRGN CreateRoundedRegion(const Rect& rect) {
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    if (rect.Width() < 2 * kCorner || rect.Height() < 2 * kCorner) return CreateRectRgn(l, t, r, b);
    // Five bands, each inset further at the sides and less at the top and bottom.
    const int insets[5][2] = {{0, 5}, {1, 3}, {2, 2}, {3, 1}, {5, 0}};
    HRGN region = nullptr;
    for (const auto& inset : insets) {
        HRGN band = CreateRectRgn(l + inset[0], t + inset[1], r - inset[0], b - inset[1]);
        if (!region) {
            // Only a failure on the first band returns null. A later band that cannot be made is
            // skipped, leaving a coarser region.
            if (!band) return nullptr;
            region = band;
            continue;
        }
        if (!band) continue;
        CombineRgn(region, region, band, RGN_OR);
        DeleteObject(band);
    }
    return region;
}

bool IsLowColorDisplay() {
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    // Bits per pixel are multiplied by the planes, so a planar display counts all its bits. If no
    // screen DC is available, the display counts as not low-colour.
    int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    return bits < 9;
}
