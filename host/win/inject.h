#pragma once
// Failure injection for the Windows stand-in: every call that can fail on the real platform asks
// the current machine's switch of its own name first.
#include <string_view>

#include "host/sim/Machine.h"
#include "host/win/types.h"

namespace hostwin {

// True when a test armed the point; the armed error becomes the thread's last error.
inline bool Injected(std::string_view point) {
    if (auto error = sim::Machine::Current().failures().Take(point)) {
        SetLastError(*error);
        return true;
    }
    return false;
}

// The same for calls that answer an HRESULT or a status code: the armed code, or nothing.
inline std::optional<uint32_t> InjectedCode(std::string_view point) {
    return sim::Machine::Current().failures().Take(point);
}

}  // namespace hostwin
