/*
 * Checks StringBuilder and ByteBuilder: how their capacity grows, how out-of-range indices and
 * counts are clamped or refused, that copies share one buffer, and that StringBuilder edits never
 * split a UTF-16 surrogate pair. Content reads a builder unit by unit through At, so the checks
 * look at the builder's own units rather than only at ToString.
 */
#include <gtest/gtest.h>

#include "sxi/core/ByteBuilder.h"
#include "sxi/core/StringBuilder.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::ByteArray;
using Sxi::ByteBuilder;
using Sxi::String;
using Sxi::StringBuilder;
using texttest::Bytes;
using texttest::Units;

std::u16string Content(const StringBuilder& b) {
    std::u16string units;
    for (int32_t i = 0; i < b.Length(); ++i) units += b.At(i);
    return units;
}

TEST(StringBuilder, EmptyBuildersGiveTheEmptyString) {
    EXPECT_TRUE(StringBuilder().ToString().IsEmpty());
    EXPECT_EQ(StringBuilder().Capacity(), 0);
    EXPECT_EQ(StringBuilder(String()).Capacity(), 0);
    StringBuilder b(String("abc"));
    b.Clear();
    EXPECT_TRUE(b.ToString().IsEmpty());
    // Building from "abc" already gave the least capacity of 32, and Clear leaves it as it is.
    EXPECT_EQ(b.Capacity(), 32) << "Clear keeps the capacity";
}

// StringBuilder(5) asks for 5 units but gets 32, the least capacity. The 33rd unit needs 33 while
// double is 64, so it grows to 64. Reserve(1000) takes 1000, since that beats 128 and 32.
TEST(StringBuilder, GrowsToTheLargestOfNeedDoubleAnd32) {
    StringBuilder b(5);
    EXPECT_EQ(b.Capacity(), 32);
    for (int i = 0; i < 32; ++i) b.Append(u'x');
    EXPECT_EQ(b.Capacity(), 32);
    b.Append(u'y');
    EXPECT_EQ(b.Capacity(), 64);
    b.Reserve(1000);
    EXPECT_EQ(b.Capacity(), 1000);
    EXPECT_EQ(b.Length(), 33);
}

TEST(StringBuilder, InsertKeepsPairsTogether) {
    StringBuilder b;
    // A code point above 0xFFFF adds a pair of two units; 0 and the lone surrogate 0xD800 add
    // nothing.
    b.Append(0x1F600);
    EXPECT_EQ(b.Length(), 2);
    b.Append(0u);
    b.Append(0xD800u);
    EXPECT_EQ(b.Length(), 2) << "invalid code points add nothing";
    b.Insert(String("xy"), 1);
    EXPECT_EQ(Content(b), u"\U0001F600xy") << "index 1 falls inside the pair and moves past it";
    b.Prepend(u'<');
    // Index 99 is clamped to the end and -4 to the start, giving "-<😀xy>".
    b.Insert(String(">"), 99);
    b.Insert(String("-"), -4);
    EXPECT_EQ(Units(b.ToString()), u"-<\U0001F600xy>");
    // Index 2 is the high half of the pair and reads the whole code point; index 3 is its low half
    // and reads 0.
    EXPECT_EQ(b.CodePointAt(2), 0x1F600u);
    EXPECT_EQ(b.CodePointAt(3), 0u);
}

TEST(StringBuilder, RemoveNeverSplitsAPair) {
    auto pair = [] {
        StringBuilder b;
        b.Append(0x1F600);
        return b;
    };
    StringBuilder b = pair();
    // A removal that starts on the low half, or ends between the halves as Remove(0, 1) does, is
    // refused whole and the length stays 2.
    b.Remove(1, 1);
    EXPECT_EQ(b.Length(), 2);
    b.Remove(0, 1);
    EXPECT_EQ(b.Length(), 2);
    b.Remove(0, 2);
    EXPECT_EQ(b.Length(), 0);

    StringBuilder five(String("abcde"));
    // A negative count removes to the end; a start past the end or a count of 0 removes nothing.
    five.Remove(3, -1);
    EXPECT_EQ(Content(five), u"abc");
    five.Remove(1, 1);
    EXPECT_EQ(Content(five), u"ac");
    five.Remove(5, 1);
    five.Remove(0, 0);
    EXPECT_EQ(Content(five), u"ac");

    StringBuilder mixed(String(u"a\U0001F600b"));
    mixed.Remove(2, 2);  // starts on the low half: only 'b' goes
    EXPECT_EQ(Content(mixed), u"a\U0001F600");
    mixed.Remove(0, 2);  // ends on the high half: only 'a' goes
    EXPECT_EQ(Content(mixed), u"\U0001F600");
}

TEST(StringBuilder, CopiesShareOneBuffer) {
    StringBuilder first(String("a"));
    // second writes into first's buffer, so first sees "abc". Assigning first to itself must keep
    // its content.
    StringBuilder second = first;
    second.Append(String("bc"));
    EXPECT_EQ(Units(first.ToString()), u"abc");
    const StringBuilder& self = first;
    first = self;
    EXPECT_EQ(first.Length(), 3);
}

TEST(StringBuilder, EditsNeverLeaveLoneHalves) {
    StringBuilder b(String(u"x\U0001F600"));
    // This leaves only the pair, so index 1 is between its halves.
    b.Remove(0, 1);
    b.Insert(String("y"), 1);  // inside the pair: moves to index 2, the pair stays whole
    EXPECT_EQ(Units(b.ToString()), u"\U0001F600y");
    b.Remove(1, 1);  // only the low half: refused
    EXPECT_EQ(b.Length(), 3);
}

TEST(ByteBuilder, InsertRemoveAndGrowth) {
    ByteBuilder b;
    // An empty builder has no data and gives a null array; the first insertion brings the capacity
    // to 64.
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_TRUE(b.ToByteArray().IsNull());
    b.InsertBytes("\x01\x02", 2, 0);
    EXPECT_EQ(b.Capacity(), 64);
    b.Insert(static_cast<uint8_t>(0x09), 1);
    b.Insert(Bytes("0A 0B"), 99);
    // Tracing the inserts: 01 02, then 09 at 1 gives 01 09 02, 0A 0B at 99 goes to the end, and 00
    // at -5 goes to the start.
    b.Insert(static_cast<uint8_t>(0x00), -5);
    EXPECT_EQ(b.ToByteArray(), Bytes("00 01 09 02 0A 0B"));
    b.Remove(1, 2);
    EXPECT_EQ(b.ToByteArray(), Bytes("00 02 0A 0B"));
    b.Remove(2, -1);
    EXPECT_EQ(b.ToByteArray(), Bytes("00 02"));
    b.Remove(9, 1);
    b.Remove(0, 0);
    EXPECT_EQ(b.Length(), 2);
    b.Remove(0, 2);
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Capacity(), 64) << "clearing keeps the capacity";
    EXPECT_EQ(b.Data(), nullptr) << "no data while empty, even with a buffer";

    ByteBuilder big(100);
    EXPECT_EQ(big.Capacity(), 100);
    // 101 is more than 100 but less than its double, so the capacity becomes 200. A zero request
    // gets no buffer, unlike the 64 given on a first insertion.
    big.Reserve(101);
    EXPECT_EQ(big.Capacity(), 200);
    EXPECT_EQ(ByteBuilder(0).Capacity(), 0);
}

TEST(ByteBuilder, CopiesShareAndOwnBytesCanBeInserted) {
    ByteBuilder first(Bytes("01 02 03"));
    ByteBuilder second = first;
    // The result shows its own bytes are copied correctly even when the insertion may move the
    // buffer; first sees the result, since the buffer is shared.
    second.InsertBytes(second.Data(), 3, 3);  // its own bytes, while the buffer may move
    EXPECT_EQ(first.ToByteArray(), Bytes("01 02 03 01 02 03"));
    // Each round doubles the content: 6 bytes become 12, 24 … up to 6 * 2^6 = 384. The copy goes
    // in front, so the last byte is still 03.
    for (int i = 0; i < 6; ++i) first.InsertBytes(first.Data(), first.Length(), 0);
    EXPECT_EQ(first.Length(), 6 * 64);
    EXPECT_EQ(first.At(6 * 64 - 1), 0x03);
}

}  // namespace
