/*
 * Expands %NAME% references and reads and sets variables in the current machine's environment.
 * Text is converted between UTF-16 and UTF-8 wherever it crosses into the machine.
 */
#include "host/win/environment.h"

#include <cstring>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/wide.h"

using namespace hostwin;

// The expansion is written only when the buffer holds it with its NUL. Otherwise nothing is
// written, no error is set here, and the needed size is still returned.
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
    if (Injected("ExpandEnvironmentStringsW")) return 0;
    if (!source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    sim::Machine& machine = sim::Machine::Current();
    std::u16string_view text = WideView(source);
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != u'%') {
            out.push_back(text[i++]);
            continue;
        }
        size_t close = text.find(u'%', i + 1);
        // A '%' with no closing partner copies the rest of the text unchanged.
        if (close == std::u16string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        std::u16string_view name = text.substr(i + 1, close - i - 1);
        // "%%" has an empty name and is never looked up, so it stays as written.
        auto value = name.empty() ? std::nullopt : machine.Getenv(ToUtf8(name));
        if (value) {
            out += FromUtf8(*value);
            i = close + 1;
        } else {
            // Not a variable: the '%' stays and the closing one may open the next name.
            out.push_back(u'%');
            out.append(name);
            // i stops on the closing '%' so that it can start the next name. In "%X%PATH%" with X
            // undefined, the output gets "%X" and then the expansion of PATH.
            i = close;
        }
    }
    DWORD needed = static_cast<DWORD>(out.size() + 1);
    if (destination && size >= needed) std::memcpy(destination, out.c_str(), needed * sizeof(WCHAR));
    return needed;
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto value = sim::Machine::Current().Getenv(ToUtf8(name));
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    return CopyOutWide(FromUtf8(*value), buffer, size);
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
    if (Injected("SetEnvironmentVariableW")) return FALSE;
    // An empty name or a name containing '=' is rejected.
    if (!name || !*name || std::u16string_view(WideView(name)).find(u'=') != std::u16string_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null value passes an empty optional to Setenv.
    sim::Machine::Current().Setenv(ToUtf8(name), value ? std::optional<std::string>(ToUtf8(value)) : std::nullopt);
    return TRUE;
}
