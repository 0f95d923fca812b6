// The framework string's message formats (the insert grammar each platform's half expands),
// escapes and Base64, on each platform's half.
#include <gtest/gtest.h>

#include <string>

#include "sui/core/CorePlatform.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"
#include "tests/sui/core/CoreTestSupport.h"
#include "tests/support/PythonReference.h"

namespace {

using coretest::Text;
using coretest::Utf8;
using SuiFormatTest = coretest::CoreTest;

// Each insert is %n!spec!, where spec is a printf conversion applied to the typed argument: 255
// with 08X gives 000000FF, .2u pads 7 to 07, and I64u takes a 64-bit value. Arguments may be
// integers, char16_t texts or SuiString, and inserts may use them in any order.
TEST_F(SuiFormatTest, MessageFormatsWithTypedArguments) {
    SuiString s;
    ASSERT_TRUE(s.Format(u"0x%1!08X!", 255));
    EXPECT_EQ(Text(s), u"0x000000FF");
    ASSERT_TRUE(s.Format(u"%1!.2u!", 7u));
    EXPECT_EQ(Text(s), u"07");
    ASSERT_TRUE(s.Format(u"%2 has %1!d! item%3", -2, u"Cart", SuiString(u"s")));
    EXPECT_EQ(Text(s), u"Cart has -2 items");
    ASSERT_TRUE(s.Format(u"#%1!.2X!%2!.2X!%3!.2X!", 1, 2, 3));
    EXPECT_EQ(Text(s), u"#010203");
    ASSERT_TRUE(s.Format(u"%1!I64u! bytes", uint64_t{5000000000}));
    EXPECT_EQ(Text(s), u"5000000000 bytes");
    // An int64 of -1 passes a 32-bit conversion because it fits, and prints its 32-bit pattern.
    ASSERT_TRUE(s.Format(u"%1!x!", int64_t{-1}));
    EXPECT_EQ(Text(s), u"ffffffff") << "a 64-bit value that fits 32 bits";
    // %% writes one percent sign and %n a CR LF.
    ASSERT_TRUE(s.Format(u"100%% done%n"));
    EXPECT_EQ(Text(s), u"100% done\r\n");
    ASSERT_TRUE(s.Format(u""));
    EXPECT_TRUE(s.IsEmpty());
    ASSERT_TRUE(s.Assign(u"start "));
    ASSERT_TRUE(s.AppendFormat(u"%1!d!", 42));
    EXPECT_EQ(Text(s), u"start 42");
}

// Every format gets the arguments 7, "ab" and 5000000000. Any failure returns false, sets
// kSuiErrorInvalidParameter and empties the string. The string starts as "old" and the last error
// at 0, so neither result can be left over from before.
TEST_F(SuiFormatTest, FormatsThatDoNotFitTheirArgumentsFail) {
    struct Case {
        const char16_t* format;
        bool ok;
    } cases[] = {
        {u"%1 %2", false},       // an insert beyond the arguments
        {u"%1!s!", false},       // a text conversion of a number
        {u"%2!d!", false},       // a number conversion of a text
        {u"%1!f!", false},       // no floating point
        {u"%1!*d!", false},      // no width from the arguments
        {u"%1!d", false},        // no closing mark
        {u"%1!0nd!", false},     // 'n' never reaches the formatter
        {u"%1!?6d!", false},     // nor any other stray character
        {u"%3!u!", false},       // 5000000000 does not fit 32 bits
        {u"%3!I64u!", true},
        {u"%1!5d!|%2!-3s!|", true},
    };
    for (const Case& c : cases) {
        SuiString s(u"old");
        SuiSetLastError(0);
        EXPECT_EQ(s.Format(c.format, 7, u"ab", uint64_t{5000000000}), c.ok) << Utf8(c.format);
        if (!c.ok) {
            EXPECT_EQ(SuiGetLastError(), kSuiErrorInvalidParameter) << Utf8(c.format);
            EXPECT_TRUE(s.IsEmpty()) << Utf8(c.format);
        }
    }
    SuiString s;
    // Width 5 right-aligns the number, and -3 left-aligns the text.
    ASSERT_TRUE(s.Format(u"%1!5d!|%2!-3s!|", 7, u"ab"));
    EXPECT_EQ(Text(s), u"    7|ab |");
}

TEST_F(SuiFormatTest, EscapesAndTheirReverses) {
    struct Case {
        bool (SuiString::*operation)();
        const char16_t* input;
        const char16_t* output;  // null: fails and empties the string
    } cases[] = {
        {&SuiString::XmlEscape, u"a\tb", u"a\tb"},
        {&SuiString::XmlEscape, u"<\"'\u00A0\r\n&>", u"&lt;&quot;&apos;&#160;&#13;&#10;&amp;&gt;"},
        {&SuiString::XmlUnescape, u"&#x41;&#66;&lt;", u"AB<"},
        {&SuiString::XmlUnescape, u"&#x1F600;", u"\U0001F600"},
        {&SuiString::XmlUnescape, u"&nbsp;", nullptr},
        {&SuiString::XmlUnescape, u"&#65", nullptr},
        {&SuiString::XmlUnescape, u"&#0;", nullptr},
        {&SuiString::XmlUnescape, u"&#99999999999;", nullptr},
        {&SuiString::UrlEncode, u"a b/~", u"a+b%2F%7E"},
        {&SuiString::UrlEncode, u"\u20AC\u00E9", u"%u20AC\u00E9"},
        {&SuiString::UrlDecode, u"%41%u0042+", u"AB "},
        {&SuiString::UrlDecode, u"%4", nullptr},
        {&SuiString::UrlDecode, u"%00", nullptr},
        {&SuiString::UrlDecode, u"%u12G4", nullptr},
        {&SuiString::CEscape, u"\a", u"\\a"},
        {&SuiString::CEscape, u"\"'\\\t", u"\\\"\\'\\\\\\t"},
        {&SuiString::CUnescape, u"\\x41\\102\\n\\q\\\\", u"AB\nq\\"},
        {&SuiString::CUnescape, u"\\x", nullptr},
        {&SuiString::CUnescape, u"\\0", nullptr},
        {&SuiString::RcEscape, u"\"\\\n", u"\"\"\\\\\\n"},
        {&SuiString::RcUnescape, u"\\101\"\"\\t", u"A\"\t"},
        {&SuiString::RcUnescape, u"\\1", nullptr},
        {&SuiString::RcUnescape, u"a\"b", nullptr},
        {&SuiString::RcUnescape, u"\\000", nullptr},
        {&SuiString::EscapeAmpersands, u"Save & Exit", u"Save && Exit"},
        {&SuiString::RemoveMnemonicMarkers, u"&&Save &As", u"&Save As"},
        {&SuiString::RemoveMnemonicMarkers, u"end&", u"end"},
        {&SuiString::PseudoLocalize, u"Cancel", u"[\u00C7\u00E1\u00F1\u00E7\u00E8l##]"},
        {&SuiString::PseudoLocalize, u"OK", u"[\u00D2K##]"},
        {&SuiString::PseudoLocalize, u"1234", u"[1234]"},
        {&SuiString::PseudoLocalize, u"", u""},
    };
    // CUnescape reads \x hex and octal, so \102 is B. It keeps the letter of an unknown escape and
    // refuses \x with no digits and \0. RcUnescape reads \101 as A and a doubled quote as one, and
    // refuses a lone quote, \1 and \000. RemoveMnemonicMarkers keeps one & of each pair and drops
    // single and trailing ones. PseudoLocalize leaves "1234" bracketed without filler.
    for (const Case& c : cases) {
        SuiString s(c.input);
        SuiSetLastError(0);
        bool ok = (s.*c.operation)();
        EXPECT_EQ(ok, c.output != nullptr) << Utf8(c.input);
        EXPECT_EQ(Text(s), c.output ? c.output : u"") << Utf8(c.input);
        if (!c.output) {
            EXPECT_EQ(SuiGetLastError(), kSuiErrorInvalidParameter);
        }
    }
    // Filler of a longer text: a space wherever the result index is a multiple of 5.
    SuiString long_(u"abcdefghijklmno");
    ASSERT_TRUE(long_.PseudoLocalize());
    EXPECT_EQ(Text(long_).substr(16), u"#### ]");
}

TEST_F(SuiFormatTest, Base64MatchesPythonAndBreaksLines) {
    SuiString s;
    ASSERT_TRUE(s.AssignBase64("abc", 3));
    EXPECT_EQ(Text(s), u"YWJj");
    // Each byte is i * 37 truncated to a char, the same values as (i * 37) % 256 in the Python
    // script.
    std::string bytes(60, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37);
    ASSERT_TRUE(s.AssignBase64(bytes.data(), 57));
    // 57 bytes make 19 three-byte groups of four characters each: 76 characters, exactly one line.
    EXPECT_EQ(s.GetLength(), 76) << "19 groups fill one line";
    ASSERT_TRUE(s.AssignBase64(bytes.data(), 60));
    // 60 bytes need one more group, written after a CR LF break.
    EXPECT_EQ(s.GetLength(), 76 + 2 + 4);
    EXPECT_EQ(s.GetAt(76), u'\r');
    // Python's encodebytes breaks after every 76 characters and after the last line. Its newlines
    // are replaced by | so they are not confused with print's own newline, which is dropped. The |
    // marks then become CR LF. When Python cannot run, the comparison is skipped.
    auto python = testsupport::RunPython(
        "import base64\nprint(base64.encodebytes(bytes((i * 37) % 256 for i in range(60))).decode().replace('\\n', '|'))\n");
    if (python) {
        std::u16string expected;
        for (char c : *python) {
            if (c == '|') expected += u"\r\n";
            else if (c != '\n') expected.push_back(static_cast<char16_t>(c));
        }
        expected.resize(expected.size() - 2);  // no break after the last line
        EXPECT_EQ(Text(s), expected);
    }
    // A length of 1 << 29 is refused with the invalid-parameter error, and so is a negative
    // length; null data yields an empty string.
    EXPECT_FALSE(s.AssignBase64(bytes.data(), 1 << 29));
    EXPECT_EQ(SuiGetLastError(), kSuiErrorInvalidParameter);
    EXPECT_FALSE(s.AssignBase64(bytes.data(), -1));
    ASSERT_TRUE(s.AssignBase64(nullptr, 5));
    EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
