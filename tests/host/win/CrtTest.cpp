/*
 * Tests the host's wide-character C runtime against a machine whose user locale each test sets. A
 * program starts in the C locale, where case mapping covers only ASCII letters and collation
 * follows code units, and _wsetlocale with an empty name switches to the user's locale. The other
 * tests check that the isw classification functions follow Unicode categories, and cover length,
 * comparison and case conversion of wide strings.
 */
#include "host/win/crt.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"

namespace {

TEST(WinCrt, ProgramsStartInTheCLocaleAndSelectTheUsersLocale) {
    sim::ScopedMachine machine;
    // The empty locale name given to _wsetlocale below resolves to this user locale.
    machine->locale.userLcid = 0x0407;  // de-DE
    EXPECT_EQ(std::u16string(_wsetlocale(LC_ALL, nullptr)), u"C");
    EXPECT_EQ(towupper(u'\u00E4'), u'\u00E4') << "the C locale maps only ASCII letters";
    EXPECT_EQ(towupper(u'a'), u'A');
    // In code-unit order every upper-case ASCII letter sorts before every lower-case one, so Z
    // comes before a.
    EXPECT_LT(wcscoll(u"Z", u"a"), 0) << "code-unit order";
    EXPECT_EQ(std::u16string(_wsetlocale(LC_ALL, u"")), u"German_Germany.1252");
    EXPECT_EQ(towupper(u'\u00E4'), u'\u00C4');
    EXPECT_GT(wcscoll(u"Z", u"a"), 0) << "the locale's sort order";
    EXPECT_LT(wcscoll(u"\u00E4", u"b"), 0);
    EXPECT_EQ(_wcsicoll(u"STRASSE", u"strasse"), 0);
    EXPECT_EQ(_wsetlocale(LC_ALL, u"Klingon_Space.0"), nullptr) << "an unknown name changes nothing";
    // Changing only LC_COLLATE leaves case mapping in the user locale, so ä still maps to upper
    // case below while collation is back in code-unit order.
    EXPECT_EQ(std::u16string(_wsetlocale(LC_COLLATE, u"C")), u"C");
    EXPECT_LT(wcscoll(u"Z", u"a"), 0) << "collation alone went back";
    EXPECT_EQ(towupper(u'\u00E4'), u'\u00C4');
}

TEST(WinCrt, WideClassesAreUnicodeCategories) {
    sim::ScopedMachine machine;
    struct Case {
        WCHAR c;
        bool alpha, digit, space, punct, print, cntrl;
    } cases[] = {
        {u'a', true, false, false, false, true, false},
        {u'\u00E9', true, false, false, false, true, false},
        {u'\u4E2D', true, false, false, false, true, false},
        {u'7', false, true, false, false, true, false},
        {u'\u0663', false, true, false, false, true, false},  // Arabic-Indic three
        {u' ', false, false, true, false, true, false},
        {u'\u00A0', false, false, true, false, true, false},
        {u'\t', false, false, true, false, false, true},
        {u'\u20AC', false, false, false, true, true, false},  // a symbol counts as punctuation
        {u'!', false, false, false, true, true, false},
        {u'\x7F', false, false, false, false, false, true},
        {u'\u200B', false, false, false, false, false, false},  // a format character
    };
    // Each check prints the character code, so a failure names its case.
    for (const Case& c : cases) {
        EXPECT_EQ(iswalpha(c.c) != 0, c.alpha) << static_cast<int>(c.c);
        EXPECT_EQ(iswdigit(c.c) != 0, c.digit) << static_cast<int>(c.c);
        EXPECT_EQ(iswspace(c.c) != 0, c.space) << static_cast<int>(c.c);
        EXPECT_EQ(iswpunct(c.c) != 0, c.punct) << static_cast<int>(c.c);
        EXPECT_EQ(iswprint(c.c) != 0, c.print) << static_cast<int>(c.c);
        EXPECT_EQ(iswcntrl(c.c) != 0, c.cntrl) << static_cast<int>(c.c);
    }
    // The fullwidth a counts as a hex digit, so hex digits are not limited to ASCII.
    EXPECT_TRUE(iswxdigit(u'F') && iswxdigit(u'\uFF41') && !iswxdigit(u'g'));
}

TEST(WinCrt, TextFunctions) {
    sim::ScopedMachine machine;
    EXPECT_EQ(wcslen(u"abc"), 3u);
    // wcsnlen stops at the limit when the string is longer: 2 for abc with a limit of 2.
    EXPECT_EQ(wcsnlen(u"abc", 2), 2u);
    EXPECT_LT(wcscmp(u"ab", u"abc"), 0);
    EXPECT_EQ(_wcsicmp(u"ABC", u"abc"), 0);
    // Only the first three characters are compared, so the differing x and y are ignored.
    EXPECT_EQ(_wcsnicmp(u"ABCx", u"abcy", 3), 0);
    WCHAR text[] = u"MiXeD";
    // Both functions change the array in place and return it, so _wcsupr works on the text _wcslwr
    // already lowered.
    EXPECT_EQ(std::u16string(_wcslwr(text)), u"mixed");
    EXPECT_EQ(std::u16string(_wcsupr(text)), u"MIXED");
}

}  // namespace
