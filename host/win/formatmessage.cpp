#include "host/win/formatmessage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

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

// Fills %1..%99 from an array of texts; "%%" gives '%', "%n" a line break, "%0" ends the text.
bool FillInserts(std::u16string_view pattern, const DWORD_PTR* arguments, bool ignore, std::u16string& out) {
    if (ignore) {
        out.assign(pattern);
        return true;
    }
    for (size_t i = 0; i < pattern.size(); ++i) {
        char16_t c = pattern[i];
        if (c != u'%' || i + 1 >= pattern.size()) {
            out.push_back(c);
            continue;
        }
        char16_t next = pattern[++i];
        if (next >= u'1' && next <= u'9') {
            size_t index = next - u'0';
            if (i + 1 < pattern.size() && pattern[i + 1] >= u'0' && pattern[i + 1] <= u'9')
                index = index * 10 + (pattern[++i] - u'0');
            if (!arguments) return false;
            out += hostwin::WideView(reinterpret_cast<LPCWSTR>(arguments[index - 1]));
        } else if (next == u'0') {
            break;
        } else if (next == u'n') {
            out += u"\r\n";
        } else if (next == u'r') {
            out.push_back(u'\r');
        } else if (next == u't') {
            out.push_back(u'\t');
        } else {
            out.push_back(next);  // "%%", "%.", "%!" and the like give the character itself
        }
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
    if (!FillInserts(pattern, array, (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0, text)) {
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
