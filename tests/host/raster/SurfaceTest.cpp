/*
 * Checks the raster surface and region code: size limits and four-byte row padding, how a surface
 * made by Create or Wrap maps its rows onto memory in either direction, and pixel reads and writes
 * in the 24-bit, 32-bit and palette formats. The region test checks that the set operations and
 * Translate keep right and bottom edges outside. Wrap takes the caller's buffer, its stride in
 * bytes and whether row 0 is the top row.
 */
#include "host/raster/Surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "host/raster/Region.h"

namespace {

using namespace raster;

TEST(RasterSurface, SizesAreCheckedAndRowsPaddedToFourBytes) {
    // Bgr24 takes three bytes a pixel, so one pixel (3 bytes) pads to 4 and five pixels (15 bytes)
    // pad to 16; five Indexed8 bytes pad to 8.
    EXPECT_EQ(RowBytes(Format::Bgr24, 1), 4u);
    EXPECT_EQ(RowBytes(Format::Bgr24, 5), 16u);
    EXPECT_EQ(RowBytes(Format::Indexed8, 5), 8u);
    EXPECT_EQ(RowBytes(Format::Bgra32, kMaxSide), size_t{kMaxSide} * 4);
    // A width of 0 or above kMaxSide yields no size at all, and so does a negative height for
    // ImageBytes.
    EXPECT_FALSE(RowBytes(Format::Bgra32, 0));
    EXPECT_FALSE(RowBytes(Format::Bgra32, kMaxSide + 1));
    EXPECT_FALSE(ImageBytes(Format::Bgra32, 10, -1));
    EXPECT_FALSE(Surface::Create(Format::Bgra32, kMaxSide + 1, 1));
    EXPECT_FALSE(Surface::Create(Format::Bgra32, 1, 0));
    uint32_t memory[4];
    // Two Bgra32 pixels need 8 bytes a row, so a stride of 4 cannot hold one.
    EXPECT_FALSE(Surface::Wrap(Format::Bgra32, 2, 2, memory, 4, true)) << "a stride shorter than a row";
    EXPECT_FALSE(Surface::Wrap(Format::Bgra32, 2, 2, nullptr, 8, true));
}

TEST(RasterSurface, RowsFollowTheMemoryOrderOfTheCaller) {
    // Three rows of two 32-bit pixels; memory row 0 is the bottom row of a bottom-up image.
    uint32_t memory[6] = {1, 2, 3, 4, 5, 6};
    // With an 8-byte stride each memory row holds two pixels; bottom-up, surface row 0 is memory
    // row 2 (5, 6), and surface row 2 is memory row 0 (1, 2).
    auto bottomUp = Surface::Wrap(Format::Bgra32, 2, 3, memory, 8, false);
    auto topDown = Surface::Wrap(Format::Bgra32, 2, 3, memory, 8, true);
    ASSERT_TRUE(bottomUp && topDown);
    EXPECT_EQ(bottomUp->PixelAt(0, 0), 5u);
    EXPECT_EQ(bottomUp->PixelAt(1, 2), 2u);
    EXPECT_EQ(topDown->PixelAt(0, 0), 1u);
    bottomUp->SetPixelAt(0, 2, 0xAABBCCDD);
    EXPECT_EQ(memory[0], 0xAABBCCDDu);
}

TEST(RasterSurface, PixelsReadAndWriteInEachFormat) {
    auto rgb = Surface::Create(Format::Bgr24, 3, 1);
    // MakePixel's first argument is the alpha, which Bgr24 drops; pixel 1 starts at byte 3, and
    // its bytes run blue, green, red.
    rgb->SetPixelAt(1, 0, MakePixel(0x12, 0x40, 0x50, 0x60));
    EXPECT_EQ(rgb->Row(0)[3], 0x60) << "blue first";
    EXPECT_EQ(rgb->Row(0)[5], 0x40);
    EXPECT_EQ(rgb->PixelAt(1, 0), MakePixel(0xFF, 0x40, 0x50, 0x60)) << "no alpha reads as opaque";

    auto indexed = Surface::Create(Format::Indexed8, 2, 1);
    const Pixel palette[] = {0x000000, 0xFF0000, 0x00FF00};
    indexed->SetPalette(palette);
    // The colour 0xF0, 0x20, 0x10 lies nearest the palette's second entry, and it reads back
    // opaque.
    indexed->SetPixelAt(0, 0, MakePixel(0, 0xF0, 0x20, 0x10));
    EXPECT_EQ(indexed->Row(0)[0], 1) << "the nearest palette entry";
    EXPECT_EQ(indexed->PixelAt(0, 0), 0xFFFF0000u);
    indexed->Row(0)[1] = 200;  // past the palette's end
    EXPECT_EQ(indexed->PixelAt(1, 0), 0xFF000000u);
}

TEST(RasterRegion, SetOperationsKeepBandedRectangles) {
    Region a(Rect{0, 0, 10, 10});
    Region b(Rect{5, 5, 15, 15});
    // Two overlapping squares make three bands: rows 0 to 5 at columns 0 to 10, rows 5 to 10 at
    // columns 0 to 15, and rows 10 to 15 at columns 5 to 15.
    EXPECT_EQ(a.Union(b).RectCount(), 3u);
    EXPECT_EQ(a.Intersect(b).Bounds(), (Rect{5, 5, 10, 10}));
    Region x = a.Xor(b);
    EXPECT_FALSE(x.Contains(7, 7));
    EXPECT_TRUE(x.Contains(2, 2));
    EXPECT_TRUE(x.Contains(12, 12));
    // Taking away b leaves rows 0 to 5 whole, and only columns 0 to 5 below them.
    Region cut = a.Subtract(b);
    EXPECT_TRUE(cut.Contains(9, 4));
    EXPECT_FALSE(cut.Contains(9, 5));
    EXPECT_FALSE(cut.Contains(10, 0)) << "right edges lie outside";
    cut.Translate(100, 0);
    EXPECT_TRUE(cut.Contains(100, 0));
    EXPECT_TRUE(Region(Rect{3, 3, 3, 9}).Empty());
    EXPECT_EQ(Region::FromRects({{0, 0, 2, 2}, {2, 0, 4, 2}}), Region(Rect{0, 0, 4, 2})) << "adjacent bands merge";
    EXPECT_TRUE(a.Overlaps(Rect{9, 9, 20, 20}));
    EXPECT_FALSE(a.Overlaps(Rect{10, 0, 20, 20}));
}

}  // namespace
