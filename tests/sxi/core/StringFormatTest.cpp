/*
 * Checks Sxi::String's text formatting and parsing. The cases cover numbered placeholders,
 * integer, hex, binary and double text, strict and prefix integer parsing, strict double parsing,
 * XML and percent escaping, and pseudo-localization. Doubles are compared with the C library's
 * snprintf. Percent encoding is compared with Python's urllib.parse.quote, run as a separate
 * process through testsupport::RunCommand. Several cases compare Units() pointers to check that an
 * unchanged result shares the input's buffer.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "host/sim/Machine.h"
#include "sxi/core/String.h"
#include "tests/support/Command.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::String;
using texttest::Units;

TEST(StringFormat, Placeholders) {
    const struct {
        const char* format;
        std::vector<String> args;
        const char16_t* expected;
    } cases[] = {
        {"%1 of %2", {"3", "7"}, u"3 of 7"},
        {"%2%1", {"a", "b"}, u"ba"},
        {"100%%", {"x"}, u"100%"},
        {"50% done", {"x"}, u""},   // '%' before a space: malformed
        {"abc%", {"x"}, u""},       // '%' last
        {"%0", {"x"}, u""},
        {"%3", {"a", "b"}, u""},    // a missing argument gives nothing: no units at all
        {"x%1", {String()}, u"x"},  // an empty argument gives nothing
        {"%1%1", {"a"}, u"aa"},
        {"%10", {"a"}, u"a0"},      // one digit per placeholder
        {"%9", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, u"9"},
        {"no placeholders", {"x"}, u"no placeholders"},
    };
    // A placeholder is % and one digit 1..9 naming an argument, and %% writes one %. Any malformed
    // or unresolved placeholder empties the whole result instead of leaving text in place.
    for (const auto& c : cases)
        EXPECT_EQ(Units(String::Format(c.format, c.args.data(), static_cast<int32_t>(c.args.size()))), c.expected)
            << c.format;

    // The variadic form takes the arguments directly, with plain literals converted to String.
    EXPECT_EQ(Units(String::Format("%1-%2-%3", "a", String(u"\u00E9"), "c")), u"a-\u00E9-c");
    String plain("plain");
    EXPECT_EQ(String::Format(plain, "x").Units(), plain.Units()) << "a format without '%' is shared";
    EXPECT_NE(String::Format("100%%", "x").Units(), nullptr);
    EXPECT_TRUE(String::Format(String(), "x").IsEmpty());
    // A null argument list behaves differently from a placeholder past the end of a list: here the
    // format comes back as it is, while %3 with two arguments gives empty text.
    EXPECT_EQ(Units(String::Format("%1", nullptr, 3)), u"%1") << "no argument list: the format unchanged";
}

TEST(StringFormat, NumbersToText) {
    const struct {
        String actual;
        const char16_t* expected;
    } cases[] = {
        {String::Number(7, 3), u"007"},
        {String::Number(-7, 3), u"-007"},
        {String::Number(12345, 2), u"12345"},
        {String::Number(5, 0), u"5"},
        {String::Number(5, 50), u"0000000005"},
        {String::Number(INT32_MIN), u"-2147483648"},
        {String::Number(0), u"0"},
        {String::Hex(255, 1), u"FF"},
        {String::Hex(255, 8), u"000000FF"},
        {String::Hex(255, 12), u"000000FF"},
        {String::Hex(0x80004005u, 8), u"80004005"},
        {String::Binary(5, 1), u"101"},
        {String::Binary(5, 8), u"00000101"},
        {String::Binary(0xFFFFFFFFu, 40), u"11111111111111111111111111111111"},
    };
    // Number pads with zeros after the sign, up to ten digits, so width 50 gives ten. Hex stops at
    // eight digits and Binary at 32, and a width smaller than the value never cuts digits.
    for (const auto& c : cases) EXPECT_EQ(Units(c.actual), c.expected);
}

TEST(StringFormat, DoublesMatchTheCLibrary) {
    std::mt19937_64 random(15);
    std::vector<double> values = {0.0, -0.0, 1.0, 0.1, 1e300, -2.5e-300, 123456789012345678.0, 1.0 / 3, 5e-324};
    for (int i = 0; i < 200; ++i) {
        // Random 64-bit patterns cover subnormals, huge exponents and both signs. Non-finite
        // patterns are skipped here and checked by name below.
        uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) values.push_back(d);
    }
    for (double d : values) {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.*g", 15, d);  // the tests run in the "C" locale
        // FromDouble must give the same text as %.15g; for example, 1.0/3 shows 15 significant
        // digits.
        EXPECT_EQ(texttest::Utf8(String::FromDouble(d)), expected);
    }
    EXPECT_EQ(Units(String::FromDouble(HUGE_VAL)), u"inf");
    EXPECT_EQ(Units(String::FromDouble(-HUGE_VAL)), u"-inf");
    EXPECT_EQ(Units(String::FromDouble(std::nan(""))), u"nan");
    // The sign of a NaN is kept in the text.
    EXPECT_EQ(Units(String::FromDouble(-std::nan(""))), u"-nan");
}

TEST(StringFormat, StrictIntegers) {
    const struct {
        const char16_t* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {u"1033", true, 1033},       {u"0", true, 0},
        {u"-5", true, -5},           {u"2147483647", true, INT32_MAX},
        {u"-2147483648", true, INT32_MIN},
        {u"01033", false, 0},        {u"05", false, 0},
        {u"-0", false, 0},           {u"-05", false, 0},
        {u"+5", false, 0},           {u" 5", false, 0},
        {u"5 ", false, 0},           {u"2147483648", false, 0},
        {u"-2147483649", false, 0},  {u"", false, 0},
        {u"-", false, 0},            {u"\u0665", false, 0},  // digits of other scripts
        {u"12ab", false, 0},
    };
    // ToInt accepts only the canonical form: no leading zero, no -0, no + sign, no spaces, only
    // ASCII digits, and a value within int32_t. Every case overwrites the preset 77; on failure
    // the value becomes 0.
    for (const auto& c : cases) {
        int32_t value = 77;
        EXPECT_EQ(String(c.text).ToInt(value), c.ok) << texttest::Utf8(String(c.text));
        EXPECT_EQ(value, c.value) << texttest::Utf8(String(c.text));
    }
}

TEST(StringFormat, ParseIntPrefixes) {
    const struct {
        const char16_t* text;
        int32_t start, max;
        bool ok;
        int32_t value, used;
    } cases[] = {
        {u"12ab", 0, -1, true, 12, 2},
        {u"-0", 0, -1, false, 0, 0},
        {u"05", 0, -1, true, 0, 1},               // a leading zero is the whole number
        {u"2147483648", 0, -1, true, 214748364, 9},  // stops before the digit that overflows
        {u"-2147483649", 0, -1, true, -214748364, 10},
        {u"ab123cd", 2, -1, true, 123, 3},
        {u"ab123cd", 2, 2, true, 12, 2},
        {u"ab123cd", -4, -1, false, 0, 0},         // a negative start is 0
        {u"123", 3, -1, false, 0, 0},
        {u"123", 0, 0, false, 0, 0},
        {u"-12", 0, 1, false, 0, 0},               // only the sign fits
    };
    // ParseInt reads from start, taking at most max units when max is not -1, and reports in used
    // how many units it took. On overflow it stops before the digit that would overflow:
    // 2147483648 gives 214748364 from nine digits, and -2147483649 gives -214748364 from ten units
    // counting the sign. Starting at the end, a zero max, a bare sign or -0 fails with value and
    // used both 0.
    for (const auto& c : cases) {
        int32_t value = 77, used = 77;
        EXPECT_EQ(String(c.text).ParseInt(c.start, c.max, value, used), c.ok) << (&c - cases);
        EXPECT_EQ(value, c.value) << (&c - cases);
        EXPECT_EQ(used, c.used) << (&c - cases);
    }
}

TEST(StringFormat, DoublesFromText) {
    const struct {
        const char16_t* text;
        bool ok;
        double value;
    } cases[] = {
        {u"1.5", true, 1.5},   {u"-2e3", true, -2000.0}, {u"0", true, 0.0},  {u".5", true, 0.5},
        {u"inf", true, HUGE_VAL}, {u"-inf", true, -HUGE_VAL},
        // Text that is not (wholly) a number fails instead of passing as 0.0.
        {u"abc", false, 0.0},  {u"", false, 0.0},       {u"1.5x", false, 0.0}, {u" 1.5", false, 0.0},
        {u"1.5 ", false, 0.0}, {u"NaN", false, 0.0},     {u"1,5", false, 0.0},  {u"\u0661", false, 0.0},
        {u"-", false, 0.0},
    };
    for (const auto& c : cases) {
        double value = 42.0;
        EXPECT_EQ(String(c.text).ToDouble(value), c.ok) << texttest::Utf8(String(c.text));
        EXPECT_EQ(value, c.value) << texttest::Utf8(String(c.text));
    }
    double nan = 0;
    ASSERT_TRUE(String("nan").ToDouble(nan));
    uint64_t bits;
    std::memcpy(&bits, &nan, sizeof bits);
    // nan yields the pattern with every bit set except the sign, and -nan sets the sign bit as
    // well.
    EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull);
    ASSERT_TRUE(String("-nan").ToDouble(nan));
    std::memcpy(&bits, &nan, sizeof bits);
    EXPECT_EQ(bits, 0xFFFFFFFFFFFFFFFFull);
    double value = 0;
    EXPECT_FALSE(String("NAN").ToDouble(value)) << "the names only in lower case";
}

TEST(StringFormat, XmlEscaping) {
    String plain(u"no specials \u00E9");
    EXPECT_EQ(plain.XmlEscaped().Units(), plain.Units()) << "nothing to escape: shared";
    EXPECT_EQ(Units(String("a<b").XmlEscaped()), u"a&lt;b");
    // Besides the five markup characters, newline, carriage return and U+00A0 are written as
    // decimal character references.
    EXPECT_EQ(Units(String(u"\"&'<>\n\r\u00A0").XmlEscaped()), u"&quot;&amp;&apos;&lt;&gt;&#10;&#13;&#160;");
    EXPECT_TRUE(String().XmlEscaped().IsEmpty());
}

TEST(StringFormat, PercentEncoding) {
    // Characters are encoded as their UTF-8 bytes in upper-case hex, so é becomes %C3%A9; space
    // and / are escaped too.
    EXPECT_EQ(Units(String("a b/c").PercentEncoded()), u"a%20b%2Fc");
    EXPECT_EQ(Units(String(u"\u00E9").PercentEncoded()), u"%C3%A9");
    String plain("A-z_0.9~");
    // A text of unreserved characters only gives back the input's own buffer.
    EXPECT_EQ(plain.PercentEncoded().Units(), plain.Units());
    EXPECT_TRUE(texttest::Raw({u'a', 0xD83D, u'b'}).PercentEncoded().IsEmpty()) << "a lone high surrogate";

    // Python's urllib with no extra safe characters keeps exactly the unreserved set; one run
    // checks fixed samples and random text.
    std::vector<String> samples = {u"Wi-Fi Setup & more", u"p@ss:w/rd?#[]!$'()*+,;=%", u"Gr\u00FC\u00DFe \U0001F4F6",
                                   u"\u05E9\u05DC\u05D5\u05DD\t\r\n", u"~user_name.x-y"};
    std::mt19937 random(3986);
    for (int i = 0; i < 40; ++i) {
        String text;
        for (int k = 0; k < 12; ++k) {
            // One character in three is printable ASCII from 0x20 to 0x7E. The rest range up to
            // 0x2FFFF and so include surrogates and noncharacters.
            uint32_t c = random() % 3 == 0 ? 0x20 + random() % 0x5F : 1 + random() % 0x2FFFF;
            text = text + c;  // invalid code points add nothing
        }
        samples.push_back(text);
    }
    std::string arguments;
    for (const String& sample : samples)
        arguments += " " + texttest::Utf8(sample.ToUtf8(Sxi::EncodeFlag::NoTerminator).ToHex());
    std::string expected = testsupport::RunCommand(
        "python3 -c \"import sys, urllib.parse\n"
        "for h in sys.argv[1:]: print(urllib.parse.quote(bytes.fromhex(h).decode('utf-8'), safe=''))\"" +
        arguments);
    std::string ours;
    // The text under test is built one line per sample, to match the one print per argument in the
    // Python script.
    for (const String& sample : samples) ours += texttest::Utf8(sample.PercentEncoded()) + "\n";
    EXPECT_EQ(ours, expected);
}

TEST(StringFormat, PseudoLocalization) {
    // Letters are replaced by accented units, the text is bracketed, and fill characters are
    // added: 3 letters get 2 fill.
    EXPECT_EQ(Units(String("Cat").PseudoLocalized()), (std::u16string{u'[', 0xC7, 0xE1, u't', u'#', u'#', u']'}));
    EXPECT_EQ(Units(String("12").PseudoLocalized()), u"[12]") << "no letters: no fill";
    String twelve("abcdefghijkl");
    // Twelve letters, four fill units and two brackets give 18.
    EXPECT_EQ(twelve.PseudoLocalized().Length(), 12 + 4 + 2) << "more than 8 letters: a third as fill";
    // The expected units for the seven lower-case a's are not all the same, so a repeated letter
    // does not always map to one fixed unit.
    EXPECT_EQ(Units(String("Aaaaaaaa").PseudoLocalized()).substr(1, 8),
              (std::u16string{0xC0, 0xE1, 0xE2, 0xE2, 0xE3, 0xE4, 0xE5, 0xE0}));
    // Empty text stays empty, without brackets.
    EXPECT_TRUE(String().PseudoLocalized().IsEmpty());
}

}  // namespace
