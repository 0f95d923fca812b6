// The framework string's buffer discipline, editing, tokens and the free text functions, on each
// platform's half.
#include "sui/core/SuiString.h"

#include <gtest/gtest.h>

#include <string>

#include "sui/core/CorePlatform.h"
#include "sui/core/SuiText.h"
#include "tests/sui/core/CoreTestSupport.h"

namespace {

using coretest::Text;
using coretest::Utf8;
using SuiStringTest = coretest::CoreTest;

// The capacity rules, traced: a first Reserve(1) gets the 16-character minimum. Appending "g" to
// 16 characters needs 17, so capacity doubles from 16 to 32. AppendRepeated of 100 into a string
// with no block gets exactly 100.
TEST_F(SuiStringTest, BlocksGrowByTheirRules) {
    SuiString s;
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_EQ(std::u16string(s.c_str()), u"") << "a null string reads as empty";
    ASSERT_TRUE(s.Reserve(1));
    EXPECT_EQ(s.GetCapacity(), 16) << "at least 16";
    ASSERT_TRUE(s.Assign(u"0123456789abcdef"));
    ASSERT_TRUE(s.Append(u"g"));
    EXPECT_EQ(s.GetCapacity(), 32) << "twice the old capacity";
    SuiString big;
    ASSERT_TRUE(big.AppendRepeated(u'x', 100));
    EXPECT_EQ(big.GetCapacity(), 100) << "exactly what was asked for";
    ASSERT_TRUE(big.Empty());
    EXPECT_EQ(big.GetCapacity(), 100) << "emptying keeps the block";
    // The header sits 8 bytes before the characters and counts bytes, not characters. So capacity
    // 32 reads as 64 bytes, and the 17 characters "0123456789abcdefg" read as 34 bytes.
    auto* header = reinterpret_cast<const SuiString::Header*>(reinterpret_cast<const char*>(s.c_str()) - 8);
    EXPECT_EQ(header->capacityBytes, 64);
    EXPECT_EQ(header->lengthBytes, 34);
    // Index 17 is the unit just past the 17th character.
    EXPECT_EQ(s.c_str()[17], 0) << "terminated";
}

TEST_F(SuiStringTest, RequestsAboveTheCeilingFailBeforeAllocating) {
    SuiString s(u"kept");
    // The error is cleared first, so the checks below see the code set by the failing call and not
    // one left over.
    SuiSetLastError(0);
    EXPECT_FALSE(s.Reserve(SuiString::kMaxCharacters + 1));
    EXPECT_EQ(SuiGetLastError(), kSuiErrorOutOfMemory);
    EXPECT_EQ(Text(s), u"kept") << "the text stays";
    EXPECT_FALSE(s.AppendRepeated(u'x', SuiString::kMaxCharacters));
    EXPECT_EQ(SuiGetLastError(), kSuiErrorOutOfMemory) << "4 + the ceiling would pass it";
    EXPECT_EQ(Text(s), u"kept");
    // A zero character and a negative count are refused as bad parameters, not as memory failures,
    // and here too the text is left as it was.
    EXPECT_FALSE(s.AppendRepeated(0, 1));
    EXPECT_EQ(SuiGetLastError(), kSuiErrorInvalidParameter);
    EXPECT_FALSE(s.InsertRepeated(u'x', -1));
    EXPECT_EQ(SuiGetLastError(), kSuiErrorInvalidParameter);
}

// Each call reads from the buffer it is editing. Insert of the two units "ef" (offset 6 of
// "cdefcdef") puts them in front. Replace finds "ef" by a pointer at offset 8 of "efcdefcdef" and
// replaces all three matches.
TEST_F(SuiStringTest, OwnTextMayBeAssignedAppendedAndInserted) {
    SuiString s(u"abcdef");
    ASSERT_TRUE(s.Assign(s.c_str() + 2));
    EXPECT_EQ(Text(s), u"cdef");
    ASSERT_TRUE(s.Append(s.c_str()));
    EXPECT_EQ(Text(s), u"cdefcdef");
    ASSERT_TRUE(s.Insert(s.c_str() + 6, 2));
    EXPECT_EQ(Text(s), u"efcdefcdef");
    ASSERT_TRUE(s.Replace(s.c_str() + 8, u"-"));  // find "ef" given from inside the string
    EXPECT_EQ(Text(s), u"-cd-cd-");
}

TEST_F(SuiStringTest, MovesCarryShortAndLongTextsAlike) {
    // Up to 16 characters live in the object, longer texts on the heap: a move must carry either
    // into a string that held either, leave the source empty, and the result must grow as usual.
    const char16_t* texts[] = {u"", u"Id", u"0123456789abcdef", u"0123456789abcdefg", u"a text well beyond sixteen characters"};
    // Every text is moved into every text, 25 pairs. The 16- and 17-character texts sit on either
    // side of the in-object limit, so each pair crosses or stays on one side of it.
    for (const char16_t* from : texts) {
        for (const char16_t* into : texts) {
            SCOPED_TRACE(Utf8(from) + " into " + Utf8(into));
            SuiString source(from), target(into);
            target = std::move(source);
            EXPECT_EQ(Text(target), from);
            EXPECT_EQ(Text(source), u"") << "the source is left empty";
            // Move-constructing and then appending checks that the carried block, whether in the
            // object or on the heap, still grows correctly.
            SuiString built(std::move(target));
            ASSERT_TRUE(built.Append(u"+more text after the move"));
            EXPECT_EQ(Text(built), std::u16string(from) + u"+more text after the move");
            EXPECT_GE(built.GetCapacity(), built.GetLength());
        }
    }
    // Moving through a reference to itself checks that a source that is also the target is not
    // emptied.
    SuiString self(u"short");
    SuiString& alias = self;
    self = std::move(alias);
    EXPECT_EQ(Text(self), u"short") << "a move into itself keeps the text";
    SuiString bytes;
    ASSERT_TRUE(bytes.Assign(u"\u4241\u4443"));  // the bytes "ABCD" in little-endian units
    // The UTF-8 source is the first 4 bytes of the string's own buffer, which AssignUtf8
    // overwrites while reading it.
    ASSERT_TRUE(bytes.AssignUtf8(reinterpret_cast<const char*>(bytes.c_str()), 4));
    EXPECT_EQ(Text(bytes), u"ABCD") << "UTF-8 taken from the string's own short block";
}

// Matching resumes after each match: "aaa" with "aa" matches at 0 and resumes at 2, where only "a"
// is left, giving "ba". An empty find leaves the text unchanged, and an empty replacement removes
// each match.
TEST_F(SuiStringTest, ReplaceCountsNonOverlappingMatches) {
    struct Case {
        const char16_t *text, *find, *with, *expected;
    } cases[] = {
        {u"aaa", u"a", u"bb", u"bbbbbb"},
        {u"aaa", u"aa", u"b", u"ba"},
        {u"abc", u"", u"x", u"abc"},
        {u"abc", u"x", u"y", u"abc"},
        {u"a.b.c", u".", u"", u"abc"},
        {u"xyz", u"xyz", u"long replacement", u"long replacement"},
    };
    for (const Case& c : cases) {
        SuiString s(c.text);
        ASSERT_TRUE(s.Replace(c.find, c.with));
        EXPECT_EQ(Text(s), c.expected) << Utf8(c.text);
    }
    // A null string with nothing to replace still reports success.
    SuiString empty;
    EXPECT_TRUE(empty.Replace(u"a", u"b"));
}

TEST_F(SuiStringTest, EditingOperations) {
    SuiString s(u"  \t padded \r\n");
    // Trim removes spaces, tabs, CR and LF at both ends.
    ASSERT_TRUE(s.Trim());
    EXPECT_EQ(Text(s), u"padded");
    // RemoveLeading(2) leaves "dded". RemoveTrailing(100) asks for more than the length and
    // empties the string instead of failing.
    s.RemoveLeading(2);
    s.RemoveTrailing(100);
    EXPECT_EQ(Text(s), u"");
    s.Assign(u"a&b&&c");
    s.ReplaceChar(u'&', 0);
    EXPECT_EQ(Text(s), u"abc") << "replacing by 0 removes";
    // The sample holds ASCII 't', Latin-1 U+00E9, CJK U+4E2D, a tab and 'x'. Each filter drops a
    // different subset, and the tab counts as non-printable only.
    s.Assign(u"t\u00E9\u4E2D\tx");
    SuiString latin(s), ascii(s), printable(s);
    latin.RemoveNonLatin1();
    ascii.RemoveNonAscii();
    printable.RemoveNonPrintable();
    EXPECT_EQ(Text(latin), u"t\u00E9\tx");
    EXPECT_EQ(Text(ascii), u"t\tx");
    EXPECT_EQ(Text(printable), u"t\u00E9\u4E2Dx");
    s.Assign(u"abc");
    // Truncating to more than the length leaves the text as it is.
    s.Truncate(5);
    EXPECT_EQ(Text(s), u"abc");
    s.Truncate(1);
    EXPECT_EQ(Text(s), u"a");
    char16_t small[3];
    // A 3-unit buffer takes 2 characters plus the terminator, and the return value is the 2
    // copied.
    EXPECT_EQ(SuiString(u"abcd").CopyTo(small, 3), 2);
    EXPECT_EQ(std::u16string(small), u"ab");
}

// NextToken advances the cursor past each separator and trims blanks around the token, but it
// keeps the inner space of "a b".
TEST_F(SuiStringTest, NextTokenWalksSeparatedText) {
    const char16_t* cursor = u"  a b , c  ,d";
    SuiString token;
    ASSERT_TRUE(token.NextToken(cursor, u','));
    EXPECT_EQ(Text(token), u"a b");
    ASSERT_TRUE(token.NextToken(cursor, u','));
    EXPECT_EQ(Text(token), u"c");
    ASSERT_TRUE(token.NextToken(cursor, u','));
    EXPECT_EQ(Text(token), u"d");
    EXPECT_FALSE(token.NextToken(cursor, u','));
    // Reaching the end sets kSuiErrorNoMoreFiles, so the caller can tell the end of the list from
    // malformed input.
    EXPECT_EQ(SuiGetLastError(), kSuiErrorNoMoreFiles);

    // A separator followed by nothing but blanks, or a separator with an empty token before it, is
    // malformed.
    const char16_t* dangling = u"x, ";
    EXPECT_FALSE(token.NextToken(dangling, u','));
    EXPECT_EQ(SuiGetLastError(), kSuiErrorInvalidParameter);
    const char16_t* leading = u" ,x";
    EXPECT_FALSE(token.NextToken(leading, u','));
    EXPECT_EQ(SuiGetLastError(), kSuiErrorInvalidParameter);

    const char16_t* words = u" x  y";
    // Separator 0 splits on runs of whitespace, so the double space between x and y gives no empty
    // token.
    ASSERT_TRUE(token.NextToken(words, 0));
    EXPECT_EQ(Text(token), u"x");
    ASSERT_TRUE(token.NextToken(words, 0));
    EXPECT_EQ(Text(token), u"y");

    SuiString own(u"p, q");  // the cursor may point into the string itself
    const char16_t* inside = own.c_str();
    // The string is both the source and the destination, and the result "p" shows the token
    // survives being written over the text it came from.
    ASSERT_TRUE(own.NextToken(inside, u','));
    EXPECT_EQ(Text(own), u"p");
}

TEST_F(SuiStringTest, HashTextIsBitExact) {
    // Values computed independently from the published algorithm (Python, arbitrary precision).
    struct Case {
        const char16_t* text;
        uint32_t hash;
    } cases[] = {{u"", 0x2D2816FE}, {u"A", 0xCDCAB7DF}, {u"AB", 0xCE08B7DF}, {u"ABC", 0xCB3344DA},
                 {u"Cancel", 0x76594D6C}, {u"Hello, world!", 0xB3C971C9}};
    for (const Case& c : cases) {
        // A length of -1 hashes up to the terminator, and the free function and GetHash agree on
        // each value.
        EXPECT_EQ(HashText(c.text, -1), c.hash) << Utf8(c.text);
        EXPECT_EQ(SuiString(c.text).GetHash(), c.hash);
    }
    // The unit after the last one counts as 0, whatever follows in memory.
    EXPECT_EQ(HashText(u"ABCX", 3), 0xCB3344DAu);
}

TEST_F(SuiStringTest, FreeTextFunctions) {
    // A null pointer compares as the empty string.
    EXPECT_EQ(CompareStrings(nullptr, u"a"), -1);
    EXPECT_EQ(CompareStrings(u"", nullptr), 0);
    EXPECT_EQ(CompareStrings(u"b", u""), 1);
    EXPECT_TRUE(StringsEqual(nullptr, u""));
    EXPECT_FALSE(StringsEqual(u"a", u"A"));
    EXPECT_TRUE(StringsEqualNoCase(u"abc", u"ABC"));
    // "&&" is an escaped ampersand and is skipped. The first single '&' marks the next character,
    // which comes back upper-case, 'N' for "next". A trailing '&' marks nothing.
    EXPECT_EQ(FindMnemonic(u"Save &&all or &next"), u'N');
    EXPECT_EQ(FindMnemonic(u"Fish && chips"), 0);
    EXPECT_EQ(FindMnemonic(u"trailing&"), 0);
    EXPECT_TRUE(StartsWith(u"abc", u""));
    EXPECT_FALSE(StartsWith(u"", u"a"));
    EXPECT_TRUE(StartsWithNoCase(u"ABC", u"ab"));
    EXPECT_TRUE(EndsWith(u"file.txt", u".txt"));
    EXPECT_FALSE(EndsWith(u"t", u".txt"));
    EXPECT_TRUE(EndsWithNoCase(u"FILE.TXT", u".txt"));
    // FindText returns the index of the first match or -1. An empty needle is found at 0 even in
    // empty text.
    EXPECT_EQ(FindText(u"hello", u"ll"), 2);
    EXPECT_EQ(FindText(u"", u""), 0);
    EXPECT_EQ(FindText(u"", u"x"), -1);
    EXPECT_EQ(FindTextNoCase(u"HeLLo", u"ll"), 2);
    EXPECT_EQ(FindNonWhitespace(u"  x"), 2);
    EXPECT_TRUE(IsInteger(u"-12"));
    EXPECT_FALSE(IsInteger(u"-"));
    EXPECT_FALSE(IsDigits(u""));
    EXPECT_TRUE(IsHexDigits(u"Ab09"));
    EXPECT_TRUE(IsFileNameChar(u'~') && IsFileNameChar(u' ') && !IsFileNameChar(u'\\') && !IsFileNameChar(u'*'));
    EXPECT_TRUE(IsNullOrWhitespace(u" \t"));
    // The count stops at the bound, 2, even though "abc" holds 3 units.
    EXPECT_EQ(TextLengthBounded(u"abc", 2), 2);
    EXPECT_EQ(TextLength(nullptr), 0);
}

}  // namespace
