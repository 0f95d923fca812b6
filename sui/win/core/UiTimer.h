#pragma once
// A millisecond timer for objects without a window of their own, on the UI thread. All timers are
// served by one hidden framework window: the system's WM_TIMER for a timer's id calls its callback
// through the thread's message loop. Timer ids come from one counter that starts at 1 while the
// framework runs; a timer keeps its id for its whole life (a timer that outlives the framework gets
// a new one when it starts again). Destroying a timer stops it.
#include <cstdint>

#include "host/win/types.h"

class UiTimer {
public:
    using Callback = void (*)(UiTimer* timer, void* userData);

    UiTimer() = default;
    UiTimer(const UiTimer&) = delete;
    UiTimer& operator=(const UiTimer&) = delete;
    ~UiTimer();

    // Starts the timer (or restarts it with the new values): the callback runs every `intervalMs`,
    // the first time an interval from now. Nothing happens when the timer cannot be kept.
    void Start(UINT intervalMs, Callback callback, void* userData);
    void Stop();
    bool IsActive() const;
    // 0 until the first Start.
    UINT GetId() const { return id_; }

private:
    friend struct UiTimerTable;
    UINT id_ = 0;
};

// The hidden window that serves the timers (null until the first Start), for diagnostics and tests.
HWND GetUiTimerWindow();
