/*
 * Unit tests pin down how Sxi::String turns input into well-formed UTF-16, how copies share one
 * block, and how hashing, ordinal comparison, search, wildcard matching, whole-string
 * classification, file-name checks and Mid behave. They focus on empty Strings, out-of-range
 * starts and surrogate pairs. Each TEST builds Strings from literals and compares their units
 * through texttest::Units, so a failure prints the raw code units. The tests share no state and
 * may run in any order.
 */
#include "sxi/core/String.h"

#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::String;
using texttest::Units;

// The replacement unit the constructors put in place of each byte or unit they reject.
constexpr char16_t kFFFD = 0xFFFD;

// --- Construction ------------------------------------------------------------------------------

TEST(String, EmptyIsOneStateWithAStaticTerminator) {
    // A default String has length 0 but still hands out a non-null pointer to a 0 unit, so a
    // caller may read Units()[0] without a null check.
    String empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Length(), 0);
    ASSERT_NE(empty.Units(), nullptr);
    EXPECT_EQ(empty.Units()[0], 0);
    // A null pointer, a zero count, an empty literal read with count -1 and empty UTF-8 must all
    // give the one empty state that equals String::Empty().
    EXPECT_TRUE(String::FromAscii(nullptr, 5).IsEmpty());
    EXPECT_TRUE(String::FromAscii("abc", 0).IsEmpty());
    EXPECT_TRUE(String(u"", -1).IsEmpty());
    EXPECT_TRUE(String(static_cast<const char16_t*>(nullptr), 3).IsEmpty());
    EXPECT_TRUE(String::FromUtf8("", -1).IsEmpty());
    EXPECT_EQ(empty, String::Empty());
}

TEST(String, AsciiBytesOutsideSevenBitsBecomeReplacementCharacters) {
    // FromAscii maps each byte above 0x7F, and also an embedded 0 byte, to U+FFFD one for one, so
    // both results keep length 3.
    EXPECT_EQ(Units(String::FromAscii("\x41\x80\x42", 3)), (std::u16string{u'A', kFFFD, u'B'}));
    EXPECT_EQ(Units(String::FromAscii("A\0B", 3)), (std::u16string{u'A', kFFFD, u'B'}));
    EXPECT_EQ(Units(String("plain text")), u"plain text");
}

TEST(String, WideTextIsMadeWellFormed) {
    const char16_t withZero[] = {u'a', 0, u'b'};
    // With an explicit count, the 0 unit is kept in place as U+FFFD instead of ending the text.
    EXPECT_EQ(Units(String(withZero, 3)), (std::u16string{u'a', kFFFD, u'b'})) << "an explicit count keeps going";
    EXPECT_EQ(Units(String(withZero, -1)), u"a") << "count -1 stops at the 0 unit";

    // Each case pairs raw UTF-16 input with the cleaned units: every unpaired surrogate and every
    // noncharacter becomes one U+FFFD per unit, while a valid pair survives unchanged.
    const struct {
        std::u16string in, out;
    } cases[] = {
        {{u'a', 0xD83D}, {u'a', kFFFD}},                   // lone high surrogate at the end
        {{0xDE00, u'a'}, {kFFFD, u'a'}},                   // lone low surrogate
        {{0xD83D, u'a', 0xDE00}, {kFFFD, u'a', kFFFD}},    // a pair interrupted
        {{0xD83F, 0xDFFE}, {kFFFD, kFFFD}},                // U+1FFFE is a noncharacter
        {{0xD83D, 0xDE00}, {0xD83D, 0xDE00}},              // U+1F600 stays
        {{0xFFFE, 0xFDD0, 0xFFFF}, {kFFFD, kFFFD, kFFFD}}, // noncharacters
    };
    // The size is passed explicitly, so the result never depends on a terminator in the case data.
    for (const auto& c : cases) EXPECT_EQ(Units(String(c.in.data(), static_cast<int32_t>(c.in.size()))), c.out);
}

TEST(String, FromCodePoint) {
    // FromCodePoint gives an empty String, not a replacement character, for 0, a surrogate value,
    // anything above U+10FFFF and a noncharacter such as U+FFFF; 0x1F600 yields the pair D83D
    // DE00.
    EXPECT_TRUE(String::FromCodePoint(0).IsEmpty());
    EXPECT_TRUE(String::FromCodePoint(0xD800).IsEmpty());
    EXPECT_TRUE(String::FromCodePoint(0x110000).IsEmpty());
    EXPECT_TRUE(String::FromCodePoint(0xFFFF).IsEmpty());
    EXPECT_EQ(Units(String::FromCodePoint(0x1F600)), (std::u16string{0xD83D, 0xDE00}));
    EXPECT_EQ(Units(String::FromCodePoint(u'x')), u"x");
}

TEST(String, CopiesShareTheBlockAndEmptiesAreEqual) {
    String a("shared");
    String b = a;
    // A copy exposes the same unit pointer as its source, while c, built separately from the same
    // text, gets its own block but still compares equal.
    EXPECT_EQ(a.Units(), b.Units()) << "a copy shares the block";
    String c("shared");
    EXPECT_NE(a.Units(), c.Units());
    EXPECT_TRUE(a.Equals(c));
    EXPECT_TRUE(String().Equals(String()));
    EXPECT_FALSE(String().Equals(a));
    EXPECT_FALSE(a.Equals(String()));
    const String& self = b;
    b = self;  // self-assignment keeps the text
    EXPECT_EQ(Units(b), u"shared");
    // Move construction hands the text to moved; the state of b afterwards is not checked.
    String moved = std::move(b);
    EXPECT_EQ(Units(moved), u"shared");
}

TEST(String, CodePointAt) {
    // The text is four units: a at 0, the pair at 1 and 2, b at 3. At the high surrogate the pair
    // combines into 0x1F600; at the low half the result is 0 rather than the lone surrogate.
    String s(u"a\U0001F600b");
    EXPECT_EQ(s.CodePointAt(0), u'a');
    EXPECT_EQ(s.CodePointAt(1), 0x1F600u);
    EXPECT_EQ(s.CodePointAt(2), 0u) << "the second half of a pair";
    EXPECT_EQ(s.CodePointAt(3), u'b');
}

// The expected hashes are fixed values, so any change to how HashCode mixes units fails here; the
// empty String does not hash to 0.
TEST(String, HashCode) {
    const struct {
        const char* text;
        int32_t hash;
    } cases[] = {
        {"", 0x2D2816FE},    {"a", -842352705},   {"ab", -840386625},
        {"abc", 536991770},  {"abcd", 1594742810}, {"abcde", 398758221},
        {"Corvane Connect Setup", -436908621},
    };
    for (const auto& c : cases) EXPECT_EQ(String(c.text).HashCode(), c.hash) << c.text;
}

// --- Comparison --------------------------------------------------------------------------------

TEST(String, OrdinalComparison) {
    // Results are checked as exactly -1, 0 and 1. Order is by unit value: 'B' is 0x42 and 'a' is
    // 0x61, so B sorts first, but with case ignored b is compared with a and B sorts after.
    EXPECT_EQ(String::Compare("a", "ab"), -1);
    EXPECT_EQ(String::Compare("ab", "a"), 1);
    EXPECT_EQ(String::Compare("B", "a"), -1);
    EXPECT_EQ(String::CompareIgnoreCase("B", "a"), 1);
    EXPECT_EQ(String::CompareIgnoreCase("ABC", "abc"), 0);
    // An empty String equals another empty one and sorts before any non-empty String.
    EXPECT_EQ(String::Compare(String(), String()), 0);
    EXPECT_EQ(String::Compare(String(), "a"), -1);
    EXPECT_EQ(String::Compare("a", String()), 1);
    // Units, not code points: a pair (D83D...) sorts before U+E000..U+FFFD.
    EXPECT_EQ(String::Compare(String(u"\U0001F600"), String(u"\uE000")), -1);
    // Only ASCII letters fold.
    EXPECT_NE(String::CompareIgnoreCase(String(u"\u00C9"), String(u"\u00E9")), 0);
    // operator< follows the same ordinal order as Compare.
    EXPECT_TRUE(String("a") < String("b"));
}

// --- Search ------------------------------------------------------------------------------------

TEST(String, CodePointSearchAndTheStartRule) {
    // Positions are x0 a1 b2 x3 c4 x5. Forward from 1 the next x is at 3; backward from 4 checks 4
    // and then finds 3.
    String s("xabxcx");  // length 6
    EXPECT_EQ(s.IndexOf(u'x'), 0);
    EXPECT_EQ(s.IndexOf(u'x', 1), 3);
    EXPECT_EQ(s.IndexOf(u'x', -1, true), 5) << "a negative start searches backward from the end";
    EXPECT_EQ(s.IndexOf(u'x', 4, true), 3);
    EXPECT_EQ(s.IndexOf(u'x', 6), -1) << "a start at the length";
    EXPECT_EQ(String("abcde").IndexOf(u'x', 5), -1);
    EXPECT_EQ(s.IndexOf(u'q'), -1);
    // Code point 0 and a surrogate value never match, whatever the String holds.
    EXPECT_EQ(s.IndexOf(0u), -1);
    EXPECT_EQ(s.IndexOf(0xD800u), -1) << "an invalid code point";
    EXPECT_EQ(String().IndexOf(u'x'), -1);
    EXPECT_TRUE(s.Contains(u'c'));
    EXPECT_FALSE(s.Contains(u'q'));
}

TEST(String, SupplementarySearchKeepsPairsTogether) {
    // Both emoji share the high surrogate D83D and start at 0 and 2, so a match must check both
    // units of a pair.
    String s(u"\U0001F600\U0001F601");  // same high surrogate, other low surrogates
    EXPECT_EQ(s.IndexOf(0x1F600u, -1, true), 0) << "backward passes over the U+1F601 pair";
    EXPECT_EQ(s.IndexOf(0x1F601u), 2);
    EXPECT_EQ(s.IndexOf(0x1F601u, -1, true), 2);
    EXPECT_EQ(s.IndexOf(0x1F602u), -1);
    // A forward search that starts exactly at a pair's high surrogate finds that pair.
    EXPECT_EQ(String(u"a\U0001F600").IndexOf(0x1F600u, 1), 1);
    // CountOf counts whole pairs, so U+1F600 is found once although D83D appears twice.
    EXPECT_EQ(s.CountOf(0x1F600u), 1);
}

TEST(String, SubstringSearch) {
    // In abcabc, "bc" sits at 1 and 4.
    String s("abcabc");
    EXPECT_EQ(s.IndexOf("bc"), 1);
    EXPECT_EQ(s.IndexOf("bc", 2), 4);
    EXPECT_EQ(s.IndexOf("bc", -1, true), 4);
    EXPECT_EQ(s.IndexOf("bc", 3, true), 1);
    // Backward from 5, "abc" can start no later than 3 (length 6 minus 3), so the search begins
    // there and finds 3.
    EXPECT_EQ(s.IndexOf("abc", 5, true), 3) << "backward starts where the text still fits";
    EXPECT_EQ(s.IndexOf("abcabcd"), -1);
    // An empty needle never matches, for IndexOf and CountOf alike, rather than matching at every
    // position.
    EXPECT_EQ(s.IndexOf(""), -1);
    EXPECT_EQ(String().IndexOf("a"), -1);
    // Counting does not overlap: after a match at 0 the next try starts at 2, so "aaaa" holds 2,
    // not 3.
    EXPECT_EQ(String("aaaa").CountOf("aa"), 2);
    EXPECT_EQ(String("aaaa").CountOf(""), 0);
    // Adjacent separators each count, so the text holds 3 commas.
    EXPECT_EQ(String("a,b,,c").CountOf(u','), 3);
}

TEST(String, SetSearches) {
    // In a1b2 the digits are at 1 and 3 and the letters at 0 and 2.
    String s("a1b2");
    EXPECT_EQ(s.IndexOfAny("0123456789"), 1);
    EXPECT_EQ(s.IndexOfAny("0123456789", -1, true), 3);
    EXPECT_EQ(s.IndexOfAny(""), -1);
    EXPECT_EQ(s.IndexOfNotAny("ab"), 1);
    // Backward from the end, the 2 at 3 is in the set, so the first unit not in {1, 2} is b at 2.
    EXPECT_EQ(s.IndexOfNotAny("12", -1, true), 2);
    EXPECT_EQ(s.IndexOfNotAny("", 2), 2) << "an empty set answers the start itself";
    EXPECT_EQ(s.IndexOfNotAny("a1b2"), -1);
    // Set searches compare code points, so a pair in the set matches the pair at index 1 as one
    // character.
    String pair(u"x\U0001F600");
    EXPECT_EQ(pair.IndexOfAny(String(u"\U0001F600")), 1);
    EXPECT_EQ(pair.IndexOfNotAny("x", -1, true), 1) << "the low half (code point 0) is passed over";
}

TEST(String, WhiteSpaceAndLineBreaks) {
    // Units: space 0, tab 1, a 2, b 3, U+3000 at 4, c 5, space 6. Ideographic space counts as
    // white space, so the first white space from 2 is at 4 and the last non-white unit is c at 5.
    String s(u" \tab\u3000c ");
    EXPECT_EQ(s.IndexOfNonWhiteSpace(), 2);
    EXPECT_EQ(s.IndexOfWhiteSpace(2), 4);
    EXPECT_EQ(s.IndexOfNonWhiteSpace(-1, true), 5);
    // Blank means empty or made only of white space, which includes no-break space U+00A0, CR and
    // LF.
    EXPECT_TRUE(String(u" \u00A0\r\n").IsBlank());
    EXPECT_TRUE(String().IsBlank());
    EXPECT_FALSE(String(" x ").IsBlank());

    // In a CR LF b, the CR is at 1 and the LF at 2.
    String lines("a\r\nb");
    EXPECT_EQ(lines.IndexOfLineBreak(), 1);
    EXPECT_EQ(lines.IndexOfLineBreak(2, true), 1) << "backward from the LF of CR LF gives the CR";
    EXPECT_EQ(String("a\nb").IndexOfLineBreak(1, true), 1);
    // At a CR followed by LF the length is 2; at a lone LF or CR it is 1; at a position that is
    // not a break, or past the end, it is 0.
    EXPECT_EQ(lines.LineBreakLength(1), 2);
    EXPECT_EQ(lines.LineBreakLength(2), 1);
    EXPECT_EQ(String("a\rb").LineBreakLength(1), 1);
    EXPECT_EQ(String("a\r").LineBreakLength(1), 1);
    EXPECT_EQ(lines.LineBreakLength(0), 0);
    EXPECT_EQ(lines.LineBreakLength(9), 0);
    EXPECT_EQ(String("\nx").LineBreakLength(-3), 1) << "a negative index counts as 0";
    EXPECT_EQ(String().LineBreakLength(0), 0);
}

TEST(String, StartsAndEndsWith) {
    String s(u"\U0001F600abc");
    // The empty String is a prefix of every String, itself included.
    EXPECT_TRUE(String().StartsWith(String()));
    EXPECT_TRUE(s.StartsWith(String()));
    EXPECT_FALSE(String().StartsWith("a"));
    EXPECT_TRUE(s.EndsWith("bc"));
    EXPECT_FALSE(String("bc").EndsWith("abc"));
    EXPECT_TRUE(s.StartsWith(0x1F600u));
    EXPECT_FALSE(s.StartsWith(0xD83Du)) << "an invalid code point";
    EXPECT_TRUE(s.EndsWith(u'c'));
    // Ending with a supplementary code point means matching the last two units, so a one-unit
    // String cannot end with one.
    EXPECT_TRUE(String(u"x\U0001F600").EndsWith(0x1F600u));
    EXPECT_FALSE(String("c").EndsWith(0x1F600u));
    EXPECT_FALSE(String().EndsWith(u'c'));
}

// Each case matches text against a pattern in which ? takes one character and * any run. A
// character in the excluded set cannot be taken by ?, and ignoreCase lets A match a. "a**?" shows
// that adjacent stars act as one.
TEST(String, Wildcards) {
    const struct {
        const char16_t* pattern;
        const char16_t* text;
        const char16_t* excluded;
        bool ignoreCase;
        bool matches;
    } cases[] = {
        {u"a*c", u"abbbc", u"", false, true},
        {u"a*c", u"ac", u"", false, true},
        {u"a*c", u"ab", u"", false, false},
        {u"?", u".", u".", false, false},
        {u"?", u"x", u".", false, true},
        {u"*.txt", u"a.b.txt", u"", false, true},
        {u"*", u"", u"", false, true},
        {u"?", u"", u"", false, false},
        {u"", u"", u"", false, true},
        {u"", u"a", u"", false, false},
        {u"A*", u"abc", u"", false, false},
        {u"A*", u"abc", u"", true, true},
        {u"*a*b*c*", u"xaybzc", u"", false, true},
        {u"*a*b*c*d", u"xaybzc", u"", false, false},
        {u"a**?", u"ab", u"", false, true},
        {u"*?", u"..", u".", false, false},
        {u"\U0001F600", u"\U0001F601", u"", false, true},  // halves of pairs all compare equal
        {u"a", u"\U0001F600", u"", false, false},
    };
    // The case index is printed on failure because the table rows have no names.
    for (const auto& c : cases)
        EXPECT_EQ(String(c.text).MatchesWildcard(c.pattern, u'?', u'*', c.excluded, c.ignoreCase), c.matches)
            << "case " << (&c - cases);
}

TEST(String, WildcardTimeStaysBoundedOnAdversarialPatterns) {
    // 2000 units of 'a' against many stars and a final b that can never match; the result is
    // simply false, so only the run time shows whether matching stays bounded instead of trying
    // every split.
    String text(std::u16string(2000, u'a').c_str());
    String pattern(u"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b");
    EXPECT_FALSE(text.MatchesWildcard(pattern, u'?', u'*', String(), false));
}

// --- Whole-string tests ------------------------------------------------------------------------

TEST(String, WholeStringTests) {
    // An empty String counts as all ASCII and as all digits.
    EXPECT_TRUE(String().IsAscii());
    EXPECT_TRUE(String().IsDigits());
    // Tab is ASCII but not printable ASCII.
    EXPECT_TRUE(String("Tab\there").IsAscii());
    EXPECT_FALSE(String("Tab\there").IsPrintableAscii());
    EXPECT_FALSE(String(u"caf\u00E9").IsAscii());
    EXPECT_TRUE(String("0123").IsAsciiDigits());
    // Arabic-Indic digits pass IsDigits but fail IsAsciiDigits.
    EXPECT_FALSE(String(u"\u0661\u0662").IsAsciiDigits());
    EXPECT_TRUE(String(u"\u0661\u0662").IsDigits());
    EXPECT_TRUE(String("09afAF").IsHexDigits());
    // The x fails the check, so no 0x prefix is accepted.
    EXPECT_FALSE(String("0x1").IsHexDigits());
    EXPECT_TRUE(String("0110").IsBinaryDigits());
    EXPECT_FALSE(String("012").IsBinaryDigits());
    EXPECT_TRUE(String("abc").IsAsciiLower());
    EXPECT_FALSE(String("aBc").IsAsciiLower());
    EXPECT_TRUE(String("ABC").IsAsciiUpper());
    EXPECT_TRUE(String("aBc").IsAsciiLetters());
    EXPECT_FALSE(String("a1").IsAsciiLetters());
    EXPECT_TRUE(String(u"a1\u0663").IsLettersOrDigits());
    // U+0663 passes as a digit while U+00E9 fails, so this test treats non-ASCII digits and
    // letters differently.
    EXPECT_FALSE(String(u"\u00E9").IsLettersOrDigits());
}

TEST(String, FileNames) {
    // Reserved device names fail in any case and with a digit 1 to 9, as do names with : * ? or a
    // tab and the empty name. COM0, a name with an extension, a longer name and one with spaces
    // pass; so do 255 units, but not 256.
    for (const char* bad : {"CON", "con", "COM1", "lpt9", "a:b", "a*", "", "x?", "tab\t"})
        EXPECT_FALSE(String(bad).IsValidFileName()) << bad;
    for (const char* good : {"COM0", "CON.txt", "CONS", "Global", "report 2024.log"})
        EXPECT_TRUE(String(good).IsValidFileName()) << good;
    EXPECT_FALSE(String(std::u16string(256, u'a').c_str()).IsValidFileName());
    EXPECT_TRUE(String(std::u16string(255, u'a').c_str()).IsValidFileName());
    EXPECT_FALSE(String(u"a\U0001F600").IsValidFileName()) << "a character above U+FFFF";
}

// --- Mid ---------------------------------------------------------------------------------------

TEST(String, MidClampsAndNeverSplitsAPair) {
    // Mid(start, count) clamps start into 0..length and count to what remains: Mid(-5, 2) starts
    // at 0 and Mid(4, 99) gives the last two units.
    String s("abcdef");
    EXPECT_EQ(Units(s.Mid(2, 3)), u"cde");
    EXPECT_EQ(Units(s.Mid(4)), u"ef");
    EXPECT_EQ(Units(s.Mid(-5, 2)), u"ab");
    EXPECT_EQ(Units(s.Mid(4, 99)), u"ef");
    EXPECT_TRUE(s.Mid(6).IsEmpty());
    EXPECT_TRUE(s.Mid(9, 1).IsEmpty());
    EXPECT_EQ(s.Mid(0).Units(), s.Units()) << "the whole String is shared, not copied";

    // A range that would cut a pair drops the whole pair, never returning a lone surrogate. Mid(0,
    // 1) and Mid(1, 1) are empty. On a, pair, b, Mid(2) starts at the low half and moves on to b,
    // and Mid(0, 2) keeps only a.
    String pair(u"\U0001F600");
    EXPECT_TRUE(pair.Mid(1, 1).IsEmpty());
    EXPECT_TRUE(pair.Mid(0, 1).IsEmpty());
    EXPECT_EQ(Units(String(u"a\U0001F600b").Mid(2)), u"b");
    EXPECT_EQ(Units(String(u"a\U0001F600b").Mid(0, 2)), u"a");
}

}  // namespace
