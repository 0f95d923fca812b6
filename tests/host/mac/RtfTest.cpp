// RTF documents read into attributed strings: each control word of the subset, the tables, Unicode
// with its fallback, skipped destinations, and refusal of damaged or oversized documents (nil,
// never a part of them).
#include <gtest/gtest.h>

#include "host/mac/NSAttributedStringRTF.h"

#include <cstdio>
#include <string>

#include "host/mac/NSColor.h"
#include "host/mac/NSFont.h"
#include "tests/host/mac/MacTest.h"

namespace {

// Each run as "text[family size b i u #rrggbb]", runs joined by "|"; text in UTF-8 with "\n" as "¶"
// and U+2028 as "↵".
std::string RtfTestDescribe(const NSAttributedString* text) {
    // Walks the string run by run: attributesAtIndex reports each run's range and at jumps to its
    // end, so each run is described once and the runs are joined with "|".
    std::string out;
    NSUInteger at = 0;
    while (at < text->length()) {
        NSRange range;
        NSDictionary* attributes = text->attributesAtIndex(at, &range);
        // Each UTF-16 unit is converted on its own; paragraph and line separators get their
        // markers so a run stays on one line.
        std::u16string units = text->Units().substr(range.location, range.length);
        std::string shown;
        for (char16_t c : units) {
            if (c == u'\n') shown += "¶";
            else if (c == u'\u2028') shown += "↵";
            else shown += hostmac::Utf8(NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(&c), 1));
        }
        auto* font = static_cast<NSFont*>(attributes->objectForKey(NSFontAttributeName));
        auto* colour = static_cast<NSColor*>(attributes->objectForKey(NSForegroundColorAttributeName));
        char format[96];
        // A font weight of 9 or more shows as " b"; a missing font shows as "-" with size 0.
        // Example: "Bold" under \b gives "Bold[Helvetica 12 b]".
        snprintf(format, sizeof format, "[%s %g%s%s%s", font ? hostmac::Utf8(font->familyName()).c_str() : "-",
                 font ? font->pointSize() : 0.0, font && font->Weight() >= 9 ? " b" : "", font && font->Italic() ? " i" : "",
                 attributes->objectForKey(NSUnderlineStyleAttributeName) ? " u" : "");
        out += (out.empty() ? "" : "|") + shown + format;
        if (colour) {
            char hex[16];
            // Components from 0 to 1 are scaled to 0-255 and rounded: green 128/255 scales to
            // 128.0, plus 0.5 truncates to 128, printed "80".
            snprintf(hex, sizeof hex, " #%02x%02x%02x", static_cast<int>(colour->redComponent() * 255 + 0.5),
                     static_cast<int>(colour->greenComponent() * 255 + 0.5), static_cast<int>(colour->blueComponent() * 255 + 0.5));
            out += hex;
        }
        out += "]";
        at = NSMaxRange(range);
    }
    return out;
}

class MacRtf : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        // A pool per test, drained in TearDown, so the objects the reader autoreleases go with
        // each test.
        pool = NSAutoreleasePool::alloc()->init();
    }
    void TearDown() override { pool->drain(); }
    NSAutoreleasePool* pool = nullptr;
};

TEST_F(MacRtf, ReadsTheSubsetIntoRuns) {
    // Font 0 is Helvetica and font 1 Times; the colour table's first entry is empty (automatic
    // colour), entry 1 is red and entry 2 is 0/128/255.
    const std::string header = "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\froman Times;}"
                               "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}";
    struct Case {
        const char* body;
        const char* expected;
    } cases[] = {
        {"Plain}", "Plain[Helvetica 12]"},
        {"\\b Bold\\b0  not}", "Bold[Helvetica 12 b]| not[Helvetica 12]"},
        {"{\\i it}back}", "it[Helvetica 12 i]|back[Helvetica 12]"},
        {"\\ul u\\ulnone n\\ul0 x}", "u[Helvetica 12 u]|nx[Helvetica 12]"},
        {"\\fs36 big\\fs20 small}", "big[Helvetica 18]|small[Helvetica 10]"},
        {"\\f1 serif\\f0 sans\\f9 unknown}", "serif[Times 12]|sansunknown[Helvetica 12]"},
        {"\\cf1 red\\cf2 blue\\cf0 auto\\cf7 none}", "red[Helvetica 12 #ff0000]|blue[Helvetica 12 #0080ff]|autonone[Helvetica 12]"},
        {"a\\par b\\line c\\tab d}", "a¶b↵c\td[Helvetica 12]"},
        {"caf\\u233 e, \\uc2\\u8364 EU!}", "café, €![Helvetica 12]"},
        {"\\u-4064 ?}", "\xEF\x80\xA0[Helvetica 12]"},  // negative: the unit 0xF020
        {"\\'e9\\'80}", "é€[Helvetica 12]"},
        {"\\{x\\}\\\\}", "{x}\\[Helvetica 12]"},
        {"\\ldblquote q\\rdblquote  \\emdash\\_x}", "“q” —‑x[Helvetica 12]"},  // typographic words, U+2011
        {"a{\\*\\generator Writer {nested}}b{\\info{\\title T}}c}", "abc[Helvetica 12]"},
        {"\\b\\i\\ul all\\plain  none}", "all[Helvetica 12 b i u]| none[Helvetica 12]"},
        {"x}trailing text after the end", "x[Helvetica 12]"},
    };
    // Each body closes the header's outer group; text after that closing brace is ignored, as the
    // last case shows.
    for (const Case& c : cases) {
        std::string document = header + c.body;
        // A null error pointer is allowed when no message is wanted.
        NSAttributedString* text = hostmac::ReadRtfDocument(document, nullptr);
        ASSERT_NE(text, nullptr) << c.body;
        EXPECT_EQ(RtfTestDescribe(text), c.expected) << c.body;
        text->release();
    }
}

TEST_F(MacRtf, RefusesDamagedAndOversizedDocumentsWhole) {
    // deepest opens the {\rtf1 group plus kRtfMaxDepth - 1 more, exactly kRtfMaxDepth levels with
    // balanced closes; tooDeep opens one more and must be refused.
    std::string deepest = "{\\rtf1 ", tooDeep = "{\\rtf1 ";
    for (int i = 1; i < hostmac::kRtfMaxDepth; ++i) deepest += "{";
    deepest += "x" + std::string(hostmac::kRtfMaxDepth - 1, '}') + "}";
    for (int i = 0; i < hostmac::kRtfMaxDepth; ++i) tooDeep += "{";
    tooDeep += "x" + std::string(hostmac::kRtfMaxDepth, '}') + "}";
    // kRtfMaxBytes letters plus the seven-byte prefix and the closing brace put the document past
    // the byte limit.
    std::string large = "{\\rtf1 " + std::string(hostmac::kRtfMaxBytes, 'a') + "}";

    NSAttributedString* ok = hostmac::ReadRtfDocument(deepest, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->Units(), u"x");
    ok->release();

    struct Case {
        std::string document;
        const char* error;
    } cases[] = {
        {tooDeep, "groups nested deeper than 64"},
        {large, "the document is larger than 1048576 bytes"},
        {"Hello", "not RTF: the document does not begin with {\\rtf"},
        {"", "not RTF: the document does not begin with {\\rtf"},
        {"{\\rtf1 text without its end", "a group is never closed"},
        {"{\\rtf1 cut \\", "an escape is cut short"},
        {"{\\rtf1 cut \\'4", "an escape is cut short"},
        {"{\\rtf1 \\'zz}", "an escape \\' without two hexadecimal digits"},
        {"{\\rtf1 \\fs12345678901 x}", "a number of more than 10 digits"},
    };
    // Each damaged document gives nullptr, never a partial string, together with the exact message
    // in error.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(hostmac::ReadRtfDocument(c.document, &error), nullptr) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(MacRtf, InitWithRtfAnswersTheTextAndTheDocumentType) {
    const std::string bytes = "{\\rtf1 Hi}";
    NSData* data = NSData::Make(bytes);
    NSDictionary* attributes = nullptr;
    // The document attributes come back through the out parameter; DocumentType names the format
    // as NSRTF.
    NSAttributedString* text = NSAttributedStringInitWithRTF(data, &attributes);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Units(), u"Hi");
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(hostmac::Utf8(static_cast<NSString*>(attributes->objectForKey(NSString::stringWithUTF8String("DocumentType")))), "NSRTF");
    text->release();
    data->release();

    NSData* bad = NSData::Make("{\\rtf1 open");
    // On failure the out parameter is reset to nullptr, although it still pointed at the earlier
    // dictionary.
    EXPECT_EQ(NSAttributedStringInitWithRTF(bad, &attributes), nullptr);
    EXPECT_EQ(attributes, nullptr);
    // Null data with no out parameter gives nullptr.
    EXPECT_EQ(NSAttributedStringInitWithRTF(nullptr, nullptr), nullptr);
    bad->release();
}

}  // namespace
