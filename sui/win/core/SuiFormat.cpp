// SuiString formatting: message formats with typed arguments, numbers, dates, GUIDs, byte counts.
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
#include "sui/win/core/SuiFormat.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/SuiString.h"
#include "sui/win/core/SuiText.h"

namespace {

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

bool DecimalDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// Flags, width, precision, an optional length prefix and the type: nothing else is handed on.
bool WellFormed(const std::u16string& conversion) {
    size_t i = conversion.find_first_not_of(u"-+ #0");
    if (i == std::u16string::npos) return false;
    while (i < conversion.size() && DecimalDigit(conversion[i])) ++i;
    if (i < conversion.size() && conversion[i] == u'.') {
        ++i;
        while (i < conversion.size() && DecimalDigit(conversion[i])) ++i;
    }
    std::u16string rest = conversion.substr(i);
    for (const char16_t* prefix : {u"I64", u"ll", u"h", u"l", u"w"}) {
        if (rest.starts_with(prefix)) {
            rest.erase(0, std::char_traits<char16_t>::length(prefix));
            break;
        }
    }
    return rest.size() == 1;
}

// Whether the conversion of one insert fits its argument (see SuiString::Format).
bool Fits(const std::u16string& conversion, const FormatArg& argument) {
    if (!WellFormed(conversion)) return false;  // a '*' width, 'n', or anything unknown
    WCHAR type = conversion.back();
    bool wide64 = conversion.find(u"I64") != std::u16string::npos || conversion.find(u"ll") != std::u16string::npos;
    if (type == u's') {
        // Only wide texts: 'h' would read the text as 8-bit characters.
        return argument.kind() == FormatArg::Kind::Text && conversion.find(u'h') == std::u16string::npos && !wide64;
    }
    if (std::u16string(u"diuxXoc").find(type) == std::u16string::npos) return false;
    if (argument.kind() == FormatArg::Kind::Text) return false;
    if (wide64) return true;
    bool isSigned = type == u'd' || type == u'i';
    auto value = argument.value();
    switch (argument.kind()) {
    case FormatArg::Kind::Int64: {
        auto v = static_cast<int64_t>(value);
        return v >= INT32_MIN && v <= (isSigned ? int64_t{INT32_MAX} : int64_t{UINT32_MAX});
    }
    case FormatArg::Kind::UInt64:
        return value <= (isSigned ? uint64_t{INT32_MAX} : uint64_t{UINT32_MAX});
    default:
        return true;
    }
}

// Checks every insert of the format against the arguments.
bool InsertsFit(const WCHAR* format, const FormatArg* arguments, int count) {
    for (const WCHAR* p = format; *p; ++p) {
        if (*p != u'%' || !p[1]) continue;
        ++p;
        if (*p < u'1' || *p > u'9') continue;  // an escape such as "%%" or "%n"
        int index = *p - u'0';
        if (p[1] >= u'0' && p[1] <= u'9') index = index * 10 + (*++p - u'0');
        std::u16string conversion = u"s";
        if (p[1] == u'!') {
            const WCHAR* close = p + 2;
            while (*close && *close != u'!') ++close;
            if (!*close || close == p + 2) return false;
            conversion.assign(p + 2, close);
            p = close;
        }
        if (index > count || !Fits(conversion, arguments[index - 1])) return false;
    }
    return true;
}

}  // namespace

bool SuiString::FormatArguments(const WCHAR* format, const FormatArg* arguments, int count) {
    return FormatIntoThis(format, arguments, count, false);
}

bool SuiString::AppendFormatArguments(const WCHAR* format, const FormatArg* arguments, int count) {
    return FormatIntoThis(format, arguments, count, true);
}

bool SuiString::FormatIntoThis(const WCHAR* format, const FormatArg* arguments, int count, bool append) {
    if (IsNullOrEmpty(format)) return append ? true : Empty();
    if (!InsertsFit(format, arguments, count)) {
        if (!append) Empty();
        return Fail(ERROR_INVALID_PARAMETER);
    }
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
    if (length == 0 && !buffer) {
        DWORD error = GetLastError();
        if (!append) Empty();
        return Fail(error);
    }
    bool done = append ? Append(buffer, static_cast<int>(length)) : Assign(buffer, static_cast<int>(length));
    LocalFree(buffer);
    return done;
}

bool SuiString::FormatSystemMessage(DWORD code) {
    LPWSTR buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                  nullptr, code, SuiGetUiLanguage(), reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    if (length == 0) {
        DWORD error = GetLastError();
        if (buffer) LocalFree(buffer);
        Empty();
        return Fail(error);
    }
    bool done = Assign(buffer, static_cast<int>(length));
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
        if (c != u'0') {
            g = 10 * g + (c - u'0');
        } else if (i == n - 1) {
            repeats = true;  // the last group repeats
        }
    }
    *grouping = n == 0 || repeats ? g : 10 * g;
    return true;
}

bool SuiString::FormatInteger(bool grouped, LCID locale, int64_t value) {
    WCHAR digits[32];
    char narrow[32];
    std::snprintf(narrow, sizeof narrow, "%" PRId64, value);
    for (int i = 0;; ++i) {
        digits[i] = static_cast<WCHAR>(narrow[i]);
        if (!narrow[i]) break;
    }
    if (!grouped) return Assign(digits);
    WCHAR groupingText[10], decimal[4], thousand[4];
    UINT grouping = 30;
    if (GetLocaleInfoW(locale, LOCALE_SGROUPING, groupingText, 10) == 0 || !ParseLocaleGrouping(groupingText, &grouping))
        grouping = 30;
    if (GetLocaleInfoW(locale, LOCALE_SDECIMAL, decimal, 4) == 0) CopyText(decimal, u".", 4);
    if (GetLocaleInfoW(locale, LOCALE_STHOUSAND, thousand, 4) == 0) CopyText(thousand, u",", 4);
    DWORD negative = 1;
    if (GetLocaleInfoW(locale, LOCALE_INEGNUMBER | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&negative),
                       sizeof negative / sizeof(WCHAR)) == 0)
        negative = 1;
    NUMBERFMTW numberFormat{0, 0, grouping, decimal, thousand, negative};
    int size = GetNumberFormatW(locale, 0, digits, &numberFormat, nullptr, 0);
    if (size <= 0) {
        Empty();
        return false;
    }
    BufferWriter writer(*this, size);
    if (!writer.ok()) return false;
    if (GetNumberFormatW(locale, 0, digits, &numberFormat, writer.Buffer(), size) != size) {
        Empty();
        return false;
    }
    writer.SetLength(size - 1);  // without the terminator
    return true;
}

bool SuiString::FormatGroupedInteger(LCID locale, int64_t value) { return FormatInteger(true, locale, value); }

namespace {

using DateTimeFormatter = int (*)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int);

bool FormatWith(SuiString& out, DateTimeFormatter formatter, LCID locale, DWORD flags, const SYSTEMTIME* time,
                const WCHAR* format) {
    SYSTEMTIME now;
    if (!time) {
        GetLocalTime(&now);
        time = &now;
    }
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

bool SuiString::FormatTime(LCID locale, DWORD flags, const SYSTEMTIME* time, const WCHAR* format) {
    return FormatWith(*this, GetTimeFormatW, locale, flags, time, format);
}

bool SuiString::FormatDate(LCID locale, DWORD flags, const SYSTEMTIME* date, const WCHAR* format) {
    return FormatWith(*this, GetDateFormatW, locale, flags, date, format);
}

bool SuiString::FormatIso8601(const SYSTEMTIME& t) {
    Empty();
    if (t.wYear < 1601 || t.wYear > 9999 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 ||
        t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59)
        return Fail(ERROR_INVALID_DATA);
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    WCHAR wide[20];
    for (int i = 0; i < 20; ++i) wide[i] = static_cast<WCHAR>(text[i]);
    return Assign(wide, 19);
}

bool SuiString::FormatGuid(const GUID* guid) {
    if (!guid) {
        Empty();
        return Fail(ERROR_INVALID_PARAMETER);
    }
    WCHAR text[39];
    if (StringFromGUID2(*guid, text, 39) == 0) {
        Empty();
        return Fail(ERROR_OUTOFMEMORY);
    }
    return Assign(text, 38);
}

bool FormatScaledByteCount(LCID locale, uint64_t count, uint64_t unit, SuiString& out) {
    uint64_t whole = count / unit;
    if (!out.Format(u"%1!I64u!", whole)) return false;
    if (whole >= 100) return true;
    uint64_t precision = whole < 10 ? 100 : 10;
    uint64_t fraction = (count % unit) * precision / unit;
    WCHAR decimal[4];
    if (fraction == 0 || GetLocaleInfoW(locale, LOCALE_SDECIMAL, decimal, 4) == 0) return true;
    return out.Append(decimal) && out.AppendFormat(whole < 10 ? u"%1!.2u!" : u"%1!u!", static_cast<uint32_t>(fraction));
}

bool SuiString::FormatByteCount(LCID locale, uint64_t count, const WCHAR* bytesText, const WCHAR* kbText,
                                const WCHAR* mbText, const WCHAR* gbText) {
    SuiString number;
    const WCHAR* pattern;
    bool made;
    if (count < 1024) {
        made = number.FormatGroupedInteger(locale, static_cast<int64_t>(count));
        pattern = IsNullOrEmpty(bytesText) ? u"# bytes" : bytesText;
    } else if (count < (uint64_t{1} << 20)) {
        made = FormatScaledByteCount(locale, count, 1024, number);
        pattern = IsNullOrEmpty(kbText) ? u"# KB" : kbText;
    } else if (count < (uint64_t{1} << 30)) {
        made = FormatScaledByteCount(locale, count, uint64_t{1} << 20, number);
        pattern = IsNullOrEmpty(mbText) ? u"# MB" : mbText;
    } else {
        made = FormatScaledByteCount(locale, count, uint64_t{1} << 30, number);
        pattern = IsNullOrEmpty(gbText) ? u"# GB" : gbText;
    }
    if (!made) {
        Empty();
        return false;
    }
    // "#" stands for the number, "##" for a literal "#".
    SuiString result;
    for (const WCHAR* p = pattern; *p; ++p) {
        bool ok;
        if (*p != u'#') {
            ok = result.Append(p, 1);
        } else if (p[1] == u'#') {
            ok = result.Append(u"#", 1);
            ++p;
        } else {
            ok = result.Append(number);
        }
        if (!ok) {
            Empty();
            return false;
        }
    }
    result.TransferTo(*this);
    return true;
}
