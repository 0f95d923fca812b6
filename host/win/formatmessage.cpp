#include "host/win/formatmessage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/memory.h"
#include "host/win/wide.h"

namespace {

// The system's US-English message texts of the codes our callers meet (add as needed).
const std::map<DWORD, const char16_t*>& SystemMessages() {
    static const std::map<DWORD, const char16_t*> messages = {
        {0, u"The operation completed successfully.\r\n"},
        {1, u"Incorrect function.\r\n"},
        {2, u"The system cannot find the file specified.\r\n"},
        {3, u"The system cannot find the path specified.\r\n"},
        {4, u"The system cannot open the file.\r\n"},
        {5, u"Access is denied.\r\n"},
        {6, u"The handle is invalid.\r\n"},
        {8, u"Not enough storage is available to process this command.\r\n"},
        {13, u"The data is invalid.\r\n"},
        {14, u"Not enough storage is available to complete this operation.\r\n"},
        {15, u"The system cannot find the drive specified.\r\n"},
        {18, u"There are no more files.\r\n"},
        {21, u"The device is not ready.\r\n"},
        {31, u"A device attached to the system is not functioning.\r\n"},
        {32, u"The process cannot access the file because it is being used by another process.\r\n"},
        {38, u"Reached the end of the file.\r\n"},
        {50, u"The request is not supported.\r\n"},
        {53, u"The network path was not found.\r\n"},
        {80, u"The file exists.\r\n"},
        {87, u"The parameter is incorrect.\r\n"},
        {112, u"There is not enough space on the disk.\r\n"},
        {120, u"This function is not supported on this system.\r\n"},
        {122, u"The data area passed to a system call is too small.\r\n"},
        {123, u"The filename, directory name, or volume label syntax is incorrect.\r\n"},
        {126, u"The specified module could not be found.\r\n"},
        {127, u"The specified procedure could not be found.\r\n"},
        {145, u"The directory is not empty.\r\n"},
        {183, u"Cannot create a file when that file already exists.\r\n"},
        {203, u"The system could not find the environment option that was entered.\r\n"},
        {234, u"More data is available.\r\n"},
        {258, u"The wait operation timed out.\r\n"},
        {259, u"No more data is available.\r\n"},
        {267, u"The directory name is invalid.\r\n"},
        {1062, u"The service has not been started.\r\n"},
        {1168, u"Element not found.\r\n"},
        {1223, u"The operation was canceled by the user.\r\n"},
        {1460, u"This operation returned because the timeout period expired.\r\n"},
    };
    return messages;
}

bool LanguageAvailable(DWORD languageId) {
    if (languageId == 0 || languageId == 0x0409 || languageId == MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)) return true;
    if (languageId > 0xFFFF) return false;
    const auto& installed = sim::Machine::Current().locale.uiLanguages;
    return std::find(installed.begin(), installed.end(), languageId) != installed.end();
}

// One insert of a message text: "%N" or "%N!conversion!".
struct Insert {
    size_t index = 0;           // 1..99
    std::string conversion;     // printf flags, width, precision, length and type; "s" by default
    char Type() const { return conversion.back(); }
    bool Wide64() const { return conversion.find("I64") != std::string::npos || conversion.find("ll") != std::string::npos; }
};

// A printf conversion the formatter offers: flags, width, precision, a length prefix and one of the
// types d i o u x X c C s S. Anything else (a '*' width, 'n', floating point) never reaches printf.
bool WellFormed(const std::string& conversion) {
    size_t i = conversion.find_first_not_of("-+ #0");
    if (i == std::string::npos) return false;
    while (i < conversion.size() && conversion[i] >= '0' && conversion[i] <= '9') ++i;
    if (i < conversion.size() && conversion[i] == '.') {
        ++i;
        while (i < conversion.size() && conversion[i] >= '0' && conversion[i] <= '9') ++i;
    }
    std::string rest = conversion.substr(i);
    for (const char* prefix : {"I64", "I32", "ll", "h", "l", "w"}) {
        if (rest.rfind(prefix, 0) == 0) {
            rest.erase(0, std::strlen(prefix));
            break;
        }
    }
    return rest.size() == 1 && std::string("diouxXcCsS").find(rest[0]) != std::string::npos;
}

// GCC 12 at -O2 warns that assigning the literal "s" to insert.conversion copies overlapping
// memory of an impossible size (some 2^63 bytes at negative offsets): a false alarm of that
// compiler about std::string's inlined assignment; a literal and the string's own buffer never
// overlap.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
// Reads the insert that starts after the '%' at `at`; answers where it ends, or npos when the
// conversion is malformed (no closing '!', a '*' width, a floating-point or unknown type).
size_t ParseInsert(std::u16string_view pattern, size_t at, Insert& insert) {
    size_t i = at;
    insert.index = pattern[i++] - u'0';
    if (i < pattern.size() && pattern[i] >= u'0' && pattern[i] <= u'9') insert.index = insert.index * 10 + (pattern[i++] - u'0');
    insert.conversion = "s";
    if (i >= pattern.size() || pattern[i] != u'!') return i;
    size_t close = pattern.find(u'!', i + 1);
    if (close == std::u16string_view::npos || close == i + 1) return std::u16string_view::npos;
    std::string conversion;
    for (size_t k = i + 1; k < close; ++k) {
        char16_t c = pattern[k];
        if (c > 0x7E) return std::u16string_view::npos;
        conversion.push_back(static_cast<char>(c));
    }
    if (!WellFormed(conversion)) return std::u16string_view::npos;
    insert.conversion = conversion;
    return close + 1;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The value of one argument: a pointer or an integer, kept in 64 bits.
using Argument = uint64_t;

// The arguments of a va_list, each read with the type its first insert gives it (a pointer for
// text, a 64-bit integer for I64 and ll conversions, else a 32-bit integer); numbers that no insert
// uses are read as pointer-sized values.
std::vector<Argument> ReadArgumentList(const std::vector<Insert>& inserts, va_list* list) {
    size_t count = 0;
    for (const Insert& insert : inserts) count = std::max(count, insert.index);
    std::vector<Argument> values(count);
    va_list copy;
    va_copy(copy, *list);
    for (size_t index = 1; index <= count; ++index) {
        const Insert* first = nullptr;
        for (const Insert& insert : inserts)
            if (insert.index == index) {
                first = &insert;
                break;
            }
        char type = first ? first->Type() : 'p';
        if (type == 's' || type == 'S' || type == 'p')
            values[index - 1] = reinterpret_cast<uintptr_t>(va_arg(copy, void*));
        else if (first->Wide64())
            values[index - 1] = static_cast<uint64_t>(va_arg(copy, long long));
        else if (type == 'd' || type == 'i')
            values[index - 1] = static_cast<uint64_t>(static_cast<int64_t>(va_arg(copy, int)));
        else
            values[index - 1] = va_arg(copy, unsigned int);
    }
    va_end(copy);
    return values;
}

// One argument written as its insert's conversion says.
std::u16string FormatArgument(const Insert& insert, Argument value) {
    char type = insert.Type();
    // Flags, width and precision, without the length prefixes.
    std::string spec = insert.conversion.substr(0, insert.conversion.size() - 1);
    for (const char* prefix : {"I64", "ll", "h", "l", "w", "I32"}) {
        size_t at = spec.find(prefix);
        if (at != std::string::npos) spec.erase(at, std::strlen(prefix));
    }
    if (type == 's' || type == 'S' || type == 'c' || type == 'C') {
        std::u16string text;
        // S and C are the other width's text (narrow here) unless 'l' asks for wide; 'h' makes s and c narrow.
        bool narrow = type == 'S' || type == 'C' ? insert.conversion.find('l') == std::string::npos
                                                 : insert.conversion.find('h') != std::string::npos;
        if (type == 'c' || type == 'C') {
            text.push_back(narrow ? static_cast<char16_t>(static_cast<unsigned char>(value)) : static_cast<char16_t>(value));
        } else if (narrow) {
            for (const char* p = reinterpret_cast<const char*>(value); p && *p; ++p)
                text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
        } else {
            text = hostwin::WideView(reinterpret_cast<LPCWSTR>(value));
        }
        // Precision cuts a text; width pads it (on the left unless '-').
        bool left = spec.find('-') != std::string::npos;
        size_t dot = spec.find('.');
        std::string digits = spec.substr(0, dot);
        digits.erase(0, digits.find_first_not_of("-+ #0"));
        size_t width = digits.empty() ? 0 : std::strtoul(digits.c_str(), nullptr, 10);
        if (dot != std::string::npos && type != 'c' && type != 'C')
            text = text.substr(0, std::strtoul(spec.c_str() + dot + 1, nullptr, 10));
        if (text.size() < width) text.insert(left ? text.size() : 0, width - text.size(), u' ');
        return text;
    }
    char buffer[96];
    std::string format = "%" + spec + (insert.Wide64() ? "ll" : "") + type;
    if (insert.Wide64())
        std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<long long>(value));
    else if (type == 'd' || type == 'i')
        std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<int>(static_cast<int32_t>(value)));
    else
        std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<unsigned>(static_cast<uint32_t>(value)));
    std::u16string text;
    for (const char* p = buffer; *p; ++p) text.push_back(static_cast<char16_t>(*p));
    return text;
}

// Fills %1..%99 (each optionally with a printf conversion between '!') from an argument array or
// a va_list; "%%" gives '%', "%n" a line break, "%0" ends the text.
bool FillInserts(std::u16string_view pattern, const DWORD_PTR* array, va_list* list, bool ignore, std::u16string& out) {
    if (ignore) {
        out.assign(pattern);
        return true;
    }
    std::vector<Insert> inserts;
    for (size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] != u'%') continue;
        if (pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9') {
            Insert insert;
            size_t end = ParseInsert(pattern, i + 1, insert);
            if (end == std::u16string_view::npos) return false;
            inserts.push_back(insert);
            i = end - 1;
        } else {
            ++i;  // an escape: its character is never an insert's start
        }
    }
    if (!inserts.empty() && !array && !list) return false;
    std::vector<Argument> values;
    if (array) {
        size_t count = 0;
        for (const Insert& insert : inserts) count = std::max(count, insert.index);
        values.assign(array, array + count);
    } else if (list) {
        values = ReadArgumentList(inserts, list);
    }
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char16_t c = pattern[i];
        if (c != u'%' || i + 1 >= pattern.size()) {
            out.push_back(c);
            continue;
        }
        char16_t escape = pattern[i + 1];
        if (escape >= u'1' && escape <= u'9') {
            const Insert& insert = inserts[next++];
            Insert again;
            i = ParseInsert(pattern, i + 1, again) - 1;
            out += FormatArgument(insert, values[insert.index - 1]);
            continue;
        }
        ++i;
        if (escape == u'0') break;
        if (escape == u'n')
            out += u"\r\n";
        else if (escape == u'r')
            out.push_back(u'\r');
        else if (escape == u't')
            out.push_back(u'\t');
        else if (escape == u'b')
            out.push_back(u' ');
        else
            out.push_back(escape);  // "%%", "%.", "%!" and the like give the character itself
    }
    return true;
}

}  // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPWSTR buffer, DWORD size,
                     va_list* arguments) {
    if (hostwin::Injected("FormatMessageW")) return 0;
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view pattern;
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        pattern = hostwin::WideView(static_cast<LPCWSTR>(source));
    } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
        if (!LanguageAvailable(languageId)) {
            bool modern = sim::Machine::Current().os.IsVistaOrLater();
            SetLastError(modern ? ERROR_MUI_FILE_NOT_FOUND : ERROR_RESOURCE_LANG_NOT_FOUND);
            return 0;
        }
        // An HRESULT made from a system code has the code's text.
        DWORD code = (messageId & 0xFFFF0000u) == 0x80070000u ? (messageId & 0xFFFF) : messageId;
        auto it = SystemMessages().find(code);
        if (it == SystemMessages().end()) {
            SetLastError(ERROR_MR_MID_NOT_FOUND);
            return 0;
        }
        pattern = it->second;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);  // message tables of modules are not offered
        return 0;
    }
    std::u16string text;
    // An argument array travels in the place of the argument list, as on the system.
    const DWORD_PTR* array =
        (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) ? reinterpret_cast<const DWORD_PTR*>(arguments) : nullptr;
    va_list* list = (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) ? nullptr : arguments;
    if (!FillInserts(pattern, array, list, (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0, text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        size_t units = std::max<size_t>(text.size() + 1, size);
        auto* block = static_cast<LPWSTR>(LocalAlloc(LPTR, units * sizeof(WCHAR)));
        if (!block) return 0;
        std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        *reinterpret_cast<LPWSTR*>(buffer) = block;
        return static_cast<DWORD>(text.size());
    }
    if (size < text.size() + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(text.size());
}
