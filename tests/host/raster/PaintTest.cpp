/*
 * Checks the raster paint routines on tiny surfaces with exact expected bytes: Fill against a
 * clip, Copy over overlapping areas and between formats, nearest-pixel Stretch, premultiplied
 * Blend with a constant alpha, gradient rectangles and triangles, raster operations and coverage
 * masks. Expected values are recomputed in the test with Round255, so each check restates the
 * arithmetic the routine must match. Rects are given as left, top, right, bottom with the right
 * and bottom edges outside.
 */
#include "host/raster/Paint.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace raster;

// Divides by 255 rounding to nearest: (2v + 255) / 510 is floor(v / 255 + 0.5); for 180 * 128 =
// 23040 it gives 46335 / 510 = 90, as 23040 / 255 = 90.35.
uint32_t Round255(uint32_t value) { return (value * 2 + 255) / 510; }

TEST(RasterPaint, FillStoresTheValueOnlyInsideTheClip) {
    auto s = Surface::Create(Format::Bgra32, 8, 8);
    // Two bands, x 0..3 and x 6..7, leave columns 4 and 5 outside the clip.
    Region clip = Region(Rect{0, 0, 4, 8}).Union(Region(Rect{6, 0, 8, 8}));
    // Covers x 2..6 of row 2 only; the clip then leaves 2, 3 and 6 painted.
    Fill(*s, clip, Rect{2, 2, 7, 3}, 0x00123456);
    EXPECT_EQ(s->PixelAt(2, 2), 0x00123456u);
    EXPECT_EQ(s->PixelAt(4, 2), 0u) << "outside the clip";
    EXPECT_EQ(s->PixelAt(6, 2), 0x00123456u);
    EXPECT_EQ(s->PixelAt(7, 2), 0u) << "the rectangle's right edge is outside";
    // Rect parts beyond the surface are cut off, not wrapped or refused.
    Fill(*s, Region(s->Bounds()), Rect{-5, -5, 100, 1}, 0xFF000000);  // partly outside the surface
    EXPECT_EQ(s->PixelAt(7, 0), 0xFF000000u);
}

TEST(RasterPaint, CopiesMoveOverlappingPixelsAndSayWhatTheFourthByteGets) {
    auto s = Surface::Create(Format::Bgra32, 6, 1);
    for (int x = 0; x < 6; ++x) s->SetPixelAt(x, 0, MakePixel(static_cast<uint8_t>(x), 1, 2, static_cast<uint8_t>(x)));
    // Pixels 0..4 move to 1..5 over themselves; pixel 5 must end with old pixel 4's alpha 4 and
    // pixel 1 with old pixel 0's blue 0, which holds only if each source pixel is read before it
    // is overwritten.
    Copy(*s, Region(s->Bounds()), 1, 0, *s, 0, 0, 5, 1);  // one to the right, over itself
    EXPECT_EQ(AlphaOf(s->PixelAt(5, 0)), 4) << "all four bytes move";
    EXPECT_EQ(BlueOf(s->PixelAt(1, 0)), 0);

    auto tall = Surface::Create(Format::Bgr24, 1, 4);
    for (int y = 0; y < 4; ++y) tall->SetPixelAt(0, y, MakePixel(0, static_cast<uint8_t>(y), 0, 0));
    // Row 3 must get old row 2's red 2, not a red copied twice down the column.
    Copy(*tall, Region(tall->Bounds()), 0, 1, *tall, 0, 0, 1, 3);  // down, over itself
    EXPECT_EQ(RedOf(tall->PixelAt(0, 3)), 2);
    EXPECT_EQ(RedOf(tall->PixelAt(0, 1)), 0);

    auto wide = Surface::Create(Format::Bgra32, 1, 1);
    // The last argument is the fourth byte written when the source has none.
    Copy(*wide, Region(wide->Bounds()), 0, 0, *tall, 0, 3, 1, 1, 0x7F);
    EXPECT_EQ(wide->PixelAt(0, 0), MakePixel(0x7F, 2, 0, 0)) << "a source without alpha gives the byte asked";
    // The 1 x 4 source has no pixel at 5,5, so the target gets all zero bytes.
    Copy(*wide, Region(wide->Bounds()), 0, 0, *tall, 5, 5, 1, 1);
    EXPECT_EQ(wide->PixelAt(0, 0), 0u) << "outside the source reads black";
}

TEST(RasterPaint, StretchTakesThePixelUnderEachCentre) {
    auto source = Surface::Create(Format::Bgr24, 3, 1);
    for (int x = 0; x < 3; ++x) source->SetPixelAt(x, 0, MakePixel(0, static_cast<uint8_t>(10 * (x + 1)), 0, 0));
    auto target = Surface::Create(Format::Bgr24, 7, 1);
    Stretch(*target, Region(target->Bounds()), target->Bounds(), *source, source->Bounds());
    for (int x = 0; x < 7; ++x) {
        // The target pixel's centre (x + 0.5) scaled by 3/7 picks the source index: for x = 3, 7 *
        // 3 / 14 = 1, red 20; for x = 6, 13 * 3 / 14 = 2, red 30.
        int expected = (2 * x + 1) * 3 / 14;
        EXPECT_EQ(RedOf(target->PixelAt(x, 0)), 10 * (expected + 1)) << x;
    }
    auto shrunk = Surface::Create(Format::Bgr24, 1, 1);
    Stretch(*shrunk, Region(shrunk->Bounds()), shrunk->Bounds(), *source, source->Bounds());
    // The single centre at 0.5 maps to 1.5 in the source, index 1.
    EXPECT_EQ(RedOf(shrunk->PixelAt(0, 0)), 20) << "the middle pixel of three";
}

TEST(RasterPaint, BlendIsPremultipliedOverWithAConstantAlpha) {
    auto destination = Surface::Create(Format::Bgra32, 1, 1);
    auto source = Surface::Create(Format::Bgra32, 1, 1);
    // Every source alpha with a few colours, constant alphas 255 and 128, over a grey of alpha 200.
    for (uint32_t alpha : {0u, 1u, 64u, 128u, 200u, 255u})
        for (uint32_t constant : {255u, 128u, 1u}) {
            // The source colour is premultiplied: 180 scaled by the source alpha.
            uint32_t colour = Round255(180 * alpha);
            source->SetPixelAt(0, 0, MakePixel(static_cast<uint8_t>(alpha), static_cast<uint8_t>(colour), 0, 0));
            destination->SetPixelAt(0, 0, MakePixel(200, 90, 90, 90));
            Blend(*destination, Region(destination->Bounds()), destination->Bounds(), *source, source->Bounds(),
                  static_cast<uint8_t>(constant), true);
            // The constant alpha scales both source colour and alpha, and the destination is kept
            // by 255 - a; for alpha 128, constant 255: red 90 + Round255(90 * 127) = 90 + 45 =
            // 135.
            uint32_t s = Round255(colour * constant), a = Round255(alpha * constant);
            Pixel p = destination->PixelAt(0, 0);
            EXPECT_EQ(RedOf(p), s + Round255(90 * (255 - a))) << alpha << " " << constant;
            EXPECT_EQ(GreenOf(p), Round255(90 * (255 - a)));
            EXPECT_EQ(AlphaOf(p), a + Round255(200 * (255 - a))) << "alpha blends like the colours";
        }
    // Read as opaque, the source's fourth byte does not matter.
    source->SetPixelAt(0, 0, MakePixel(0, 40, 40, 40));
    destination->SetPixelAt(0, 0, MakePixel(0, 200, 200, 200));
    // The last argument false reads the source as opaque, so its zero alpha still replaces the
    // destination fully.
    Blend(*destination, Region(destination->Bounds()), destination->Bounds(), *source, source->Bounds(), 255, false);
    EXPECT_EQ(RedOf(destination->PixelAt(0, 0)), 40);
}

TEST(RasterPaint, GradientRectanglesEndExactlyOnTheirColoursAndTrianglesTileARectangle) {
    auto s = Surface::Create(Format::Bgra32, 13, 5);
    Region all(s->Bounds());
    // Fields are x, y, then red, green, blue and alpha as 16-bit values whose high byte becomes
    // the pixel byte.
    GradientVertex a{0, 0, 0xFF00, 0x1200, 0, 0};
    GradientVertex b{13, 5, 0x0000, 0xFE00, 0x8000, 0};
    // With true the colour runs left to right, so a whole column shares one colour: any row of
    // column 0 is a's, column 12 exactly b's.
    GradientRect(*s, all, a, b, true);
    EXPECT_EQ(s->PixelAt(0, 4), MakePixel(0, 0xFF, 0x12, 0));
    EXPECT_EQ(s->PixelAt(12, 0), MakePixel(0, 0, 0xFE, 0x80));
    // Column 6 of 13 is 6 / 12 of the way, since the last column maps to the end colour exactly.
    EXPECT_EQ(RedOf(s->PixelAt(6, 2)), (0xFF00 - 0xFF00 * 6 / 12) >> 8);
    // With false it runs top to bottom, so row 4, the last, holds b's colour in every column.
    GradientRect(*s, all, a, b, false);
    EXPECT_EQ(s->PixelAt(7, 4), MakePixel(0, 0, 0xFE, 0x80));

    // Two triangles over a rectangle: every pixel drawn exactly once (the diagonal's centres too).
    std::set<std::pair<int, int>> drawn;
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass clears first and every vertex alpha is nonzero, so nonzero alpha marks exactly
        // the pixels that triangle drew.
        Fill(*s, all, s->Bounds(), 0);
        GradientVertex tl{0, 0, 0xFF00, 0xFF00, 0xFF00, 0xFF00}, tr{13, 0, 0, 0, 0, 0xFF00}, br{13, 5, 0, 0, 0, 0xFF00},
            bl{0, 5, 0, 0, 0, 0xFF00};
        if (pass == 0) GradientTriangle(*s, all, tl, tr, br);
        else GradientTriangle(*s, all, tl, bl, br);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x)
                if (AlphaOf(s->PixelAt(x, y))) {
                    // A failed insert means both triangles drew the pixel; the size check after
                    // the loops catches pixels neither drew.
                    EXPECT_TRUE(drawn.insert({x, y}).second) << x << "," << y;
                }
    }
    EXPECT_EQ(drawn.size(), 13u * 5u);
}

TEST(RasterPaint, RasterOperationsCombineBitsAndInvertingTwiceRestores) {
    auto s = Surface::Create(Format::Bgra32, 4, 1);
    Fill(*s, Region(s->Bounds()), s->Bounds(), 0xFF123456);
    Pattern white;
    white.colour0 = 0x00FFFFFF;
    // White xor the colour gives 0xFFFFFF - 0x123456 = 0xEDCBA9; the fourth byte comes out 0
    // although the fill put 0xFF there.
    RasterOp(*s, Region(s->Bounds()), s->Bounds(), nullptr, 0, 0, white, 0x5A);  // pattern xor destination
    EXPECT_EQ(s->PixelAt(0, 0), 0x00EDCBA9u) << "colour bits inverted, the fourth byte cleared";
    // Applying the same xor again restores the colour bits.
    RasterOp(*s, Region(s->Bounds()), s->Bounds(), nullptr, 0, 0, white, 0x5A);
    EXPECT_EQ(s->PixelAt(3, 0), 0x00123456u);
    // 0x55 ignores the pattern and inverts the destination, giving the same bytes as the xor with
    // white.
    RasterOp(*s, Region(s->Bounds()), s->Bounds(), nullptr, 0, 0, white, 0x55);  // destination inverted
    EXPECT_EQ(s->PixelAt(1, 0), 0x00EDCBA9u);
}

TEST(RasterPaint, MasksBlendTheColourByCoverage) {
    auto s = Surface::Create(Format::Bgra32, 3, 1);
    Fill(*s, Region(s->Bounds()), s->Bounds(), 0xFF102030);
    const uint8_t coverage[3] = {0, 128, 255};
    // Coverage weighs colour against destination: at 128, red is Round255(0x10 * 127 + 0xF0 * 128)
    // = Round255(32752) = 128.
    DrawMask(*s, Region(s->Bounds()), 0, 0, coverage, 3, 1, 3, 0x00F0E0D0, MaskMode::ColourAlphaZero);
    EXPECT_EQ(s->PixelAt(0, 0), 0xFF102030u) << "no coverage, nothing touched";
    EXPECT_EQ(s->PixelAt(1, 0), MakePixel(0, static_cast<uint8_t>(Round255(0x10 * 127 + 0xF0 * 128)),
                                          static_cast<uint8_t>(Round255(0x20 * 127 + 0xE0 * 128)),
                                          static_cast<uint8_t>(Round255(0x30 * 127 + 0xD0 * 128))));
    // Full coverage writes the colour with fourth byte 0, as ColourAlphaZero asks.
    EXPECT_EQ(s->PixelAt(2, 0), 0x00F0E0D0u);
}

}  // namespace
