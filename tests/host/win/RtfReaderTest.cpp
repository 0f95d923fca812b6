// The RTF reader of the rich-edit stand-in: what each part of the subset yields, and broken input.
#include <gtest/gtest.h>

#include <string>

#include "host/win/rtfreader.h"

namespace {

using hostwin::ReadRtf;
using hostwin::RichFormat;
using hostwin::RtfResult;

// Joins the text of every run and drops the formats, so the text cases pass however the reader
// splits text into runs.
std::u16string AllText(const RtfResult& result) {
    std::u16string text;
    for (const auto& run : result.runs) text += run.text;
    return text;
}

TEST(WinRtfReader, TextOfEachConstruct) {
    // The space after a control word is its delimiter, so \rdblquote followed by two spaces puts
    // just one space in the text.
    struct Case {
        const char* rtf;
        std::u16string text;
    } cases[] = {
        {"{\\rtf1 plain}", u"plain"},
        {"{\\rtf1 a\\par b\\line c\\tab d}", u"a\rb\vc\td"},
        {"{\\rtf1 \\\\ \\{ \\} \\~x\\-y}", u"\\ { } \u00A0xy"},
        {"{\\rtf1 caf\\'e9 \\'80}", u"caf\u00E9 \u20AC"},
        {"{\\rtf1 \\u8364?x}", u"\u20ACx"},                 // the substitute is skipped
        {"{\\rtf1 \\uc2\\u-10179\\'3f\\'3f\\u-8694 ?? !}", u"\xD83D\xDE0A !"},  // negative values, two substitutes
        {"{\\rtf1\\uc0 \\u233 e}", u"\u00E9e"},
        {"{\\rtf1 {\\*\\generator Writer;}{\\info{\\title T}}shown}", u"shown"},
        {"{\\rtf1 {\\*\\unknowndest {nested {deeper}} x}after}", u"after"},
        {"{\\rtf1{\\fonttbl{\\f0\\fswiss Tahoma;}{\\f1 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;}text}", u"text"},
        {"{\\rtf1 {\\stylesheet{\\s0 Normal;}}{\\pict\\pngblip 89504e47}body}", u"body"},
        {"{\\rtf1 x\\unknownword42 y}", u"xy"},
        {"{\\rtf1 a\r\nb}", u"ab"},
        {"  \r\n{\\rtf1 lead}", u"lead"},
        {"{\\rtf1 \\ldblquote q\\rdblquote  \\emdash}", u"\u201Cq\u201D \u2014"},
    };
    for (const Case& c : cases) {
        // An empty RichFormat is the base, because these cases check only the text.
        RtfResult result = ReadRtf(c.rtf, RichFormat{});
        // An empty error string is how the reader reports success.
        EXPECT_EQ(result.error, "") << c.rtf;
        EXPECT_EQ(AllText(result), c.text) << c.rtf;
    }
}

TEST(WinRtfReader, FormatsFollowGroupsAndTables) {
    // The base supplies what the document never sets: the colour stays 0x123456 wherever no valid
    // \cf applies, while \f0 replaces the face before any text.
    RichFormat base;
    base.face = u"Base";
    base.colour = 0x123456;
    RtfResult result = ReadRtf(
        "{\\rtf1{\\fonttbl{\\f0 Tahoma;}{\\f1\\fmodern Courier New;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\f0\\fs20 n {\\b b {\\i bi} b}{\\ul u\\ulnone n}{\\cf1\\f1 red}\\cf9 auto \\b bold\\b0 plain}",
        base);
    ASSERT_EQ(result.error, "");
    struct Expect {
        std::u16string text;
        bool bold, italic, underline;
        std::u16string face;
        COLORREF colour;
    } expected[] = {
        {u"n ", false, false, false, u"Tahoma", 0x123456},  {u"b ", true, false, false, u"Tahoma", 0x123456},
        {u"bi", true, true, false, u"Tahoma", 0x123456},    {u" b", true, false, false, u"Tahoma", 0x123456},
        {u"u", false, false, true, u"Tahoma", 0x123456},    {u"n", false, false, false, u"Tahoma", 0x123456},
        {u"red", false, false, false, u"Courier New", 0x0000FF}, {u"auto ", false, false, false, u"Tahoma", 0x123456},
        {u"bold", true, false, false, u"Tahoma", 0x123456}, {u"plain", false, false, false, u"Tahoma", 0x123456},
    };
    ASSERT_EQ(result.runs.size(), std::size(expected));
    for (size_t i = 0; i < result.runs.size(); ++i) {
        const auto& run = result.runs[i];
        EXPECT_EQ(run.text, expected[i].text) << i;
        EXPECT_EQ(run.format.weight >= 700, expected[i].bold) << i;
        EXPECT_EQ(run.format.italic, expected[i].italic) << i;
        EXPECT_EQ(run.format.underline, expected[i].underline) << i;
        EXPECT_EQ(run.format.face, expected[i].face) << i;
        // \cf1 is the first real colortbl entry, red 255, stored as COLORREF 0x0000FF because red
        // sits in the low byte. \cf9 lies past the table and falls back to the base colour.
        EXPECT_EQ(run.format.colour, expected[i].colour) << i;
        // \fs counts half-points, so \fs20 is 10 points; at 20 twips each that gives 200 twips for
        // every run.
        EXPECT_EQ(run.format.heightTwips, 200) << i;
    }
}

// On each failure the runs read before the break are kept and the error names the reason. Text
// after the final closing brace is ignored without error, and out-of-range numbers are clamped
// rather than rejected.
TEST(WinRtfReader, BrokenInputKeepsWhatWasReadAndSaysWhy) {
    struct Case {
        std::string rtf;
        std::u16string text;
        const char* error;  // a part of the message
    } cases[] = {
        {"not rtf at all", u"", "not RTF"},
        {"", u"", "not RTF"},
        {"{\\rtf1 open {\\b still", u"open still", "never closed"},
        {"{\\rtf1 x}}", u"x", ""},                     // after the document nothing is read
        {"{\\rtf1 x\\fs12345678901 y}", u"x", "10 digits"},
        {"{\\rtf1 cut\\", u"cut", "cut short"},
        {"{\\rtf1 cut\\'4", u"cut", "cut short"},
        {"{\\rtf1 bad\\'zz}", u"bad", "hexadecimal"},
        {std::string("{\\rtf1 ") + std::string(300, '{') + "deep", u"", "deeper than 200"},
        {"{\\rtf1 \\u99999999 \\fs-2147483648 \\cf-5 ok}", u"\xE0FF" u"ok", ""},  // clamped, never wrong-sized
    };
    for (const Case& c : cases) {
        RtfResult result = ReadRtf(c.rtf, RichFormat{});
        EXPECT_EQ(AllText(result), c.text) << c.rtf.substr(0, 40);
        // Messages are matched by substring, so only the quoted part is fixed.
        if (*c.error) EXPECT_NE(result.error.find(c.error), std::string::npos) << c.rtf.substr(0, 40) << ": " << result.error;
        else EXPECT_EQ(result.error, "") << c.rtf.substr(0, 40);
    }
    // A closing brace with no document before it must give some error; the wording is not checked.
    EXPECT_NE(ReadRtf("}", RichFormat{}).error, "");
}

}  // namespace
