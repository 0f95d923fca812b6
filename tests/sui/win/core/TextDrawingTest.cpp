// Measuring and drawing text. The display's fixed font makes every inked pixel known: a character
// of an em of 12 is 6 pixels wide and inks rows 1 to 9 of its 12-pixel cell.
#include "sui/win/core/TextDrawing.h"

#include <gtest/gtest.h>

#include "host/sim/Display.h"
#include "host/win/gdi.draw.h"
#include "sui/win/core/DrawingScopes.h"
#include "tests/sui/win/core/SuiTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;

class TextDrawingTest : public suitest::GdiCheckedTest {
protected:
    // Runs the base set-up first so the machine exists, then switches the simulated display to its
    // fixed font mode; every width and ink row expected below depends on that mode.
    void SetUp() override {
        GdiCheckedTest::SetUp();
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::Fixed; });
    }

    // A negative height asks for that em size, so Font(-12) gives the 12-pixel em the expectations
    // assume. At most LF_FACESIZE - 1 characters are copied into the zeroed array, so the face
    // name keeps its terminator. The caller owns the handle (the tests wrap it in
    // GdiObjectHolder); it is null when creation fails, which one test forces.
    static HFONT Font(int height, bool italic = false) {
        LOGFONTW logFont{};
        logFont.lfHeight = height;
        logFont.lfItalic = italic;
        std::u16string_view(u"Tahoma").copy(logFont.lfFaceName, LF_FACESIZE - 1);
        return CreateFontIndirectW(&logFont);
    }
};

constexpr uint32_t kPaper = 0xFFFFFF;

// The rectangle of every pixel that is not paper (empty when there is none).
RECT Ink(const DibCanvas& canvas, int width, int height) {
    // Starts inverted (left = width, top = height, right = bottom = 0) so the first inked pixel
    // sets all four edges through min and max; right and bottom are exclusive, hence x + 1 and y +
    // 1.
    RECT ink{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas.Pixel(x, y) != kPaper)
                ink = RECT{std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
                           std::max<LONG>(ink.bottom, y + 1)};
    // With no ink, right stays 0 and left stays at width, so the test fails and an all-zero RECT
    // comes back, which IsRectEmpty reports as empty.
    return ink.right > ink.left ? ink : RECT{};
}

// Black text over the whole canvas (its font: the device context's when null).
TextDrawRequest BlackText(const DibCanvas& canvas, const WCHAR* text, HGDIOBJ font, Rect rect) {
    TextDrawRequest request;
    request.dc = canvas.dc();
    request.text = text;
    // A null font is passed through unchanged; the failure test relies on drawing then using the
    // font already selected in the device context.
    request.font = static_cast<HFONT>(font);
    request.textColor = Color::Rgb(0, 0, 0);
    request.rect = rect;
    return request;
}

// Paints the whole canvas kPaper so Ink sees only what the next draw adds; the canvas is reused
// between cases, so it is called before each draw. The brush is deleted once the fill is done.
void Paper(DibCanvas& canvas, int width, int height) {
    HBRUSH white = CreateSolidBrush(kPaper);
    RECT all{0, 0, width, height};
    FillRect(canvas.dc(), &all, white);
    DeleteObject(white);
}

TEST_F(TextDrawingTest, MeasuringInTheElementsFont) {
    DibCanvas canvas(10, 10, 24);
    GdiObjectHolder font(Font(-12)), italic(Font(-12, true));
    HFONT f = static_cast<HFONT>(font.Get());
    // Empty text still measures one line of the 12-pixel font, so the width is 0 and the height is
    // 12; a null pointer measures the same.
    EXPECT_EQ(MeasureText(canvas.dc(), u"", f, 0, false), (Size{0, 12})) << "one line high";
    EXPECT_EQ(MeasureText(canvas.dc(), nullptr, f, 0, false), (Size{0, 12}));
    // Three characters of 6 pixels each give 18, in one 12-pixel line.
    EXPECT_EQ(MeasureText(canvas.dc(), u"abc", f, 0, false), (Size{18, 12}));
    EXPECT_EQ(MeasureText(canvas.dc(), u"a\nb", f, 0, false), (Size{6, 24})) << "its own line breaks";
    // Prefix mode 0 keeps the ampersand, so five characters give 5 × 6 = 30; modes 1 and 2 drop
    // it, so "Next" gives 4 × 6 = 24.
    EXPECT_EQ(MeasureText(canvas.dc(), u"&Next", f, 0, false).width, 30) << "the ampersand shown";
    EXPECT_EQ(MeasureText(canvas.dc(), u"&Next", f, 1, false).width, 24) << "the ampersand marks a mnemonic";
    EXPECT_EQ(MeasureText(canvas.dc(), u"&Next", f, 2, false).width, 24);
    // "abc def" is 7 × 6 = 42 wide, so a 30-pixel limit breaks it into "abc" and "def": 18 wide
    // and 2 × 12 high. A limit of 0, or one far above 32767, leaves it on one line.
    EXPECT_EQ(MeasureTextEx(canvas.dc(), u"abc def", f, 0, false, 30), (Size{18, 24})) << "wrapped at the limit";
    EXPECT_EQ(MeasureTextEx(canvas.dc(), u"abc def", f, 0, false, 0), (Size{42, 12})) << "0 is no limit";
    EXPECT_EQ(MeasureTextEx(canvas.dc(), u"abc def", f, 0, false, 1000000), (Size{42, 12})) << "capped at 32767";

    // The italic font is selected only inside this scope, so the device context is back on its own
    // font before the italic measurement below.
    TEXTMETRICW metrics{};
    {
        SelectObjectScope selected(canvas.dc(), italic.Get());
        GetTextMetricsW(canvas.dc(), &metrics);
    }
    Size slanted = MeasureText(canvas.dc(), u"abc", static_cast<HFONT>(italic.Get()), 0, false);
    // Italic text that is not empty gets half an average character width added; the empty string
    // on the next line stays 0 wide.
    EXPECT_EQ(slanted.width, 18 + metrics.tmAveCharWidth / 2) << "room for the slant";
    EXPECT_EQ(MeasureText(canvas.dc(), u"", static_cast<HFONT>(italic.Get()), 0, false).width, 0);
    // A fresh device context holds the stock system font, and measuring must leave it there.
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), GetStockObject(SYSTEM_FONT)) << "the font is put back";
}

TEST_F(TextDrawingTest, PlacementsInTheRectangle) {
    DibCanvas canvas(100, 60, 24);
    GdiObjectHolder font(Font(-12));
    // One request is reused for every case; only alignment, direction and rectangle change.
    TextDrawRequest request = BlackText(canvas, u"ab", font.Get(), Rect{10, 10, 90, 32});
    // For "ab" the ink covers columns left to left + 11 and rows top + 1 to top + 10 of the 12 ×
    // 12 text box. Bottom: 32 - 12 = 20, ink 21 to 30. Middle: (22 - 12) / 2 = 5, ink 16 to 25.
    // Far: 90 - 12 = 78. Centre: (80 - 12) / 2 = 34 from 10, so 44. A box only 5 high keeps the
    // text at its top, clipped at 15.
    struct Case {
        const char* what;
        int horizontal, vertical;
        bool rightToLeft;
        RECT rect;
        RECT ink;
    } cases[] = {
        {"top left", kAlignLeft, kAlignTop, false, {10, 10, 90, 32}, {10, 11, 21, 20}},
        {"bottom", kAlignLeft, kAlignBottom, false, {10, 10, 90, 32}, {10, 21, 21, 30}},
        {"middle", kAlignLeft, kAlignMiddle, false, {10, 10, 90, 32}, {10, 16, 21, 25}},
        {"lower than the text starts at the top", kAlignLeft, kAlignBottom, false, {10, 10, 90, 15}, {10, 11, 21, 15}},
        {"far", kAlignRight, kAlignTop, false, {10, 10, 90, 32}, {78, 11, 89, 20}},
        {"near, right to left", kAlignLeft, kAlignTop, true, {10, 10, 90, 32}, {78, 11, 89, 20}},
        {"far, right to left", kAlignRight, kAlignTop, true, {10, 10, 90, 32}, {10, 11, 21, 20}},
        {"centre", kAlignCenter, kAlignTop, false, {10, 10, 90, 32}, {44, 11, 55, 20}},
    };
    // Each case repaints the paper first, since Ink scans the whole 100 × 60 canvas.
    for (const Case& c : cases) {
        Paper(canvas, 100, 60);
        request.horizontal = c.horizontal;
        request.vertical = c.vertical;
        request.rightToLeft = c.rightToLeft;
        request.rect = Rect{c.rect.left, c.rect.top, c.rect.right, c.rect.bottom};
        DrawTextInRect(request);
        RECT ink = Ink(canvas, 100, 60);
        EXPECT_TRUE(EqualRect(&ink, &c.ink)) << c.what << ": " << ink.left << "," << ink.top << "," << ink.right << ","
                                            << ink.bottom;
    }
    // After all the draws the device context must still hold its defaults: opaque background,
    // black text colour (0) and the stock system font.
    EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE) << "the device context is put back";
    EXPECT_EQ(GetTextColor(canvas.dc()), 0u);
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), GetStockObject(SYSTEM_FONT));

    // Wrapped text measures at the rectangle's width before it is placed.
    Paper(canvas, 100, 60);
    request.text = u"ab cd";
    request.horizontal = kAlignLeft;
    request.vertical = kAlignBottom;
    request.rightToLeft = false;
    request.wordWrap = true;
    request.rect = Rect{0, 0, 20, 40};  // two lines of 12: 16 spare
    DrawTextInRect(request);
    RECT ink = Ink(canvas, 100, 60);
    // Bottom aligned: "ab cd" at width 20 wraps into two 12-pixel lines, 24 high, so the text
    // starts at 40 - 24 = 16. Ink then starts at 16 + 1 = 17 and ends at 16 + 12 + 10 = 38.
    EXPECT_EQ(ink.top, 17);
    EXPECT_EQ(ink.bottom, 38);

    Paper(canvas, 100, 60);
    // A default-constructed Color counts as transparent, so this draw must ink nothing.
    request.textColor = Color{};
    DrawTextInRect(request);
    ink = Ink(canvas, 100, 60);
    EXPECT_TRUE(IsRectEmpty(&ink)) << "a transparent colour draws nothing";
}

TEST_F(TextDrawingTest, AFontThatCouldNotBeMadeLeavesTheDeviceContextsOwn) {
    DibCanvas canvas(60, 20, 24);
    // Makes CreateFontIndirectW fail once, so Font(-16) returns null while the next Font(-12)
    // succeeds.
    machine->failures().Fail("CreateFontIndirectW", ERROR_NOT_ENOUGH_MEMORY, 1);
    HFONT none = Font(-16);
    ASSERT_EQ(none, nullptr);
    GdiObjectHolder own(Font(-12));
    // The 12-pixel font stays selected for the rest of the test. The null request font therefore
    // falls back to it: "ab" measures 2 × 6 by 12 and its ink ends at column 11.
    SelectObjectScope selected(canvas.dc(), own.Get());
    EXPECT_EQ(MeasureText(canvas.dc(), u"ab", none, 0, false), (Size{12, 12})) << "measured in the selected font";
    Paper(canvas, 60, 20);
    DrawTextInRect(BlackText(canvas, u"ab", none, Rect{0, 0, 60, 20}));
    RECT ink = Ink(canvas, 60, 20);
    EXPECT_EQ(ink.right, 11) << "drawn in it too";
}

TEST_F(TextDrawingTest, PrefixModes) {
    DibCanvas canvas(60, 20, 24);
    GdiObjectHolder font(Font(-12));
    TextDrawRequest request = BlackText(canvas, u"&No", font.Get(), Rect{0, 0, 60, 20});
    // Repaints the paper, sets the prefix mode, draws "&No" and returns the ink rectangle.
    auto draw = [&](int mode) {
        Paper(canvas, 60, 20);
        request.prefixMode = mode;
        DrawTextInRect(request);
        return Ink(canvas, 60, 20);
    };
    // Three 6-pixel characters: the ink stops one column short of 18.
    EXPECT_EQ(draw(0).right, 17) << "three characters, the ampersand shown";
    RECT shown = draw(1);
    EXPECT_EQ(shown.right, 11) << "two characters";
    // The glyph rows end at 10 (exclusive), so a bottom of 11 shows the underline under the N.
    EXPECT_EQ(shown.bottom, 11) << "the mnemonic's underline under the baseline";
    EXPECT_EQ(draw(2).bottom, 10) << "hidden on Windows 2000 and later";
    // The framework is torn down and started again with the OS version set to 4.0, so the same
    // mode 2 is judged against the older version.
    SuiUninitialize();
    machine->os.major = 4;
    machine->os.minor = 0;
    ASSERT_TRUE(SuiInitialize(false));
    EXPECT_EQ(draw(2).bottom, 11) << "earlier systems show it";
}

}  // namespace
