// The value's setters report exactly the changes that propagation relies on, and its views.
#include "sui/core/ExpressionValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the value's text view, using its length.
std::u16string TextOf(const ExpressionValue& v) { return std::u16string(v.GetText(), static_cast<size_t>(v.GetTextLength())); }

// A default value reads as "undefined" and counts as NaN, yet SetNaN still reports a change; the
// setters compare type as well as content.
TEST(ExpressionValue, SettersAnswerWhetherTheValueChanged) {
    ExpressionValue v;
    EXPECT_EQ(TextOf(v), u"undefined");
    EXPECT_TRUE(v.IsNaN());
    EXPECT_FALSE(v.SetUndefined());
    EXPECT_TRUE(v.SetNaN());
    EXPECT_FALSE(v.SetNaN());
    EXPECT_EQ(TextOf(v), u"NaN");
    EXPECT_TRUE(v.SetNumber(0));
    EXPECT_FALSE(v.SetNumber(0));
    EXPECT_TRUE(v.SetBoolean(false)) << "false is not the number 0";
    EXPECT_FALSE(v.SetBoolean(false));
    EXPECT_TRUE(v.SetString(u"0"));
    EXPECT_FALSE(v.SetString(u"0"));
    EXPECT_TRUE(v.GetBoolean()) << "a non-empty string is true";
    EXPECT_TRUE(v.SetString(u""));
    EXPECT_FALSE(v.SetString(nullptr)) << "null counts as empty";
    EXPECT_TRUE(v.SetNumber(INT32_MIN));
    EXPECT_EQ(TextOf(v), u"-2147483648");
    EXPECT_TRUE(v.SetUndefined());

    ExpressionValue a, b;
    a.SetString(u"12");
    EXPECT_FALSE(a.CopyFrom(nullptr));
    EXPECT_TRUE(b.CopyFrom(&a));
    EXPECT_FALSE(b.CopyFrom(&a));
    EXPECT_EQ(b.GetType(), ExpressionValueType::String);
    // The copied string "12" still has a number view of 12 and is not NaN.
    EXPECT_EQ(b.GetNumber(), 12);
    EXPECT_FALSE(b.IsNaN());
    a.SetNumber(12);
    EXPECT_TRUE(b.CopyFrom(&a)) << "the number 12 is not the string 12";
}

// Decimal with an optional '-' and leading zeros (007 is 7), or hex after 0x/0X read as a 32-bit
// pattern (0xFFFFFFFF is -1); a sign '+', spaces, exponents, '-' before hex, or anything out of
// range gives NaN with number 0.
TEST(ExpressionValue, IntegerSyntaxOfStrings) {
    struct Case {
        const char16_t* text;
        bool spells;
        int32_t value;
    } cases[] = {
        {u"12", true, 12},       {u"-12", true, -12},          {u"007", true, 7},
        {u"0x1F", true, 31},     {u"0XffFFffFF", true, -1},    {u"0x80000000", true, INT32_MIN},
        {u"-2147483648", true, INT32_MIN}, {u"2147483647", true, INT32_MAX}, {u"2147483648", false, 0},
        {u"-2147483649", false, 0}, {u"0x123456789", false, 0}, {u"0x", false, 0},
        {u"+1", false, 0},       {u" 1", false, 0},            {u"1 ", false, 0},
        {u"", false, 0},         {u"-", false, 0},             {u"1e3", false, 0},
        {u"-0x1", false, 0},
    };
    for (const Case& c : cases) {
        ExpressionValue v;
        v.SetString(c.text);
        // Not NaN means the string spells an integer.
        EXPECT_EQ(!v.IsNaN(), c.spells) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(v.GetNumber(), c.value);
    }
}

}  // namespace
