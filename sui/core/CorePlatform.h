#pragma once
// What the shared framework core asks of its platform: each half of the framework implements these
// once (the Windows half over its C runtime, code pages and message formatter, the Mac half over
// CoreFoundation), and the core reaches the platform through nothing else.
#include <cstdint>

class FormatArg;
class SuiString;

// ---- The thread's last error ---------------------------------------------------------------------
// The codes the core sets; the numbers are Windows' own, so that the Windows half's callers read
// GetLastError as before.
constexpr uint32_t kSuiErrorFileNotFound = 2;
constexpr uint32_t kSuiErrorInvalidData = 13;
constexpr uint32_t kSuiErrorOutOfMemory = 14;
constexpr uint32_t kSuiErrorNoMoreFiles = 18;
constexpr uint32_t kSuiErrorInvalidParameter = 87;
constexpr uint32_t kSuiErrorNotFound = 1168;

uint32_t SuiGetLastError();
void SuiSetLastError(uint32_t code);

// ---- Character rules -----------------------------------------------------------------------------
enum SuiCharacterClass : uint32_t {
    kSuiCharAlpha = 1,
    kSuiCharDigit = 2,
    kSuiCharHexDigit = 4,
    kSuiCharSpace = 8,
    kSuiCharPunctuation = 16,
    kSuiCharPrintable = 32,
    kSuiCharControl = 64,
};
// The classes of a UTF-16 code unit, as the platform's character rules give them.
uint32_t SuiCharacterClasses(char16_t c);
char16_t SuiLowerChar(char16_t c);
char16_t SuiUpperChar(char16_t c);
// The platform's collation of two terminated texts, optionally ignoring case: -1, 0 or 1.
int SuiCollateTexts(const char16_t* a, const char16_t* b, bool ignoreCase);

// ---- UTF-8 ---------------------------------------------------------------------------------------
// The buffer-size protocol of the platform's converters: a null buffer (or size 0) asks for the
// units needed; otherwise the units written, or 0 when they do not fit (last error set) or the
// conversion fails. Malformed input is converted as the platform converts it.
int SuiUtf8ToUtf16(const char* bytes, int count, char16_t* buffer, int size);
int SuiUtf16ToUtf8(const char16_t* text, int count, char* buffer, int size);

// ---- Message formats -----------------------------------------------------------------------------
// Expands the inserts of a format whose arguments were checked against it already ("%1".."%99",
// "%N!conversion!", and the escapes "%%", "%n", "%0", "%.", "%!", "% " and "%t"), appending the
// result to `out`. False (last error set) when the platform cannot.
bool SuiExpandFormat(const char16_t* format, const FormatArg* arguments, int count, SuiString& out);

// ---- Numbers -------------------------------------------------------------------------------------
// The platform's culture-invariant floating-point text ("." as the decimal point).
bool SuiParseFloat(const char16_t* text, float* value);
bool SuiFormatFloat(float value, SuiString& text);

// ---- Locales (language identifiers as the string tables and screens name them) -------------------
constexpr uint32_t kSuiUserDefaultLocale = 0x400;
// A 64-bit integer with the locale's digit grouping, decimal and negative forms; false (last error
// set) for a locale the platform does not know.
bool SuiFormatGroupedNumber(uint32_t locale, int64_t value, SuiString& out);
// The locale's decimal separator; false when the platform has none for the locale.
bool SuiLocaleDecimalSeparator(uint32_t locale, SuiString& out);

// A date and time of the calendar, as the markup's ISO 8601 texts give them.
struct SuiDateTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;  // 0 Sunday
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};
enum class SuiDateStyle { Short, Long };
enum class SuiTimeStyle { HoursMinutesSeconds, HoursMinutes, Hours };
// The locale's date or time text of a local date and time.
bool SuiFormatDateText(uint32_t locale, SuiDateStyle style, const SuiDateTime& date, SuiString& out);
bool SuiFormatTimeText(uint32_t locale, SuiTimeStyle style, const SuiDateTime& time, SuiString& out);

// ---- Tracing and notifications -------------------------------------------------------------------
// One piece of a trace line (the platform's debugger output or log).
void SuiTraceText(const char16_t* text);
// The named colours changed their values: the platform redraws what uses them.
void SuiNamedColorsChanged();
