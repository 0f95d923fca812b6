// Drawing bitmaps with the stretch modes, the opacity and per-pixel alpha, read back pixel by pixel
// from device-independent sections; the image parameters' transforms; the Windows 98 blend.
#include "sui/win/elements/ImageDrawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sui/win/core/BitmapRef.h"
#include "host/win/gdi.regions.h"
#include "sui/win/core/DrawingScopes.h"
#include "sui/win/elements/ImageDecoding.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using elementtest::PixelOf;
using testing_support::DibCanvas;
using ImageDrawingTest = elementtest::ElementsTest;

// The background every drawing test paints first, which LetterOf reads back as '.'. Its blue byte
// 0x56 differs from the 100 that every letter colour has, so it never matches a letter.
constexpr uint32_t kMarker = 0x123456;

// Letter i of the alphabet stands for a colour of its own.
uint32_t ColourOf(char letter) {
    // Red rises by 10 and green falls by 10 per letter while blue stays 100. For example, 'c' (i =
    // 2) gives 20, 235, 100, which is 0x14EB64. The letters 'a' to 'z' therefore give 26 distinct
    // colours.
    const int i = letter - 'a';
    return (static_cast<uint32_t>(10 * i) << 16) | (static_cast<uint32_t>(255 - 10 * i) << 8) | 100u;
}

// Inverts ColourOf by a linear search over 'a' to 'z'. Anything else reads as '?', such as a
// blended colour or a column past 'z' in a source wider than 26.
char LetterOf(uint32_t rgb) {
    if (rgb == kMarker) return '.';
    for (char c = 'a'; c <= 'z'; ++c)
        if (ColourOf(c) == rgb) return c;
    return '?';
}

// A 24-bit bitmap whose column x (row y for `vertical`) has the colour of letter x.
HBITMAP LetteredBitmap(int width, int height, bool vertical = false) {
    void* bits = nullptr;
    // The caller owns the returned bitmap and deletes it with DeleteObject, as every test here
    // does.
    HBITMAP bitmap = CreateDib(width, height, 24, &bits);
    // Rows of a 24-bit DIB are padded to a multiple of 4 bytes: a width of 10 needs 30 bytes and
    // gets a stride of 32.
    const int stride = (width * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t c = ColourOf(static_cast<char>('a' + (vertical ? y : x)));
            auto* p = static_cast<uint8_t*>(bits) + y * stride + x * 3;
            // The bytes are stored blue, green, red, so the low byte of the colour goes first.
            p[0] = static_cast<uint8_t>(c), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c >> 16);
        }
    return bitmap;
}

void Fill(DibCanvas& canvas, int width, int height, uint32_t rgb) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = canvas.At(x, y);
            // Only three bytes are written, which matches the 24-bit canvases every caller passes.
            p[0] = static_cast<uint8_t>(rgb), p[1] = static_cast<uint8_t>(rgb >> 8), p[2] = static_cast<uint8_t>(rgb >> 16);
        }
}

std::string Row(const DibCanvas& canvas, int y, int from, int to) {
    std::string letters;
    // The mask drops the top byte that Pixel returns, so only the colour is compared. The range
    // covers x from `from` up to but not including `to`.
    for (int x = from; x < to; ++x) letters += LetterOf(canvas.Pixel(x, y) & 0xFFFFFF);
    return letters;
}

std::string Column(const DibCanvas& canvas, int x, int from, int to) {
    std::string letters;
    for (int y = from; y < to; ++y) letters += LetterOf(canvas.Pixel(x, y) & 0xFFFFFF);
    return letters;
}

TEST_F(ImageDrawingTest, EachStretchModeCoversItsAxisAsTheTableSays) {
    struct Case {
        const char* what;
        int sourceWidth, mode, destinationWidth;
        // The row is read from x = 0. The destination starts at x = 2, so the two leading dots and
        // any trailing dots check that nothing spills outside it.
        std::string row;  // what the destination shows, with one marker pixel on either side
    };
    // Worked numbers: centring 10 in 31 offsets by (31 − 10) / 2 = 10. Stretching 10 to 30 repeats
    // each column three times. The 50-wide source shows its first 30 columns, and columns 26 to 29
    // read as '?'. A nine-grid of 9 in 20 keeps 4 columns at each end and stretches 'e' over 20 −
    // 8 = 12.
    const Case cases[] = {
        {"centred in a wider area: at x + 10", 10, kStretchCenter, 31, ".." + std::string(10, '.') + "abcdefghij" + std::string(11, '.') + "."},
        {"centred in a narrower area: from x, cut", 10, kStretchCenter, 6, "..abcdef."},
        {"stretched: enlarged", 10, kStretchStretch, 30, "..aaabbbcccdddeeefffggghhhiiijjj."},
        {"stretched from a larger source: copied, not shrunk", 50, kStretchStretch, 30, "..abcdefghijklmnopqrstuvwxyz????."},
        {"tiled: the last tile cut", 10, kStretchTile, 25, "..abcdefghijabcdefghijabcde."},
        {"nine-grid: halves at the ends, the middle column stretched", 9, kStretchNineGrid, 20, "..abcdeeeeeeeeeeeefghi."},
        {"nine-grid of a source narrower than 3: centred", 2, kStretchNineGrid, 6, "....ab...."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DibCanvas canvas(64, 1, 24);
        Fill(canvas, 64, 1, kMarker);
        HBITMAP source = LetteredBitmap(c.sourceWidth, 1);
        // The source and destination are both one row high, so only the first mode shapes the
        // result. The opacity of 255 on a source without alpha makes a plain copy.
        DrawBitmapPart(source, false, canvas.dc(), Rect{2, 0, 2 + c.destinationWidth, 1}, Rect{0, 0, c.sourceWidth, 1},
                       c.mode, kStretchCenter, 255);
        EXPECT_EQ(Row(canvas, 0, 0, static_cast<int>(c.row.size())), c.row);
        DeleteObject(source);
    }
}

TEST_F(ImageDrawingTest, TilesOutsideTheClipAreLeftOutSoHugeAreasStayCheap) {
    DibCanvas canvas(8, 2, 24);
    Fill(canvas, 8, 2, kMarker);
    HBITMAP source = LetteredBitmap(1, 1);
    // A billion one-pixel tiles across, of which the canvas shows eight.
    DrawBitmapPart(source, false, canvas.dc(), Rect{-1000000000, 0, 1000000000, 1}, Rect{0, 0, 1, 1}, kStretchTile,
                   kStretchTile, 255);
    EXPECT_EQ(Row(canvas, 0, 0, 8), "aaaaaaaa");
    // The destination is one row high, so the second row must keep the marker.
    EXPECT_EQ(Row(canvas, 1, 0, 8), "........");
    DeleteObject(source);
}

TEST_F(ImageDrawingTest, NineGridsCutBothAxesAtTheMiddle) {
    DibCanvas canvas(40, 20, 24);
    Fill(canvas, 40, 20, kMarker);
    HBITMAP columns = LetteredBitmap(9, 9);
    DrawBitmapPart(columns, false, canvas.dc(), Rect{0, 0, 40, 20}, Rect{0, 0, 9, 9}, kStretchNineGrid, kStretchNineGrid, 255);
    // Horizontally, 4 + 32 + 4 = 40. Every row of this source has the same letters, so the bottom
    // row matches the top.
    EXPECT_EQ(Row(canvas, 0, 0, 40), "abcd" + std::string(32, 'e') + "fghi");
    EXPECT_EQ(Row(canvas, 19, 0, 40), "abcd" + std::string(32, 'e') + "fghi") << "the bottom edge, from the source's bottom rows";
    DeleteObject(columns);
    HBITMAP rows = LetteredBitmap(9, 9, true);
    DrawBitmapPart(rows, false, canvas.dc(), Rect{0, 0, 40, 20}, Rect{0, 0, 9, 9}, kStretchNineGrid, kStretchNineGrid, 255);
    // Vertically, 4 + 12 + 4 = 20. The rows source gives each row its own letter, so the columns
    // read the same way.
    EXPECT_EQ(Column(canvas, 0, 0, 20), "abcd" + std::string(12, 'e') + "fghi");
    EXPECT_EQ(Column(canvas, 20, 0, 20), "abcd" + std::string(12, 'e') + "fghi") << "the centre, from pixel (4, 4)";
    DeleteObject(rows);
}

TEST_F(ImageDrawingTest, AFrameOfAStripIsItsSourceRectangle) {
    std::string bytes = elementtest::ReadImage("strip-pani.png");
    DecodedImageFacts facts;
    HBITMAP strip = DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()),
                                reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size(), facts);
    ASSERT_NE(strip, nullptr);
    DibCanvas canvas(4, 2, 24);
    Fill(canvas, 4, 2, kMarker);
    // The strip holds four 2 x 2 frames side by side. The source rectangle from x 4 to 6 is frame
    // 2. Centred in a width of 4, it lands at x 1 and 2, leaving x 0 and 3 as markers.
    DrawBitmapPart(strip, facts.hasAlpha, canvas.dc(), Rect{0, 0, 4, 2}, Rect{4, 0, 6, 2}, kStretchCenter, kStretchCenter, 255);
    // Blue matches no letter, so the drawn frame reads as '?'.
    EXPECT_EQ(Row(canvas, 0, 0, 4), ".??.");
    EXPECT_EQ(canvas.Pixel(1, 0) & 0xFFFFFF, 0x0000FFu) << "frame 2 (blue), centred";
    EXPECT_EQ(canvas.Pixel(2, 1) & 0xFFFFFF, 0x0000FFu);
    DeleteObject(strip);
}

TEST_F(ImageDrawingTest, OpacityAndPerPixelAlphaBlendAndOpaqueImagesAreCopied) {
    DibCanvas canvas(8, 1, 24);
    HBITMAP opaque = LetteredBitmap(1, 1);
    // Opacity 0 draws nothing; 255 on an opaque image copies it without blending.
    Fill(canvas, 8, 1, kMarker);
    // The system blend is made to fail. If either draw below blended, the marker would survive, so
    // a copied pixel shows that the opaque path never asked for the blend.
    machine->failures().Fail("AlphaBlend", ERROR_INVALID_PARAMETER);
    machine->failures().MarkOptional("AlphaBlend");
    DrawBitmapPart(opaque, false, canvas.dc(), Rect{0, 0, 2, 1}, Rect{0, 0, 1, 1}, kStretchStretch, kStretchStretch, 0);
    EXPECT_EQ(canvas.Pixel(0, 0) & 0xFFFFFF, kMarker);
    DrawBitmapPart(opaque, false, canvas.dc(), Rect{0, 0, 2, 1}, Rect{0, 0, 1, 1}, kStretchStretch, kStretchStretch, 255);
    EXPECT_EQ(canvas.Pixel(1, 0) & 0xFFFFFF, ColourOf('a')) << "copied: the failing blend was never asked";
    machine->failures().Clear("AlphaBlend");
    // A quarter of the opacity over white.
    Fill(canvas, 8, 1, 0xFFFFFF);
    DrawBitmapPart(opaque, false, canvas.dc(), Rect{0, 0, 1, 1}, Rect{0, 0, 1, 1}, kStretchCenter, kStretchCenter, 64);
    uint32_t blended = canvas.Pixel(0, 0);
    // Worked number: the blue of 'a' is 100. Over white at opacity 64, 255 − (255 − 100) × 64 /
    // 255 = 255 − 38 = 217, within 1.
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 255 - (255 - 100) * 64 / 255, 1);
    DeleteObject(opaque);

    // Per-pixel alpha: half-transparent orange (premultiplied 100, 50, 25) and a clear pixel.
    std::string bytes = elementtest::ReadImage("rgba8.png");
    DecodedImageFacts facts;
    HBITMAP alpha = DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()),
                                reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size(), facts);
    Fill(canvas, 8, 1, 0xFFFFFF);
    DrawBitmapPart(alpha, true, canvas.dc(), Rect{0, 0, 2, 1}, Rect{0, 0, 2, 1}, kStretchCenter, kStretchCenter, 255);
    uint32_t orange = canvas.Pixel(0, 0);
    // Pixel 0 of rgba8.png is premultiplied 0x80643219: alpha 128, red 100, green 50, blue 25.
    // Over white, each channel is the source plus 255 × (255 − 128) / 255 = 127, so red gives 227.
    EXPECT_NEAR(static_cast<int>((orange >> 16) & 0xFF), 100 + 127, 1);
    EXPECT_NEAR(static_cast<int>((orange >> 8) & 0xFF), 50 + 127, 1);
    EXPECT_NEAR(static_cast<int>(orange & 0xFF), 25 + 127, 1);
    EXPECT_EQ(canvas.Pixel(1, 0) & 0xFFFFFF, 0xFFFFFFu) << "a clear pixel leaves the background";
    // A clear single pixel stretched over an area is not drawn at all.
    DrawBitmapPart(alpha, true, canvas.dc(), Rect{2, 0, 8, 1}, Rect{1, 0, 2, 1}, kStretchStretch, kStretchStretch, 255);
    EXPECT_EQ(canvas.Pixel(5, 0) & 0xFFFFFF, 0xFFFFFFu);
    DeleteObject(alpha);
}

TEST_F(ImageDrawingTest, TheBlendOnThePixelsForWindows98IsTheSystemBlend) {
    std::string bytes = elementtest::ReadImage("rgba8.png");
    DecodedImageFacts facts;
    HBITMAP alpha = DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()),
                                reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size(), facts);
    MemoryDC source;
    ASSERT_TRUE(source.Create());
    // The selection is held in a unique_ptr so that reset can take the bitmap out of the DC before
    // DeleteObject runs at the end.
    auto selected = std::make_unique<SelectObjectScope>(source.Get(), alpha);
    for (int opacity : {255, 100}) {
        for (bool stretched : {false, true}) {
            SCOPED_TRACE(testing::Message() << opacity << (stretched ? " stretched" : ""));
            const BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(opacity), AC_SRC_ALPHA};
            // The source is 2 x 1 and the destination always 2 rows high, so both variants stretch
            // vertically. "stretched" only widens the destination to 4.
            const int w = stretched ? 4 : 2;
            DibCanvas system(6, 2, 24), pixels(6, 2, 24);
            Fill(system, 6, 2, 0x4080C0);
            Fill(pixels, 6, 2, 0x4080C0);
            ASSERT_TRUE(AlphaBlend(system.dc(), 1, 0, w, 2, source.Get(), 0, 0, 2, 1, blend));
            ASSERT_TRUE(AlphaBlendOnPixels(pixels.dc(), 1, 0, w, 2, source.Get(), 0, 0, 2, 1, blend));
            // Every pixel is compared, including x 0 and 5 outside the destination, which must
            // keep the background in both canvases.
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 6; ++x)
                    for (int shift : {0, 8, 16})
                        EXPECT_NEAR(static_cast<int>((pixels.Pixel(x, y) >> shift) & 0xFF),
                                    static_cast<int>((system.Pixel(x, y) >> shift) & 0xFF), 2)
                            << x << ", " << y;  // the pixel blend truncates at each step, the system's rounds
        }
    }
    // Inside the clip only.
    DibCanvas clipped(6, 1, 24);
    Fill(clipped, 6, 1, 0x4080C0);
    // The clip covers only pixel (0, 0). Pixel 1 lies inside the destination but outside the clip,
    // so it must stay the background.
    IntersectClipRect(clipped.dc(), 0, 0, 1, 1);
    const BLENDFUNCTION opaque{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlendOnPixels(clipped.dc(), 0, 0, 2, 1, source.Get(), 0, 0, 2, 1, opaque);
    EXPECT_NE(clipped.Pixel(0, 0) & 0xFFFFFF, 0x4080C0u);
    EXPECT_EQ(clipped.Pixel(1, 0) & 0xFFFFFF, 0x4080C0u);
    selected.reset();
    DeleteObject(alpha);
}

}  // namespace
