/*
 * Checks the raster font and PNG code: the built-in fixed font's metrics and glyph widths, the
 * exact pixels DrawGlyphRun inks for one letter, faces opened from font files and shared between
 * equal requests, and PNG encoding and decoding of surfaces. Each font case is run through the
 * same checks in a loop. The PNG test round-trips one small surface, then feeds broken, cut and
 * unreadable input, expecting a false result and an error text.
 */
#include <gtest/gtest.h>

#include "host/raster/Font.h"
#include "host/raster/Png.h"

namespace {

using namespace raster;

TEST(RasterFont, TheFixedFontInksBlocksOfKnownSize) {
    // One row of expectations per requested size and weight: the advance of 'W', the font's ascent
    // and descent, and how many columns 'W' inks.
    struct Case {
        int em;
        bool bold;
        int advance, ascent, descent, inkWidth;
    };
    const Case cases[] = {
        {12, false, 6, 10, 2, 5},
        {13, false, 7, 11, 2, 6},
        {16, true, 8, 13, 3, 8},  // bold inks the whole advance
        {0, false, 6, 10, 2, 5},  // 0 asks for the default size, 12
        {2, false, 1, 2, 0, 0},   // too small to ink a column
    };
    for (const Case& c : cases) {
        auto font = FixedFont(c.em, c.bold);
        EXPECT_EQ(font->Metrics().ascent, c.ascent) << c.em;
        EXPECT_EQ(font->Metrics().descent, c.descent);
        EXPECT_EQ(font->Glyph(U'W').advance, c.advance);
        EXPECT_EQ(font->Glyph(U'W').width, c.inkWidth);
        EXPECT_EQ(font->Glyph(U' ').width, 0) << "spaces ink nothing";
        // The space still advances the pen although it inks nothing, so four characters always
        // cost four advances.
        EXPECT_EQ(font->Advance(U"ab c"), 4 * c.advance);
    }
    auto font = FixedFont(10, false);
    auto s = Surface::Create(Format::Bgr24, 20, 12);
    // Draws 'A' at pen x 2 on baseline 8 in white, and returns the pen after it: 2 plus the
    // 5-pixel advance of the size-10 font gives 7.
    int end = DrawGlyphRun(*s, Region(s->Bounds()), *font, 2, 8, U"A", nullptr, 0x00FFFFFF, MaskMode::ColourAlphaZero);
    EXPECT_EQ(end, 7);
    // Rows top + 1 .. baseline - 1 with the top at baseline - ascent: 1 .. 7; columns 2 .. 5.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(RedOf(s->PixelAt(x, y)) != 0, x >= 2 && x <= 5 && y >= 1 && y <= 7) << x << "," << y;
}

TEST(RasterFont, AMissingFaceFileIsNamedAndFacesAreShared) {
    std::string error;
    // A missing file gives no font, and the error text must name the path that failed.
    EXPECT_FALSE(OpenFontFile("/nonexistent/DejaVuNothing.ttf", 12, false, &error));
    EXPECT_NE(error.find("/nonexistent/DejaVuNothing.ttf"), std::string::npos) << error;
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    auto first = OpenFontFile(path, 12, false, &error);
    // The rest needs the font on this machine, so its absence skips the test rather than failing
    // it.
    if (!first) GTEST_SKIP() << "no DejaVu Sans: " << error;
    // Same path, size and aliasing return the very same face object.
    EXPECT_EQ(OpenFontFile(path, 12, false, &error), first);
    EXPECT_NE(OpenFontFile(path, 12, true, &error), first) << "aliased glyphs are a face of their own";
    const GlyphImage& a = first->Glyph(U'a');
    EXPECT_GT(a.advance, 0);
    EXPECT_EQ(&first->Glyph(U'a'), &a) << "rendered once";
    auto aliased = OpenFontFile(path, 12, true, &error);
    // Aliased glyphs carry no partial coverage: every coverage byte is either empty or full.
    for (uint8_t c : aliased->Glyph(U'a').coverage) EXPECT_TRUE(c == 0 || c == 255);
}

TEST(RasterPng, SurfacesSurviveARoundTripAndBadDataIsRefused) {
    auto s = Surface::Create(Format::Bgra32, 3, 2);
    s->SetPixelAt(0, 0, MakePixel(255, 10, 20, 30));
    s->SetPixelAt(1, 0, MakePixel(128, 64, 32, 0));  // premultiplied
    s->SetPixelAt(2, 1, MakePixel(0, 0, 0, 0));
    std::vector<uint8_t> png = EncodePng(*s, PngAlpha::Keep);
    std::string error;
    auto back = DecodePng(png, &error);
    ASSERT_TRUE(back) << error;
    // The premultiplied half-alpha pixel comes back byte for byte, so Keep stores alpha without
    // changing the colour values.
    EXPECT_EQ(back->PixelAt(0, 0), MakePixel(255, 10, 20, 30));
    EXPECT_EQ(back->PixelAt(1, 0), MakePixel(128, 64, 32, 0));
    // Only the alpha of the fully transparent pixel is checked, not its colour.
    EXPECT_EQ(AlphaOf(back->PixelAt(2, 1)), 0);
    auto opaque = DecodePng(EncodePng(*s, PngAlpha::Ignore), &error);
    // With Ignore the transparent pixel decodes as opaque black: alpha 255 with its zero colour.
    EXPECT_EQ(opaque->PixelAt(2, 1), MakePixel(255, 0, 0, 0));

    // Three bytes are not a PNG at all; the failure must leave an error text behind.
    EXPECT_FALSE(DecodePng(std::vector<uint8_t>{1, 2, 3}, &error));
    EXPECT_FALSE(error.empty());
    // The first half of a valid encoding is refused too, not decoded into a partial picture.
    std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<ptrdiff_t>(png.size() / 2));
    EXPECT_FALSE(DecodePng(cut, &error));
    EXPECT_FALSE(ReadPng("/nonexistent/picture.png", &error));
    EXPECT_NE(error.find("/nonexistent/picture.png"), std::string::npos);
    // A folder named like a picture is an error with its reason, not the stream's exception.
    const std::string folder = ::testing::TempDir();
    EXPECT_FALSE(ReadPng(folder, &error));
    EXPECT_EQ(error, "cannot read " + folder + ": a folder, not a file");
}

}  // namespace
