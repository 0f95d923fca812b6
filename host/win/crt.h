#pragma once
// The C runtime's wide-character functions over 16-bit WCHAR text, as the Windows C runtime offers
// them (overloads of the C library's names for WCHAR, so that the host's own wchar_t functions are
// never reached through WCHAR text), and the runtime's locale, which `_wsetlocale` selects.
//
// Kept from the platform: the program starts in the "C" locale; `_wsetlocale(LC_ALL, u"")` selects
// the user's default locale (the simulated machine's user locale) and answers its name
// ("German_Germany.1252"); a null name only asks for the current one; in the "C" locale case
// mapping touches only the ASCII letters and `wcscoll` compares code units; in a real locale case
// mapping is the Unicode simple one-to-one mapping and `wcscoll`/`_wcsicoll` sort as CompareStringW
// does for that locale (without / with NORM_IGNORECASE).
// The character classes are the Unicode general categories in every locale (ICU's character data):
// alpha = letters (L*); digit = decimal digits (Nd); xdigit = 0-9, a-f, A-F and their full-width
// forms; space = U+0009..U+000D, U+0085 and the separators (Z*); punct = punctuation and symbols
// (P*, S*); cntrl = control characters (Cc); print = every assigned character that is not a
// control, format, surrogate or private-use character (so TAB is not printable, a space is);
// upper/lower = Lu/Ll.
// Not kept: the narrow (char) classes, multi-byte functions, other categories than LC_ALL,
// LC_COLLATE and LC_CTYPE (accepted and ignored), locale names other than "", "C" and the names
// this function answered.
// The locale is kept per simulated machine (one process each), so tests do not see each other's.
#include <clocale>
#include <cstddef>

#include "host/win/types.h"

WCHAR* _wsetlocale(int category, const WCHAR* locale);

int iswalpha(WCHAR c);
int iswdigit(WCHAR c);
int iswxdigit(WCHAR c);
int iswspace(WCHAR c);
int iswpunct(WCHAR c);
int iswprint(WCHAR c);
int iswcntrl(WCHAR c);
int iswalnum(WCHAR c);
int iswupper(WCHAR c);
int iswlower(WCHAR c);
WCHAR towupper(WCHAR c);
WCHAR towlower(WCHAR c);

size_t wcslen(const WCHAR* text);
size_t wcsnlen(const WCHAR* text, size_t max);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);
int wcscoll(const WCHAR* a, const WCHAR* b);
int _wcsicoll(const WCHAR* a, const WCHAR* b);
WCHAR* _wcslwr(WCHAR* text);
WCHAR* _wcsupr(WCHAR* text);
