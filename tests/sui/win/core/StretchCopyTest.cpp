// Stretch copies and the one-pixel fast path, read back from section memory.
#include "sui/win/core/StretchCopy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/win/gdi.regions.h"
#include "host/win/user.paint.h"
#include "tests/sui/win/core/SuiTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;
using StretchCopyTest = suitest::GdiCheckedTest;


// Writes the same three bytes into every pixel and leaves each pixel's fourth byte as it was, so a
// 32-bit target keeps its alpha.
void StretchCopyClear(const DibCanvas& canvas, int width, int height) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = canvas.At(x, y);
            p[0] = 0x56, p[1] = 0x34, p[2] = 0x12;
        }
}

// The rectangle of pixels that hold `colour`, or an empty one; false when they do not form one.
bool FilledRect(const DibCanvas& canvas, int width, int height, uint32_t colour, RECT& found) {
    // Starts inverted, with left at width and right at 0, so the first match sets all four edges
    // through min and max.
    found = RECT{width, height, 0, 0};
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((canvas.Pixel(x, y) & 0xFFFFFF) == colour) {
                ++count;
                found = RECT{std::min<LONG>(found.left, x), std::min<LONG>(found.top, y), std::max<LONG>(found.right, x + 1),
                             std::max<LONG>(found.bottom, y + 1)};
            }
    // With no match the rectangle is empty, and 0 equals the area 0 × 0, so finding nothing counts
    // as a rectangle.
    if (count == 0) found = RECT{};
    // For example, matches at (2,2), (3,2), (2,3) and (3,3) give bounds 2,2,4,4 with area 4, which
    // equals the count; a gap inside the bounds would make the count smaller.
    return count == (found.right - found.left) * (found.bottom - found.top);
}

TEST_F(StretchCopyTest, OnePixelSourcesFillTheClippedRectangleDirectly) {
    DibCanvas source(3, 2, 32);
    uint8_t* pixel = source.At(2, 1);
    // FilledRect reads this pixel back as 0x102030, with red in the high byte.
    pixel[0] = 0x30, pixel[1] = 0x20, pixel[2] = 0x10, pixel[3] = 0x80;  // blue, green, red, alpha
    // Clipping worked through from the rows: a destination of -5,3,30,40 is cut to the 12 × 8
    // target, giving 0,3,12,8, and a viewport origin of 3,2 shifts a destination of 0,0,2,2 to
    // 3,2,5,4. The clip is given in logical units, so the viewport moves it too: 0,0,1,1 becomes
    // 3,2,4,3.
    struct Case {
        const char* what;
        bool topDown;
        int bits;
        RECT clip;  // empty: none
        POINT viewport;
        RECT dest;  // x, y, right, bottom
        RECT expected;
    } cases[] = {
        {"clipped", true, 24, {2, 2, 6, 5}, {0, 0}, {0, 0, 10, 10}, {2, 2, 6, 5}},
        {"no clip, beyond the bitmap", true, 24, {}, {0, 0}, {-5, 3, 30, 40}, {0, 3, 12, 8}},
        {"bottom-up rows", false, 24, {}, {0, 0}, {1, 0, 4, 2}, {1, 0, 4, 2}},
        {"bottom-up 32-bit", false, 32, {0, 0, 12, 1}, {0, 0}, {0, 0, 12, 8}, {0, 0, 12, 1}},
        {"viewport origin", true, 24, {}, {3, 2}, {0, 0, 2, 2}, {3, 2, 5, 4}},
        {"clip and viewport", true, 24, {0, 0, 1, 1}, {3, 2}, {0, 0, 2, 2}, {3, 2, 4, 3}},
    };
    for (const Case& c : cases) {
        // Each case gets a new target, so no clip or viewport origin carries over from the
        // previous case.
        DibCanvas target(12, 8, c.bits, c.topDown);
        StretchCopyClear(target, 12, 8);
        SetViewportOrgEx(target.dc(), c.viewport.x, c.viewport.y, nullptr);
        // An empty clip rectangle means the case sets no clip at all.
        if (c.clip.right > c.clip.left) IntersectClipRect(target.dc(), c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
        ASSERT_TRUE(FillFromSinglePixel(target.dc(), c.dest.left, c.dest.top, c.dest.right - c.dest.left,
                                        c.dest.bottom - c.dest.top, source.dc(), 2, 1))
            << c.what;
        RECT found;
        EXPECT_TRUE(FilledRect(target, 12, 8, 0x102030, found)) << c.what;
        EXPECT_TRUE(EqualRect(&found, &c.expected)) << c.what << ": " << found.left << "," << found.top << ","
                                                     << found.right << "," << found.bottom;
        if (c.bits == 32) {
            // Only 32-bit targets have the byte that carries the source's 0x80 alpha.
            EXPECT_EQ(target.Pixel(0, 0) >> 24, 0x80u) << "the alpha byte goes too";
        }
    }
}

TEST_F(StretchCopyTest, WhatTheFastPathDeclines) {
    DibCanvas source24(2, 2, 24), target(8, 8, 24);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{{sizeof(BITMAPINFOHEADER), 4, -4, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {}};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC indexed = CreateCompatibleDC(nullptr);
    HGDIOBJ oldIndexed = SelectObject(indexed, section);
    // The source is 2 pixels wide, so x = 2 lies just past its right edge, and y = -1 lies above
    // it.
    EXPECT_FALSE(FillFromSinglePixel(target.dc(), 0, 0, 4, 4, source24.dc(), 2, 0)) << "a point outside the source";
    EXPECT_FALSE(FillFromSinglePixel(target.dc(), 0, 0, 4, 4, source24.dc(), 0, -1));
    EXPECT_FALSE(FillFromSinglePixel(target.dc(), 0, 0, 4, 4, indexed, 0, 0)) << "an 8-bit source";
    SelectObject(indexed, oldIndexed);
    DeleteDC(indexed);
    DeleteObject(section);
    // A negative width asks for a mirrored copy, which the fast path does not handle.
    EXPECT_FALSE(FillFromSinglePixel(target.dc(), 0, 0, -4, 4, source24.dc(), 0, 0)) << "a mirrored copy";
    HDC screenLike = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP device = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(screenLike, device);
    // A bitmap made compatible with the screen has no section memory that the fast path could
    // write into.
    EXPECT_FALSE(FillFromSinglePixel(screenLike, 0, 0, 4, 4, source24.dc(), 0, 0)) << "no reachable pixel memory";
    // StretchBltSafe then copies through GDI all the same.
    uint8_t* p = source24.At(1, 1);
    p[0] = 0xFF, p[1] = 0, p[2] = 0;
    // The single source pixel at (1,1), bytes FF 00 00 in blue, green, red order, is stretched
    // over all 8 × 8 pixels, so corner (7,7) is pure blue.
    EXPECT_TRUE(StretchBltSafe(screenLike, 0, 0, 8, 8, source24.dc(), 1, 1, 1, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(screenLike, 7, 7), RGB(0, 0, 255));
    SelectObject(screenLike, old);
    DeleteObject(device);
    DeleteDC(screenLike);
    EXPECT_TRUE(StretchBltSafe(target.dc(), 0, 0, 8, 8, source24.dc(), 1, 1, 1, 1, SRCCOPY));
    EXPECT_EQ(target.Pixel(5, 5), 0x0000FFu);
    // A back buffer whose section could not be made: the device context keeps its 1 x 1 bitmap.
    machine->failures().Fail("CreateDIBSection", ERROR_NOT_ENOUGH_MEMORY, 1);
    DibCanvas failed(8, 8, 24);
    EXPECT_EQ(failed.bitmap(), nullptr);
    EXPECT_FALSE(FillFromSinglePixel(failed.dc(), 0, 0, 8, 8, source24.dc(), 1, 1));
    EXPECT_TRUE(StretchBltSafe(failed.dc(), 0, 0, 8, 8, source24.dc(), 1, 1, 1, 1, SRCCOPY)) << "GDI copies what fits";
    // With a 2 × 2 source, destination (7,7) maps to source (1,1), so the result there is still
    // blue.
    EXPECT_TRUE(StretchBltSafe(target.dc(), 0, 0, 8, 8, source24.dc(), 0, 0, 2, 2, SRCCOPY)) << "larger sources stretch";
    EXPECT_EQ(target.Pixel(7, 7), 0x0000FFu);
    // Makes the next StretchBlt fail; StretchBltSafe then returns false instead of copying some
    // other way.
    machine->failures().Fail("StretchBlt", ERROR_INVALID_PARAMETER, 1);
    EXPECT_FALSE(StretchBltSafe(target.dc(), 0, 0, 8, 8, source24.dc(), 0, 0, 2, 2, SRCCOPY))
        << "NT systems do not split a failed copy";
}

}  // namespace
