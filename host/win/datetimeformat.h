#pragma once
// Date and time texts of a locale (GetDateFormatW, GetTimeFormatW): the locale's short and long
// date pictures and time picture, or a picture given by the caller, filled from a SYSTEMTIME.
// The stand-in carries the calendar tables of en-US, en-GB, de-DE, fr-FR and the invariant
// locale; the default locale identifiers resolve through the simulated machine.
#include "host/win/types.h"

constexpr DWORD DATE_SHORTDATE = 0x00000001;
constexpr DWORD DATE_LONGDATE = 0x00000002;
constexpr DWORD DATE_YEARMONTH = 0x00000008;
constexpr DWORD TIME_NOMINUTESORSECONDS = 0x00000001;
constexpr DWORD TIME_NOSECONDS = 0x00000002;
constexpr DWORD TIME_NOTIMEMARKER = 0x00000004;
constexpr DWORD TIME_FORCE24HOURFORMAT = 0x00000008;
constexpr DWORD LOCALE_NOUSEROVERRIDE_DATE = 0x80000000;  // LOCALE_NOUSEROVERRIDE, accepted

// Pictures: d dd ddd dddd, M MM MMM MMMM, y yy yyyy, gg; h hh H HH m mm s ss t tt; 'quoted text'.
// A null time stands for the current local time. Answers the units written with the NUL; with
// cch 0 the units needed; 0 with ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER (unknown
// locale, a date or time out of range) or ERROR_INVALID_FLAGS (flags with a picture, or both
// date forms).
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR dateStr, int cch);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR timeStr, int cch);
