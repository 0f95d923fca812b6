#pragma once
// Handles the calling thread's queued messages as a program's message loop would, so that tests of
// windows and of their listeners can let posted messages take effect.
#include "host/win/messages.h"

namespace testing_support {

inline void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace testing_support
