#pragma once
// Helpers of SuiString's number formatting that callers may use on their own.
#include <cstdint>

#include "host/win/types.h"

class SuiString;

// Turns a locale's group list ("3;0", "3;2;0", "3") into the grouping number of a number format
// (3, 32, 30): each non-zero digit is appended, a final 0 means the last group repeats, and
// without it the result is multiplied by 10. Any character but digits and ';' fails.
bool ParseLocaleGrouping(const WCHAR* text, UINT* grouping);

// The count divided by the unit with two decimals below 10, one below 100 and none above; a zero
// fraction is left out. The decimal separator is the locale's.
bool FormatScaledByteCount(LCID locale, uint64_t count, uint64_t unit, SuiString& out);
