// The user's session: change notifications for registered windows, and a log-off that asks and
// then tells every top-level window.
#include "host/win/session.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/sim/Machine.h"
#include "host/win/messages.h"
#include "host/win/windows.h"

namespace {

// One message as the recording procedure received it, with the window it arrived at.
struct SessionSeen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Shared by the procedure and the test body, so the test clears it before each phase it checks.
std::vector<SessionSeen> sessionSeen;

// Records only the three session messages and passes every message on to the default procedure, so
// the windows otherwise behave as usual.
LRESULT SessionTestProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_QUERYENDSESSION || message == WM_ENDSESSION || message == WM_WTSSESSION_CHANGE)
        sessionSeen.push_back({window, message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

// Creates a parentless top-level window that uses the recording procedure; both test windows come
// from here.
HWND SessionTestWindow() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &SessionTestProc;
    windowClass.lpszClassName = u"SessionTest";
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, u"SessionTest", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// Dispatches every queued message, so notifications waiting in the queue reach the procedure
// before the checks run.
void SessionPump() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

TEST(WinSession, LogOffAsksThenTellsEveryWindowAndRegisteredOnesHearTheChange) {
    sim::ScopedMachine machine;
    sessionSeen.clear();
    HWND listener = SessionTestWindow();
    HWND wizard = SessionTestWindow();
    EXPECT_TRUE(WTSRegisterSessionNotification(listener, NOTIFY_FOR_THIS_SESSION));
    EXPECT_TRUE(WTSRegisterSessionNotification(listener, NOTIFY_FOR_THIS_SESSION)) << "again is harmless";

    // Both top-level windows are asked, hence 2. Each gets WM_QUERYENDSESSION and then
    // WM_ENDSESSION, and only the registered listener gets the change: 2 × 2 + 1 = 5 records.
    // Registering twice still yields one change message.
    EXPECT_EQ(hostwin::LogOffSession(), 2u);
    SessionPump();
    ASSERT_EQ(sessionSeen.size(), 5u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sessionSeen[i].message, WM_QUERYENDSESSION);
        EXPECT_EQ(sessionSeen[i].lParam, ENDSESSION_LOGOFF);
        EXPECT_EQ(sessionSeen[2 + i].message, WM_ENDSESSION);
        EXPECT_EQ(sessionSeen[2 + i].wParam, static_cast<WPARAM>(TRUE));
        EXPECT_EQ(sessionSeen[2 + i].lParam, ENDSESSION_LOGOFF);
    }
    EXPECT_EQ(sessionSeen[4].window, listener);
    EXPECT_EQ(sessionSeen[4].message, WM_WTSSESSION_CHANGE);
    EXPECT_EQ(sessionSeen[4].wParam, WTS_SESSION_LOGOFF);

    // After unregistering, a raised lock reaches no window. A second unregister and an
    // unrecognised flag value both fail with ERROR_INVALID_PARAMETER.
    sessionSeen.clear();
    EXPECT_TRUE(WTSUnRegisterSessionNotification(listener));
    hostwin::RaiseSessionChange(WTS_SESSION_LOCK);
    SessionPump();
    EXPECT_TRUE(sessionSeen.empty());
    EXPECT_FALSE(WTSUnRegisterSessionNotification(listener));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(WTSRegisterSessionNotification(wizard, 2));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    DestroyWindow(wizard);
    // A destroyed window cannot register and reports an invalid window handle.
    EXPECT_FALSE(WTSRegisterSessionNotification(wizard, NOTIFY_FOR_ALL_SESSIONS));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    DestroyWindow(listener);
}

}  // namespace
