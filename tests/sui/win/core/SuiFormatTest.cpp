#include <gtest/gtest.h>

#include <string>

#include "sui/win/core/SuiFormat.h"
#include "sui/win/core/SuiString.h"
#include "sui/win/core/SuiText.h"
#include "tests/support/PythonReference.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::Text;
using suitest::Utf8;
using SuiFormatTest = suitest::FrameworkTest;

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
    ASSERT_TRUE(s.Format(u"%1!x!", int64_t{-1}));
    EXPECT_EQ(Text(s), u"ffffffff") << "a 64-bit value that fits 32 bits";
    ASSERT_TRUE(s.Format(u"100%% done%n"));
    EXPECT_EQ(Text(s), u"100% done\r\n");
    ASSERT_TRUE(s.Format(u""));
    EXPECT_TRUE(s.IsEmpty());
    ASSERT_TRUE(s.Assign(u"start "));
    ASSERT_TRUE(s.AppendFormat(u"%1!d!", 42));
    EXPECT_EQ(Text(s), u"start 42");
}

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
        SetLastError(0);
        EXPECT_EQ(s.Format(c.format, 7, u"ab", uint64_t{5000000000}), c.ok) << Utf8(c.format);
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << Utf8(c.format);
            EXPECT_TRUE(s.IsEmpty()) << Utf8(c.format);
        }
    }
    SuiString s;
    ASSERT_TRUE(s.Format(u"%1!5d!|%2!-3s!|", 7, u"ab"));
    EXPECT_EQ(Text(s), u"    7|ab |");
}

TEST_F(SuiFormatTest, ByteCountsInEnglishAndGerman) {
    struct Case {
        LCID locale;
        uint64_t count;
        const char16_t* expected;
    } cases[] = {
        {0x0409, 1023, u"1,023 bytes"},  {0x0409, 1024, u"1 KB"},       {0x0409, 1536, u"1.50 KB"},
        {0x0409, 10752, u"10.5 KB"},     {0x0409, 102400, u"100 KB"},   {0x0409, 1048576, u"1 MB"},
        {0x0409, 1025, u"1 KB"},         {0x0409, 5ull << 30, u"5 GB"}, {0x0409, 5ull << 40, u"5120 GB"},
        {0x0409, 1080, u"1.05 KB"},      {0x0409, 0, u"0 bytes"},
        {0x0407, 1023, u"1.023 bytes"},  {0x0407, 1536, u"1,50 KB"},    {0x0407, 10752, u"10,5 KB"},
        {0x0407, 3ull << 29, u"1,50 GB"},
    };
    for (const Case& c : cases) {
        SuiString s;
        ASSERT_TRUE(s.FormatByteCount(c.locale, c.count)) << c.count;
        EXPECT_EQ(Text(s), c.expected) << c.count << " in " << c.locale;
    }
    SuiString s;
    ASSERT_TRUE(s.FormatByteCount(0x0409, 5, u"##=#"));
    EXPECT_EQ(Text(s), u"#=5");
}

TEST_F(SuiFormatTest, IntegersDatesAndGuids) {
    UINT grouping = 0;
    struct Case {
        const char16_t* text;
        bool ok;
        UINT grouping;
    } groupings[] = {{u"3;0", true, 3}, {u"3;2;0", true, 32}, {u"3", true, 30}, {u"3;2", true, 320}, {u"", true, 0}, {u"3;x", false, 0}};
    for (const Case& c : groupings) {
        EXPECT_EQ(ParseLocaleGrouping(c.text, &grouping), c.ok) << Utf8(c.text);
        if (c.ok) {
            EXPECT_EQ(grouping, c.grouping) << Utf8(c.text);
        }
    }
    SuiString s;
    ASSERT_TRUE(s.FormatGroupedInteger(0x0409, -1234567));
    EXPECT_EQ(Text(s), u"-1,234,567");
    ASSERT_TRUE(s.FormatInteger(false, 0x0409, -1234567));
    EXPECT_EQ(Text(s), u"-1234567");
    ASSERT_TRUE(s.FormatGroupedInteger(0x0439, 12345678));  // hi-IN groups 3;2;0
    EXPECT_EQ(Text(s), u"1,23,45,678");

    ASSERT_TRUE(s.FormatIso8601(SYSTEMTIME{2012, 2, 3, 29, 13, 5, 9, 500}));
    EXPECT_EQ(Text(s), u"2012-02-29T13:05:09");
    EXPECT_FALSE(s.FormatIso8601(SYSTEMTIME{1600, 1, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.FormatIso8601(SYSTEMTIME{2012, 1, 0, 1, 24, 0, 0, 0}));

    GUID guid{0x0123ABCD, 0x4567, 0x89EF, {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17}};
    ASSERT_TRUE(s.FormatGuid(&guid));
    EXPECT_EQ(Text(s), u"{0123ABCD-4567-89EF-A0B1-C2D3E4F50617}");
    EXPECT_FALSE(s.FormatGuid(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    SYSTEMTIME date{2012, 5, 2, 1, 10, 30, 0, 0};
    ASSERT_TRUE(s.FormatDate(0x0407, 0, &date, u"dd.MM.yyyy"));
    EXPECT_EQ(Text(s), u"01.05.2012");
    ASSERT_TRUE(s.FormatSystemMessage(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Text(s), u"Access is denied.\r\n");
    EXPECT_FALSE(s.FormatSystemMessage(0xDEAD));
    EXPECT_TRUE(s.IsEmpty());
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
    for (const Case& c : cases) {
        SuiString s(c.input);
        SetLastError(0);
        bool ok = (s.*c.operation)();
        EXPECT_EQ(ok, c.output != nullptr) << Utf8(c.input);
        EXPECT_EQ(Text(s), c.output ? c.output : u"") << Utf8(c.input);
        if (!c.output) {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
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
    std::string bytes(60, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37);
    ASSERT_TRUE(s.AssignBase64(bytes.data(), 57));
    EXPECT_EQ(s.GetLength(), 76) << "19 groups fill one line";
    ASSERT_TRUE(s.AssignBase64(bytes.data(), 60));
    EXPECT_EQ(s.GetLength(), 76 + 2 + 4);
    EXPECT_EQ(s.GetAt(76), u'\r');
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
    EXPECT_FALSE(s.AssignBase64(bytes.data(), 1 << 29));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(s.AssignBase64(bytes.data(), -1));
    ASSERT_TRUE(s.AssignBase64(nullptr, 5));
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(SuiFormatTest, PathOperations) {
    SuiString s(u"C:\\Program Files\\App");
    ASSERT_TRUE(s.AppendPath(u"..\\Other\\setup.exe"));
    EXPECT_EQ(Text(s), u"C:\\Program Files\\Other\\setup.exe");
    ASSERT_TRUE(s.RenameExtension(u".log"));
    EXPECT_EQ(Text(s), u"C:\\Program Files\\Other\\setup.log");
    EXPECT_FALSE(s.RenameExtension(u"log"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(s.QuoteSpaces());
    EXPECT_EQ(Text(s), u"\"C:\\Program Files\\Other\\setup.log\"");
    ASSERT_TRUE(s.Unquote());
    ASSERT_TRUE(s.RemoveFileSpec());
    EXPECT_EQ(Text(s), u"C:\\Program Files\\Other");
    ASSERT_TRUE(s.AddBackslash());
    EXPECT_EQ(Text(s), u"C:\\Program Files\\Other\\");
    ASSERT_TRUE(s.RemoveBackslash());
    ASSERT_TRUE(s.StripToRoot());
    EXPECT_EQ(Text(s), u"C:\\");
    ASSERT_TRUE(s.CombinePath(u"C:\\a", u"b.txt"));
    ASSERT_TRUE(s.StripPath());
    EXPECT_EQ(Text(s), u"b.txt");
    ASSERT_TRUE(s.RemoveExtension());
    ASSERT_TRUE(s.AddExtension(u".ini"));
    EXPECT_EQ(Text(s), u"b.ini");
    SuiString empty;
    EXPECT_TRUE(empty.AddExtension(u"bad"));
    EXPECT_TRUE(empty.IsEmpty()) << "an empty string succeeds unchanged";

    SuiString tooLong;
    tooLong.AppendRepeated(u'x', MAX_PATH);
    SuiString copy(tooLong);
    EXPECT_FALSE(copy.AppendPath(u"y"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(copy.IsEmpty());
    copy = tooLong;
    EXPECT_FALSE(copy.AddBackslash());
    copy = tooLong;
    EXPECT_FALSE(copy.QuoteSpaces());
    copy = tooLong;
    copy.Append(u".txt");
    ASSERT_TRUE(copy.RemoveExtension()) << "the in-place ones take any length";
    EXPECT_EQ(copy.GetLength(), MAX_PATH);
    SuiString dotted(u"a.b");
    dotted.AppendRepeated(u'c', 300);
    ASSERT_TRUE(dotted.RenameExtension(u".z")) << "cut to 259 characters, then renamed";
    EXPECT_EQ(Text(dotted), u"a.z");

    ASSERT_TRUE(s.AssignWindowsDirectory());
    EXPECT_EQ(Text(s), u"C:\\Windows");
    ASSERT_TRUE(s.AssignSystemDirectory());
    EXPECT_EQ(Text(s), u"C:\\Windows\\system32");
    ASSERT_TRUE(s.AssignExecutablePath());
    SuiString folder;
    ASSERT_TRUE(folder.AssignExecutableFolder());
    EXPECT_TRUE(s.StartsWith(folder.c_str()));
    ASSERT_TRUE(s.AssignTempPath());
    EXPECT_TRUE(s.EndsWith(u"\\"));
    ASSERT_TRUE(s.Assign(u"C:\\Windows"));
    ASSERT_TRUE(s.ToShortPath());
    ASSERT_TRUE(s.Assign(u"C:\\missing\\file"));
    EXPECT_FALSE(s.ToShortPath());
    EXPECT_EQ(Text(s), u"C:\\missing\\file") << "kept on failure";
    machine->failures().Fail("GetSystemDirectoryW", ERROR_ACCESS_DENIED, 1);
    EXPECT_FALSE(s.AssignSystemDirectory());
    EXPECT_TRUE(s.IsEmpty());
}

}  // namespace
