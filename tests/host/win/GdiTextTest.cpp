/*
 * Tests simulated text output: mapping of face names to DejaVu files or a built-in fixed font,
 * text metrics checked against Pillow, DrawText line breaking, prefixes, ellipses and alignment,
 * and failures in font creation. MakeFont builds a LOGFONTW and creates the font. Selected keeps a
 * font selected for the span of a test step and frees it afterwards. The WinGdiText fixture
 * switches the display to the fixed font on request and checks at teardown that the object count
 * is unchanged. Under the fixed font, each glyph advances 6 pixels, which is why the expected
 * sizes below are multiples of 6.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.text.h"
#include "tests/support/DibCanvas.h"
#include "tests/support/Pillow.h"

namespace {

using testing_support::DibCanvas;

HFONT MakeFont(const char16_t* face, LONG height, LONG weight = FW_NORMAL, BYTE underline = 0) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfUnderline = underline;
    // At most LF_FACESIZE - 1 characters are copied, so the zero left by value-initialising the
    // struct terminates the name.
    std::u16string_view(face).copy(font.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

// A font selected into a canvas for the length of a test step.
class Selected {
public:
    // old_ is taken from the same SelectObject call that installs the font, so the destructor can
    // put back exactly what was there before.
    Selected(HDC dc, HFONT font) : dc_(dc), font_(font), old_(SelectObject(dc, font)) {}
    ~Selected() {
        // The font has to be deselected before it is deleted, because DeleteObject refuses a
        // selected object.
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

class WinGdiText : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(hostwin::CountGdiObjects(), start); }
    void UseFixedFont() {
        machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::Fixed; });
    }
    std::u16string Face(HDC dc) {
        WCHAR face[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, face);
        return face;
    }
    sim::ScopedMachine machine;
    hostwin::GdiCounts start = hostwin::CountGdiObjects();
};

TEST_F(WinGdiText, FacesMapToTheDejaVuFamiliesOrTheFixedFont) {
    DibCanvas canvas(4, 4, 24);
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"MS Shell Dlg", u"DejaVu Sans"},     {u"Tahoma", u"DejaVu Sans"},           {u"Segoe UI", u"DejaVu Sans"},
        {u"MS Sans Serif", u"DejaVu Sans"},    {u"No Such Face", u"DejaVu Sans"},     {u"Courier New", u"DejaVu Sans Mono"},
        {u"Consolas", u"DejaVu Sans Mono"},    {u"Times New Roman", u"DejaVu Serif"}, {u"Georgia", u"DejaVu Serif"},
    };
    for (auto [asked, drawn] : cases) {
        HFONT font = MakeFont(asked, -12);
        // The test is skipped rather than failed when the DejaVu files cannot be loaded, and the
        // loader's message is reported.
        if (!font) GTEST_SKIP() << "DejaVu fonts are not installed: " << hostwin::LastFontError();
        Selected selected(canvas.dc(), font);
        EXPECT_EQ(Face(canvas.dc()), drawn);
    }
    // After this switch, any face comes out as the fixed font.
    UseFixedFont();
    Selected selected(canvas.dc(), MakeFont(u"Tahoma", -12));
    EXPECT_EQ(Face(canvas.dc()), u"Fixed");
}

TEST_F(WinGdiText, MetricsAndWidthsAgreeWithPillowAndMeasuringMatchesDrawing) {
    struct Case {
        const char16_t* face;
        const char* file;
        LONG height, weight;
    };
    const Case cases[] = {{u"Tahoma", "DejaVuSans.ttf", -11, FW_NORMAL},       {u"Tahoma", "DejaVuSans.ttf", -13, FW_NORMAL},
                          {u"Segoe UI", "DejaVuSans-Bold.ttf", -15, FW_BOLD},   {u"Courier New", "DejaVuSansMono.ttf", -12, 400},
                          {u"Times New Roman", "DejaVuSerif.ttf", -20, 400},    {u"MS Shell Dlg", "DejaVuSans.ttf", -24, 400}};
    const std::u16string text = u"Corvane Setup: Wireless 2.4 GHz";
    std::string script = "from PIL import ImageFont\n";
    // One Python script handles every case. Each case prints its ascent, descent and text length
    // on one line, and the loop at 283 reads them back in the same order. Narrowing each char16_t
    // to char works because the text is ASCII.
    for (const Case& c : cases)
        script += "f = ImageFont.truetype('/usr/share/fonts/truetype/dejavu/" + std::string(c.file) + "', " +
                  std::to_string(-c.height) + ")\nprint(*f.getmetrics(), f.getlength('" +
                  std::string(text.begin(), text.end()) + "'))\n";
    auto output = testsupport::RunPillow(script);
    // A missing result means the script could not be run, so the test is skipped.
    if (!output) GTEST_SKIP() << "python3 with PIL is not available";
    std::istringstream answers(*output);
    DibCanvas canvas(400, 40, 24);
    for (const Case& c : cases) {
        int ascent = 0, descent = 0;
        double length = 0;
        answers >> ascent >> descent >> length;
        HFONT font = MakeFont(c.face, c.height, c.weight);
        ASSERT_NE(font, nullptr) << hostwin::LastFontError();
        Selected selected(canvas.dc(), font);
        TEXTMETRICW metrics{};
        ASSERT_TRUE(GetTextMetricsW(canvas.dc(), &metrics));
        EXPECT_EQ(metrics.tmAscent, ascent) << c.file << " " << c.height;
        EXPECT_EQ(metrics.tmDescent, descent);
        EXPECT_EQ(metrics.tmHeight, ascent + descent);
        // A negative lfHeight asks for a character height of -lfHeight, so the internal leading is
        // the cell height minus that. For example, a 13-pixel cell at height -11 gives 2.
        EXPECT_EQ(metrics.tmInternalLeading, ascent + descent + c.height);
        SIZE extent{};
        ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc(), text.c_str(), static_cast<int>(text.size()), &extent));
        // Widths are allowed to differ from Pillow's fractional length by one pixel per character,
        // to cover rounding of each glyph's advance.
        EXPECT_LE(std::abs(extent.cx - length), static_cast<double>(text.size())) << "within a pixel a glyph of PIL";
        RECT measured{0, 0, 0, 0};
        // With DT_CALCRECT nothing is drawn: the return value is the text height, and the
        // rectangle grows to the text's extent.
        EXPECT_EQ(DrawTextExW(canvas.dc(), const_cast<LPWSTR>(text.c_str()), -1, &measured, DT_CALCRECT | DT_SINGLELINE, nullptr),
                  extent.cy);
        EXPECT_EQ(measured.right, extent.cx);
        EXPECT_EQ(measured.bottom, extent.cy);
        // Every pixel of ink lies inside the measured rectangle.
        std::memset(canvas.memory(), 0xFF, canvas.Stride() * 40);
        RECT where{5, 3, 5 + measured.right, 3 + measured.bottom};
        SetBkMode(canvas.dc(), TRANSPARENT);
        // DT_NOCLIP lets glyphs that overhang the measured rectangle reach the canvas, where the
        // check below would find them.
        DrawTextW(canvas.dc(), text.c_str(), -1, &where, DT_SINGLELINE | DT_NOCLIP);
        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 400; ++x)
                if (canvas.Pixel(x, y) != 0xFFFFFFu) {
                    ++ink;
                    EXPECT_TRUE(x >= where.left && x < where.right && y >= where.top && y < where.bottom) << x << "," << y;
                }
        EXPECT_GT(ink, 0);
    }
}

TEST_F(WinGdiText, FixedFontTextIsKnownToThePixel) {
    UseFixedFont();
    DibCanvas canvas(60, 20, 24);
    std::memset(canvas.memory(), 0xFF, canvas.Stride() * 20);
    // The font is underlined (last argument TRUE), so the underline row is part of the expected
    // picture.
    Selected selected(canvas.dc(), MakeFont(u"Tahoma", -12, FW_NORMAL, TRUE));
    SetBkMode(canvas.dc(), TRANSPARENT);
    ASSERT_TRUE(TextOutW(canvas.dc(), 3, 4, u"Ab c", 4));
    // Advance 6, ascent 10: glyphs at x = 3, 9, (space) 15, 21, columns x .. x + 4, rows 5 .. 13;
    // the underline is row 14 across the whole run.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            int pen = x - 3;
            // pen is the offset from the text origin. Cells are 6 wide and each glyph inks a solid
            // 5x9 block. pen / 6 == 2 is the space cell. For example, x = 16 gives pen 13, which
            // falls in the space cell and stays white.
            bool glyph = pen >= 0 && pen < 24 && pen / 6 != 2 && pen % 6 <= 4 && y >= 5 && y <= 13;
            // The underline runs under all four cells, including the space, from x = 3 to 26.
            bool underline = y == 14 && pen >= 0 && pen < 24;
            EXPECT_EQ(canvas.Pixel(x, y) == 0, glyph || underline) << x << "," << y;
        }
    TEXTMETRICW metrics{};
    GetTextMetricsW(canvas.dc(), &metrics);
    EXPECT_EQ(metrics.tmAveCharWidth, 6);
    EXPECT_EQ(metrics.tmHeight, 12);
    EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "the bit is clear for a fixed pitch";
}

TEST_F(WinGdiText, DrawTextBreaksLinesAtWordsAndHandlesPrefixes) {
    UseFixedFont();
    DibCanvas canvas(200, 60, 24);
    Selected selected(canvas.dc(), MakeFont(u"Tahoma", -12));
    // Measures with DT_CALCRECT from a rectangle of the given width and zero height, and returns
    // the grown right and bottom edges. It also checks that the returned height matches the bottom
    // edge.
    auto measure = [&](const char16_t* text, int width, UINT flags) {
        RECT r{0, 0, width, 0};
        int height = DrawTextExW(canvas.dc(), const_cast<LPWSTR>(text), -1, &r, flags | DT_CALCRECT, nullptr);
        EXPECT_EQ(height, r.bottom) << std::string(text, text + std::char_traits<char16_t>::length(text));
        return std::pair{r.right, r.bottom};
    };
    // 66 pixels hold 11 cells. "alpha beta" is 10 cells (60 px) and "gamma" goes to a second line,
    // giving a width of 60 and a height of 2 x 12.
    EXPECT_EQ(measure(u"alpha beta gamma", 66, DT_WORDBREAK), (std::pair{60, 24}));
    // The 16-letter word takes 96 px even though the rectangle is 30 wide. "xy" wraps to a second
    // line.
    EXPECT_EQ(measure(u"abcdefghijklmnop xy", 30, DT_WORDBREAK), (std::pair{96, 24})) << "a long word is never split";
    // Without word breaking, both CR LF and a lone LF start a new line. "three" is the widest at
    // 30, and three lines are 36 high.
    EXPECT_EQ(measure(u"one\r\ntwo\nthree", 0, 0), (std::pair{30, 36}));
    // With DT_SINGLELINE the break characters take no width: 6 letters make 36.
    EXPECT_EQ(measure(u"one\r\ntwo", 0, DT_SINGLELINE), (std::pair{36, 12}));
    EXPECT_EQ(measure(u"&File", 0, 0), (std::pair{24, 12})) << "the ampersand takes no room";
    EXPECT_EQ(measure(u"&File", 0, DT_NOPREFIX), (std::pair{30, 12}));
    // A doubled ampersand shows as one, so "A&B" is 3 cells.
    EXPECT_EQ(measure(u"A&&B", 0, 0), (std::pair{18, 12}));
    EXPECT_EQ(measure(u"", 100, 0), (std::pair{0, 0}));

    // Clears the canvas, draws "&File" at the top left, and reports whether the pixel under the F,
    // below the baseline, is inked.
    auto underlined = [&](UINT flags) {
        std::memset(canvas.memory(), 0xFF, canvas.Stride() * 60);
        RECT r{0, 0, 100, 20};
        DrawTextW(canvas.dc(), u"&File", -1, &r, flags);
        return canvas.Pixel(2, 10) == 0;  // the row under the baseline below the F
    };
    EXPECT_TRUE(underlined(0));
    EXPECT_FALSE(underlined(DT_HIDEPREFIX));
    EXPECT_FALSE(underlined(DT_NOPREFIX));
    // DT_PREFIXONLY draws the underline but not the text, which the white pixel inside the F's
    // area then confirms.
    EXPECT_TRUE(underlined(DT_PREFIXONLY));
    EXPECT_EQ(canvas.Pixel(2, 5), 0xFFFFFFu) << "only the underline";
}

TEST_F(WinGdiText, EllipsesShortenWhatDoesNotFitAndCanBeWrittenBack) {
    UseFixedFont();
    DibCanvas canvas(200, 20, 24);
    Selected selected(canvas.dc(), MakeFont(u"Tahoma", -12));
    struct Case {
        const char16_t* text;
        int width;
        UINT flags;
        const char16_t* shown;
    };
    // Each case assumes 6-pixel cells. Width 40 holds 6 cells, so "abc..." fits. Width 50 holds 8,
    // so only "one..." fits. Width 90 holds the 15 cells of the path with its middle elided. Width
    // 30 holds only "...\f".
    const Case cases[] = {
        {u"abcdefghij", 40, DT_END_ELLIPSIS, u"abc..."},
        {u"abcdefghij", 60, DT_END_ELLIPSIS, u"abcdefghij"},  // it fits: unchanged
        {u"one two three", 50, DT_WORD_ELLIPSIS, u"one..."},
        {u"C:\\dir\\sub\\file.txt", 90, DT_PATH_ELLIPSIS, u"C:\\...\\file.txt"},
        {u"C:\\dir\\sub\\file.txt", 30, DT_PATH_ELLIPSIS, u"...\\f"},
    };
    for (const Case& c : cases) {
        // The buffer is larger than any text, and zero-filled past it, because DT_MODIFYSTRING
        // writes the shortened string back into it.
        WCHAR buffer[64] = {};
        std::u16string_view(c.text).copy(buffer, 60);
        RECT r{0, 0, c.width, 20};
        DrawTextExW(canvas.dc(), buffer, static_cast<int>(std::char_traits<char16_t>::length(c.text)), &r,
                    c.flags | DT_SINGLELINE | DT_MODIFYSTRING, nullptr);
        EXPECT_EQ(std::u16string(buffer), c.shown);
        RECT measured{0, 0, c.width, 0};
        // The string is copied again because the previous call rewrote the buffer.
        std::u16string_view(c.text).copy(buffer, 60);
        DrawTextExW(canvas.dc(), buffer, -1, &measured, c.flags | DT_SINGLELINE | DT_CALCRECT, nullptr);
        // The measured width is that of the shortened text, not the original.
        EXPECT_EQ(measured.right, static_cast<LONG>(std::char_traits<char16_t>::length(c.shown)) * 6);
    }
}

TEST_F(WinGdiText, DrawTextAlignsInItsRectangleAndClipsToIt) {
    UseFixedFont();
    DibCanvas canvas(100, 40, 24);
    Selected selected(canvas.dc(), MakeFont(u"Tahoma", -12));
    SetBkMode(canvas.dc(), TRANSPARENT);
    // Draws "abc" with the given flags and returns the first inked pixel in row-major order,
    // together with DrawTextW's return value.
    auto firstInk = [&](UINT flags, RECT r) {
        std::memset(canvas.memory(), 0xFF, canvas.Stride() * 40);
        int answer = DrawTextW(canvas.dc(), u"abc", -1, &r, flags);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                if (canvas.Pixel(x, y) == 0) return std::tuple{x, y, answer};
        return std::tuple{-1, -1, answer};
    };
    // Ink starts one row below the line's top, and the return value is the 12-pixel line height.
    EXPECT_EQ(firstInk(DT_SINGLELINE, RECT{10, 0, 90, 40}), std::tuple(10, 1, 12));
    // The text is 18 wide, so right alignment in a rectangle ending at 90 starts it at 72.
    EXPECT_EQ(firstInk(DT_SINGLELINE | DT_RIGHT, RECT{10, 0, 90, 40}), std::tuple(72, 1, 12));
    // Horizontally, (80 - 18) / 2 = 31 from x = 10 gives 41. Vertically, (40 - 12) / 2 = 14 puts
    // the ink at 15 and returns 14 + 12 = 26.
    EXPECT_EQ(firstInk(DT_SINGLELINE | DT_CENTER | DT_VCENTER, RECT{10, 0, 90, 40}), std::tuple(41, 15, 26))
        << "vertically centred, answering the text's bottom";
    // The line's top is 40 - 12 = 28, so ink starts at 29 and 40 is returned.
    EXPECT_EQ(firstInk(DT_SINGLELINE | DT_BOTTOM, RECT{10, 0, 90, 40}), std::tuple(10, 29, 40));
    EXPECT_EQ(firstInk(DT_SINGLELINE, RECT{10, 0, 12, 40}), std::tuple(10, 1, 12)) << "clipped to two columns";
    EXPECT_EQ(canvas.Pixel(12, 5), 0xFFFFFFu);
}

TEST_F(WinGdiText, AMissingFaceFileFailsTheFontAndNamesTheFile) {
    auto folder = std::filesystem::temp_directory_path() / "corvane-no-fonts";
    std::filesystem::create_directories(folder);
    // Points font loading at an empty folder, so no DejaVu file can be found.
    machine->State<sim::Display>().Change([&](sim::DisplaySettings& s) { s.fontFolder = folder.string(); });
    SetLastError(0);
    EXPECT_EQ(MakeFont(u"Tahoma", -12, FW_BOLD), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The error text names the full path of the file that bold sans needs.
    EXPECT_NE(hostwin::LastFontError().find((folder / "DejaVuSans-Bold.ttf").string()), std::string::npos)
        << hostwin::LastFontError();
    // Text still shows, in the fixed font, with the device context's own font.
    DibCanvas canvas(40, 20, 24);
    std::memset(canvas.memory(), 0xFF, canvas.Stride() * 20);
    // Even after the failed creation, the context's own font still draws in the fixed font.
    EXPECT_TRUE(TextOutW(canvas.dc(), 0, 0, u"x", 1));
    EXPECT_EQ(canvas.Pixel(1, 2), 0u);
    std::filesystem::remove_all(folder);

    // Armed for one call, so the fixed font cannot be created either and the armed error is
    // reported.
    machine->failures().Fail("CreateFontIndirectW", ERROR_NOT_ENOUGH_MEMORY, 1);
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::Fixed; });
    EXPECT_EQ(MakeFont(u"Tahoma", -12), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

}  // namespace
