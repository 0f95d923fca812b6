/*
 * Checks ByteArray: which forms count as null, writes shared between copies until one copy is made
 * read-only, equality, slicing, and hex and base64 conversion. Known answer vectors and the
 * system's base64 tool serve as references. The tool breaks lines with LF, so its output is
 * rewritten with CRLF before it is compared with ToBase64, which breaks lines with CRLF.
 */
#include "sxi/core/ByteArray.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "sxi/core/String.h"
#include "tests/support/Command.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::ByteArray;
using Sxi::String;
using texttest::Bytes;
using texttest::Units;

TEST(ByteArray, EmptyForms) {
    // A default array, a zero or negative size, a null pointer with a size, and a count of 0 all
    // give the null array. It has no data, counts as read-only, and makes AllBytesEqual true for
    // any value, since it has no bytes.
    for (const ByteArray& empty : {ByteArray(), ByteArray(0), ByteArray(-3), ByteArray(nullptr, 4), ByteArray("x", 0)}) {
        EXPECT_TRUE(empty.IsNull());
        EXPECT_EQ(empty.Size(), 0);
        EXPECT_EQ(empty.Data(), nullptr);
        EXPECT_EQ(const_cast<ByteArray&>(empty).MutableData(), nullptr);
        EXPECT_TRUE(empty.IsReadOnly());
        EXPECT_TRUE(empty.AllBytesEqual(7));
    }
    ByteArray zeros(4);
    EXPECT_EQ(zeros, Bytes("00 00 00 00"));
    EXPECT_TRUE(zeros.AllBytesEqual(0));
    EXPECT_FALSE(Bytes("00 01").AllBytesEqual(0));
}

TEST(ByteArray, CopiesShareWritesUntilReadOnly) {
    ByteArray first(3);
    ByteArray second = first;
    first.MutableData()[1] = 0xAB;
    EXPECT_EQ(second.At(1), 0xAB) << "a write through one copy is seen through the other";
    ByteArray independent = first.Copy();
    first.MutableData()[0] = 0x11;
    EXPECT_EQ(independent[0], 0x00) << "Copy makes an unshared block";
    // Making one copy read-only freezes the block shared by every copy: MutableData becomes null
    // for each while Data still reads. The block made by Copy is not affected.
    second.SetReadOnly();
    EXPECT_TRUE(first.IsReadOnly());
    EXPECT_EQ(first.MutableData(), nullptr);
    EXPECT_EQ(second.MutableData(), nullptr);
    EXPECT_NE(first.Data(), nullptr);
    EXPECT_FALSE(independent.IsReadOnly());
}

TEST(ByteArray, Equality) {
    // A null array equals only another null array, never one zero byte.
    EXPECT_TRUE(ByteArray().Equals(ByteArray()));
    EXPECT_FALSE(ByteArray().Equals(Bytes("00")));
    EXPECT_FALSE(Bytes("00").Equals(ByteArray()));
    EXPECT_TRUE(Bytes("01 02").Equals(Bytes("01 02")));
    EXPECT_FALSE(Bytes("01 02").Equals(Bytes("01 02 03")));
    EXPECT_FALSE(Bytes("01 02").Equals(Bytes("01 03")));
}

TEST(ByteArray, AppendedMidReversed) {
    ByteArray ab = Bytes("0A 0B");
    EXPECT_EQ(ab.Appended("\x0C", 1), Bytes("0A 0B 0C"));
    EXPECT_EQ(ByteArray().Appended("\x0C", 1), Bytes("0C"));
    EXPECT_EQ(ab.Appended(nullptr, 0), ab);
    // Even with nothing to append, the answer is a new block, not the same data.
    EXPECT_NE(ab.Appended(nullptr, 0).Data(), ab.Data()) << "n <= 0 gives a copy";
    EXPECT_TRUE(ab.Appended(nullptr, 2).IsNull());
    // 2 bytes plus INT32_MAX overflows a 32-bit count, so the answer is null.
    EXPECT_TRUE(ab.Appended(ab.Data(), INT32_MAX).IsNull()) << "a total beyond a 32-bit count";

    ByteArray data = Bytes("00 01 02 03 04");
    EXPECT_EQ(data.Mid(1, 2), Bytes("01 02"));
    EXPECT_EQ(data.Mid(3, -1), Bytes("03 04"));
    // A negative start is clamped to 0 while the count stays 2. A count of 99 is clamped to the
    // end. A start at the size, or a count of 0, gives null.
    EXPECT_EQ(data.Mid(-2, 2), Bytes("00 01"));
    EXPECT_EQ(data.Mid(3, 99), Bytes("03 04"));
    EXPECT_TRUE(data.Mid(5, 1).IsNull());
    EXPECT_TRUE(data.Mid(1, 0).IsNull());
    EXPECT_EQ(data.Reversed(), Bytes("04 03 02 01 00"));
    EXPECT_TRUE(ByteArray().Reversed().IsNull());
}

TEST(ByteArray, Hex) {
    ByteArray bytes = Bytes("00 AB 10");
    EXPECT_EQ(Units(bytes.ToHex()), u"00AB10");
    EXPECT_EQ(Units(bytes.ToHex(u' ')), u"00 AB 10");
    // A separator beyond 0xFFFF is written as a pair of units between bytes; a lone surrogate
    // spoils the whole text.
    EXPECT_EQ(Units(bytes.ToHex(0x1F600)), u"00\U0001F600AB\U0001F60010");
    EXPECT_TRUE(bytes.ToHex(0xD800).IsEmpty()) << "an invalid separator";
    EXPECT_TRUE(ByteArray().ToHex().IsEmpty());
    // RFC 4648 section 10, BASE16.
    EXPECT_EQ(Units(ByteArray("foobar", 6).ToHex()), u"666F6F626172");

    // Lower-case digits are read. An odd count makes the last digit a byte of its own: "ABC" gives
    // AB 0C. Empty text, a space or a non-digit gives null.
    EXPECT_EQ(ByteArray::FromHex("a"), Bytes("0A"));
    EXPECT_EQ(ByteArray::FromHex("ABC"), Bytes("AB 0C"));
    EXPECT_EQ(ByteArray::FromHex("00ab10"), Bytes("00 AB 10"));
    EXPECT_TRUE(ByteArray::FromHex("").IsNull());
    EXPECT_TRUE(ByteArray::FromHex("0g").IsNull());
    EXPECT_TRUE(ByteArray::FromHex("00 AB").IsNull());
    EXPECT_TRUE(ByteArray::FromHex(String(u"\uFF10\uFF11")).IsNull()) << "full-width digits are not hex digits";
}

TEST(ByteArray, Base64TestVectors) {
    // RFC 4648 section 10.
    const struct {
        const char* data;
        const char16_t* base64;
    } vectors[] = {
        {"", u""},         {"f", u"Zg=="},         {"fo", u"Zm8="},         {"foo", u"Zm9v"},
        {"foob", u"Zm9vYg=="}, {"fooba", u"Zm9vYmE="}, {"foobar", u"Zm9vYmFy"},
    };
    // Each vector is checked both ways, and read back in both strict and lenient mode.
    for (const auto& v : vectors) {
        ByteArray data(v.data, static_cast<int32_t>(std::strlen(v.data)));
        EXPECT_EQ(Units(data.ToBase64()), v.base64) << v.data;
        EXPECT_EQ(ByteArray::FromBase64(v.base64, false), data) << v.data;
        EXPECT_EQ(ByteArray::FromBase64(v.base64, true), data) << v.data;
    }
}

TEST(ByteArray, Base64Lines) {
    ByteArray fortyEight(48), fortyNine(49);
    // Mode 1 breaks lines at 64 characters: 48 bytes give exactly 64 with no break. 49 bytes give
    // 64, then CRLF, then "AA==" for the last byte, 70 in all.
    String one = fortyEight.ToBase64(1);
    EXPECT_EQ(one.Length(), 64);
    EXPECT_EQ(one.IndexOf(u'\r'), -1);
    String two = fortyNine.ToBase64(1);
    ASSERT_EQ(two.Length(), 64 + 2 + 4);
    EXPECT_EQ(two.IndexOf("\r\n"), 64);
    EXPECT_TRUE(two.EndsWith("AA=="));
    // Mode 2 breaks at 76 characters: 57 bytes fill one line exactly and 58 need a break. Mode 0
    // never breaks.
    EXPECT_EQ(ByteArray(57).ToBase64(2).Length(), 76) << "other modes: 76 characters a line";
    EXPECT_EQ(ByteArray(58).ToBase64(2).IndexOf("\r\n"), 76);
    EXPECT_EQ(ByteArray(200).ToBase64(0).IndexOf(u'\r'), -1);
    EXPECT_EQ(ByteArray::FromBase64(two, false), fortyNine);
}

TEST(ByteArray, Base64StrictAndLenient) {
    ByteArray foobar("foobar", 6);
    // Strict mode refuses a space but, as the next line shows, skips CRLF line breaks; lenient
    // mode skips both.
    EXPECT_TRUE(ByteArray::FromBase64("Zm9v YmFy", false).IsNull()) << "strict: a space spoils the text";
    EXPECT_EQ(ByteArray::FromBase64("Zm9v YmFy", true), foobar);
    EXPECT_EQ(ByteArray::FromBase64("Zm9v\r\nYmFy", false), foobar);
    EXPECT_EQ(ByteArray::FromBase64("Zm9v\r\nYmFy", true), foobar);
    EXPECT_EQ(ByteArray::FromBase64("Zg", false), ByteArray("f", 1)) << "padding may be missing";
    // A single character gives 6 bits, less than a byte. URL-alphabet characters and é are refused
    // even in a strict read.
    EXPECT_TRUE(ByteArray::FromBase64("Z", false).IsNull()) << "one value makes no byte";
    EXPECT_TRUE(ByteArray::FromBase64("", true).IsNull());
    EXPECT_TRUE(ByteArray::FromBase64("Zm9v-_", false).IsNull()) << "the URL alphabet is foreign";
    EXPECT_TRUE(ByteArray::FromBase64(String(u"Zm9v\u00E9"), false).IsNull());
}

// The system's base64 tool as the reference for random data, in the three line modes.
using testsupport::RunCommand;

// Converts ASCII text to a std::string without a terminating zero, for comparison with the tool's
// output.
std::string Ascii(const String& s) {
    ByteArray b = s.ToAscii(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(b.Data()), b.Size());
}

TEST(ByteArray, Base64AgreesWithTheSystemTool) {
    // The process id in the file name keeps test processes running side by side from writing the
    // same file.
    auto file = std::filesystem::temp_directory_path() / ("sxi-base64-" + std::to_string(getpid()));
    std::mt19937 random(4648);
    // The sizes cross the line widths: 48/49 around 64-character lines, 57/58 around 76-character
    // lines.
    for (int size : {1, 2, 3, 47, 48, 49, 56, 57, 58, 100, 1000}) {
        std::string data(static_cast<size_t>(size), '\0');
        for (char& c : data) c = static_cast<char>(random());
        std::ofstream(file, std::ios::binary).write(data.data(), size);
        ByteArray bytes(data.data(), size);
        // Each mode is paired with the tool's -w width; width 0 means no wrapping, like mode 0.
        for (auto [mode, width] : {std::pair{0u, 0}, {1u, 64}, {2u, 76}}) {
            std::string expected = RunCommand("base64 -w " + std::to_string(width) + " " + file.string());
            // The tool ends its output with a newline, which ToBase64 does not write.
            if (!expected.empty() && expected.back() == '\n') expected.pop_back();
            std::string crlf;
            for (char c : expected) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            String ours = bytes.ToBase64(mode);
            EXPECT_EQ(Ascii(ours), crlf) << "size " << size << " mode " << mode;
            // The tool's lines are separated by bare LF, and a strict read must still accept them.
            EXPECT_EQ(ByteArray::FromBase64(String(expected.c_str()), false), bytes) << "size " << size;
        }
    }
    std::filesystem::remove(file);
}

}  // namespace
