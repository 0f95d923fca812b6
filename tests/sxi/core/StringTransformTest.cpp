/*
 * Tests pin down the String operations that build new text: insertion and concatenation,
 * replacement, chopping and trimming, ASCII case mapping, splitting and joining. Besides the
 * resulting units, several checks show that an operation which changes nothing returns the same
 * block, compared through Units() pointers, and that no result keeps half a surrogate pair. Pieces
 * flattens a split result so it compares with a vector of u16 literals.
 */
#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "sxi/core/String.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::Array;
using Sxi::String;
using texttest::Units;
namespace Split = Sxi::SplitFlag;

// Copies each piece's units into a vector, so a split result compares with P{...} and prints
// readably.
std::vector<std::u16string> Pieces(const Array<String>& pieces) {
    std::vector<std::u16string> units;
    for (const String& piece : pieces) units.push_back(Units(piece));
    return units;
}

using P = std::vector<std::u16string>;

TEST(StringTransform, InsertKeepsPairsTogetherAndSharesWhenItCan) {
    String pair(u"\U0001F600");
    // Position 1 falls between D83D and DE00, so the insertion moves past the pair and the text
    // lands after it.
    EXPECT_EQ(Units(pair.Inserted("xy", 1)), u"\U0001F600xy");
    EXPECT_EQ(Units(String("ac").Inserted("b", 1)), u"abc");
    // Positions clamp: -9 inserts at the front and 99 at the end.
    EXPECT_EQ(Units(String("bc").Inserted("a", -9)), u"abc");
    EXPECT_EQ(Units(String("ab").Inserted("c", 99)), u"abc");
    EXPECT_EQ(Units(String("ab").Inserted(0x1F600u, 1)), u"a\U0001F600b");
    EXPECT_EQ(Units(String().Inserted(u'x', 5)), u"x");

    String s("text");
    EXPECT_EQ((String() + s).Units(), s.Units()) << "empty + s shares s";
    EXPECT_EQ((s + String()).Units(), s.Units());
    EXPECT_EQ(s.Inserted(0xD800u, 1).Units(), s.Units()) << "an invalid code point changes nothing";
    EXPECT_EQ(Units(s + "s" + u'!'), u"texts!");
    // A narrow literal on the left also concatenates.
    EXPECT_EQ(Units("pre" + s), u"pretext");
    EXPECT_EQ(Units(s.Prepended(u'>')), u">text");
    String built;
    built += "a";
    built += u'b';
    EXPECT_EQ(Units(built), u"ab");
}

TEST(StringTransform, Replace) {
    // Replacement scans left to right without overlap: in "aaa" the first two units become b and
    // the last a stays, giving "ba".
    EXPECT_EQ(Units(String("aaa").Replace("aa", "b")), u"ba");
    EXPECT_EQ(Units(String("a-b-c").Replace("-", "")), u"abc");
    EXPECT_EQ(Units(String("a-b").Replace("-", "--")), u"a--b");
    // A replacement code point of 0 deletes each match, and deleting every unit leaves the empty
    // String.
    EXPECT_EQ(Units(String("0A-1B").Replace(u'-', 0u)), u"0A1B");
    EXPECT_TRUE(String("---").Replace(u'-', 0u).IsEmpty()) << "removing every unit";
    EXPECT_EQ(Units(String(u"a\U0001F600b\U0001F600").Replace(0x1F600u, u'_')), u"a_b_");
    EXPECT_EQ(Units(String("a.b").Replace(u'.', 0x1F600u)), u"a\U0001F600b");
    // Each call finds nothing to change, has an empty needle, uses an invalid code point (a
    // surrogate or the noncharacter U+FFFF), or puts a value in for itself, so the original block
    // must come back.
    String s("abc");
    for (const String& same : {s.Replace("x", "y"), s.Replace("b", "b"), s.Replace("", "y"), s.Replace(u'x', u'y'),
                               s.Replace(0xD800u, u'y'), s.Replace(u'b', 0xFFFFu), s.Replace(u'b', u'b')})
        EXPECT_EQ(same.Units(), s.Units());
    EXPECT_TRUE(String().Replace("a", "b").IsEmpty());
}

TEST(StringTransform, ChopAndTrim) {
    // Chopped(n) removes n units from the end; it gives empty once n reaches the length and the
    // whole String for a negative n, and a cut inside a pair removes the whole pair.
    EXPECT_EQ(Units(String("abc").Chopped(1)), u"ab");
    EXPECT_TRUE(String("abc").Chopped(3).IsEmpty());
    EXPECT_TRUE(String("abc").Chopped(4).IsEmpty());
    EXPECT_EQ(Units(String("abc").Chopped(-1)), u"abc");
    EXPECT_EQ(Units(String(u"a\U0001F600").Chopped(1)), u"a") << "never half a pair";

    // Trimming treats U+00A0 and U+3000 as white space too, and all-white text trims to empty.
    EXPECT_TRUE(String("   ").Trimmed().IsEmpty());
    EXPECT_EQ(Units(String(u"\u00A0x\u3000").Trimmed()), u"x");
    EXPECT_EQ(Units(String(" a b ").TrimmedStart()), u"a b ");
    EXPECT_EQ(Units(String(" a b ").TrimmedEnd()), u" a b");
    EXPECT_TRUE(String(" \t").TrimmedStart().IsEmpty());
    EXPECT_TRUE(String(" \t").TrimmedEnd().IsEmpty());
    String tight("tight");
    // When there is nothing to trim, the same block comes back.
    EXPECT_EQ(tight.Trimmed().Units(), tight.Units());
}

TEST(StringTransform, AsciiCase) {
    // Only A to Z and a to z change; Ü and ß stay as they are.
    EXPECT_EQ(Units(String(u"Gr\u00DC\u00DFE").ToLowerAscii()), u"gr\u00DC\u00DFe");
    EXPECT_EQ(Units(String("mixed Case 1").ToUpperAscii()), u"MIXED CASE 1");
    String lower("lower");
    // Text already in lower case comes back as the same block.
    EXPECT_EQ(lower.ToLowerAscii().Units(), lower.Units());
}

TEST(StringTransform, Split) {
    // Splitting the empty String yields one empty piece, and a trailing separator yields a
    // trailing empty piece unless SkipEmpty is set.
    EXPECT_EQ(Pieces(String().Split(u',')), (P{u""}));
    EXPECT_EQ(Pieces(String("a,").Split(u',')), (P{u"a", u""}));
    EXPECT_EQ(Pieces(String("a,").Split(u',', Split::SkipEmpty)), (P{u"a"}));
    EXPECT_EQ(Pieces(String(" a , b ").Split(u',', Split::Trim | Split::SkipEmpty)), (P{u"a", u"b"}));
    // Trim without SkipEmpty keeps the piece that became empty after trimming.
    EXPECT_EQ(Pieces(String(" a ,  , b ").Split(u',', Split::Trim)), (P{u"a", u"", u"b"}));
    EXPECT_EQ(Pieces(String("a,b").Split(0xD800u)), (P{u"a,b"})) << "an invalid separator never matches";
    EXPECT_EQ(Pieces(String("a::b::").Split("::")), (P{u"a", u"b", u""}));
    // An empty separator never matches, so the whole text is one piece.
    EXPECT_EQ(Pieces(String("a::b").Split("")), (P{u"a::b"}));
    EXPECT_EQ(Pieces(String(u"a\U0001F600b").Split(0x1F600u)), (P{u"a", u"b"}));

    // With flags 0, the leading space gives an empty first piece, while the double space between a
    // and b gives none; Words drops the empty pieces.
    EXPECT_EQ(Pieces(String(" a  b").SplitAtWhiteSpace(0)), (P{u"", u"a", u"b"}));
    EXPECT_EQ(Pieces(String(" a  b").Words()), (P{u"a", u"b"}));
    EXPECT_EQ(Pieces(String("a b ").SplitAtWhiteSpace(Split::Trim)), (P{u"a", u"b", u""})) << "only flag 2 counts";
    EXPECT_EQ(Pieces(String("-lcid 1033 /verbose").Words()), (P{u"-lcid", u"1033", u"/verbose"}));

    // CR LF, a lone CR and a lone LF each end a line; a final break gives a final empty line, and
    // two LFs give three empty lines.
    EXPECT_EQ(Pieces(String("a\r\nb\rc\n").SplitLines()), (P{u"a", u"b", u"c", u""}));
    EXPECT_EQ(Pieces(String("a\r\nb\rc\n").SplitLines(Split::SkipEmpty)), (P{u"a", u"b", u"c"}));
    EXPECT_EQ(Pieces(String("\n\n").SplitLines()), (P{u"", u"", u""}));
}

TEST(StringTransform, Join) {
    String single("only");
    // A single item joins to itself, with no separator added.
    String joined = String::Join(u',', single);
    EXPECT_EQ(Units(joined), u"only");
    // Code point 0 as the separator means no separator, while a surrogate value makes the whole
    // result empty.
    EXPECT_EQ(Units(String::Join(0u, "a", "b")), u"ab");
    EXPECT_TRUE(String::Join(0xD800u, "a", "b").IsEmpty());
    EXPECT_EQ(Units(String::Join(u',', "a", String(), "b")), u"a,,b") << "empty Strings keep their separators";
    EXPECT_EQ(Units(String::Join(0x1F600u, "a", "b")), u"a\U0001F600b");
    EXPECT_EQ(Units(String::Join(", ", "a", "b", "c")), u"a, b, c");
    EXPECT_EQ(Units(String::Join(String(), "a", "b")), u"ab");
    // Two empty items still get the separator between them.
    EXPECT_EQ(Units(String::Join(u',', String(), String())), u",");
    EXPECT_TRUE(String::Join(u',', Array<String>()).IsEmpty());
    EXPECT_TRUE(String::Join(0u, String(), String()).IsEmpty());

    Array<String> many;
    // Twelve items, so the joined text also covers two-digit numbers.
    for (int i = 0; i < 12; ++i) many.Append(String::Number(i));
    EXPECT_EQ(Units(String::Join(u'.', many)), u"0.1.2.3.4.5.6.7.8.9.10.11");
    // Splitting and joining with the same separator gives back the original text.
    EXPECT_EQ(String::Join(u'.', String("1.2.3").Split(u'.')), String("1.2.3"));
}

}  // namespace
