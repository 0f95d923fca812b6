// The Windows formats of the framework string: system messages, numbers, dates, GUIDs, byte counts.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "host/win/datetimeformat.h"
#include "host/win/formatmessage.h"
#include "host/win/guid.h"
#include "host/win/memory.h"
#include "host/win/nls.h"
#include "host/win/time.h"
#include "sui/core/NumberTexts.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/SuiFormat.h"
#include "sui/win/core/SuiRuntime.h"

namespace {

// Stores the error for GetLastError and returns false, so a caller can fail in one statement.
bool SuiFormatFail(DWORD error) {
    SetLastError(error);
    return false;
}

}  // namespace

bool FormatSystemMessage(SuiString& out, DWORD code) {
    LPWSTR buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its pointer in
    // buffer, which must then be released with LocalFree. The answered length excludes the
    // terminator.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                  nullptr, code, SuiGetUiLanguage(), reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    if (length == 0) {
        // The error is read before LocalFree and Empty, which could overwrite it.
        DWORD error = GetLastError();
        if (buffer) LocalFree(buffer);
        out.Empty();
        return SuiFormatFail(error);
    }
    bool done = out.Assign(buffer, static_cast<int>(length));
    LocalFree(buffer);
    return done;
}

bool ParseLocaleGrouping(const WCHAR* text, UINT* grouping) {
    UINT g = 0;
    int n = TextLength(text);
    bool repeats = false;
    for (int i = 0; i < n; ++i) {
        WCHAR c = text[i];
        if (c == u';') continue;
        if (c < u'0' || c > u'9') return false;
        // Zeros count only as the final character. "3;2" gives 3, then 32, and with no repeat the
        // result is 320; a zero elsewhere is skipped.
        if (c != u'0') {
            g = 10 * g + (c - u'0');
        } else if (i == n - 1) {
            repeats = true;  // the last group repeats
        }
    }
    *grouping = n == 0 || repeats ? g : 10 * g;
    return true;
}

bool FormatInteger(SuiString& out, bool grouped, LCID locale, int64_t value) {
    WCHAR digits[32];
    char narrow[32];
    // The digits and minus sign are ASCII, so snprintf's bytes are widened one by one, terminator
    // included. INT64_MIN takes 20 characters, well within 32.
    std::snprintf(narrow, sizeof narrow, "%" PRId64, value);
    for (int i = 0;; ++i) {
        digits[i] = static_cast<WCHAR>(narrow[i]);
        if (!narrow[i]) break;
    }
    if (!grouped) return out.Assign(digits);
    WCHAR groupingText[10], decimal[4], thousand[4];
    UINT grouping = 30;
    // When the locale query or the parse fails, grouping is 30, the value ParseLocaleGrouping
    // gives for the list "3".
    if (GetLocaleInfoW(locale, LOCALE_SGROUPING, groupingText, 10) == 0 || !ParseLocaleGrouping(groupingText, &grouping))
        grouping = 30;
    if (GetLocaleInfoW(locale, LOCALE_SDECIMAL, decimal, 4) == 0) CopyText(decimal, u".", 4);
    if (GetLocaleInfoW(locale, LOCALE_STHOUSAND, thousand, 4) == 0) CopyText(thousand, u",", 4);
    DWORD negative = 1;
    // With LOCALE_RETURN_NUMBER, GetLocaleInfoW writes a DWORD into the buffer. Its size is
    // counted in WCHARs, hence 4 / 2 = 2.
    if (GetLocaleInfoW(locale, LOCALE_INEGNUMBER | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&negative),
                       sizeof negative / sizeof(WCHAR)) == 0)
        negative = 1;
    // Zero fractional digits and no leading zero, because the value is whole.
    NUMBERFMTW numberFormat{0, 0, grouping, decimal, thousand, negative};
    // A call with no buffer answers the size needed, terminator included. The second call writes
    // into a buffer of exactly that size.
    int size = GetNumberFormatW(locale, 0, digits, &numberFormat, nullptr, 0);
    if (size <= 0) {
        out.Empty();
        return false;
    }
    SuiString::BufferWriter writer(out, size);
    if (!writer.ok()) return false;
    // A count that differs from the first call's is treated as failure.
    if (GetNumberFormatW(locale, 0, digits, &numberFormat, writer.Buffer(), size) != size) {
        out.Empty();
        return false;
    }
    writer.SetLength(size - 1);  // without the terminator
    return true;
}

bool FormatGroupedInteger(SuiString& out, LCID locale, int64_t value) { return FormatInteger(out, true, locale, value); }

namespace {

using DateTimeFormatter = int (*)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int);

// Both formatters are called twice: once with no buffer for the size, then to write. The written
// count includes the terminator, hence written - 1.
bool FormatWith(SuiString& out, DateTimeFormatter formatter, LCID locale, DWORD flags, const SYSTEMTIME* time,
                const WCHAR* format) {
    SYSTEMTIME now;
    if (!time) {
        GetLocalTime(&now);
        time = &now;
    }
    // now lives on this frame, so time points to it only while this call runs.
    int size = formatter(locale, flags, time, format, nullptr, 0);
    if (size <= 0) {
        out.Empty();
        return false;
    }
    SuiString::BufferWriter writer(out, size);
    if (!writer.ok()) return false;
    int written = formatter(locale, flags, time, format, writer.Buffer(), size);
    if (written <= 0) {
        out.Empty();
        return false;
    }
    writer.SetLength(written - 1);
    return true;
}

}  // namespace

bool FormatTime(SuiString& out, LCID locale, DWORD flags, const SYSTEMTIME* time, const WCHAR* format) {
    return FormatWith(out, GetTimeFormatW, locale, flags, time, format);
}

bool FormatDate(SuiString& out, LCID locale, DWORD flags, const SYSTEMTIME* date, const WCHAR* format) {
    return FormatWith(out, GetDateFormatW, locale, flags, date, format);
}

bool FormatIso8601(SuiString& out, const SYSTEMTIME& t) {
    out.Empty();
    // Each field is bounded so that it prints in its fixed width. Days are checked only against 1
    // to 31.
    if (t.wYear < 1601 || t.wYear > 9999 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 ||
        t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59)
        return SuiFormatFail(ERROR_INVALID_DATA);
    char text[48];
    // The widths 4+1+2+1+2+1+2+1+2+1+2 make exactly 19 characters.
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    WCHAR wide[20];
    // Twenty characters are widened: the 19 of the text and its terminator.
    for (int i = 0; i < 20; ++i) wide[i] = static_cast<WCHAR>(text[i]);
    return out.Assign(wide, 19);
}

bool FormatGuid(SuiString& out, const GUID* guid) {
    if (!guid) {
        out.Empty();
        return SuiFormatFail(ERROR_INVALID_PARAMETER);
    }
    WCHAR text[39];
    // The braced GUID text is 38 characters, and 39 leaves room for its terminator.
    if (StringFromGUID2(*guid, text, 39) == 0) {
        out.Empty();
        return SuiFormatFail(ERROR_OUTOFMEMORY);
    }
    return out.Assign(text, 38);
}

bool FormatByteCount(SuiString& out, LCID locale, uint64_t count, const WCHAR* bytesText, const WCHAR* kbText,
                     const WCHAR* mbText, const WCHAR* gbText) {
    // Null patterns become empty strings. They are passed in unit order: bytes, KB, MB, GB.
    const SuiString patterns[4] = {SuiString(bytesText), SuiString(kbText), SuiString(mbText), SuiString(gbText)};
    return FormatByteCountText(locale, count, patterns, out);
}
