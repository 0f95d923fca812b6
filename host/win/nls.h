#pragma once
// Locales of the Windows stand-in (National Language Support): the locale identifiers, and the
// locale-aware string comparison.
//
// The stand-in knows the locales of its table (host/win/nls.cpp, one row per locale). The default
// locale identifiers resolve through the simulated machine: LOCALE_USER_DEFAULT (and
// LOCALE_NEUTRAL, LOCALE_CUSTOM_DEFAULT) to its user locale, LOCALE_SYSTEM_DEFAULT to its system
// locale. Any other identifier that is not in the table fails with ERROR_INVALID_PARAMETER.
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
