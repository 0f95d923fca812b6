// The percent-encoding of metric values and the HTML text with break opportunities.
#include "setup/engine/WebText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/setup/engine/support/TestApplication.h"
#include "tests/support/PythonReference.h"

namespace {

using setuptest::Utf8;

Sxi::String Text(const char* utf8) { return Sxi::String::FromUtf8(utf8); }

TEST(UrlEncode, OnlyAsciiLettersAndDigitsStayAndEveryOtherCharacterIsItsUtf8Bytes) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"abcXYZ0189", "abcXYZ0189"},
        {"a b&c", "a%20b%26c"},
        {"1.2.3", "1%2E2%2E3"},  // a firmware version
        {"-._~", "%2D%2E%5F%7E"},  // the rest of the unreserved set, escaped all the same
        {":/?#[]@", "%3A%2F%3F%23%5B%5D%40"},
        {"!$&'()*+,;=", "%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
        {"%25", "%2525"},
        {"\t\r\n\x7F", "%09%0D%0A%7F"},
        {"Z\xC3\xBCrich", "Z%C3%BCrich"},                // U+00FC
        {"\xE2\x82\xAC", "%E2%82%AC"},                   // U+20AC
        {"\xF0\x9F\x98\x80", "%F0%9F%98%80"},            // U+1F600, a surrogate pair
        {"\xEF\xBF\xBD", "%EF%BF%BD"},                   // U+FFFD
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(Utf8(UrlEncode(Text(text))), encoded) << text;
}

TEST(UrlEncode, AgreesWithPythonsQuoteBesidesTheFourUnreservedMarks) {
    // urllib.parse.quote with nothing safe keeps the letters, digits and "-._~" and escapes the
    // UTF-8 bytes of everything else; the metrics escape those four marks as well.
    std::string characters;
    for (int c = 1; c < 0x80; ++c) characters += static_cast<char>(c);
    characters += "\xC2\xA0\xC3\xA9\xC3\xBF\xC4\x80\xE0\xA4\x85\xE4\xB8\xAD\xEF\xBC\xA1\xF0\x90\x80\x80\xF0\x9F\x98\x80";
    std::string hex;
    for (unsigned char byte : characters) {
        static const char digits[] = "0123456789abcdef";
        hex += {digits[byte >> 4], digits[byte & 15]};
    }
    const auto output = testsupport::RunPython(
        "import urllib.parse\n"
        "text = bytes.fromhex('" + hex + "').decode('utf-8')\n"
        "for c in text:\n"
        "    print(urllib.parse.quote(c, safe='').replace('-', '%2D').replace('.', '%2E')"
        ".replace('_', '%5F').replace('~', '%7E'))\n");
    if (!output) GTEST_SKIP() << "python3 is not available";
    std::istringstream lines(*output);
    const Sxi::String all = Sxi::String::FromUtf8(characters.c_str());
    int32_t compared = 0;
    for (int32_t i = 0; i < all.Length(); ++i) {
        if (all.At(i) >= 0xDC00 && all.At(i) <= 0xDFFF) continue;  // the second half of a pair
        std::string expected;
        std::getline(lines, expected);
        const Sxi::String character = Sxi::String::FromCodePoint(all.CodePointAt(i));
        EXPECT_EQ(Utf8(UrlEncode(character)), expected) << "U+" << std::hex << all.CodePointAt(i);
        ++compared;
    }
    EXPECT_EQ(compared, 127 + 9);
}

TEST(MakeBreakableHtml, EscapesSpacesAndBreaksRunsLongerThanTheLimit) {
    struct Case {
        const char* text;
        int32_t maxRun;
        const char* html;
    };
    const Case cases[] = {
        {"", 4, ""},
        {"a&b<c>\"d'e", 0, "a&amp;b&lt;c&gt;&quot;d&#39;e"},
        {"a  b   c ", 0, "a &nbsp;b &nbsp;&nbsp;c "},  // the first space of a run stays a space
        {"abcdefgh", 3, "abc<wbr/>def<wbr/>gh"},
        {"abcdef", 6, "abcdef"},        // a limit not below the length breaks nothing
        {"abcdef", -2, "abcdef"},       // nor does one below 1
        {"ab cdefg", 3, "ab cde<wbr/>fg"},  // a space starts a new run
        {"abcd efgh", 3, "abc<wbr/>d efg<wbr/>h"},
        {"&&&&", 2, "&amp;&amp;<wbr/>&amp;&amp;"},  // a reference is one character
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 2,
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x80<wbr/>\xF0\x9F\x98\x80"},  // pairs are never split
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8(MakeBreakableHtml(Text(c.text), c.maxRun)), c.html) << c.text;
}

}  // namespace
