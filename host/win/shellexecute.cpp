// ShellExecuteW of the Windows stand-in and the machine's record of what it was asked to open.
#include "host/win/shellexecute.h"

#include <cstdint>
#include <string_view>

#include "host/win/files.h"
#include "host/win/inject.h"
#include "host/win/recordlog.h"
#include "host/win/wide.h"

namespace hostwin {

namespace {

// Hands an integer back as the HINSTANCE the platform signature returns; callers only ever compare
// it with 32 as a number.
HINSTANCE ShellexecuteAnswer(uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

// An exact, case-sensitive match against the five schemes that have handlers, so it relies on the
// lower-cased text that AddressScheme gives.
bool HasHandler(const std::u16string& scheme) {
    for (const char16_t* known : {u"http", u"https", u"ftp", u"mailto", u"file"})
        if (scheme == known) return true;
    return false;
}

}  // namespace

std::u16string AddressScheme(std::u16string_view text) {
    const size_t colon = text.find(u':');
    // A colon at index 0 or 1 gives no scheme: "C:\x" has its colon at 1 and stays a drive path,
    // and ":x" has nothing before the colon.
    if (colon == std::u16string_view::npos || colon < 2) return {};
    std::u16string scheme;
    for (size_t i = 0; i < colon; ++i) {
        char16_t c = text[i];
        // Only ASCII capitals are folded, so "HTTP" and "http" give the same scheme.
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        const bool letter = c >= u'a' && c <= u'z';
        const bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        // The first character must be a letter; later ones may also be digits, '+', '-' or '.'.
        // Anything else, such as the backslash in "dir\a:b", makes the whole text a path.
        if (!letter && !(i > 0 && other)) return {};
        scheme.push_back(c);
    }
    return scheme;
}

std::vector<ShellExecuteRecord> ShellExecutions() { return RecordLog<ShellExecuteRecord>::Current().All(); }

}  // namespace hostwin

using namespace hostwin;

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show) {
    if (auto error = InjectedCode("ShellExecuteW")) {
        SetLastError(*error);
        return ShellexecuteAnswer(*error <= 32 ? *error : 0);
    }
    const std::u16string_view verbText = WideView(verb);
    // The comparison is case-sensitive, so "Open" answers SE_ERR_NOASSOC just like any unknown
    // verb.
    if (!verbText.empty() && verbText != u"open") {
        SetLastError(ERROR_NO_ASSOCIATION);
        return ShellexecuteAnswer(SE_ERR_NOASSOC);
    }
    const std::u16string_view target = WideView(file);
    const std::u16string scheme = AddressScheme(target);
    if (!scheme.empty() && !HasHandler(scheme)) {
        SetLastError(ERROR_NO_ASSOCIATION);
        return ShellexecuteAnswer(SE_ERR_NOASSOC);
    }
    if (scheme.empty() && (target.empty() || GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return ShellexecuteAnswer(SE_ERR_FNF);
    }
    // Reached only when every check has passed, so a rejected request leaves no record.
    RecordLog<ShellExecuteRecord>::Current().Add(
        {ToUtf8(verbText), ToUtf8(target), ToUtf8(parameters), ToUtf8(directory), show});
    return ShellexecuteAnswer(42);
}
