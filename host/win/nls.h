#pragma once
// Locales of the Windows stand-in (National Language Support): locale identifiers and
// information, locale-aware comparison, number formatting and case mapping.
//
// The stand-in knows the locales of its table (host/win/nls.table.cpp, one row per locale). The
// default locale identifiers resolve through the simulated machine: LOCALE_USER_DEFAULT (and
// LOCALE_NEUTRAL, LOCALE_CUSTOM_DEFAULT) to its user locale, LOCALE_SYSTEM_DEFAULT to its system
// locale. Any other identifier that is not in the table fails with ERROR_INVALID_PARAMETER.
// Information that Windows offers from Vista on (LOCALE_SNAME, LOCALE_SSCRIPTS) fails with
// ERROR_INVALID_FLAGS on an older simulated system.
#include "host/win/types.h"

constexpr LCID LOCALE_NEUTRAL = 0x0000;
constexpr LCID LOCALE_INVARIANT = 0x007F;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_CUSTOM_DEFAULT = 0x0C00;

// Comparison flags.
constexpr DWORD NORM_IGNORECASE = 0x00000001;
constexpr DWORD NORM_IGNORENONSPACE = 0x00000002;
constexpr DWORD NORM_IGNORESYMBOLS = 0x00000004;
constexpr DWORD LINGUISTIC_IGNORECASE = 0x00000010;
constexpr DWORD LINGUISTIC_IGNOREDIACRITIC = 0x00000020;
constexpr DWORD SORT_STRINGSORT = 0x00001000;

// Results of CompareStringW (0 is failure).
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;

// Compares two texts by the sort order of a locale. A count of -1 (any negative count) reads up
// to the NUL unit. The order is a word sort in levels: letters by their base letter (digits before
// letters, punctuation and symbols before digits; the locale may sort some letters or letter pairs
// as letters of their own), then accents, then case (lower case first), then the hyphens and
// apostrophes that a word sort otherwise passes over. SORT_STRINGSORT sorts those as symbols.
// Fails (0) with ERROR_INVALID_PARAMETER for a null text or an unknown locale and with
// ERROR_INVALID_FLAGS for a flag other than those above.
int CompareStringW(LCID locale, DWORD flags, LPCWSTR string1, int count1, LPCWSTR string2, int count2);

// --- Locale information ------------------------------------------------------------------------

using LCTYPE = DWORD;
constexpr LCTYPE LOCALE_ILANGUAGE = 0x0001;
constexpr LCTYPE LOCALE_SNATIVELANGNAME = 0x0004;
constexpr LCTYPE LOCALE_SNATIVECTRYNAME = 0x0008;
constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;
constexpr LCTYPE LOCALE_STHOUSAND = 0x000F;
constexpr LCTYPE LOCALE_SGROUPING = 0x0010;
constexpr LCTYPE LOCALE_IDIGITS = 0x0011;
constexpr LCTYPE LOCALE_ILZERO = 0x0012;
constexpr LCTYPE LOCALE_SNEGATIVESIGN = 0x0051;
constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x0059;
constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x005A;
constexpr LCTYPE LOCALE_FONTSIGNATURE = 0x0058;
constexpr LCTYPE LOCALE_SNAME = 0x005C;
constexpr LCTYPE LOCALE_SSCRIPTS = 0x006C;
constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;
constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
constexpr LCTYPE LOCALE_INEGNUMBER = 0x1010;
constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;   // a number type as a DWORD in two units
constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;  // accepted; the stand-in has no user overrides

// The font signature of a locale (LOCALE_FONTSIGNATURE, 16 units of binary data, no NUL): the
// Unicode subsets its scripts need (bit 123 of lsUsb: the locale is written right to left), and
// its ANSI code page as a code-page bit.
struct LOCALESIGNATURE {
    DWORD lsUsb[4];
    DWORD lsCsbDefault[2];
    DWORD lsCsbSupported[2];
};

// Writes the text of one kind of information about a locale, with its NUL, and answers the units
// written. With cchData 0 it answers the units needed (NUL included); with a smaller buffer it
// fails with ERROR_INSUFFICIENT_BUFFER. An unknown locale fails with ERROR_INVALID_PARAMETER,
// an unknown type with ERROR_INVALID_FLAGS. With LOCALE_RETURN_NUMBER a number type
// (LOCALE_ILANGUAGE, LOCALE_IDIGITS, LOCALE_ILZERO, LOCALE_INEGNUMBER,
// LOCALE_IDEFAULTANSICODEPAGE) is written as a DWORD in two units; for a text type it fails with
// ERROR_INVALID_FLAGS.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int cchData);

// --- Default locales, enumeration, names -------------------------------------------------------

// The simulated machine's user and system locales (sim::Machine::locale), as they are set: a
// custom locale is reported as LOCALE_CUSTOM_DEFAULT.
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
// The user's first preferred user-interface language (the user locale's language when the machine
// lists none); the system's is the language of the system locale.
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultUILanguage();

constexpr DWORD LCID_INSTALLED = 0x00000001;
constexpr DWORD LCID_SUPPORTED = 0x00000002;
constexpr DWORD LCID_ALTERNATE_SORTS = 0x00000004;

// Reports each locale of the table (not the invariant one) as eight upper-case hexadecimal digits
// ("00000409"), in the table's order, until the procedure answers FALSE. LCID_INSTALLED reports
// the installed locales, LCID_SUPPORTED all; alternate sorts are not kept (nothing is reported
// for LCID_ALTERNATE_SORTS). Other flags fail with ERROR_INVALID_FLAGS.
using LOCALE_ENUMPROCW = BOOL (*)(LPWSTR localeText);
BOOL EnumSystemLocalesW(LOCALE_ENUMPROCW enumProc, DWORD flags);
// Whether the table holds the locale (LCID_SUPPORTED) or holds it installed (LCID_INSTALLED).
BOOL IsValidLocale(LCID locale, DWORD flags);

using LGRPID = DWORD;
constexpr LGRPID LGRPID_WESTERN_EUROPE = 1;
constexpr LGRPID LGRPID_ARMENIAN = 17;
// Reports every locale of a language group (1 to 17; ERROR_INVALID_PARAMETER otherwise) with its
// identifier as eight hexadecimal digits, until the procedure answers FALSE. Flags must be 0.
using LANGGROUPLOCALE_ENUMPROCW = BOOL (*)(LGRPID group, LCID locale, LPWSTR localeText, LONG_PTR lParam);
BOOL EnumLanguageGroupLocalesW(LANGGROUPLOCALE_ENUMPROCW enumProc, LGRPID group, DWORD flags, LONG_PTR lParam);

// The identifier of a locale name ("en-US", "es-ES_tradnl"; without regard to case; "" is the
// invariant locale); 0 with ERROR_INVALID_PARAMETER for a name the table does not hold (neutral
// names such as "en" included). Flags must be 0 or LOCALE_ALLOW_NEUTRAL_NAMES. A kernel32.dll
// export (Vista and later) for binding by name.
constexpr DWORD LOCALE_ALLOW_NEUTRAL_NAMES = 0x08000000;
LCID LocaleNameToLCID(LPCWSTR name, DWORD flags);

// --- Number formatting -------------------------------------------------------------------------

struct NUMBERFMTW {
    UINT NumDigits;      // fractional digits
    UINT LeadingZero;    // 1: "0.5", 0: ".5"
    UINT Grouping;       // group sizes from the right as decimal digits: 3 = 3;0, 32 = 3;2;0, 30 = 3
    LPWSTR lpDecimalSep;
    LPWSTR lpThousandSep;
    UINT NegativeOrder;  // 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -"
};

// Formats the number text `value` (an optional '-', digits, optionally '.' and digits) by the
// given format, or by the locale's own settings when format is null (then flags may hold
// LOCALE_NOUSEROVERRIDE; with a format they must be 0). The value is rounded to NumDigits
// fractional digits, halves away from zero. Answers the units written with the NUL; with cchNumber
// 0 the units needed; ERROR_INSUFFICIENT_BUFFER when the buffer is too small; ERROR_INVALID_PARAMETER
// for a value that is not a number text or an unknown locale.
int GetNumberFormatW(LCID locale, DWORD flags, LPCWSTR value, const NUMBERFMTW* format, LPWSTR number,
                     int cchNumber);

// --- Case mapping ------------------------------------------------------------------------------

constexpr DWORD LCMAP_LOWERCASE = 0x00000100;
constexpr DWORD LCMAP_UPPERCASE = 0x00000200;
// Both case bits: title case (Windows 7 and later; ERROR_INVALID_FLAGS before): the first letter of
// every word upper case, the other letters lower case; a word is a run of letters and digits.
constexpr DWORD LCMAP_TITLECASE = 0x00000300;
constexpr DWORD LCMAP_LINGUISTIC_CASING = 0x01000000;

// Maps a text to lower or upper case (exactly one of the two flags). A count of -1 reads up to
// the NUL and maps it too. Answers the units written; with cchDest 0 the units needed;
// ERROR_INSUFFICIENT_BUFFER when the destination is too small.
// Plain casing maps each character to one character. Linguistic casing uses the full mappings,
// in which a few characters become several (upper-case ß is "SS", the ligature ﬁ is "FI",
// lower-case İ is "i" with a combining dot), so the result can be longer than the source.
int LCMapStringW(LCID locale, DWORD flags, LPCWSTR source, int cchSource, LPWSTR dest, int cchDest);
