// The drawing helpers over the stand-in's GDI, read back from the pixels of device-independent
// sections.
#include "sui/win/core/Drawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "host/sim/Display.h"
#include "host/win/gdi.draw.h"
#include "sui/win/core/DrawingScopes.h"
#include "tests/sui/win/core/SuiTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;
using DrawingTest = suitest::GdiCheckedTest;

// Every check first fills the canvas with this, so a pixel still equal to it was left alone by the
// drawing call; Pixel reads colours back as 0xRRGGBB.
constexpr uint32_t kMarker = 0x123456;

// A 24-bit canvas filled with the marker colour.
void Clear(DibCanvas& canvas, int width, int height, uint32_t colour = kMarker) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = canvas.At(x, y);
            // Stores 0xRRGGBB as blue, green and red bytes, the layout Pixel reads back: the
            // marker's 0x56 goes to p[0] and its 0x12 to p[2].
            p[0] = static_cast<uint8_t>(colour), p[1] = static_cast<uint8_t>(colour >> 8), p[2] = static_cast<uint8_t>(colour >> 16);
        }
}

// Within `tolerance` in each channel (triangles take their colours at the pixels' centres).
bool Near(uint32_t pixel, uint32_t colour, int tolerance = 8) {
    // Checks blue, green and red in turn, and any one channel off by more than the tolerance
    // fails, so 0xF8 still passes for 0xFF at the default 8.
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Changes only the simulated screen depth; a canvas already made keeps its own 24 bits, so helpers
// that ask the display change behaviour while the pixels stay readable.
void SetDepth(sim::Machine& machine, int bits) {
    machine.State<sim::Display>().Change([bits](sim::DisplaySettings& s) { s.bitsPerPixel = bits; });
}

// kNone is the default Color, which the helpers take as no colour: a line or gradient given it
// draws nothing, and a frame given it takes the fill's colour.
const Color kRed = Color::Rgb(255, 0, 0), kBlue = Color::Rgb(0, 0, 255), kBlack = Color::Rgb(0, 0, 0),
            kWhite = Color::Rgb(255, 255, 255), kNone{};

TEST_F(DrawingTest, LinesFillsAndFrames) {
    DibCanvas canvas(20, 12, 24);
    Clear(canvas, 20, 12);
    // The arguments are x, y and length: from x 2 for 5 pixels covers columns 2 to 6 on row 1, and
    // the vertical line covers rows 2 to 4 of column 0.
    DrawHorizontalLine(canvas.dc(), 2, 1, 5, kRed);
    DrawVerticalLine(canvas.dc(), 0, 2, 3, kBlue);
    EXPECT_EQ(canvas.Pixel(2, 1), 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(6, 1), 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(7, 1), kMarker) << "five pixels long";
    EXPECT_EQ(canvas.Pixel(0, 4), 0x0000FFu);
    EXPECT_EQ(canvas.Pixel(0, 5), kMarker);
    DrawHorizontalLine(canvas.dc(), 2, 3, -4, kRed);
    DrawHorizontalLine(canvas.dc(), 2, 3, 4, kNone);
    EXPECT_EQ(canvas.Pixel(1, 3), kMarker) << "a negative length or no colour draws nothing";
    EXPECT_EQ(canvas.Pixel(2, 3), kMarker);

    Clear(canvas, 20, 12);
    // Rect is left, top, right, bottom, so the fill covers columns 4 to 7 and rows 4 to 6, in the
    // highlight colour that SystemPixel gives.
    FillSolidRect(canvas.dc(), Rect{4, 4, 8, 7}, Color::System(COLOR_HIGHLIGHT));
    EXPECT_EQ(canvas.Pixel(4, 4), testing_support::SystemPixel(COLOR_HIGHLIGHT));
    EXPECT_EQ(canvas.Pixel(7, 6), testing_support::SystemPixel(COLOR_HIGHLIGHT));
    EXPECT_EQ(canvas.Pixel(8, 6), kMarker) << "right and bottom edges are outside";
    EXPECT_EQ(GetBkColor(canvas.dc()), 0xFFFFFFu) << "the background colour is put back";

    Clear(canvas, 20, 12);
    // A one-pixel outline over columns 1 to 5 and rows 1 to 4; the pairs below are its four
    // corners and a point on each edge.
    DrawFrameRect(canvas.dc(), Rect{1, 1, 6, 5}, kBlack);
    for (auto [x, y] : {std::pair{1, 1}, {5, 1}, {1, 4}, {5, 4}, {3, 1}, {3, 4}, {1, 2}, {5, 3}})
        EXPECT_EQ(canvas.Pixel(x, y), 0u) << x << "," << y;
    EXPECT_EQ(canvas.Pixel(3, 2), kMarker) << "the inside stays";
    EXPECT_EQ(canvas.Pixel(6, 1), kMarker);

    Clear(canvas, 20, 12);
    // The text colour is set first so the check after the call can show DrawFocusRectangle left it
    // as it found it.
    SetTextColor(canvas.dc(), RGB(255, 0, 0));
    DrawFocusRectangle(canvas.dc(), Rect{0, 0, 10, 6});
    EXPECT_NE(canvas.Pixel(0, 0), kMarker) << "the dotted frame is drawn";
    EXPECT_EQ(canvas.Pixel(4, 3), kMarker);
    EXPECT_EQ(GetTextColor(canvas.dc()), RGB(255, 0, 0)) << "the colours are put back";
}

TEST_F(DrawingTest, GradientsRunBetweenTheirColours) {
    DibCanvas canvas(100, 40, 24);
    Clear(canvas, 100, 40);
    // The last argument picks the direction: 1 runs left to right, 2 top to bottom, 3 and 4 the
    // diagonals, and 0 draws nothing.
    FillGradient(canvas.dc(), Rect{0, 0, 100, 10}, kRed, kBlue, 1);
    EXPECT_EQ(canvas.Pixel(0, 0), 0xFF0000u) << "the left column is red";
    EXPECT_EQ(canvas.Pixel(0, 9), 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(99, 5), 0x0000FFu) << "the right column blue";
    FillGradient(canvas.dc(), Rect{0, 10, 100, 20}, kRed, kBlue, 2);
    EXPECT_EQ(canvas.Pixel(50, 10), 0xFF0000u) << "vertical: the top row red";
    EXPECT_EQ(canvas.Pixel(50, 19), 0x0000FFu);

    // The diagonals: 3 from the top-left to the bottom-right, 4 from the bottom-left to the top-right.
    FillGradient(canvas.dc(), Rect{0, 20, 40, 40}, kRed, kBlue, 3);
    EXPECT_TRUE(Near(canvas.Pixel(0, 20), 0xFF0000u)) << std::hex << canvas.Pixel(0, 20);
    EXPECT_TRUE(Near(canvas.Pixel(39, 39), 0x0000FFu)) << std::hex << canvas.Pixel(39, 39);
    FillGradient(canvas.dc(), Rect{50, 20, 90, 40}, kRed, kBlue, 4);
    EXPECT_TRUE(Near(canvas.Pixel(50, 39), 0xFF0000u)) << "the red corner at the bottom-left";
    EXPECT_TRUE(Near(canvas.Pixel(89, 20), 0x0000FFu)) << "the blue corner at the top-right";

    // A rectangle whose squared sides overflow 32 bits (2^32 twice) still mixes its corners.
    Clear(canvas, 100, 40);
    // The canvas is only 100 by 40, so only the top-left corner is checked, where the mix must
    // still come out red.
    FillGradient(canvas.dc(), Rect{0, 0, 65536, 65536}, kRed, kBlue, 3);
    EXPECT_TRUE(Near(canvas.Pixel(0, 0), 0xFF0000u)) << std::hex << canvas.Pixel(0, 0);

    Clear(canvas, 100, 40);
    FillGradient(canvas.dc(), Rect{0, 0, 100, 10}, kRed, kNone, 1);
    FillGradient(canvas.dc(), Rect{0, 0, 100, 10}, kRed, kBlue, 0);
    FillGradient(canvas.dc(), Rect{0, 0, 0, 10}, kRed, kBlue, 1);
    EXPECT_EQ(canvas.Pixel(0, 0), kMarker) << "no colour, no direction or no area: nothing";

    SetDepth(*machine, 8);
    FillGradient(canvas.dc(), Rect{0, 0, 100, 10}, kRed, kBlue, 1);
    EXPECT_EQ(canvas.Pixel(0, 0), 0x80007Fu) << "a 256-colour screen gets the even blend (128, 0, 127)";
    EXPECT_EQ(canvas.Pixel(99, 9), 0x80007Fu);
    // IsLowColorDisplay reads the same simulated depth: true at 8 bits, false once it is set back
    // to 32.
    EXPECT_TRUE(IsLowColorDisplay());
    SetDepth(*machine, 32);
    EXPECT_FALSE(IsLowColorDisplay());
}

TEST_F(DrawingTest, RoundedFramesTakeTheirCornersFromTheGrids) {
    DibCanvas canvas(60, 50, 24);
    Clear(canvas, 60, 50);
    // True picks the smoothed grid and false the square one; each corner comes from a 7 by 7 cell
    // at that corner of the rectangle.
    DrawRoundedFrame(canvas.dc(), Rect{0, 0, 30, 20}, kBlack, kWhite, true);
    EXPECT_EQ(canvas.Pixel(0, 0), kMarker) << "outside the rounding the pixel stays";
    EXPECT_EQ(canvas.Pixel(6, 0), 0u) << "the corner's frame ink (grid row 6, column 0)";
    EXPECT_EQ(canvas.Pixel(0, 6), 0u);
    EXPECT_EQ(canvas.Pixel(15, 0), 0u) << "the top line";
    EXPECT_EQ(canvas.Pixel(29, 10), 0u) << "the right line";
    EXPECT_EQ(canvas.Pixel(15, 10), 0xFFFFFFu) << "the fill";
    // Weight 192 inside the frame: the fill mixed with the frame, (255 x 192) / 255.
    EXPECT_EQ(canvas.Pixel(20 + 7 - 1 + 0, 0 + 4), 0xFFFFFFu) << "top-right cell, inside";
    // The bottom-right cell starts at (right - 7, bottom - 7), so row 2, column 5 lands on (28,
    // 15).
    EXPECT_EQ(canvas.Pixel(30 - 7 + 5, 20 - 7 + 2), 0xC0C0C0u) << "bottom-right cell, row 2 column 5";
    // The top-left cell is the same grid flipped both ways: column 5 at x = 6 - 5 and row 2 at y =
    // 6 - 2.
    EXPECT_EQ(canvas.Pixel(6 - 5, 6 - 2), 0xC0C0C0u) << "mirrored in both directions at the top-left";
    // Row 3, column 6 (weight 144) lies outside: the pixel that was there is mixed with the frame.
    uint32_t mixed = canvas.Pixel(29, 16);
    // With a black frame the marker's channels are scaled by 144 / 255 in integer division: 0x12
    // gives 10, 0x34 gives 29 and 0x56 gives 48, so 0x0A1D30.
    EXPECT_EQ(mixed, ((0x12 * 144 / 255) << 16) | ((0x34 * 144 / 255) << 8) | (0x56 * 144 / 255)) << std::hex << mixed;
    // The same scaling on the white fill: 255 x 63 / 255 = 63, which is 0x3F in each channel.
    EXPECT_EQ(canvas.Pixel(29, 15), 0x3F3F3Fu) << "row 2, column 6 (weight 63) lies inside: the fill is mixed";

    Clear(canvas, 60, 50);
    DrawRoundedFrame(canvas.dc(), Rect{0, 0, 30, 20}, kBlack, kWhite, false);
    EXPECT_EQ(canvas.Pixel(29, 15), kMarker) << "the square grid leaves row 2 column 6 alone";
    EXPECT_EQ(canvas.Pixel(28, 15), 0u);

    Clear(canvas, 60, 50);
    SetDepth(*machine, 8);
    DrawRoundedFrame(canvas.dc(), Rect{0, 0, 30, 20}, kBlack, kWhite, true);
    EXPECT_EQ(canvas.Pixel(29, 15), kMarker) << "a low-colour screen gets no smoothing";
    // The depth goes back to 32 at once, so the cases below are drawn smoothed again.
    SetDepth(*machine, 32);

    // Narrower than 14: a square frame around the fill.
    Clear(canvas, 60, 50);
    DrawRoundedFrame(canvas.dc(), Rect{0, 0, 13, 40}, kBlack, kWhite, true);
    EXPECT_EQ(canvas.Pixel(0, 0), 0u);
    EXPECT_EQ(canvas.Pixel(12, 39), 0u);
    EXPECT_EQ(canvas.Pixel(6, 20), 0xFFFFFFu);

    // 14 x 14: four corners and lines of length 0.
    Clear(canvas, 60, 50);
    // Columns 20 to 33: the left corner's column 6 is x = 26 and the right corner's flipped column
    // 6 is x = 27, so the two corners meet with no line between them.
    DrawRoundedFrame(canvas.dc(), Rect{20, 20, 34, 34}, kBlack, kNone, true);
    EXPECT_EQ(canvas.Pixel(20, 20), kMarker);
    EXPECT_EQ(canvas.Pixel(26, 20), 0u);
    EXPECT_EQ(canvas.Pixel(27, 20), 0u) << "the right corner's mirror of the same pixel";
    EXPECT_EQ(canvas.Pixel(27, 27), kMarker) << "no fill: the inside stays";

    // A transparent frame takes the fill colour; two transparent colours draw nothing.
    Clear(canvas, 60, 50);
    // With no frame colour, the top line at (15, 0) comes out in the fill's red.
    DrawRoundedFrame(canvas.dc(), Rect{0, 0, 30, 20}, kNone, kRed, true);
    EXPECT_EQ(canvas.Pixel(15, 0), 0xFF0000u);
    DrawRoundedFrame(canvas.dc(), Rect{30, 20, 60, 50}, kNone, kNone, true);
    EXPECT_EQ(canvas.Pixel(45, 20), kMarker);
}

TEST_F(DrawingTest, RoundedRegionsMatchTheFrame) {
    // The points sample the rounding: (0, 0) and (0, 4) are cut off, (1, 3) and (5, 0) are kept,
    // and at the bottom-right (99, 49) is cut while (94, 49) is kept.
    HRGN region = CreateRoundedRegion(Rect{0, 0, 100, 50});
    ASSERT_NE(region, nullptr);
    struct {
        int x, y;
        bool inside;
    } points[] = {{0, 0, false}, {5, 0, true}, {0, 5, true}, {1, 3, true}, {0, 4, false}, {99, 49, false}, {94, 49, true}};
    for (auto p : points) EXPECT_EQ(PtInRegion(region, p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;
    DeleteObject(region);
    region = CreateRoundedRegion(Rect{0, 0, 13, 50});
    EXPECT_TRUE(PtInRegion(region, 0, 0)) << "below 14 pixels a plain rectangle";
    DeleteObject(region);
    // The region still comes back, so the first band was made and the failure hit a later one; (0,
    // 5) is in, but (2, 2), which only the lost band covered, is out.
    machine->failures().Fail("CreateRectRgn", ERROR_NOT_ENOUGH_MEMORY, 1, 2);
    region = CreateRoundedRegion(Rect{0, 0, 100, 50});
    ASSERT_NE(region, nullptr) << "a band that cannot be made is left out";
    EXPECT_TRUE(PtInRegion(region, 0, 5));
    EXPECT_FALSE(PtInRegion(region, 2, 2)) << "the third band is missing";
    DeleteObject(region);
    machine->failures().Fail("CreateRectRgn", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(CreateRoundedRegion(Rect{0, 0, 100, 50}), nullptr) << "without the first band, none";
}

TEST_F(DrawingTest, ScopesPutTheDeviceContextBack) {
    DibCanvas canvas(20, 20, 24);
    HDC dc = canvas.dc();
    {
        // Four scopes are stacked, and at the closing brace they are undone in reverse order; the
        // checks after it find a fresh device context's values again.
        TextAlignScope align(dc, TA_RIGHT);
        BkModeScope mode(dc, TRANSPARENT);
        TextColorScope text(dc, kRed);
        BkColorScope background(dc, RGB(1, 2, 3));
        EXPECT_EQ(GetTextAlign(dc), TA_RIGHT);
        EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
        // Only the low 24 bits are compared, the RGB part of the stored COLORREF.
        EXPECT_EQ(GetTextColor(dc) & 0xFFFFFF, RGB(255, 0, 0));
    }
    EXPECT_EQ(GetTextAlign(dc), TA_LEFT);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetTextColor(dc), 0u);
    EXPECT_EQ(GetBkColor(dc), 0xFFFFFFu);

    SolidBrush brush(RGB(9, 9, 9));
    HGDIOBJ before = GetCurrentObject(dc, OBJ_BRUSH);
    {
        // Selects the brush for the scope and puts the one that was there before back when the
        // scope ends.
        SelectObjectScope selected(dc, brush.Get());
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush.Get());
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), before);

    // A clip narrowed for the scope: the old clip (or none) comes back.
    Clear(canvas, 20, 20);
    {
        // The fill covers the whole canvas, but only columns and rows 0 to 4 turn red, because the
        // clip's right and bottom edges are outside.
        ClipScope clip(dc, RECT{0, 0, 5, 5});
        FillSolidRect(dc, Rect{0, 0, 20, 20}, kRed);
    }
    EXPECT_EQ(canvas.Pixel(4, 4), 0xFF0000u);
    EXPECT_EQ(canvas.Pixel(5, 5), kMarker);
    // GetClipRgn answers 0 when the device context has no clip region, so the probe only asks
    // whether one is left.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, probe), 0) << "no clip afterwards";
    DeleteObject(probe);
    Clear(canvas, 20, 20);
    // An earlier clip, columns and rows 10 to 19, that the scope must put back rather than just
    // remove.
    IntersectClipRect(dc, 10, 10, 20, 20);
    {
        ClipScope clip(dc, RECT{0, 0, 15, 15});
        FillSolidRect(dc, Rect{0, 0, 20, 20}, kBlue);
    }
    FillSolidRect(dc, Rect{0, 0, 20, 20}, kWhite);
    EXPECT_EQ(canvas.Pixel(12, 12), 0xFFFFFFu);
    EXPECT_EQ(canvas.Pixel(17, 17), 0xFFFFFFu) << "the earlier clip is back";
    // (0, 0) lies outside the restored 10-to-19 clip, so the white fill skips it.
    EXPECT_EQ(canvas.Pixel(0, 0), kMarker);
    SelectClipRgn(dc, nullptr);
    // Without a region for the copy the device context's state is kept another way.
    IntersectClipRect(dc, 10, 10, 20, 20);
    machine->failures().Fail("CreateRectRgn", ERROR_NOT_ENOUGH_MEMORY, 1);
    { ClipScope clip(dc, RECT{0, 0, 15, 15}); }
    Clear(canvas, 20, 20);
    FillSolidRect(dc, Rect{0, 0, 20, 20}, kWhite);
    EXPECT_EQ(canvas.Pixel(17, 17), 0xFFFFFFu);
    EXPECT_EQ(canvas.Pixel(5, 5), kMarker) << "the clip was not lost";
    SelectClipRgn(dc, nullptr);

    {
        MemoryDC memory;
        ASSERT_TRUE(memory.Create());
        ASSERT_TRUE(memory.Create()) << "a second one replaces the first";
        GdiObjectHolder held(CreateSolidBrush(0));
        // Reset swaps in the second brush and Detach hands it out, so the holder no longer deletes
        // it at the end of the scope, and the test's DeleteObject still succeeds.
        held.Reset(CreateSolidBrush(1));
        HGDIOBJ kept = held.Detach();
        EXPECT_TRUE(DeleteObject(kept));
    }
}

TEST_F(DrawingTest, PalettesComeFromColourTables) {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[3];
    } info{};
    // Eight bits per pixel, top-down because the height is negative, and biClrUsed 3, so the
    // colour table has three entries.
    info.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, -4, 1, 8, BI_RGB, 0, 0, 0, 3, 0};
    // RGBQUAD holds blue, green, red, so entry 0 is red, entry 1 green and entry 2 blue, as the
    // palette checks read them.
    info.colours[0] = RGBQUAD{0, 0, 255, 0};
    info.colours[1] = RGBQUAD{0, 255, 0, 0};
    info.colours[2] = RGBQUAD{255, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    {
        PaletteHolder palette;
        ASSERT_TRUE(palette.CreateFromDibSection(section));
        PALETTEENTRY entries[4] = {};
        // Four entries are asked for but only three exist, so GetPaletteEntries answers 3.
        EXPECT_EQ(GetPaletteEntries(palette.Get(), 0, 4, entries), 3u);
        EXPECT_EQ(entries[0].peRed, 255);
        EXPECT_EQ(entries[2].peBlue, 255);
        DibCanvas canvas(4, 4, 24);
        SelectPaletteScope selected(canvas.dc(), palette.Get());
    }
    // The framework keeps one only on a palette display.
    SuiSetPalette(section);
    EXPECT_EQ(SuiGetPalette(), nullptr);
    SetDepth(*machine, 8);
    SuiSetPalette(section);
    EXPECT_NE(SuiGetPalette(), nullptr);
    // Null drops the kept palette; the pair below sets one and clears it again, so nothing is held
    // when the section is deleted.
    SuiSetPalette(nullptr);
    EXPECT_EQ(SuiGetPalette(), nullptr);
    SuiSetPalette(section);
    SuiSetPalette(nullptr);
    DeleteObject(section);
    DibCanvas truecolour(2, 2, 24);
    PaletteHolder none;
    EXPECT_FALSE(none.CreateFromDibSection(truecolour.bitmap())) << "no colour table";
}

}  // namespace
