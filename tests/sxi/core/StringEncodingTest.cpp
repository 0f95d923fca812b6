/*
 * Checks how Sxi::String converts between its UTF-16 units and byte encodings. The cases cover
 * UTF-8 decoding of ill-formed input, encoding with byte order marks and terminators, mark
 * detection in FromBytes, unaligned reads, and the default forms of the router protocols.
 * Hand-written cases pin down replacement and edge behaviour, while random well-formed text is
 * compared with the C library's iconv. texttest::Bytes turns the spaced hex of each case into a
 * ByteArray, and Units exposes a String's units for comparison.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <random>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::ByteArray;
using Sxi::String;
using Sxi::TextEncoding;
using texttest::Bytes;
using texttest::Units;
namespace Flag = Sxi::EncodeFlag;

// U+FFFD is the replacement unit that decoding inserts for each rejected lead byte and each
// rejected value.
constexpr char16_t R = 0xFFFD;

// Passes the explicit size so that a NUL byte inside the data is decoded instead of ending the
// text.
String StringEncodingUtf8(const ByteArray& bytes) { return String::FromUtf8(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()); }

// Each ill-formed sequence gives one U+FFFD for its lead byte; decoding goes on after the lead.
TEST(StringEncoding, Utf8DecodingReplacesIllFormedInputByLeadByte) {
    const struct {
        const char* bytes;
        std::u16string units;
    } cases[] = {
        {"C3 A9", {0xE9}},
        {"C0 80", {R, R}},                               // overlong NUL
        {"C1 BF", {R, R}},                               // overlong two-byte form
        {"E0 80 80", {R, R, R}},                         // overlong three-byte form
        {"F0 80 80 80", {R, R, R, R}},                   // overlong four-byte form
        {"ED A0 80", {R, R, R}},                         // a surrogate
        {"ED 9F BF", {0xD7FF}},                          // just below the surrogates
        {"EF BF BE", {R, R, R}},                         // noncharacter U+FFFE
        {"EF B7 90", {R, R, R}},                         // noncharacter U+FDD0
        {"F0 9F 98 80", {0xD83D, 0xDE00}},               // U+1F600
        {"F0 9F BF BE", {R, R, R, R}},                   // noncharacter U+1FFFE
        {"F4 8F BF BD", {0xDBFF, 0xDFFD}},               // U+10FFFD, the last valid one
        {"F4 90 80 80", {R, R, R, R}},                   // above U+10FFFF
        {"F5 80 80 80", {R, R, R, R}},                   // bytes above F4
        {"FE FF", {R, R}},
        {"E2 82", {R, R}},                               // truncated at the end
        {"F0 9F 98 41", {R, R, R, u'A'}},                // truncated before an ASCII byte
        {"80 41", {R, u'A'}},                            // a stray continuation byte
        {"41 00 42", {u'A', R, u'B'}},                   // NUL inside the given length
        {"E2 82 AC", {0x20AC}},
        {"DF BF", {0x7FF}},
        {"E0 A0 80", {0x800}},
    };
    // Decoding resumes right after a rejected lead, so each continuation byte of a rejected
    // sequence becomes its own replacement. For example, F0 9F 98 41 yields three replacements and
    // then A, and an overlong or noncharacter sequence yields one replacement per byte.
    for (const auto& c : cases) EXPECT_EQ(Units(StringEncodingUtf8(Bytes(c.bytes))), c.units) << c.bytes;
    EXPECT_EQ(Units(String::FromUtf8("a\xC3\xA9")), u"a\u00E9") << "length -1 reads up to the NUL";
}

TEST(StringEncoding, EncodingsWithMarksAndTerminators) {
    // é, U+00E9, is one unit in UTF-16 and two bytes in UTF-8, so each width and byte order is
    // visible in the expected bytes.
    String e(u"\u00E9");
    const struct {
        TextEncoding encoding;
        uint32_t flags;
        const char* bytes;
    } cases[] = {
        {TextEncoding::Utf8, 0, "C3 A9 00"},
        {TextEncoding::Utf8, Flag::ByteOrderMark, "EF BB BF C3 A9 00"},
        {TextEncoding::Utf8, Flag::ByteOrderMark | Flag::NoTerminator, "EF BB BF C3 A9"},
        {TextEncoding::Utf16LE, 0, "E9 00 00 00"},
        {TextEncoding::Utf16BE, Flag::ByteOrderMark, "FE FF 00 E9 00 00"},
        {TextEncoding::Utf16LE, Flag::ByteOrderMark | Flag::NoTerminator, "FF FE E9 00"},
        {TextEncoding::Utf32LE, Flag::NoTerminator, "E9 00 00 00"},
        {TextEncoding::Utf32BE, Flag::ByteOrderMark, "00 00 FE FF 00 00 00 E9 00 00 00 00"},
        {TextEncoding::Utf32LE, Flag::ByteOrderMark | Flag::NoTerminator, "FF FE 00 00 E9 00 00 00"},
    };
    // The terminator has the width of the encoding: one zero byte for UTF-8, two for UTF-16 and
    // four for UTF-32. The mark is written in the chosen byte order.
    for (const auto& c : cases)
        EXPECT_EQ(e.Encode(c.encoding, c.flags), Bytes(c.bytes)) << static_cast<int>(c.encoding) << "/" << c.flags;

    // é has no 7-bit form, so Ascii7 yields a null array; an encoding value outside the enum and
    // None do the same.
    EXPECT_TRUE(e.Encode(TextEncoding::Ascii7, 0).IsNull());
    EXPECT_TRUE(e.Encode(static_cast<TextEncoding>(7), 0).IsNull());
    EXPECT_TRUE(e.Encode(TextEncoding::None, 0).IsNull());

    String smile(u"\U0001F600");
    // U+1F600 needs a surrogate pair in UTF-16, written low byte first here, and a single value
    // 0x0001F600 in UTF-32.
    EXPECT_EQ(smile.ToUtf8(Flag::NoTerminator), Bytes("F0 9F 98 80"));
    EXPECT_EQ(smile.ToUtf32BE(Flag::NoTerminator), Bytes("00 01 F6 00"));
    EXPECT_EQ(smile.ToUtf16LE(Flag::NoTerminator), Bytes("3D D8 00 DE"));
}

TEST(StringEncoding, SevenBitText) {
    EXPECT_EQ(String("Hi").ToAscii(), Bytes("48 69 00"));
    EXPECT_EQ(String("Hi").ToAscii(Flag::ByteOrderMark | Flag::NoTerminator), Bytes("48 69")) << "no mark for 7-bit";
    EXPECT_EQ(String().ToAscii(), Bytes("00"));
    // With nothing to write and no terminator the result is null, as for ToUtf16BE below; with the
    // terminator it is the single zero byte.
    EXPECT_TRUE(String().ToAscii(Flag::NoTerminator).IsNull());
    // A single non-ASCII unit makes the whole result null rather than being dropped or replaced.
    EXPECT_TRUE(String(u"na\u00EFve").ToAscii().IsNull());
    EXPECT_EQ(String().ToUtf8(0), Bytes("00"));
    EXPECT_TRUE(String().ToUtf16BE(Flag::NoTerminator).IsNull());
}

TEST(StringEncoding, TheRouterProtocolsDefaultForms) {
    // UTF-8 with its terminator; one low byte per unit (a surrogate pair gives two bytes).
    EXPECT_EQ(String(u"Caf\u00E9").ToUtf8Default(), Bytes("43 61 66 C3 A9 00"));
    EXPECT_EQ(String(u"Caf\u00E9").ToLatin1Default(), Bytes("43 61 66 E9 00"));
    // Tracing the low-byte rule: U+20AC gives AC, the pair D83D DE00 gives 3D and 00, and the
    // terminator adds one more 00.
    EXPECT_EQ(String(u"\u20AC\U0001F600").ToLatin1Default(), Bytes("AC 3D 00 00"));
    EXPECT_EQ(String().ToLatin1Default(), Bytes("00"));
    EXPECT_EQ(String().ToUtf8Default(), Bytes("00"));
}

TEST(StringEncoding, ByteOrderMarkDetection) {
    const struct {
        const char* bytes;
        std::u16string units;
        TextEncoding found;
    } cases[] = {
        {"FF FE 41 00", u"A", TextEncoding::Utf16LE},
        {"FF FE 41", u"", TextEncoding::None},                 // odd length
        {"41 42", u"", TextEncoding::None},                    // no mark: never guessed
        {"EF BB BF", u"", TextEncoding::Utf8},                 // a mark alone
        {"EF BB BF C3 A9", u"\u00E9", TextEncoding::Utf8},
        {"EF BB BF C3", {R}, TextEncoding::Utf8},
        {"FF FE 00 00 41 00 00 00", u"A", TextEncoding::Utf32LE},
        {"FF FE 00 00", u"", TextEncoding::Utf32LE},
        {"FF FE 00 00 41 00", u"", TextEncoding::None},        // UTF-32 mark, length not a multiple of 4
        {"00 00 FE FF 00 01 F6 00", u"\U0001F600", TextEncoding::Utf32BE},
        {"00 00 FE FF 00 00 D8 00", {R}, TextEncoding::Utf32BE},
        {"FE FF 00 41 D8 3D", {u'A', R}, TextEncoding::Utf16BE},
        {"FE FF 00 41 00 00 00 42", {u'A', R, u'B'}, TextEncoding::Utf16BE},
        {"FE", u"", TextEncoding::None},
    };
    // A UTF-32 little-endian mark begins with the UTF-16 one, so FF FE 00 00 is read as UTF-32. A
    // length that is then not a multiple of 4 fails instead of falling back to UTF-16. A rejected
    // input yields empty text and None, while a 0 unit or a lone surrogate inside accepted input
    // becomes a replacement.
    for (const auto& c : cases) {
        ByteArray bytes = Bytes(c.bytes);
        // found starts at Utf8 so that each case proves FromBytes overwrites it, including with
        // None.
        TextEncoding found = TextEncoding::Utf8;
        EXPECT_EQ(Units(String::FromBytes(bytes.Data(), bytes.Size(), found)), c.units) << c.bytes;
        EXPECT_EQ(found, c.found) << c.bytes;
    }
    TextEncoding found = TextEncoding::Utf8;
    // A null pointer is refused whatever length is given.
    EXPECT_TRUE(String::FromBytes(nullptr, 4, found).IsEmpty());
    EXPECT_EQ(found, TextEncoding::None);
}

TEST(StringEncoding, UnalignedInputIsRead) {
    // A UTF-16 text one byte into a buffer, so that no unit is aligned.
    ByteArray bytes = Bytes("00 FF FE 41 00 3D D8 00 DE");
    // FromBytes without an out value still detects the FF FE mark at the odd offset and decodes
    // the surrogate pair that follows.
    String s = String::FromBytes(bytes.Data() + 1, bytes.Size() - 1);
    EXPECT_EQ(Units(s), u"A\U0001F600");
    ByteArray wide = Bytes("00 41 00 00 00 00 F6 01 00 00 00 00 00 42 00 00 00");
    // From offset 1 the values are 0x41, 0x0001F600 and then 0; a count of 2 reads the first two.
    EXPECT_EQ(Units(String::FromUtf32LE(wide.Data() + 1, 2)), u"A\U0001F600");
    EXPECT_EQ(Units(String::FromUtf32LE(wide.Data() + 1, -1)), u"A\U0001F600") << "count -1 stops at a 0 value";
    // Offset 12 starts at the bytes 00 42, which read big-endian give B, and the 00 00 after them
    // ends the text.
    EXPECT_EQ(Units(String::FromUtf16BE(wide.Data() + 12, -1)), u"B") << "count -1 stops at a 0 unit";
}

TEST(StringEncoding, Utf32ValuesThatAreNotCodePointsBecomeReplacements) {
    ByteArray values = Bytes("41 00 00 00 00 D8 00 00 FF FF 10 00 00 00 11 00 00 00 00 00");
    // After A, each of these values becomes a replacement: 0xD800 (a surrogate), 0x10FFFF (a
    // noncharacter), 0x110000 (above the range) and 0 within the count.
    EXPECT_EQ(Units(String::FromUtf32LE(values.Data(), 5)), (std::u16string{u'A', R, R, R, R}));
}

// Independent reference: the C library's iconv, for well-formed text of every length class.
std::string Iconv(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Four output bytes per input byte plus slack exceed what any of these conversions from UTF-16
    // can produce, so a single iconv call converts everything.
    std::string out(in.size() * 4 + 16, '\0');
    // iconv takes a char** input pointer, hence the const_cast; the data is only read.
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1));
    iconv_close(cd);
    // outLeft is the space the call left unused, so trimming it keeps only the converted bytes.
    out.resize(out.size() - outLeft);
    return out;
}

std::string AsStd(const ByteArray& b) { return std::string(reinterpret_cast<const char*>(b.Data()), b.Size()); }

TEST(StringEncoding, RandomTextAgreesWithIconv) {
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> pick(0, 4);
    for (int round = 0; round < 300; ++round) {
        std::u16string units;
        // Lengths run through 0..39, so the empty text is covered too.
        int length = round % 40;
        for (int i = 0; i < length; ++i) {
            // The ranges skip NUL, the surrogates and the noncharacters from U+FDD0, so the text
            // stays well formed for iconv.
            static const uint32_t ranges[][2] = {{1, 0x7F}, {0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFDCF}, {0x10000, 0x10FFFD}};
            const auto& range = ranges[pick(random)];
            uint32_t c = std::uniform_int_distribution<uint32_t>(range[0], range[1])(random);
            // Values that still fail IsValidCodePoint, such as the noncharacters at the end of a
            // plane, become x.
            if (!Sxi::Unicode::IsValidCodePoint(c)) c = u'x';
            String piece = String::FromCodePoint(c);
            units += Units(piece);
        }
        String s(units.data(), static_cast<int32_t>(units.size()));
        ASSERT_EQ(Units(s), units);
        // The UTF-16LE form is the only input to iconv, so all three references are derived from
        // the same bytes as the String under test.
        std::string utf16le = AsStd(s.ToUtf16LE(Flag::NoTerminator));
        std::string utf8 = Iconv("UTF-8", "UTF-16LE", utf16le);
        EXPECT_EQ(AsStd(s.ToUtf8(Flag::NoTerminator)), utf8);
        EXPECT_EQ(AsStd(s.ToUtf32BE(Flag::NoTerminator)), Iconv("UTF-32BE", "UTF-16LE", utf16le));
        EXPECT_EQ(AsStd(s.ToUtf16BE(Flag::NoTerminator)), Iconv("UTF-16BE", "UTF-16LE", utf16le));
        // Decoding iconv's UTF-8 must give back the original String, which closes the round trip.
        EXPECT_EQ(String::FromUtf8(utf8.data(), static_cast<int32_t>(utf8.size())), s);
        // A UTF-32BE text with its mark must be recognised by FromBytes and decode to the same
        // text.
        ByteArray marked = s.Encode(TextEncoding::Utf32BE, Flag::ByteOrderMark | Flag::NoTerminator);
        TextEncoding found;
        EXPECT_EQ(String::FromBytes(marked.Data(), marked.Size(), found), s);
        EXPECT_EQ(found, TextEncoding::Utf32BE);
    }
}

}  // namespace
