// The platform-free parsers of property values.
#include "sui/core/PropertyValues.h"

#include <gtest/gtest.h>

#include <string>

#include "sui/core/ColorNames.h"
#include "sui/core/EnumTables.h"
#include "tests/sui/core/CoreTestSupport.h"

namespace {

using coretest::Text;
using coretest::Utf8;
using PropertyValuesTest = coretest::CoreTest;

// Each case runs ParseIntegerText over a whole text. Hex after 0x takes up to eight digits as an
// unsigned 32-bit pattern, so 0x80000000 reads as INT32_MIN and 0xFFFFFFFF as -1, while nine
// digits fail. Decimal is range-checked to int32, and leading zeros stay decimal, so 007 is 7. A
// plus sign, a blank on either side or trailing letters all fail with 0.
TEST(PropertyValues, IntegerTexts) {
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
        // Starting ok at the opposite of the expected flag proves the parser writes the flag on
        // success and on failure alike.
        bool ok = !c.ok;
        EXPECT_EQ(ParseIntegerText(c.text, &ok), c.value) << Utf8(c.text);
        EXPECT_EQ(ok, c.ok) << Utf8(c.text);
    }
    bool ok = false;
    int consumed = 0;
    // ParseInteger stops at the first non-digit instead of failing, and reports through consumed
    // how many characters it read: "12abc" yields 12 with 2 consumed.
    EXPECT_EQ(ParseInteger(u"12abc", &consumed, &ok), 12);
    EXPECT_TRUE(ok);
    EXPECT_EQ(consumed, 2);
    EXPECT_EQ(ParseInteger(nullptr, &consumed, &ok), 0);
    EXPECT_FALSE(ok);
    // Out-of-range inputs return a floor value with ok false: 1 for the positive parser, and 0 for
    // the non-negative one and for a byte above 255.
    EXPECT_EQ(ParsePositiveInt(u"0", &ok), 1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ParseNonNegativeInt(u"-1", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ParseByte(u"255", &ok), 255);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ParseByte(u"256", &ok), 0);
    EXPECT_FALSE(ok);
}

TEST_F(PropertyValuesTest, BooleansLengthsFloatsAndEnums) {
    bool ok = false;
    // Blanks before the word are skipped but blanks after it fail, and the word is matched
    // case-sensitively.
    EXPECT_TRUE(ParseBoolean(u"  true", &ok));
    EXPECT_TRUE(ok);
    ParseBoolean(u"True", &ok);
    EXPECT_FALSE(ok);
    ParseBoolean(u"false ", &ok);
    EXPECT_FALSE(ok) << "nothing after the word";

    // A length with an @ prefix parses to its negation, and FormatLength writes a negative length
    // back with the prefix; a sign after the @ is refused.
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
    // kNoLimit is written as the plain decimal 2147483647, with no @.
    ASSERT_TRUE(FormatLength(kNoLimit, text));
    EXPECT_EQ(Text(text), u"2147483647");

    EXPECT_FLOAT_EQ(ParseFloat(u"10.5", &ok), 10.5f);
    EXPECT_TRUE(ok);
    // A comma as the decimal mark and trailing text both fail.
    ParseFloat(u"10,5x", &ok);
    EXPECT_FALSE(ok);
    ASSERT_TRUE(FormatFloat(10.5f, text));
    EXPECT_EQ(Text(text), u"10.5") << "invariant whatever the user's locale";

    // An enum table is searched by exact, case-sensitive name among the given count of entries,
    // and a miss returns -1. FormatEnum returns the name of a listed value and an empty text for
    // an unlisted one such as 5.
    EXPECT_EQ(ParseEnum(u"Bold", kFontWeightNames, 9, &ok), 700);
    EXPECT_EQ(ParseEnum(u"bold", kFontWeightNames, 9, &ok), -1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(std::u16string(FormatEnum(16384, kTextClippingNames, 4)), u"PathEllipsis");
    EXPECT_EQ(std::u16string(FormatEnum(5, kTextClippingNames, 4)), u"");
}

TEST_F(PropertyValuesTest, ColourTexts) {
    Color color;
    // The parsed value keeps red in the low byte: #ff8000 becomes 0x000080FF, and hex digits match
    // in either case.
    ASSERT_TRUE(ParseColorValue(u"#ff8000", color));
    EXPECT_EQ(color.value, 0x000080FF);
    ASSERT_TRUE(ParseColorValue(u"#FF8000", color));
    EXPECT_EQ(color.value, 0x000080FF);
    // Anything but # followed by exactly six hex digits fails, and a failed parse leaves the
    // colour as it was, here 7.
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
    // FormatColor prefers a name. A known colour gives its name and another opaque colour gives
    // #RRGGBB in upper case. The default colour gives Transparent, and negative values give system
    // and theme names.
    for (const Out& o : outs) {
        ASSERT_TRUE(FormatColor(o.color, text));
        EXPECT_EQ(Text(text), o.text);
    }
    // The fixed names are 45 entries, indexed 0 to 44.
    EXPECT_EQ(GetColorCount(), 45);
    EXPECT_EQ(GetColorAt(44).value, Color::Rgb(128, 0, 128).value) << "Purple ends the fixed names";
}


// The third initializer of SuiDateTime is the weekday counted from Sunday as 0, so 2012-02-29
// gives 3 and 2012-01-01 gives 0. A missing month or day defaults to 1. The year 1600 alone fails,
// as do: a day beyond its month (February 30, April 31), second 61, an hour without minutes, a
// space in place of T, and a one-digit month.
TEST(PropertyValues, IsoDatesAreDaysOfTheCalendarWithTheirWeekday) {
    struct Case {
        const char16_t* text;
        bool ok;
        SuiDateTime time;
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
        // Every field starts at 1, so the expected zeros of the failing cases prove the parser
        // clears the whole value on failure.
        SuiDateTime time{1, 1, 1, 1, 1, 1, 1, 1};
        bool ok = !c.ok;
        ParseIso8601DateTime(c.text, &time, &ok);
        EXPECT_EQ(ok, c.ok) << Utf8(c.text);
        EXPECT_EQ(time.year, c.time.year) << Utf8(c.text);
        EXPECT_EQ(time.month, c.time.month) << Utf8(c.text);
        EXPECT_EQ(time.day, c.time.day) << Utf8(c.text);
        EXPECT_EQ(time.hour, c.time.hour) << Utf8(c.text);
        EXPECT_EQ(time.minute, c.time.minute) << Utf8(c.text);
        EXPECT_EQ(time.dayOfWeek, c.time.dayOfWeek) << Utf8(c.text);
    }
}

}  // namespace
