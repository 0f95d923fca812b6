#include "host/win/nls.h"

#include <gtest/gtest.h>

#include "host/sim/Machine.h"

namespace {

constexpr LCID kEnglishUS = 0x0409, kSpanish = 0x0C0A, kHebrew = 0x040D, kArabic = 0x0401;

int Compare(LCID locale, const char16_t* a, const char16_t* b, DWORD flags = 0) {
    return CompareStringW(locale, flags, a, -1, b, -1);
}

TEST(WinNls, CompareStringSortsInLevels) {
    sim::ScopedMachine machine;
    const struct {
        LCID locale;
        const char16_t* a;
        const char16_t* b;
        DWORD flags;
        int expected;
    } cases[] = {
        // Letters by their base letter first, so case and accents only break ties.
        {kEnglishUS, u"a", u"B", 0, CSTR_LESS_THAN},
        {kEnglishUS, u"a", u"A", 0, CSTR_LESS_THAN},  // lower case first
        {kEnglishUS, u"A", u"a", LINGUISTIC_IGNORECASE, CSTR_EQUAL},
        {kEnglishUS, u"A", u"a", NORM_IGNORECASE, CSTR_EQUAL},
        {kEnglishUS, u"r\u00E9sum\u00E9", u"resume", 0, CSTR_GREATER_THAN},
        {kEnglishUS, u"resume", u"R\u00E9sum\u00E9", 0, CSTR_LESS_THAN},  // accents weigh before case
        {kEnglishUS, u"r\u00E9sum\u00E9", u"resume", NORM_IGNORENONSPACE, CSTR_EQUAL},
        {kEnglishUS, u"\u00E9", u"e\u0301", 0, CSTR_EQUAL},  // precomposed and combining forms
        {kEnglishUS, u"\u00C9cole", u"ecole", LINGUISTIC_IGNORECASE | LINGUISTIC_IGNOREDIACRITIC, CSTR_EQUAL},
        {kEnglishUS, u"\u00E9", u"f", 0, CSTR_LESS_THAN},
        {kEnglishUS, u"Stra\u00DFe", u"Strasse", 0, CSTR_EQUAL},
        {kEnglishUS, u"\u00E6", u"ae", 0, CSTR_EQUAL},
        {kEnglishUS, u"\u00F8", u"p", 0, CSTR_LESS_THAN},
        // Symbols before digits before letters; digits one by one.
        {kEnglishUS, u" ", u"1", 0, CSTR_LESS_THAN},
        {kEnglishUS, u"9", u"a", 0, CSTR_LESS_THAN},
        {kEnglishUS, u"10", u"2", 0, CSTR_LESS_THAN},
        {kEnglishUS, u"a.b", u"ab", NORM_IGNORESYMBOLS, CSTR_EQUAL},
        // A word sort passes over hyphens and apostrophes until everything else is equal.
        {kEnglishUS, u"coop", u"co-op", 0, CSTR_LESS_THAN},
        {kEnglishUS, u"co-op", u"cop", 0, CSTR_LESS_THAN},
        {kEnglishUS, u"cant", u"can't", 0, CSTR_LESS_THAN},
        {kEnglishUS, u"co-op", u"coop", SORT_STRINGSORT, CSTR_LESS_THAN},
        {kEnglishUS, u"co-op", u"coa", SORT_STRINGSORT, CSTR_LESS_THAN},
        // Shorter first on a common prefix; ignorable units weigh nothing.
        {kEnglishUS, u"ab", u"abc", 0, CSTR_LESS_THAN},
        {kEnglishUS, u"a\u00ADb", u"ab", 0, CSTR_EQUAL},
        // Spanish sorts ñ as a letter of its own after n; English as n with a tilde.
        {kSpanish, u"\u00F1", u"nz", 0, CSTR_GREATER_THAN},
        {kSpanish, u"\u00D1", u"o", 0, CSTR_LESS_THAN},
        {kSpanish, u"\u00F1", u"\u00D1", 0, CSTR_LESS_THAN},
        {kEnglishUS, u"\u00F1", u"nz", 0, CSTR_LESS_THAN},
        // Other scripts by letter, after Latin.
        {kHebrew, u"\u05D0", u"\u05D1", 0, CSTR_LESS_THAN},
        {kHebrew, u"z", u"\u05D0", 0, CSTR_LESS_THAN},
        {kArabic, u"\u0628", u"\u0627", 0, CSTR_GREATER_THAN},
        {kArabic, u"\u0628\u064E", u"\u0628", 0, CSTR_GREATER_THAN},  // a vowel sign is an accent
        {LOCALE_INVARIANT, u"b", u"A", 0, CSTR_GREATER_THAN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Compare(c.locale, c.a, c.b, c.flags), c.expected) << "case " << (&c - cases);
}

TEST(WinNls, CompareStringIsAntisymmetric) {
    sim::ScopedMachine machine;
    const char16_t* words[] = {u"", u"a", u"A", u"\u00E4", u"ab", u"a-b", u"b", u"1", u"\u00F1", u"\u0430", u"."};
    for (const char16_t* x : words)
        for (const char16_t* y : words) EXPECT_EQ(Compare(kEnglishUS, x, y), 4 - Compare(kEnglishUS, y, x));
}

TEST(WinNls, DefaultLocalesFollowTheMachine) {
    sim::ScopedMachine machine;
    machine->locale.userLcid = kSpanish;
    machine->locale.systemLcid = kEnglishUS;
    EXPECT_EQ(Compare(LOCALE_USER_DEFAULT, u"\u00F1", u"nz"), CSTR_GREATER_THAN);
    EXPECT_EQ(Compare(LOCALE_NEUTRAL, u"\u00F1", u"nz"), CSTR_GREATER_THAN);
    EXPECT_EQ(Compare(LOCALE_SYSTEM_DEFAULT, u"\u00F1", u"nz"), CSTR_LESS_THAN);
}

TEST(WinNls, CompareStringCountsAndFailures) {
    sim::ScopedMachine machine;
    EXPECT_EQ(CompareStringW(kEnglishUS, 0, u"abc", 2, u"abd", 2), CSTR_EQUAL) << "explicit counts";
    EXPECT_EQ(CompareStringW(kEnglishUS, 0, u"abc", 0, u"", -1), CSTR_EQUAL);

    SetLastError(0);
    EXPECT_EQ(Compare(0x0999, u"a", u"b"), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << "an unknown locale";
    SetLastError(0);
    EXPECT_EQ(CompareStringW(kEnglishUS, 0, nullptr, -1, u"b", -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(Compare(kEnglishUS, u"a", u"b", 0x100), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);

    machine->failures().Fail("CompareStringW", ERROR_OUTOFMEMORY, 1);
    EXPECT_EQ(Compare(kEnglishUS, u"a", u"b"), 0);
    EXPECT_EQ(GetLastError(), ERROR_OUTOFMEMORY);
    EXPECT_EQ(Compare(kEnglishUS, u"a", u"b"), CSTR_LESS_THAN);
}

}  // namespace
