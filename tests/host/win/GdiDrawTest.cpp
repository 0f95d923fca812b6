/*
 * Exercises the simulated GDI drawing calls on DibCanvas surfaces: fills, blits, alpha blending,
 * gradients, clip regions, region data, focus rectangles, edges, frame controls and extreme
 * coordinates. The WinGdiDraw fixture starts a machine and records the GDI object counts, and on
 * teardown expects those counts unchanged. Every test must therefore delete the brushes and
 * regions it creates. Pixels are read back as packed values, and expected system colours come from
 * SystemPixel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.regions.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;
using testing_support::SystemPixel;

class WinGdiDraw : public ::testing::Test {
protected:
    // start is initialised after machine, so the baseline is taken with the machine running. A
    // brush or region left undeleted makes the counts differ here.
    void TearDown() override { EXPECT_EQ(hostwin::CountGdiObjects(), start); }
    sim::ScopedMachine machine;
    hostwin::GdiCounts start = hostwin::CountGdiObjects();
};

// Divides by 255, rounding to nearest: (2v + 255) / 510 equals floor(v/255 + 0.5). For 200 * 85 =
// 17000, it gives 34255 / 510 = 67, while 17000/255 is 66.67.
uint32_t Round255(uint32_t v) { return (v * 2 + 255) / 510; }

TEST_F(WinGdiDraw, PrimitivesWriteAlphaZeroAndBlitsCopyFourBytes) {
    DibCanvas target(8, 8), source(8, 8);
    // Every byte starts at 0xFF, so pixels a call writes stand out by their zero fourth byte
    // against the untouched 0xFFFFFFFF.
    std::memset(target.memory(), 0xFF, 8 * 8 * 4);
    HBRUSH brush = CreateSolidBrush(RGB(0x11, 0x22, 0x33));
    RECT r{1, 1, 4, 3};
    FillRect(target.dc(), &r, brush);
    EXPECT_EQ(target.Pixel(1, 1), 0x00112233u) << "colour with a fourth byte of 0";
    // FillRect leaves out the right and bottom edges, so r covers x 1 to 3 and y 1 to 2.
    EXPECT_EQ(target.Pixel(4, 1), 0xFFFFFFFFu) << "right edge outside";
    EXPECT_EQ(target.Pixel(3, 3), 0xFFFFFFFFu) << "bottom edge outside";
    r = RECT{0, 5, 8, 6};
    // COLOR_WINDOW + 1 cast to a brush handle selects the system window colour, which is white
    // here.
    FillRect(target.dc(), &r, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)));
    EXPECT_EQ(target.Pixel(0, 5), 0x00FFFFFFu) << "a system colour index plus one is that colour's brush";

    uint8_t* p = source.At(2, 2);
    // Bytes are blue, green, red, alpha. SRCCOPY carries all four, so the target reads 0x80030201.
    p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 0x80;
    EXPECT_TRUE(BitBlt(target.dc(), 5, 5, 1, 1, source.dc(), 2, 2, SRCCOPY));
    EXPECT_EQ(target.Pixel(5, 5), 0x80030201u);
    EXPECT_TRUE(PatBlt(target.dc(), 0, 7, 2, -1, PATCOPY));  // a negative height reaches up
    // Height -1 from y 7 spans only row 6, filled with the default brush.
    EXPECT_EQ(target.Pixel(0, 6), 0x00FFFFFFu) << "the white brush of a new context";
    DeleteObject(brush);
}

TEST_F(WinGdiDraw, AlphaBlendBlendsPremultipliedPixelsAndRefusesBadRectangles) {
    DibCanvas target(4, 1), source(4, 1);
    for (int x = 0; x < 4; ++x) {
        uint8_t* t = target.At(x, 0);
        t[0] = t[1] = t[2] = 100, t[3] = 255;
        uint8_t* s = source.At(x, 0);
        uint8_t alpha = static_cast<uint8_t>(x * 85);
        // Source pixels are premultiplied: red is 200 scaled by the pixel's alpha, which runs 0,
        // 85, 170, 255 along the row.
        s[0] = s[1] = 0, s[2] = static_cast<uint8_t>(Round255(200u * alpha)), s[3] = alpha;
    }
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
    ASSERT_TRUE(AlphaBlend(target.dc(), 0, 0, 4, 1, source.dc(), 0, 0, 4, 1, blend));
    for (int x = 0; x < 4; ++x) {
        // At x 1, the source red is 67, and constant alpha 128 gives sa = Round255(10880) = 43.
        // Red becomes Round255(67 * 128) = 34 plus Round255(100 * 212) = 83, so 117. Alpha becomes
        // 43 + 212 = 255.
        uint32_t sa = Round255(x * 85u * 128), red = Round255(Round255(200u * x * 85) * 128);
        EXPECT_EQ(target.At(x, 0)[2], red + Round255(100 * (255 - sa))) << x;
        EXPECT_EQ(target.At(x, 0)[3], sa + Round255(255 * (255 - sa))) << "a' = sa + da(255 - sa)/255";
    }
    SetLastError(0);
    // Source x 1 with width 4 reaches x 5 on a 4-wide bitmap, so the call is refused.
    EXPECT_FALSE(AlphaBlend(target.dc(), 0, 0, 4, 1, source.dc(), 1, 0, 4, 1, blend)) << "source beyond its bitmap";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(AlphaBlend(target.dc(), 0, 0, -4, 1, source.dc(), 0, 0, 4, 1, blend));
    // On one surface, source columns 1 to 2 overlap destination columns 0 to 1, so the call is
    // refused.
    EXPECT_FALSE(AlphaBlend(target.dc(), 0, 0, 2, 1, target.dc(), 1, 0, 2, 1, blend)) << "overlapping itself";
    // Any non-zero BlendFlags makes the call fail.
    blend.BlendFlags = 1;
    EXPECT_FALSE(AlphaBlend(target.dc(), 0, 0, 4, 1, source.dc(), 0, 0, 4, 1, blend));
}

TEST_F(WinGdiDraw, GradientsEndOnTheirVertexColoursAndCheckTheMesh) {
    DibCanvas canvas(100, 10, 24);
    // TRIVERTEX channels are 16-bit, so 0xFF00 is full red in the first vertex and full blue in
    // the second. The rectangle spans 0 to 100 by 0 to 10, and the horizontal gradient runs red to
    // blue.
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {100, 10, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT mesh{0, 1};
    ASSERT_TRUE(GradientFill(canvas.dc(), v, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
    for (int y : {0, 9}) {
        EXPECT_EQ(canvas.Pixel(0, y), 0xFF0000u) << "the first column is red";
        EXPECT_EQ(canvas.Pixel(99, y), 0x0000FFu) << "the last column is blue";
    }
    // Vertex index 2 does not exist in a two-vertex array, so the mesh is rejected. The red first
    // column from before is left as it was.
    GRADIENT_RECT bad{0, 2};
    SetLastError(0);
    EXPECT_FALSE(GradientFill(canvas.dc(), v, 2, &bad, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(canvas.Pixel(0, 9), 0xFF0000u) << "nothing drawn";
}

TEST_F(WinGdiDraw, ClippingFollowsTheRegionAndTheViewport) {
    DibCanvas canvas(10, 10, 24);
    HRGN region = CreateRectRgn(2, 2, 6, 6);
    EXPECT_EQ(SelectClipRgn(canvas.dc(), region), SIMPLEREGION);
    SetRectRgn(region, 0, 0, 1, 1);  // the context kept a copy
    // Moving the viewport by 1,1 puts the device clip 2..6 at logical 1..5, so GetClipBox reports
    // left 1.
    OffsetViewportOrgEx(canvas.dc(), 1, 1, nullptr);
    RECT box{};
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 1) << "logical units";
    // ExcludeClipRect takes logical coordinates, so logical 2,2..3,3 removes device pixel 3,3.
    // That leaves a clip with a hole, hence COMPLEXREGION.
    EXPECT_EQ(ExcludeClipRect(canvas.dc(), 2, 2, 3, 3), COMPLEXREGION);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // Logical -1..10 maps to device 0..11, and only the clipped part, device 2..5 minus 3,3, is
    // painted.
    RECT all{-1, -1, 10, 10};
    std::memset(canvas.memory(), 0xAB, canvas.Stride() * 10);
    FillRect(canvas.dc(), &all, black);
    EXPECT_EQ(canvas.Pixel(2, 2), 0u);
    EXPECT_EQ(canvas.Pixel(3, 3), 0xABABABu) << "excluded (logical 2,2 is device 3,3)";
    // x 6 is the clip's exclusive right edge, so this pixel stays untouched.
    EXPECT_EQ(canvas.Pixel(6, 2), 0xABABABu);
    // GetClipRgn copies the current clip into region in device coordinates and returns 1. The
    // device hole at 3,3 therefore shows in the copy.
    EXPECT_EQ(GetClipRgn(canvas.dc(), region), 1);
    EXPECT_FALSE(PtInRegion(region, 3, 3));
    EXPECT_EQ(SelectClipRgn(canvas.dc(), nullptr), SIMPLEREGION);
    // After selecting null there is no clip region, so GetClipRgn returns 0.
    EXPECT_EQ(GetClipRgn(canvas.dc(), region), 0) << "no clip region";
    DeleteObject(region);
}

TEST_F(WinGdiDraw, RegionDataFollowsTheSizeProtocolAndComesBack) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(20, 0, 30, 10);
    HRGN both = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
    // A null buffer asks for the size: one header plus two RECTs, one for each disjoint square.
    DWORD needed = GetRegionData(both, 0, nullptr);
    EXPECT_EQ(needed, sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
    std::vector<char> buffer(needed);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    // A buffer one byte short makes the call return 0.
    EXPECT_EQ(GetRegionData(both, needed - 1, data), 0u) << "too small";
    EXPECT_EQ(GetRegionData(both, needed, data), needed);
    EXPECT_EQ(data->rdh.nCount, 2u);
    EXPECT_EQ(data->rdh.iType, RDH_RECTANGLES);
    RECT second;
    // Buffer is a byte array, so the second rectangle starts sizeof(RECT) bytes in. memcpy reads
    // it without assuming the bytes are aligned.
    std::memcpy(&second, data->Buffer + sizeof(RECT), sizeof second);
    EXPECT_EQ(second.left, 20);
    HRGN back = ExtCreateRegion(nullptr, needed, data);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(EqualRgn(back, both));
    data->rdh.nCount = 1000;  // more rectangles than the record holds
    EXPECT_EQ(ExtCreateRegion(nullptr, needed, data), nullptr);
    // both minus a leaves only b, a single rectangle.
    EXPECT_EQ(CombineRgn(both, both, a, RGN_DIFF), SIMPLEREGION) << "a destination may be a source";
    // 9 is not one of the RGN_ combine modes, so CombineRgn reports ERROR.
    EXPECT_EQ(CombineRgn(both, both, a, 9), ERROR);
    for (HRGN r : {a, b, both, back}) DeleteObject(r);
}

// On a black surface with black text and a white background colour, a focus rectangle inverts
// alternate border pixels. A 6 by 5 border has 18 pixels, and those with even x + y number 9. A
// second draw inverts the same pixels back to black.
TEST_F(WinGdiDraw, FocusRectanglesInvertEveryOtherPixelOnce) {
    DibCanvas canvas(6, 5, 24);
    std::memset(canvas.memory(), 0, canvas.Stride() * 5);
    SetTextColor(canvas.dc(), 0);
    SetBkColor(canvas.dc(), RGB(255, 255, 255));
    RECT r{0, 0, 6, 5};
    DrawFocusRect(canvas.dc(), &r);
    int inverted = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            bool edge = x == 0 || y == 0 || x == 5 || y == 4;
            bool on = canvas.Pixel(x, y) == 0xFFFFFFu;
            if (on) ++inverted;
            EXPECT_TRUE(!on || (edge && (x + y) % 2 == 0)) << x << "," << y;
        }
    EXPECT_EQ(inverted, 9);
    DrawFocusRect(canvas.dc(), &r);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(canvas.Pixel(x, y), 0u) << "drawn twice, gone";
}

TEST_F(WinGdiDraw, EdgesAndFrameControlsDrawInTheButtonColours) {
    DibCanvas canvas(20, 20, 24);
    RECT r{0, 0, 10, 10};
    // EDGE_SUNKEN draws two one-pixel rings, and BF_ADJUST shrinks r by both, so 0..10 becomes
    // 2..8. BF_MIDDLE fills the inside with the face colour.
    ASSERT_TRUE(DrawEdge(canvas.dc(), &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_MIDDLE));
    EXPECT_EQ(r.left, 2) << "adjusted by both rings";
    EXPECT_EQ(r.right, 8);
    EXPECT_EQ(canvas.Pixel(0, 0), SystemPixel(COLOR_BTNSHADOW)) << "outer top-left: the shadow";
    EXPECT_EQ(canvas.Pixel(9, 9), SystemPixel(COLOR_BTNHIGHLIGHT)) << "outer bottom-right: the highlight";
    EXPECT_EQ(canvas.Pixel(1, 1), SystemPixel(COLOR_3DDKSHADOW)) << "inner top-left: the dark shadow";
    EXPECT_EQ(canvas.Pixel(5, 5), SystemPixel(COLOR_BTNFACE)) << "the middle in the face colour";
    RECT box{10, 0, 20, 10};
    EXPECT_TRUE(DrawFrameControl(canvas.dc(), &box, DFC_BUTTON, DFCS_BUTTONPUSH));
    EXPECT_TRUE(DrawFrameControl(canvas.dc(), &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
    RECT radio{0, 10, 13, 23};
    EXPECT_TRUE(DrawFrameControl(canvas.dc(), &radio, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED));
    RECT grip{10, 10, 20, 20};
    EXPECT_TRUE(DrawFrameControl(canvas.dc(), &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP));
    EXPECT_EQ(canvas.Pixel(19, 18), SystemPixel(COLOR_BTNHIGHLIGHT)) << "the grip's light groove next to the corner";
    SetLastError(0);
    // 99 is not a frame-control type, so the call fails with ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(DrawFrameControl(canvas.dc(), &grip, 99, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// The scroll arrows and the drop-down button the framework's lists draw in the classic look: a
// pushed glyph moves one pixel down and right, an inactive one is etched in grey over a highlight.
TEST_F(WinGdiDraw, ScrollArrowsShowPushedAndInactiveStates) {
    // Draws one 17 by 17 control in the given state. Returns, row by row, the coordinates of
    // pixels in the given colour inside a two-pixel margin.
    auto glyphPixels = [&](UINT state, COLORREF colour) {
        DibCanvas canvas(17, 17, 24);
        RECT r{0, 0, 17, 17};
        EXPECT_TRUE(DrawFrameControl(canvas.dc(), &r, DFC_SCROLL, state));
        std::vector<std::pair<int, int>> at;
        for (int y = 2; y < 15; ++y)
            for (int x = 2; x < 15; ++x)
                if (canvas.Pixel(x, y) == colour) at.emplace_back(x, y);
        return at;
    };
    for (UINT form : {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT, DFCS_SCROLLCOMBOBOX}) {
        const auto normal = glyphPixels(form, SystemPixel(COLOR_BTNTEXT));
        ASSERT_FALSE(normal.empty()) << form;
        auto pushed = glyphPixels(form | DFCS_PUSHED | DFCS_FLAT, SystemPixel(COLOR_BTNTEXT));
        // Shifting each pushed pixel back by one in x and y must reproduce the normal glyph
        // exactly, in the same scan order.
        for (auto& p : pushed) {
            --p.first;
            --p.second;
        }
        EXPECT_EQ(pushed, normal) << "form " << form;
        EXPECT_EQ(glyphPixels(form | DFCS_HOT, SystemPixel(COLOR_BTNTEXT)), normal) << "hot looks normal";
        // An inactive glyph occupies the normal glyph's pixels but in the grey text colour, and
        // none remain in the button text colour.
        EXPECT_EQ(glyphPixels(form | DFCS_INACTIVE, SystemPixel(COLOR_GRAYTEXT)), normal) << "form " << form;
        EXPECT_TRUE(glyphPixels(form | DFCS_INACTIVE, SystemPixel(COLOR_BTNTEXT)).empty());
    }
}

// The classic check and radio marks in each state: the pixels of a 13 x 13 mark, compared with
// the plain one. Hot tracking leaves the classic look as it is.
std::vector<uint32_t> ClassicMarkPixels(UINT state) {
    // Returns the 169 pixels row by row. The background brush is deleted right after the fill, so
    // the fixture's object counts stay level.
    DibCanvas canvas(13, 13, 24);
    RECT box{0, 0, 13, 13};
    // A background no system colour has, so that untouched pixels count as none.
    HBRUSH background = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(canvas.dc(), &box, background);
    DeleteObject(background);
    EXPECT_TRUE(DrawFrameControl(canvas.dc(), &box, DFC_BUTTON, state));
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x) pixels.push_back(canvas.Pixel(x, y));
    return pixels;
}

// Lets a test ask whether a mark used a colour at all, by counting exact matches.
int CountPixels(const std::vector<uint32_t>& pixels, uint32_t value) {
    int count = 0;
    for (uint32_t p : pixels) count += p == value;
    return count;
}

TEST_F(WinGdiDraw, ClassicMarksShowEveryState) {
    // For each mark kind, hot must match plain, and each of the other four flags must change the
    // picture. A checked mark uses the window text colour unless inactive, when it turns grey, and
    // a flat mark has no dark 3-D shadow.
    for (UINT kind : {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO}) {
        SCOPED_TRACE(kind == DFCS_BUTTONCHECK ? "check" : "radio");
        const std::vector<uint32_t> plain = ClassicMarkPixels(kind);
        EXPECT_EQ(ClassicMarkPixels(kind | DFCS_HOT), plain);
        for (UINT flag : {DFCS_CHECKED, DFCS_PUSHED, DFCS_INACTIVE, DFCS_FLAT})
            EXPECT_NE(ClassicMarkPixels(kind | flag), plain) << "flag " << flag;
        const std::vector<uint32_t> checked = ClassicMarkPixels(kind | DFCS_CHECKED);
        const std::vector<uint32_t> inactive = ClassicMarkPixels(kind | DFCS_CHECKED | DFCS_INACTIVE);
        EXPECT_GT(CountPixels(checked, SystemPixel(COLOR_WINDOWTEXT)), 0) << "the mark in the text colour";
        EXPECT_EQ(CountPixels(inactive, SystemPixel(COLOR_WINDOWTEXT)), 0);
        EXPECT_GT(CountPixels(inactive, SystemPixel(COLOR_GRAYTEXT)), 0) << "an unavailable mark is grey";
        EXPECT_EQ(CountPixels(ClassicMarkPixels(kind | DFCS_FLAT), SystemPixel(COLOR_3DDKSHADOW)), 0)
            << "a flat mark has no 3-D ring";
    }
}

// Callers may pass rectangles at either end of the int range, or spanning all of it, to a context
// whose viewport is moved: they draw what falls on the surface and nothing overflows.
TEST_F(WinGdiDraw, RectanglesAtTheEndsOfTheIntRangeDrawWhatFallsOnTheSurface) {
    // kMin is written as -kMax - 1 because the literal 0x80000000 would not have type int.
    constexpr int kMax = 0x7FFFFFFF, kMin = -kMax - 1;
    DibCanvas canvas(10, 10, 24);
    // With the viewport moved by 3, adding the offset to logical kMax in int arithmetic would pass
    // INT_MAX. The calls below must handle that.
    OffsetViewportOrgEx(canvas.dc(), 3, 3, nullptr);
    std::memset(canvas.memory(), 0xAB, canvas.Stride() * 10);
    EXPECT_NE(IntersectClipRect(canvas.dc(), kMin, kMin, kMax, kMax), ERROR);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT far{kMax - 5, kMax - 5, kMax, kMax};
    FillRect(canvas.dc(), &far, black);
    // Width 10 from kMax - 5 runs past kMax. The call still succeeds, and nothing lands on the
    // surface.
    EXPECT_TRUE(PatBlt(canvas.dc(), kMax - 5, 0, 10, 10, BLACKNESS));
    // A negative width from kMin + 5 reaches below kMin, the same case at the other end.
    EXPECT_TRUE(PatBlt(canvas.dc(), kMin + 5, 0, -10, 10, BLACKNESS));
    EXPECT_EQ(canvas.Pixel(9, 9), 0xABABABu) << "all of them far off the surface";
    // Even after the viewport shift, the full-range rectangle and clip still cover device 0..9, so
    // every pixel turns black.
    const RECT all{kMin, kMin, kMax, kMax};
    FillRect(canvas.dc(), &all, black);
    EXPECT_EQ(canvas.Pixel(0, 0), 0u) << "the clip spans the whole surface";
    EXPECT_EQ(canvas.Pixel(9, 9), 0u);
}

TEST_F(WinGdiDraw, PixelsOutsideTheClipReadInvalid) {
    DibCanvas canvas(2, 2, 24);
    // SetPixel returns the colour it set, and an exact 24-bit colour comes back unchanged.
    EXPECT_EQ(SetPixel(canvas.dc(), 1, 1, RGB(9, 8, 7)), RGB(9, 8, 7));
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), RGB(9, 8, 7));
    // x 2 is past the 2-pixel width, so the read gives CLR_INVALID, and writing at -1 gives the
    // same.
    EXPECT_EQ(GetPixel(canvas.dc(), 2, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(canvas.dc(), -1, 0, 0), CLR_INVALID);
}

}  // namespace
