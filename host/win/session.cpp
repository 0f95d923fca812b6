// Session-change notifications and the log-off of the Windows stand-in.
#include "host/win/session.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "host/win/inject.h"
#include "host/win/windows.h"

namespace hostwin {

namespace {

// Each registered window appears at most once, because WTSRegisterSessionNotification looks for it
// before adding it; the mutex guards every read and change of the list.
struct SessionRegistrations {
    std::mutex mutex;
    std::vector<HWND> windows;
};

SessionRegistrations& CurrentSessionRegistrations() {
    return sim::Machine::Current().State<SessionRegistrations>();
}

}  // namespace

// The list is copied under the lock and the posting runs on the copy, so the mutex is not held
// while posting, and a registration or removal made meanwhile does not change this round; lParam
// always carries kInteractiveSessionId (1), whichever flag the window registered with.
void RaiseSessionChange(WPARAM change) {
    std::vector<HWND> windows;
    {
        SessionRegistrations& registrations = CurrentSessionRegistrations();
        std::lock_guard lock(registrations.mutex);
        windows = registrations.windows;
    }
    for (HWND window : windows)
        PostFromSystem(window, WM_WTSSESSION_CHANGE, change, static_cast<LPARAM>(kInteractiveSessionId));
}

// Every window in the snapshot gets WM_QUERYENDSESSION before any gets WM_ENDSESSION, and no
// answer is awaited; the count is of top-level windows, not registrations: with three windows, six
// messages are posted and 3 is returned.
size_t LogOffSession() {
    const std::vector<TopLevelWindow> windows = TopLevelWindows();
    for (const TopLevelWindow& window : windows) PostFromSystem(window.handle, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    for (const TopLevelWindow& window : windows) PostFromSystem(window.handle, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    RaiseSessionChange(WTS_SESSION_LOGOFF);
    return windows.size();
}

}  // namespace hostwin

// The failure switch is tried before the arguments are checked, so a forced failure wins even for
// bad arguments; registering a window twice succeeds and leaves one entry.
BOOL WTSRegisterSessionNotification(HWND window, DWORD flags) {
    if (hostwin::Injected("WTSRegisterSessionNotification")) return FALSE;
    if (flags != NOTIFY_FOR_THIS_SESSION && flags != NOTIFY_FOR_ALL_SESSIONS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    hostwin::SessionRegistrations& registrations = hostwin::CurrentSessionRegistrations();
    std::lock_guard lock(registrations.mutex);
    if (std::find(registrations.windows.begin(), registrations.windows.end(), window) == registrations.windows.end())
        registrations.windows.push_back(window);
    return TRUE;
}

// There is no failure switch here and no IsWindow check, so a destroyed window can still be
// removed; a window not on the list fails with ERROR_INVALID_PARAMETER.
BOOL WTSUnRegisterSessionNotification(HWND window) {
    hostwin::SessionRegistrations& registrations = hostwin::CurrentSessionRegistrations();
    std::lock_guard lock(registrations.mutex);
    auto it = std::find(registrations.windows.begin(), registrations.windows.end(), window);
    if (it == registrations.windows.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    registrations.windows.erase(it);
    return TRUE;
}
