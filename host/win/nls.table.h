#pragma once
// The locale table of the Windows stand-in: one row per locale it knows. Internal to host/win;
// callers use the Windows functions of host/win/nls.h.
//
// To add a locale, add its facts to host/sim/LocaleFacts.cpp (names, codes, scripts, direction,
// number marks: the Mac stand-in reads them too) and its Windows columns to host/win/nls.table.cpp;
// every function of the stand-in then knows it. A new kind of locale information is a new column
// here and a case in GetLocaleInfoW.
#include "host/win/types.h"

namespace hostwin::nls {

// A letter, or a pair of letters (lower case), that a locale sorts as a letter of its own, right
// after the base letter `after` (or after an earlier such letter with the same `after`).
struct OwnLetter {
    const char16_t* letters;
    char16_t after;
};

struct LocaleRow {
    LCID lcid;
    // Names (LOCALE_SNAME, LOCALE_SISO639LANGNAME, LOCALE_SISO3166CTRYNAME, LOCALE_SENGLANGUAGE,
    // LOCALE_SENGCOUNTRY, LOCALE_SNATIVELANGNAME, LOCALE_SNATIVECTRYNAME).
    const char16_t* name;
    const char16_t* isoLanguage;
    const char16_t* isoCountry;
    const char16_t* englishLanguage;
    const char16_t* englishCountry;
    const char16_t* nativeLanguage;
    const char16_t* nativeCountry;
    // The language group (LGRPID_...) of EnumLanguageGroupLocalesW, the ANSI code page
    // (LOCALE_IDEFAULTANSICODEPAGE; 0 for a locale that has none), the scripts the locale writes
    // (LOCALE_SSCRIPTS, each name followed by ';') and whether it is written right to left. The
    // font signature (LOCALE_FONTSIGNATURE) is made from these.
    DWORD languageGroup;
    UINT ansiCodePage;
    const char16_t* scripts;
    bool rightToLeft = false;
    // Installed on the machine (EnumSystemLocalesW with LCID_INSTALLED); otherwise only supported.
    bool installed = true;
    // Numbers (LOCALE_SGROUPING, LOCALE_SDECIMAL, LOCALE_STHOUSAND, LOCALE_INEGNUMBER,
    // LOCALE_IDIGITS, LOCALE_ILZERO).
    const char16_t* grouping = u"3;0";
    const char16_t* decimal = u".";
    const char16_t* thousand = u",";
    int negativeNumber = 1;
    int fractionalDigits = 2;
    int leadingZero = 1;
    // Sorting: the letters this locale sorts on their own, ending with a null entry (null: none).
    const OwnLetter* ownLetters = nullptr;
};

// The row of a locale identifier; the default identifiers resolve through the simulated machine.
// Null for an identifier the table does not hold.
const LocaleRow* FindLocale(LCID locale);
// Every row of the table (the invariant locale first), for enumeration.
const LocaleRow* AllLocales(size_t& count);

}  // namespace hostwin::nls
