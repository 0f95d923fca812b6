// The Windows half of what the shared core asks of its platform: the thread's last error, the C
// runtime's character rules, the code pages' UTF-8, the message formatter, the invariant number
// conversions, the locale data and the debugger output.
#include <vector>

#include "host/win/codepages.h"
#include "host/win/crt.h"
#include "host/win/datetimeformat.h"
#include "host/win/debugoutput.h"
#include "host/win/formatmessage.h"
#include "host/win/memory.h"
#include "host/win/nls.h"
#include "host/win/variant.h"
#include "sui/core/CorePlatform.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/FrameworkChanges.h"
#include "sui/win/core/SuiFormat.h"

uint32_t SuiGetLastError() { return GetLastError(); }
void SuiSetLastError(uint32_t code) { SetLastError(code); }

// Each C runtime test adds its own flag, so a character can carry several: 'A' gets alpha, hex
// digit and printable.
uint32_t SuiCharacterClasses(char16_t c) {
    uint32_t classes = 0;
    if (iswalpha(c)) classes |= kSuiCharAlpha;
    if (iswdigit(c)) classes |= kSuiCharDigit;
    if (iswxdigit(c)) classes |= kSuiCharHexDigit;
    if (iswspace(c)) classes |= kSuiCharSpace;
    if (iswpunct(c)) classes |= kSuiCharPunctuation;
    if (iswprint(c)) classes |= kSuiCharPrintable;
    if (iswcntrl(c)) classes |= kSuiCharControl;
    return classes;
}

char16_t SuiLowerChar(char16_t c) { return towlower(c); }
char16_t SuiUpperChar(char16_t c) { return towupper(c); }

int SuiCollateTexts(const char16_t* a, const char16_t* b, bool ignoreCase) {
    // Both compare by the current C locale's collation; the sign orders a before or after b.
    return ignoreCase ? _wcsicoll(a, b) : wcscoll(a, b);
}

int SuiUtf8ToUtf16(const char* bytes, int count, char16_t* buffer, int size) {
    // MultiByteToWideChar's rules hold: a count of -1 reads through the terminator, a size of 0
    // asks for the length needed, and 0 means failure.
    return MultiByteToWideChar(CP_UTF8, 0, bytes, count, buffer, size);
}

int SuiUtf16ToUtf8(const char16_t* text, int count, char* buffer, int size) {
    return WideCharToMultiByte(CP_UTF8, 0, text, count, buffer, size, nullptr, nullptr);
}

bool SuiExpandFormat(const char16_t* format, const FormatArg* arguments, int count, SuiString& out) {
    // The checked arguments go to the formatter as an array: texts as pointers, numbers as values.
    std::vector<DWORD_PTR> values(static_cast<size_t>(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        values[static_cast<size_t>(i)] = arguments[i].kind() == FormatArg::Kind::Text
                                             ? reinterpret_cast<DWORD_PTR>(arguments[i].text())
                                             : static_cast<DWORD_PTR>(arguments[i].value());
    LPWSTR buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                  format, 0, 0, reinterpret_cast<LPWSTR>(&buffer), 0,
                                  reinterpret_cast<va_list*>(values.data()));
    // A zero length with a buffer appends nothing and still frees the buffer; only a missing
    // buffer fails.
    if (length == 0 && !buffer) return false;
    bool done = out.Append(buffer, static_cast<int>(length));
    // FORMAT_MESSAGE_ALLOCATE_BUFFER allocates with LocalAlloc, so the buffer is freed with
    // LocalFree.
    LocalFree(buffer);
    return done;
}

bool SuiParseFloat(const char16_t* text, float* value) {
    // LOCALE_INVARIANT keeps the separators the same whatever the user's locale, so text parsed
    // here reads back what SuiFormatFloat writes.
    return SUCCEEDED(VarR4FromStr(text, LOCALE_INVARIANT, 0, value));
}

bool SuiFormatFloat(float value, SuiString& text) {
    BSTR converted = nullptr;
    if (FAILED(VarBstrFromR4(value, LOCALE_INVARIANT, 0, &converted))) return false;
    // SysStringLen counts units without the terminator.
    bool done = text.Assign(converted, static_cast<int>(SysStringLen(converted)));
    SysFreeString(converted);
    return done;
}

bool SuiFormatGroupedNumber(uint32_t locale, int64_t value, SuiString& out) {
    return FormatGroupedInteger(out, locale, value);
}

bool SuiLocaleDecimalSeparator(uint32_t locale, SuiString& out) {
    WCHAR decimal[4];
    // Four units hold the separator with its terminator; a longer one makes GetLocaleInfoW answer
    // 0, which fails here.
    if (GetLocaleInfoW(locale, LOCALE_SDECIMAL, decimal, 4) == 0) return false;
    return out.Assign(decimal);
}

namespace {

SYSTEMTIME ToSystemTime(const SuiDateTime& t) {
    // Fields follow SYSTEMTIME's declaration order, which puts dayOfWeek between month and day.
    return SYSTEMTIME{t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
}

}  // namespace

bool SuiFormatDateText(uint32_t locale, SuiDateStyle style, const SuiDateTime& date, SuiString& out) {
    SYSTEMTIME time = ToSystemTime(date);
    // Any style but Long gives the short date.
    return FormatDate(out, locale, style == SuiDateStyle::Long ? DATE_LONGDATE : DATE_SHORTDATE, &time, nullptr);
}

bool SuiFormatTimeText(uint32_t locale, SuiTimeStyle style, const SuiDateTime& date, SuiString& out) {
    SYSTEMTIME time = ToSystemTime(date);
    // Hours drops minutes and seconds, HoursMinutes drops seconds, any other style shows all
    // three.
    DWORD flags = style == SuiTimeStyle::Hours          ? TIME_NOMINUTESORSECONDS
                  : style == SuiTimeStyle::HoursMinutes ? TIME_NOSECONDS
                                                        : 0;
    return FormatTime(out, locale, flags, &time, nullptr);
}

void SuiTraceText(const char16_t* text) { OutputDebugStringW(text); }

void SuiNamedColorsChanged() { NotifyFrameworkChange(FrameworkChange::Colors); }
