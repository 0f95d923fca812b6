#include "host/win/nls.h"

#include <gtest/gtest.h>

#include "host/sim/Machine.h"

namespace {

constexpr LCID kEnglishUS = 0x0409, kSpanish = 0x0C0A, kHebrew = 0x040D, kArabic = 0x0401;

// Lengths of -1 compare NUL-terminated text. The result is CSTR_LESS_THAN, CSTR_EQUAL or
// CSTR_GREATER_THAN, or 0 on failure.
int Compare(LCID locale, const char16_t* a, const char16_t* b, DWORD flags = 0) {
    return CompareStringW(locale, flags, a, -1, b, -1);
}

TEST(WinNls, CompareStringSortsInLevels) {
    sim::ScopedMachine machine;
    // Each case reads as a compared with b under the given locale and flags: base letters decide
    // first, then accents, then case.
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
    // &c - cases is the case's index in the table, printed when a comparison fails.
    for (const auto& c : cases)
        EXPECT_EQ(Compare(c.locale, c.a, c.b, c.flags), c.expected) << "case " << (&c - cases);
}

TEST(WinNls, CompareStringIsAntisymmetric) {
    sim::ScopedMachine machine;
    // Every ordered pair is checked, including each word with itself, which must come out equal.
    const char16_t* words[] = {u"", u"a", u"A", u"\u00E4", u"ab", u"a-b", u"b", u"1", u"\u00F1", u"\u0430", u"."};
    for (const char16_t* x : words)
        for (const char16_t* y : words) EXPECT_EQ(Compare(kEnglishUS, x, y), 4 - Compare(kEnglishUS, y, x));
}

TEST(WinNls, DefaultLocalesFollowTheMachine) {
    sim::ScopedMachine machine;
    machine->locale.userLcid = kSpanish;
    machine->locale.systemLcid = kEnglishUS;
    // ñ sorts after nz only under Spanish rules, so each result shows the locale it resolved to:
    // the user and neutral defaults give Spanish, the system default gives English.
    EXPECT_EQ(Compare(LOCALE_USER_DEFAULT, u"\u00F1", u"nz"), CSTR_GREATER_THAN);
    EXPECT_EQ(Compare(LOCALE_NEUTRAL, u"\u00F1", u"nz"), CSTR_GREATER_THAN);
    EXPECT_EQ(Compare(LOCALE_SYSTEM_DEFAULT, u"\u00F1", u"nz"), CSTR_LESS_THAN);
}

TEST(WinNls, CompareStringCountsAndFailures) {
    sim::ScopedMachine machine;
    // Counts of 2 compare ab with ab, so the third units are never read.
    EXPECT_EQ(CompareStringW(kEnglishUS, 0, u"abc", 2, u"abd", 2), CSTR_EQUAL) << "explicit counts";
    // A zero count is an empty string, equal to the NUL-terminated empty one.
    EXPECT_EQ(CompareStringW(kEnglishUS, 0, u"abc", 0, u"", -1), CSTR_EQUAL);

    // The last error is cleared first, so only the next call can set it.
    SetLastError(0);
    EXPECT_EQ(Compare(0x0999, u"a", u"b"), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << "an unknown locale";
    SetLastError(0);
    EXPECT_EQ(CompareStringW(kEnglishUS, 0, nullptr, -1, u"b", -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    // A flag bit the function does not accept is refused with ERROR_INVALID_FLAGS.
    EXPECT_EQ(Compare(kEnglishUS, u"a", u"b", 0x100), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);

    // Armed for one call: that call fails with ERROR_OUTOFMEMORY, and the next one compares
    // normally.
    machine->failures().Fail("CompareStringW", ERROR_OUTOFMEMORY, 1);
    EXPECT_EQ(Compare(kEnglishUS, u"a", u"b"), 0);
    EXPECT_EQ(GetLastError(), ERROR_OUTOFMEMORY);
    EXPECT_EQ(Compare(kEnglishUS, u"a", u"b"), CSTR_LESS_THAN);
}

}  // namespace

namespace {

// Drops the NUL that n counts; a return of 0 becomes <failed>.
std::u16string NlsInfo(LCID locale, LCTYPE type) {
    char16_t buffer[100];
    int n = GetLocaleInfoW(locale, type, buffer, 100);
    return n > 0 ? std::u16string(buffer, static_cast<size_t>(n - 1)) : u"<failed>";
}

TEST(WinNls, LocaleInformation) {
    sim::ScopedMachine machine;
    EXPECT_EQ(NlsInfo(kEnglishUS, LOCALE_SNAME), u"en-US");
    // A grouping text lists group sizes, and a final 0 repeats the last size. So 3;0 groups in
    // threes, and 3;2;0 makes one three and then twos.
    EXPECT_EQ(NlsInfo(kEnglishUS, LOCALE_SGROUPING), u"3;0");
    EXPECT_EQ(NlsInfo(0x0439, LOCALE_SGROUPING), u"3;2;0");
    EXPECT_EQ(NlsInfo(0x0407, LOCALE_SDECIMAL), u",");
    EXPECT_EQ(NlsInfo(0x0407, LOCALE_STHOUSAND), u".");
    EXPECT_EQ(NlsInfo(0x040C, LOCALE_STHOUSAND), u"\u00A0");
    EXPECT_EQ(NlsInfo(kArabic, LOCALE_INEGNUMBER), u"3");
    EXPECT_EQ(NlsInfo(kSpanish, LOCALE_SNATIVELANGNAME), u"espa\u00F1ol");
    EXPECT_EQ(NlsInfo(kHebrew, LOCALE_SISO639LANGNAME), u"he");
    EXPECT_EQ(NlsInfo(0x0809, LOCALE_SISO3166CTRYNAME), u"GB");
    // LOCALE_NOUSEROVERRIDE combined with the type still gives the plain value.
    EXPECT_EQ(NlsInfo(0x0407, LOCALE_SENGLANGUAGE | LOCALE_NOUSEROVERRIDE), u"German");
    EXPECT_EQ(NlsInfo(kEnglishUS, LOCALE_ILANGUAGE), u"0409");
    machine->locale.userLcid = 0x0407;
    // LOCALE_USER_DEFAULT is resolved at call time, after the machine's user locale has changed.
    EXPECT_EQ(NlsInfo(LOCALE_USER_DEFAULT, LOCALE_SNAME), u"de-DE");
}

TEST(WinNls, LocaleInformationBufferProtocol) {
    sim::ScopedMachine machine;
    // A null buffer with size 0 asks for the size: en-US is 5 units plus the NUL.
    EXPECT_EQ(GetLocaleInfoW(kEnglishUS, LOCALE_SNAME, nullptr, 0), 6) << "the size with its NUL";
    char16_t small[5];
    SetLastError(0);
    // 5 units leave no room for the NUL, so the call fails with 0.
    EXPECT_EQ(GetLocaleInfoW(kEnglishUS, LOCALE_SNAME, small, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    char16_t exact[6];
    // Exactly 6 units fit, and the return value counts the NUL.
    EXPECT_EQ(GetLocaleInfoW(kEnglishUS, LOCALE_SNAME, exact, 6), 6);
    EXPECT_EQ(std::u16string(exact), u"en-US");
    EXPECT_EQ(GetLocaleInfoW(0x0999, LOCALE_SNAME, exact, 6), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // An unknown type number is reported as invalid flags, not as an invalid parameter.
    EXPECT_EQ(GetLocaleInfoW(kEnglishUS, 0x7777, exact, 6), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    machine->failures().Fail("GetLocaleInfoW", ERROR_OUTOFMEMORY, 1);
    EXPECT_EQ(GetLocaleInfoW(kEnglishUS, LOCALE_SNAME, exact, 6), 0);
    EXPECT_EQ(GetLastError(), ERROR_OUTOFMEMORY);
}

std::u16string Formatted(LCID locale, const char16_t* value, const NUMBERFMTW* format) {
    char16_t buffer[80];
    int n = GetNumberFormatW(locale, 0, value, format, buffer, 80);
    return n > 0 ? std::u16string(buffer, static_cast<size_t>(n - 1)) : u"<failed>";
}

TEST(WinNls, NumberFormat) {
    sim::ScopedMachine machine;
    char16_t dot[] = u".", comma[] = u",";
    // Builds a NUMBERFMTW with dot as the decimal separator and comma for thousands. The arrays
    // are non-const because the struct's separator fields are non-const pointers.
    auto format = [&](UINT digits, UINT leadingZero, UINT grouping, UINT negativeOrder) {
        return NUMBERFMTW{digits, leadingZero, grouping, dot, comma, negativeOrder};
    };
    // Grouping 32 on 123456789 takes 789 first, then twos: 56, 34, 12, giving 12,34,56,789.
    // NegativeOrder 0 to 4 picks parentheses, a leading -, - with a space, a trailing -, and a
    // space then -.
    const struct {
        const char16_t* value;
        NUMBERFMTW format;
        const char16_t* expected;
    } cases[] = {
        {u"1234567", format(0, 0, 3, 1), u"1,234,567"},
        {u"1234567", format(0, 0, 30, 1), u"1234,567"},      // one group of three, then none
        {u"123456789", format(0, 0, 32, 1), u"12,34,56,789"}, // three, then twos
        {u"1234567", format(0, 0, 0, 1), u"1234567"},
        {u"123", format(0, 0, 3, 1), u"123"},
        {u"-1234.5", format(2, 1, 3, 0), u"(1,234.50)"},
        {u"-1234.5", format(1, 1, 3, 1), u"-1,234.5"},
        {u"-1234.5", format(1, 1, 3, 2), u"- 1,234.5"},
        {u"-1234.5", format(1, 1, 3, 3), u"1,234.5-"},
        {u"-1234.5", format(1, 1, 3, 4), u"1,234.5 -"},
        {u"0.5", format(2, 0, 3, 1), u".50"},
        {u"0.5", format(2, 1, 3, 1), u"0.50"},
        {u"2.5", format(0, 0, 3, 1), u"3"},                  // halves away from zero
        {u"-2.5", format(0, 0, 3, 1), u"-3"},
        {u"999.96", format(1, 1, 3, 1), u"1,000.0"},
        {u"-0.4", format(0, 0, 3, 1), u"0"},
        {u"007", format(0, 0, 3, 1), u"7"},
    };
    for (const auto& c : cases) EXPECT_EQ(Formatted(kEnglishUS, c.value, &c.format), c.expected) << (&c - cases);
    // A null format takes the locale's own settings: two decimals and, for 0x0407, a dot for
    // groups and a comma for decimals.
    EXPECT_EQ(Formatted(0x0407, u"-1234567.891", nullptr), u"-1.234.567,89") << "the locale's own settings";
    EXPECT_EQ(Formatted(0x0439, u"1234567", nullptr), u"12,34,567.00");
    // Each of these is rejected: empty text, a lone minus, an exponent, a plus sign, a leading
    // space, a group separator and a hex prefix.
    for (const char16_t* bad : {u"", u"-", u"1e5", u"+1", u" 1", u"1,000", u"0x10"})
        EXPECT_EQ(Formatted(kEnglishUS, bad, nullptr), u"<failed>") << "not a number text";
}

TEST(WinNls, NumberFormatBufferProtocolAndErrors) {
    sim::ScopedMachine machine;
    // The default US format has two decimals, so 1234 becomes 1,234.00: 8 units plus the NUL.
    EXPECT_EQ(GetNumberFormatW(kEnglishUS, 0, u"1234", nullptr, nullptr, 0), 9) << "1,234.00 and its NUL";
    char16_t small[8];
    SetLastError(0);
    // 8 units leave no room for the NUL.
    EXPECT_EQ(GetNumberFormatW(kEnglishUS, 0, u"1234", nullptr, small, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    char16_t dot[] = u".", comma[] = u",";
    NUMBERFMTW format{0, 0, 3, dot, comma, 1};
    char16_t buffer[20];
    // An explicit format cannot be combined with LOCALE_NOUSEROVERRIDE.
    EXPECT_EQ(GetNumberFormatW(kEnglishUS, LOCALE_NOUSEROVERRIDE, u"1", &format, buffer, 20), 0)
        << "flags with an explicit format";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    // The cases above use orders 0 to 4; order 5 is refused as an invalid parameter.
    format.NegativeOrder = 5;
    EXPECT_EQ(GetNumberFormatW(kEnglishUS, 0, u"1", &format, buffer, 20), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetNumberFormatW(0x0999, 0, u"1", nullptr, buffer, 20), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    machine->failures().Fail("GetNumberFormatW", ERROR_OUTOFMEMORY, 1);
    EXPECT_EQ(GetNumberFormatW(kEnglishUS, 0, u"1", nullptr, buffer, 20), 0);
    EXPECT_EQ(GetLastError(), ERROR_OUTOFMEMORY);
}

// The source is passed with its length and no NUL, so n is the mapped length itself and nothing is
// trimmed.
std::u16string Mapped(DWORD flags, const std::u16string& source) {
    char16_t buffer[64];
    int n = LCMapStringW(kEnglishUS, flags, source.data(), static_cast<int>(source.size()), buffer, 64);
    return n > 0 ? std::u16string(buffer, static_cast<size_t>(n)) : u"<failed>";
}

TEST(WinNls, CaseMapping) {
    sim::ScopedMachine machine;
    EXPECT_EQ(Mapped(LCMAP_UPPERCASE, u"abc \u00E9\u00FF\u03C3\u0434 1"), u"ABC \u00C9\u0178\u03A3\u0414 1");
    EXPECT_EQ(Mapped(LCMAP_LOWERCASE, u"ABC \u00C9\u0178\u03A3\u0414"), u"abc \u00E9\u00FF\u03C3\u0434");
    EXPECT_EQ(Mapped(LCMAP_UPPERCASE, u"stra\u00DFe"), u"STRA\u00DFE") << "plain casing keeps one unit each";
    // Linguistic casing can change the length: ß becomes SS, turning six units into seven.
    EXPECT_EQ(Mapped(LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING, u"stra\u00DFe"), u"STRASSE");
    EXPECT_EQ(Mapped(LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING, u"\uFB01x"), u"FIX");
    EXPECT_EQ(Mapped(LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING, u"\u0130"), u"i\u0307");
    EXPECT_EQ(Mapped(LCMAP_UPPERCASE, u"\U00010428"), u"\U00010428") << "outside the basic plane: unchanged";

    // A result longer than the source does not fit a buffer of the source's size.
    char16_t buffer[6];
    SetLastError(0);
    EXPECT_EQ(LCMapStringW(kEnglishUS, LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING, u"stra\u00DFe", 6, buffer, 6), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A null buffer with size 0 asks for the size: 7 units for STRASSE, with no NUL because the
    // source count excludes one.
    EXPECT_EQ(LCMapStringW(kEnglishUS, LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING, u"stra\u00DFe", 6, nullptr, 0), 7);
    // AB gives 3 units: a, b and the NUL.
    EXPECT_EQ(LCMapStringW(kEnglishUS, LCMAP_LOWERCASE, u"AB", -1, buffer, 6), 3) << "-1 maps the NUL too";
    EXPECT_EQ(std::u16string(buffer), u"ab");
}

TEST(WinNls, CaseMappingErrors) {
    sim::ScopedMachine machine;
    char16_t buffer[8];
    SetLastError(0);
    machine->os.major = 6;
    machine->os.minor = 0;  // title case (both case bits) arrived with Windows 7
    // On 6.0, both case bits together are refused.
    EXPECT_EQ(LCMapStringW(kEnglishUS, LCMAP_LOWERCASE | LCMAP_UPPERCASE, u"a", 1, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    // Linguistic casing alone, without a case direction, is refused.
    EXPECT_EQ(LCMapStringW(kEnglishUS, LCMAP_LINGUISTIC_CASING, u"a", 1, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    // A zero source length is an invalid parameter here, whereas CompareStringW treats a zero
    // count as an empty string.
    EXPECT_EQ(LCMapStringW(kEnglishUS, LCMAP_LOWERCASE, u"a", 0, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(LCMapStringW(0x0999, LCMAP_LOWERCASE, u"a", 1, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    machine->failures().Fail("LCMapStringW", ERROR_OUTOFMEMORY, 1);
    EXPECT_EQ(LCMapStringW(kEnglishUS, LCMAP_LOWERCASE, u"a", 1, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_OUTOFMEMORY);
}

}  // namespace
