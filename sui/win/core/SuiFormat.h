#pragma once
// The Windows number, date, message and identifier formats of the framework string, over the
// system's locale data, and the helpers of the number formatting that callers may use on their own.
#include <cstdint>

#include "host/win/types.h"

class SuiString;

// The system's text for an error code in the framework's UI language.
bool FormatSystemMessage(SuiString& out, DWORD code);
// Decimal digits, or with the locale's grouping, decimal and negative forms.
bool FormatInteger(SuiString& out, bool grouped, LCID locale, int64_t value);
bool FormatGroupedInteger(SuiString& out, LCID locale, int64_t value);
// The locale's time or date text (GetTimeFormatW/GetDateFormatW flags or a picture); the current
// local time when `time` is null.
bool FormatTime(SuiString& out, LCID locale, DWORD flags, const SYSTEMTIME* time, const WCHAR* format);
bool FormatDate(SuiString& out, LCID locale, DWORD flags, const SYSTEMTIME* date, const WCHAR* format);
// YYYY-MM-DDThh:mm:ss; ERROR_INVALID_DATA outside the calendar.
bool FormatIso8601(SuiString& out, const SYSTEMTIME& time);
bool FormatGuid(SuiString& out, const GUID* guid);
// A byte count in bytes, KB, MB or GB: "#" in a pattern stands for the number, "##" for "#"
// (defaults "# bytes", "# KB", "# MB", "# GB").
bool FormatByteCount(SuiString& out, LCID locale, uint64_t count, const WCHAR* bytesText = nullptr,
                     const WCHAR* kbText = nullptr, const WCHAR* mbText = nullptr, const WCHAR* gbText = nullptr);

// Turns a locale's group list ("3;0", "3;2;0", "3") into the grouping number of a number format
// (3, 32, 30): each non-zero digit is appended, a final 0 means the last group repeats, and
// without it the result is multiplied by 10. Any character but digits and ';' fails.
bool ParseLocaleGrouping(const WCHAR* text, UINT* grouping);
