// SuiString's message formats: the inserts are checked against the typed arguments here, then
// the platform expands them.
#include <cstdint>
#include <string>

#include "sui/core/CorePlatform.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"

namespace {

bool SuiStringFormatFail(uint32_t error) {
    SuiSetLastError(error);
    return false;
}

bool DecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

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
    char16_t type = conversion.back();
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
bool InsertsFit(const char16_t* format, const FormatArg* arguments, int count) {
    for (const char16_t* p = format; *p; ++p) {
        if (*p != u'%' || !p[1]) continue;
        ++p;
        if (*p < u'1' || *p > u'9') continue;  // an escape such as "%%" or "%n"
        int index = *p - u'0';
        if (p[1] >= u'0' && p[1] <= u'9') index = index * 10 + (*++p - u'0');
        std::u16string conversion = u"s";
        if (p[1] == u'!') {
            const char16_t* close = p + 2;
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

bool SuiString::FormatArguments(const char16_t* format, const FormatArg* arguments, int count) {
    return FormatIntoThis(format, arguments, count, false);
}

bool SuiString::AppendFormatArguments(const char16_t* format, const FormatArg* arguments, int count) {
    return FormatIntoThis(format, arguments, count, true);
}

bool SuiString::FormatIntoThis(const char16_t* format, const FormatArg* arguments, int count, bool append) {
    if (IsNullOrEmpty(format)) return append ? true : Empty();
    if (!InsertsFit(format, arguments, count)) {
        if (!append) Empty();
        return SuiStringFormatFail(kSuiErrorInvalidParameter);
    }
    SuiString expanded;
    if (!SuiExpandFormat(format, arguments, count, expanded)) {
        uint32_t error = SuiGetLastError();
        if (!append) Empty();
        return SuiStringFormatFail(error);
    }
    return append ? Append(expanded) : Assign(expanded);
}

