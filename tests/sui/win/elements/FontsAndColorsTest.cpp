// The shared fonts with their spare slots and DPI, the colour arithmetic and the enumerations of
// text properties.
#include "sui/win/elements/FontCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "host/sim/Display.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/elements/ColorConversions.h"
#include "sui/win/elements/Text.h"
#include "sui/win/elements/TextEnumerations.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"

namespace {

using FontsTest = elementtest::ElementsTest;

// Reads back the LOGFONTW a handle was made from, so the tests check what GDI actually received;
// if the call fails, the zero-filled struct comes back.
LOGFONTW LogFontOf(HFONT font) {
    LOGFONTW logFont{};
    GetObjectW(font, sizeof logFont, &logFont);
    return logFont;
}

// Equal face, size, flags and weight give the same CachedFont, with a use count of one per
// FontRef; 9.5 is not 9.0, so c gets a font of its own. The handle is created only on the first
// GetHandle and is then shared, so a and b together add exactly one live handle.
TEST_F(FontsTest, EqualAttributesShareOneFontAndItsHandleIsMadeWhenFirstAsked) {
    FontRef a, b, c;
    ASSERT_TRUE(a.Set(u"Tahoma", 9.0f, false, 400, false));
    ASSERT_TRUE(b.Set(u"Tahoma", 9.0f, false, 400, false));
    ASSERT_TRUE(c.Set(u"Tahoma", 9.5f, false, 400, false));
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_NE(a.Get(), c.Get()) << "sizes compare exactly";
    EXPECT_EQ(a.Get()->GetUseCount(), 2);
    EXPECT_FALSE(a.Get()->HasHandle()) << "nothing made before it is drawn with";
    const int live = FontCache::GetLiveHandleCount();
    HFONT handle = a.GetHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(b.GetHandle(), handle);
    EXPECT_EQ(FontCache::GetLiveHandleCount(), live + 1);
    LOGFONTW logFont = LogFontOf(handle);
    // The height is the pixel size with a minus sign, which asks GDI for character height: 9 × 96
    // / 72 = 12.
    EXPECT_EQ(logFont.lfHeight, -12) << "9 points at 96 dpi";
    EXPECT_EQ(logFont.lfWeight, 400);
    EXPECT_EQ(std::u16string(logFont.lfFaceName), u"Tahoma");
    EXPECT_EQ(logFont.lfCharSet, 0);
    FontRef italicBold;
    // The arguments are face, size, italic, weight and underline, as the italic, underline and 700
    // weight read back here show.
    italicBold.Set(u"Tahoma", 9.0f, true, 700, true);
    logFont = LogFontOf(italicBold.GetHandle());
    EXPECT_TRUE(logFont.lfItalic && logFont.lfUnderline);
    EXPECT_EQ(logFont.lfWeight, 700) << "italic before weight in Set";
}

// Each FontRef is destroyed at the end of its pass, so its font becomes unused and is parked,
// handle and all, in four spare slots filled in turn. The fifth font (size 12) wraps round to slot
// 0, and the size 8 font there is destroyed.
TEST_F(FontsTest, FontsNobodyUsesWaitInFourSpareSlotsWithTheirHandles) {
    const float sizes[] = {8, 9, 10, 11, 12};
    HFONT handles[5] = {};
    CachedFont* fonts[5] = {};
    for (int i = 0; i < 5; ++i) {
        FontRef ref;
        ref.Set(u"Tahoma", sizes[i], false, 400, false);
        fonts[i] = ref.Get();
        handles[i] = ref.GetHandle();
    }
    // The first went to slot 0, ... the fourth to slot 3; the fifth took the slot after the one
    // filled last (0), whose font was destroyed with its handle.
    EXPECT_EQ(FontCache::GetSpare(0), fonts[4]);
    EXPECT_EQ(FontCache::GetSpare(1), fonts[1]);
    EXPECT_EQ(FontCache::GetSpare(3), fonts[3]);
    EXPECT_EQ(GetObjectType(handles[0]), 0u) << "the first one's handle is deleted";
    // Asking again for size 10 finds it in slot 2: the same object and handle come back, no handle
    // is created, and the slot is emptied.
    const int live = FontCache::GetLiveHandleCount();
    FontRef again;
    again.Set(u"Tahoma", 10.0f, false, 400, false);
    EXPECT_EQ(again.Get(), fonts[2]) << "taken back from its spare slot";
    EXPECT_EQ(again.GetHandle(), handles[2]) << "with the handle it had";
    EXPECT_EQ(FontCache::GetLiveHandleCount(), live);
    EXPECT_EQ(FontCache::GetSpare(2), nullptr);
}

TEST_F(FontsTest, LongFacesHugeSizesAndFailedFontsAreSafe) {
    FontRef longFace;
    // LOGFONTW holds a face name in 32 WCHARs, so a longer name keeps only its first 31
    // characters.
    longFace.Set(u"A face name far longer than the thirty-one characters GDI keeps", 9.0f, false, 400, false);
    LOGFONTW logFont = LogFontOf(longFace.GetHandle());
    EXPECT_EQ(std::u16string(logFont.lfFaceName), u"A face name far longer than the") << "31 characters and the terminator";

    // The block font takes any height (a face file may refuse such a size).
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.fontMode = sim::FontMode::Fixed; });
    FontRef huge;
    // 1e9 points would come to over a billion pixels; the height is limited to -32767.
    huge.Set(u"Tahoma", 1e9f, false, 400, false);
    EXPECT_EQ(LogFontOf(huge.GetHandle()).lfHeight, -32767);
    // Sizes held directly, without the FontSize property's checks, still give a defined height.
    FontRef notANumber, negative;
    notANumber.Set(u"Tahoma", std::nanf(""), false, 400, false);
    negative.Set(u"Tahoma", -5.0f, false, 400, false);
    // NaN and negative sizes both become height 0, which leaves the choice of height to the font
    // mapper.
    EXPECT_EQ(LogFontOf(notANumber.GetHandle()).lfHeight, 0) << "the mapper's default height";
    EXPECT_EQ(LogFontOf(negative.GetHandle()).lfHeight, 0);

    Text text;
    // Infinity and NaN through SetFontSize, and "0" through the string property, are each refused
    // with kSuiInvalidValue; the getter still returns the default of 9.
    EXPECT_EQ(text.SetFontSize(std::numeric_limits<float>::infinity()), kSuiInvalidValue);
    EXPECT_EQ(text.SetFontSize(std::nanf("")), kSuiInvalidValue);
    EXPECT_EQ(text.SetProperty(u"FontSize", u"0"), kSuiInvalidValue);
    EXPECT_FLOAT_EQ(text.GetFontSize(), 9.0f) << "unchanged";

    // One CreateFontIndirectW call is made to fail. The first GetHandle returns null, and the
    // second one succeeds, which shows that a failed creation is not kept.
    machine->failures().Fail("CreateFontIndirectW", ERROR_NOT_ENOUGH_MEMORY, 1);
    FontRef failing;
    failing.Set(u"Verdana", 9.0f, false, 400, false);
    EXPECT_EQ(failing.GetHandle(), nullptr) << "the device context's own font then draws";
    EXPECT_NE(failing.GetHandle(), nullptr) << "the next request tries again";
}

TEST_F(FontsTest, ADpiChangeMakesEveryFontAgainAndRepaints) {
    // DPI scaling must be on for a display change to reach the fonts. It is turned off again, and
    // the DPI set back to 96, at the end so later tests start from the defaults.
    SetDpiScaling(true);
    suitest::HiddenWindow window;
    FontRef ref;
    ref.Set(u"Tahoma", 9.0f, false, 400, false);
    EXPECT_EQ(LogFontOf(ref.GetHandle()).lfHeight, -12);
    // Clearing first makes settingsChanges count only what the DPI change causes.
    window.ClearRecords();
    // At 120 dpi each handle is destroyed, and the next GetHandle rebuilds it at 9 × 120 / 72 = 15
    // pixels.
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.dpi = 120; });
    EXPECT_FALSE(ref.Get()->HasHandle()) << "the refresh destroyed the handle";
    EXPECT_EQ(LogFontOf(ref.GetHandle()).lfHeight, -15) << "9 points at 120 dpi";
    EXPECT_GE(window.settingsChanges, 1) << "the window lays out and repaints";
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.dpi = 96; });
    SetDpiScaling(false);
}

// All three values run from 0 to 240. For 64,128,192: max 192 and min 64, so L = 256 × 240 / 510 ≈
// 120; S = 128 / 256 = 0.5 of 240, which is 120; blue is largest, so H = (4 + (64 − 128) / 128) ×
// 40 = 140. Greys have hue 0 and saturation 0.
TEST(ColorArithmetic, HueLuminanceAndSaturationOnTheir240Scale) {
    struct Case {
        uint8_t r, g, b;
        int h, l, s;
    };
    const Case cases[] = {
        {255, 0, 0, 0, 120, 240},    {0, 255, 0, 80, 120, 240}, {0, 0, 255, 160, 120, 240},
        {128, 128, 128, 0, 120, 0},  {0, 0, 0, 0, 0, 0},        {255, 255, 255, 0, 240, 0},
        {255, 128, 0, 20, 120, 240}, {64, 128, 192, 140, 120, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        uint8_t h = 0, l = 0, s = 0;
        RgbToHls(c.r, c.g, c.b, &h, &l, &s);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(l, c.l);
        EXPECT_EQ(s, c.s);
        // RgbLuminance must give the same L as RgbToHls.
        EXPECT_EQ(RgbLuminance(c.r, c.g, c.b), c.l);
    }
    RgbToHls(1, 2, 3, nullptr, nullptr, nullptr);  // every output may be left out
    EXPECT_EQ(HlsToRgb(0, 120, 240), RGB(255, 0, 0));
    EXPECT_EQ(HlsToRgb(160, 120, 240), RGB(0, 0, 255));
    EXPECT_EQ(HlsToRgb(0, 240, 0), RGB(255, 255, 255));
    // Each input of 500 is limited to 240, and luminance 240 is white whatever the hue.
    EXPECT_EQ(HlsToRgb(500, 500, 500), RGB(255, 255, 255)) << "inputs limited to 240";
    // ColorizeRgb keeps the input's luminance (120 for red) and applies the given hue and
    // saturation.
    EXPECT_EQ(ColorizeRgb(255, 0, 0, 160, 240), RGB(0, 0, 255)) << "red's luminance in blue";
}

TEST_F(FontsTest, BlendingCountsATransparentColourAsBlack) {
    // The weight is the first colour's share out of 255: white at 128 over black gives 128. At 255
    // only the first colour counts, so an empty Color{} yields black.
    EXPECT_EQ(BlendColors(Color::Rgb(255, 255, 255), Color::Rgb(0, 0, 0), 128).value, Color::Rgb(128, 128, 128).value);
    EXPECT_EQ(BlendColors(Color{}, Color::Rgb(255, 255, 255), 255).value, Color::Rgb(0, 0, 0).value);
}

// Each case pairs a parser with its formatter, and an accepted name must format back to exactly
// the same text. For lower-case names, digits and unknown synonyms, ok is false and the value is
// not checked.
TEST(TextEnumerations, NamesAreCaseSensitiveAndNumbersAreNoNames) {
    struct Case {
        int32_t (*parse)(const WCHAR*, bool&);
        const WCHAR* (*format)(int32_t);
        const WCHAR* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {&ParseFontWeight, &FormatFontWeight, u"SemiBold", true, 600},
        {&ParseFontWeight, &FormatFontWeight, u"bold", false, 0},
        {&ParseFontWeight, &FormatFontWeight, u"700", false, 0},
        {&ParseTextClipping, &FormatTextClipping, u"WordEllipsis", true, 0x40000},
        {&ParseTextClipping, &FormatTextClipping, u"PathEllipsis", true, 0x4000},
        {&ParseHorizontalAlignment, &FormatHorizontalAlignment, u"Right", true, 2},
        {&ParseVerticalAlignment, &FormatVerticalAlignment, u"Center", true, 1},
        {&ParseVerticalAlignment, &FormatVerticalAlignment, u"Middle", false, 0},
        {&ParseScrollBars, &FormatScrollBars, u"Both", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(suitest::Utf8(c.text));
        bool ok = false;
        int32_t value = c.parse(c.text, ok);
        EXPECT_EQ(ok, c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(std::u16string(c.format(value)), c.text);
    }
    // A weight with no name in the table formats to an empty string, not to digits.
    EXPECT_EQ(std::u16string(FormatFontWeight(450)), u"") << "not in the table";
}

}  // namespace
