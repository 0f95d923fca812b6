#include "sui/win/core/Properties.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/Display.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/EnumTables.h"
#include "sui/win/core/FrameworkChanges.h"
#include "sui/win/core/PropertyValues.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::Text;
using suitest::Utf8;
using PropertiesTest = suitest::FrameworkTest;

TEST_F(PropertiesTest, IntegerTexts) {
    struct Case {
        const char16_t* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {u"0x7FFFFFFF", true, 2147483647},  {u"0x80000000", true, INT32_MIN}, {u"0xFFFFFFFF", true, -1},
        {u"0x123456789", false, 0},         {u"0x", false, 0},                {u"2147483647", true, 2147483647},
        {u"2147483648", false, 0},          {u"-2147483648", true, INT32_MIN}, {u"-2147483649", false, 0},
        {u"+1", false, 0},                  {u" 1", false, 0},                {u"1 ", false, 0},
        {u"007", true, 7},                  {u"-", false, 0},                 {u"", false, 0},
        {u"12abc", false, 0},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(ParseIntegerText(c.text, &ok), c.value) << Utf8(c.text);
        EXPECT_EQ(ok, c.ok) << Utf8(c.text);
    }
    bool ok = false;
    int consumed = 0;
    EXPECT_EQ(ParseInteger(u"12abc", &consumed, &ok), 12);
    EXPECT_TRUE(ok);
    EXPECT_EQ(consumed, 2);
    EXPECT_EQ(ParseInteger(nullptr, &consumed, &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ParsePositiveInt(u"0", &ok), 1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ParseNonNegativeInt(u"-1", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ParseByte(u"255", &ok), 255);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ParseByte(u"256", &ok), 0);
    EXPECT_FALSE(ok);
}

TEST_F(PropertiesTest, BooleansLengthsFloatsAndEnums) {
    bool ok = false;
    EXPECT_TRUE(ParseBoolean(u"  true", &ok));
    EXPECT_TRUE(ok);
    ParseBoolean(u"True", &ok);
    EXPECT_FALSE(ok);
    ParseBoolean(u"false ", &ok);
    EXPECT_FALSE(ok) << "nothing after the word";

    EXPECT_EQ(ParseLength(u"@12", &ok), -12);
    EXPECT_TRUE(ok);
    SuiString text;
    ASSERT_TRUE(FormatLength(-12, text));
    EXPECT_EQ(Text(text), u"@12");
    EXPECT_EQ(ParseLength(u"@0", &ok), 0);
    EXPECT_EQ(ParseLength(u"0", &ok), 0);
    ParseLength(u"", &ok);
    EXPECT_FALSE(ok);
    ParseLength(u"@-1", &ok);
    EXPECT_FALSE(ok);
    ASSERT_TRUE(FormatLength(kNoLimit, text));
    EXPECT_EQ(Text(text), u"2147483647");
    EXPECT_EQ(LengthToPixels(-7), 7);
    EXPECT_EQ(LengthToPixels(kNoLimit), kNoLimit);

    EXPECT_FLOAT_EQ(ParseFloat(u"10.5", &ok), 10.5f);
    EXPECT_TRUE(ok);
    ParseFloat(u"10,5x", &ok);
    EXPECT_FALSE(ok);
    ASSERT_TRUE(FormatFloat(10.5f, text));
    EXPECT_EQ(Text(text), u"10.5") << "invariant whatever the user's locale";

    EXPECT_EQ(ParseEnum(u"Bold", kFontWeightNames, 9, &ok), 700);
    EXPECT_EQ(ParseEnum(u"bold", kFontWeightNames, 9, &ok), -1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(std::u16string(FormatEnum(16384, kTextClippingNames, 4)), u"PathEllipsis");
    EXPECT_EQ(std::u16string(FormatEnum(5, kTextClippingNames, 4)), u"");
}

TEST_F(PropertiesTest, DpiScalingOfLengths) {
    int changes = GetFrameworkChangeCount(FrameworkChange::Settings);
    EXPECT_EQ(LengthToPixels(10), 10) << "off by default";
    SetDpiOverride(120);
    SetDpiScaling(true);
    EXPECT_EQ(GetFrameworkChangeCount(FrameworkChange::Settings), changes + 2);
    EXPECT_EQ(LengthToPixels(10), 12);
    EXPECT_EQ(LengthToPixels(1000), 1250) << "beyond the table";
    EXPECT_EQ(LengthToPixels(-10), 10) << "device pixels are never scaled";
    SetDpiOverride(0);
    EXPECT_EQ(LengthToPixels(10), 10) << "the screen's 96 dots per inch";
    // A new screen resolution reaches the scaling through the settings watcher's refresh.
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.dpi = 144; });
    EXPECT_EQ(LengthToPixels(10), 15);
    SetDpiScaling(false);
    SetDpiOverride(-5);
    EXPECT_EQ(LengthToPixels(10), 10);
}

TEST_F(PropertiesTest, IsoDates) {
    struct Case {
        const char16_t* text;
        bool ok;
        SYSTEMTIME time;
    } cases[] = {
        {u"2012-02-29T23:59", true, {2012, 2, 3, 29, 23, 59, 0, 0}},
        {u"2012-02-30", false, {}},
        {u"1600", false, {}},
        {u"2012", true, {2012, 1, 0, 1, 0, 0, 0, 0}},
        {u"2012-05", true, {2012, 5, 2, 1, 0, 0, 0, 0}},
        {u"2012-04-31", false, {}},
        {u"2012-01-01T10:00:61", false, {}},
        {u"2012-01-01T10", false, {}},
        {u"2012-01-01 10:00", false, {}},
        {u"2012-1-01", false, {}},
    };
    for (const Case& c : cases) {
        SYSTEMTIME time{1, 1, 1, 1, 1, 1, 1, 1};
        bool ok = !c.ok;
        ParseIso8601DateTime(c.text, &time, &ok);
        EXPECT_EQ(ok, c.ok) << Utf8(c.text);
        EXPECT_EQ(time.wYear, c.time.wYear) << Utf8(c.text);
        EXPECT_EQ(time.wMonth, c.time.wMonth) << Utf8(c.text);
        EXPECT_EQ(time.wDay, c.time.wDay) << Utf8(c.text);
        EXPECT_EQ(time.wHour, c.time.wHour) << Utf8(c.text);
        EXPECT_EQ(time.wMinute, c.time.wMinute) << Utf8(c.text);
    }
}

TEST_F(PropertiesTest, ResultMessagesAndNameLists) {
    EXPECT_EQ(std::u16string(GetSuiResultMessage(4)), u"The value is not valid for the property.");
    EXPECT_EQ(std::u16string(GetSuiResultMessage(14)), u"An unknown error occurred.");
    EXPECT_EQ(std::u16string(GetSuiResultMessage(-5)), u"An unknown error occurred.");
    EXPECT_EQ(RegisterSuiResultMessage(u"'Popup' elements can only be shown using ShowModal()."), -1);
    EXPECT_EQ(RegisterSuiResultMessage(u"second"), -2);
    EXPECT_EQ(RegisterSuiResultMessage(u""), 1);
    EXPECT_EQ(std::u16string(GetSuiResultMessage(-1)), u"'Popup' elements can only be shown using ShowModal().");

    NameList names;
    ASSERT_TRUE(names.Append(u"b"));
    EXPECT_EQ(names.GetCapacity(), 4);
    ASSERT_TRUE(names.Append(u"a", 0));
    ASSERT_TRUE(names.Append(u"c", 99));
    for (int i = 0; i < 3; ++i) names.Append(u"x");
    EXPECT_EQ(names.GetCapacity(), 8);
    EXPECT_EQ(std::u16string(names.Get(0)), u"a");
    EXPECT_EQ(std::u16string(names.Get(2)), u"c");
    EXPECT_EQ(names.Get(6), nullptr);
}

TEST_F(PropertiesTest, ColourTexts) {
    Color color;
    ASSERT_TRUE(ParseColorValue(u"#ff8000", color));
    EXPECT_EQ(color.value, 0x000080FF);
    ASSERT_TRUE(ParseColorValue(u"#FF8000", color));
    EXPECT_EQ(color.value, 0x000080FF);
    for (const char16_t* bad : {u"#FF800", u"#GG0000", u"#1G0000", u"red", u"", u"#FF80000"}) {
        Color untouched{7};
        EXPECT_FALSE(ParseColorValue(bad, untouched)) << Utf8(bad);
        EXPECT_EQ(untouched.value, 7);
    }
    SuiString text;
    struct Out {
        Color color;
        const char16_t* text;
    } outs[] = {{Color::Rgb(255, 0, 0), u"Red"}, {Color::Rgb(1, 2, 3), u"#010203"}, {Color{}, u"Transparent"},
                {Color{-9}, u"SysWindowText"}, {Color{-30}, u"ThemeSliderTickMark"}, {Color::Rgb(169, 169, 169), u"DarkGray"}};
    for (const Out& o : outs) {
        ASSERT_TRUE(FormatColor(o.color, text));
        EXPECT_EQ(Text(text), o.text);
    }
    EXPECT_EQ(GetColorCount(), 45);
    EXPECT_EQ(GetColorAt(44).value, Color::Rgb(128, 0, 128).value) << "Purple ends the fixed names";
}

TEST_F(PropertiesTest, NamedColoursAndTheirReferences) {
    int changes = GetFrameworkChangeCount(FrameworkChange::Colors);
    Color brand = DefineNamedColor(u"red", 0x10, 0x20, 0x30);
    EXPECT_EQ(brand.value, -31);
    EXPECT_EQ(GetFrameworkChangeCount(FrameworkChange::Colors), changes) << "a new name changes nothing shown";
    Color parsed;
    ASSERT_TRUE(ParseColorValue(u"red", parsed)) << "a defined name parses";
    EXPECT_EQ(parsed.value, brand.value);
    EXPECT_TRUE(brand.IsNamedColorReference());
    EXPECT_EQ(brand.ToColorRef(), 0x02302010u);
    EXPECT_EQ(DefineNamedColor(u"red", 0x40, 0x50, 0x60).value, brand.value) << "the same Color again";
    EXPECT_EQ(GetFrameworkChangeCount(FrameworkChange::Colors), changes + 1);
    DefineNamedColor(u"red", 0x40, 0x50, 0x60);
    EXPECT_EQ(GetFrameworkChangeCount(FrameworkChange::Colors), changes + 1) << "no real change";
    EXPECT_EQ(brand.ToColorRef(), 0x02605040u);
    SuiString text;
    ASSERT_TRUE(FormatColor(brand, text));
    EXPECT_EQ(Text(text), u"red");

    Color plain = SetNamedColorToDefault(u"Plain");
    EXPECT_TRUE(plain.IsTransparent()) << "the default colour has no value";
    EXPECT_FALSE(Color{-40}.IsNamedColorReference()) << "beyond the list";
    EXPECT_FALSE(Color{-40}.IsTransparent());
    EXPECT_EQ(Color{-40}.ToColorRef(), 0x02000000u);
    EXPECT_EQ(DefineNamedColor(u"", 1, 2, 3).value, Color::kNone);
    EXPECT_EQ(GetColorCount(), 47);
    EXPECT_TRUE(ColorsEqual(plain, Color{}));
}

TEST_F(PropertiesTest, ColourReferencesOfTheSystemAndBlends) {
    EXPECT_EQ(Color::Rgb(0xFF, 0x80, 0).ToColorRef(), 0x020080FFu);
    EXPECT_EQ(Color{-9}.ToColorRef(), GetSysColor(COLOR_WINDOWTEXT)) << "no palette flag";
    EXPECT_EQ(Color{-14}.ToColorRef(), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(Color{-26}.ToColorRef(), GetSysColor(COLOR_ACTIVEBORDER)) << "a theme colour's fallback";
    EXPECT_EQ(Color{}.ToColorRef(), 0x02000000u);
    EXPECT_EQ(BlendColors(Color::Rgb(255, 255, 255), Color::Rgb(0, 0, 0), 128).value, Color::Rgb(128, 128, 128).value);
    EXPECT_EQ(BlendColors(Color{}, Color::Rgb(255, 255, 255), 255).value, 0) << "transparent counts as black";
}

}  // namespace
