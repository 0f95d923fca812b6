// Network names as bytes and as text: every byte string has one text that gives the same bytes
// back (bytes that are not text, or not a character a String may hold, stand for themselves as
// U+EF00 + the byte), and the stored profile name keeps only what a profile document carries.
#include "sxi/core/net/WLanSsid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Sxi::String;
using namespace Sxi::Networking;

std::u16string Units(const String& text) { return std::u16string(text.Units(), static_cast<size_t>(text.Length())); }

TEST(WLanSsid, BytesReadAsTheirTextAndComeBackTheSame) {
    const struct {
        std::string bytes;
        std::u16string text;
    } kCases[] = {
        {"Home", u"Home"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\t\x01\x7F", u"\t\u0001\u007F"},
        // Not text: each byte that begins no well-formed character stands alone.
        {"\xC3(", u"\xEFC3("},
        {"\xE2\x82" "A", u"\xEFE2\xEF82" "A"},
        {"\xED\xA0\x80", u"\xEFED\xEFA0\xEF80"},         // an encoded surrogate
        {"\xC0\xAF", u"\xEFC0\xEFAF"},                   // an overlong form
        {"\xF4\x90\x80\x80", u"\xEFF4\xEF90\xEF80\xEF80"},  // past U+10FFFF
        {"\xFF", u"\xEFFF"},
        // Characters a String does not hold, and those of the block that stands for bytes.
        {std::string("\x00" "a", 2), u"\xEF00" "a"},
        {"\xEF\xBF\xBE", u"\xEFEF\xEFBF\xEFBE"},         // U+FFFE
        {"\xEE\xBC\x80", u"\xEFEE\xEFBC\xEF80"},         // U+EF00
        {"\xEE\xBB\xBF", u"\uEEFF"},                     // U+EEFF, just below the block
    };
    for (const auto& c : kCases) {
        String text = SsidFromBytes(c.bytes);
        EXPECT_EQ(Units(text), c.text) << c.bytes;
        EXPECT_EQ(SsidBytes(text), c.bytes) << c.bytes;
    }
    EXPECT_TRUE(SsidFromBytes(std::string()).IsEmpty());
}

TEST(WLanSsid, RandomBytesSurviveTheTripThroughText) {
    std::mt19937 random(49);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 33, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random() % 256);
        String text = SsidFromBytes(bytes);
        ASSERT_EQ(SsidBytes(text), bytes);
        ASSERT_TRUE(SsidFromBytes(SsidBytes(text)) == text);
    }
}

TEST(WLanSsid, TheStoredNameKeepsWhatADocumentCarries) {
    const struct {
        std::u16string ssid, name;
    } kCases[] = {
        {u"Home", u"Home"},
        {u"Tab\tNew\nLine \U0001F600", u"Tab\tNew\nLine \U0001F600"},
        {u"Line\r\nTwo\u0001", u"Line\uFFFD\nTwo\uFFFD"},
        {u"\xEFC3(\xEF00", u"\uFFFD(\uFFFD"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(Units(ProfileNameOfSsid(String(c.ssid.data(), static_cast<int32_t>(c.ssid.size())))), c.name);
    }
}

}  // namespace
