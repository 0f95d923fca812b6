/*
 * Checks the code point helpers one rule at a time. It covers which values are valid characters,
 * how a supplementary character splits into two UTF-16 units and back, and how many units a value
 * takes. It also covers digit and hex conversions, white space, the ASCII, file name and URI
 * character classes, and whether a UTF-16 run is well formed. Failures print the value in hex, so
 * the failing case can be read off directly.
 */
#include "sxi/core/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

namespace U = Sxi::Unicode;

TEST(Unicode, ValidCodePoints) {
    // Zero, both ends of the surrogate range, the 0xFDD0..0xFDEF block, the last two values of a
    // plane and the first value past 0x10FFFF must all be rejected.
    for (uint32_t bad : {0u, 0xD800u, 0xDFFFu, 0xFDD0u, 0xFDEFu, 0xFFFEu, 0xFFFFu, 0x1FFFFu, 0x10FFFEu, 0x110000u})
        EXPECT_FALSE(U::IsValidCodePoint(bad)) << std::hex << bad;
    // The neighbours just outside each rejected range are accepted: 0xFDCF and 0xFDF0 bracket the
    // block, and 0x1FFFD and 0x10FFFD sit two below a plane's end.
    for (uint32_t good : {1u, 0xFFFDu, 0xFDCFu, 0xFDF0u, 0x10000u, 0x1FFFDu, 0x10FFFDu})
        EXPECT_TRUE(U::IsValidCodePoint(good)) << std::hex << good;
}

TEST(Unicode, SurrogatePairsRoundTrip) {
    // The lowest, a middle and the highest supplementary value must each split into a high and a
    // low surrogate and combine back to the same value.
    for (uint32_t c : {0x10000u, 0x1F600u, 0x10FFFDu}) {
        uint32_t high, low;
        U::SplitSurrogates(c, high, low);
        EXPECT_TRUE(U::IsHighSurrogate(high));
        EXPECT_TRUE(U::IsLowSurrogate(low));
        EXPECT_EQ(U::CombineSurrogates(high, low), c);
    }
    EXPECT_EQ(U::Utf16Length(0x1F600), 2);
    // A surrogate has no UTF-16 encoding, so its length is 0; in the same way 0, rejected above,
    // has UTF-8 length 0.
    EXPECT_EQ(U::Utf16Length(0xD800), 0);
    // The UTF-8 length steps up at 0x80, 0x800 and 0x10000, each tested at its first value.
    EXPECT_EQ(U::Utf8Length(0x7F), 1);
    EXPECT_EQ(U::Utf8Length(0x80), 2);
    EXPECT_EQ(U::Utf8Length(0x800), 3);
    EXPECT_EQ(U::Utf8Length(0x10000), 4);
    EXPECT_EQ(U::Utf8Length(0), 0);
}

TEST(Unicode, ToUtf16WritesTheUnitsOfValidCodePointsOnly) {
    const std::pair<uint32_t, std::u16string> cases[] = {
        {0x41, u"A"},       {0xFFFD, u"\uFFFD"}, {0x10000, u"\U00010000"}, {0x1F600, u"\U0001F600"},
        {0x10FFFD, u"\U0010FFFD"}, {0, u""}, {0xDC00, u""}, {0xFFFF, u""}, {0x110000, u""},
    };
    for (const auto& [c, expected] : cases) {
        // Both slots start as 'x' so the test can see which ones ToUtf16 wrote; an invalid value
        // must return 0 and write nothing.
        char16_t units[2] = {u'x', u'x'};
        int count = U::ToUtf16(c, units);
        EXPECT_EQ(std::u16string(units, count), expected) << std::hex << c;
        // A one-unit result must leave the second slot untouched.
        if (count < 2) {
            EXPECT_EQ(units[1], u'x') << std::hex << c;
        }
    }
}

TEST(Unicode, DigitsOfAllScripts) {
    const struct {
        uint32_t c;
        int value;
    } cases[] = {
        {u'7', 7},    {0x0669, 9}, {0xFF15, 5},  {0x19DA, 1},  {0x0041, -1}, {0x1D7CE, 0},
        {0x1D7FF, 9}, {0x1D800, -1}, {0x0E59, 9}, {0x0E5A, -1}, {0x0965, -1}, {0x0966, 0},
    };
    // Each digit run is probed at an edge and one step past it, where the result must drop to -1.
    for (const auto& c : cases) EXPECT_EQ(U::DigitValue(c.c), c.value) << std::hex << c.c;
    EXPECT_EQ(U::DecimalDigitValue(0x0669), -1) << "only ASCII digits";
    EXPECT_EQ(U::DigitChar(7), u'7');
    EXPECT_EQ(U::DigitChar(10), 0);
    EXPECT_EQ(U::DigitChar(0x107), u'7') << "the low byte counts";
}

TEST(Unicode, HexAndBinaryDigits) {
    // The first argument is the high nibble: 'f','0' gives 15*16+0 = 240, and one bad character
    // makes the whole pair -1.
    EXPECT_EQ(U::HexPairValue(u'f', u'0'), 240);
    EXPECT_EQ(U::HexPairValue(u'g', u'0'), -1);
    EXPECT_EQ(U::HexDigitValue(u'B'), 11);
    EXPECT_EQ(U::HexDigitChar(11), u'B');
    EXPECT_EQ(U::HexDigitChar(16), 0);
    char16_t high, low;
    // 0xA5 splits into the high nibble A and the low nibble 5, written in upper case as
    // HexDigitChar(11) gave 'B'.
    U::ByteToHex(0xA5, high, low);
    EXPECT_EQ(high, u'A');
    EXPECT_EQ(low, u'5');
    EXPECT_EQ(U::BinaryDigitValue(u'1'), 1);
    EXPECT_EQ(U::BinaryDigitValue(u'2'), -1);
    EXPECT_EQ(U::BinaryDigitChar(1), u'1');
    EXPECT_EQ(U::BinaryDigitChar(2), 0);
}

TEST(Unicode, WhiteSpace) {
    for (uint32_t c : {0x09u, 0x0Du, 0x20u, 0x85u, 0xA0u, 0x1680u, 0x180Eu, 0x2000u, 0x200Au, 0x2028u, 0x2029u,
                       0x202Fu, 0x205Fu, 0x3000u})
        EXPECT_TRUE(U::IsWhiteSpace(c)) << std::hex << c;
    // 0x08 and 0x0E lie just outside the 0x09..0x0D run, and zero-width characters do not count as
    // white space.
    for (uint32_t c : {0x08u, 0x0Eu, 0x200Bu, 0xFEFFu, 0x61u}) EXPECT_FALSE(U::IsWhiteSpace(c)) << std::hex << c;
}

TEST(Unicode, AsciiFileNameAndUriClasses) {
    EXPECT_TRUE(U::IsAscii(1));
    // Zero is excluded, so IsAscii covers 1..0x7F; 0x7F is ASCII but not printable.
    EXPECT_FALSE(U::IsAscii(0));
    EXPECT_FALSE(U::IsAscii(0x80));
    EXPECT_FALSE(U::IsPrintableAscii(0x7F));
    EXPECT_EQ(U::ToAsciiLower(u'Q'), static_cast<uint32_t>(u'q'));
    EXPECT_EQ(U::ToAsciiUpper(0xE9), 0xE9u) << "only ASCII letters change";
    for (char c : std::string("\"*/:<>?\\|")) EXPECT_FALSE(U::IsFileNameChar(static_cast<uint32_t>(c))) << c;
    EXPECT_FALSE(U::IsFileNameChar(0x1F));
    EXPECT_FALSE(U::IsFileNameChar(0xD800));
    EXPECT_TRUE(U::IsFileNameChar(0xE9));
    for (char c : std::string("!#$%&'()*+,/:;=?[]@")) EXPECT_TRUE(U::IsUriReserved(static_cast<uint32_t>(c))) << c;
    EXPECT_FALSE(U::IsUriReserved(u'-'));
    for (char c : std::string("azAZ09-._~")) EXPECT_TRUE(U::IsUriUnreserved(static_cast<uint32_t>(c))) << c;
    EXPECT_FALSE(U::IsUriUnreserved(u' '));
    EXPECT_FALSE(U::IsUriUnreserved(0xE9));
}

TEST(Unicode, Utf16Validity) {
    // Both arrays end in 0, so a length of -1 reads up to the terminator; lone has a high
    // surrogate followed by 'b'.
    const char16_t good[] = {u'a', 0xD83D, 0xDE00, 0};
    const char16_t lone[] = {u'a', 0xD83D, u'b', 0};
    EXPECT_TRUE(U::IsValidUtf16(good, -1));
    EXPECT_FALSE(U::IsValidUtf16(lone, -1));
    // Lengths 1 and 0 stop before the lone surrogate, so the prefix is valid.
    EXPECT_TRUE(U::IsValidUtf16(lone, 1));
    EXPECT_TRUE(U::IsValidUtf16(lone, 0));
    EXPECT_FALSE(U::IsValidUtf16(good, 2)) << "the pair cut in half";
    // A low surrogate with no high before it and a high surrogate at the end are each replaced in
    // place by U+FFFD; the 2 returned matches the two units replaced.
    char16_t fix[] = {0xDE00, u'a', 0xD83D};
    EXPECT_EQ(U::SanitizeUtf16(fix, 3), 2);
    EXPECT_EQ(fix[0], 0xFFFD);
    EXPECT_EQ(fix[1], u'a');
    EXPECT_EQ(fix[2], 0xFFFD);
}

}  // namespace
