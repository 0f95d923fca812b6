#pragma once
// The user's session in the Windows stand-in: session-change notifications (wtsapi32) and the
// end of the session (the user logs off).
//
// Kept from the platform: WTSRegisterSessionNotification takes an existing window and
// NOTIFY_FOR_THIS_SESSION or NOTIFY_FOR_ALL_SESSIONS (other flags: ERROR_INVALID_PARAMETER; a window
// that does not exist: ERROR_INVALID_WINDOW_HANDLE); registered windows receive
// WM_WTSSESSION_CHANGE with the change in wParam and the session id in lParam.
// Log-off (hostwin::LogOffSession): every top-level window is asked WM_QUERYENDSESSION and then
// told WM_ENDSESSION (wParam TRUE, lParam ENDSESSION_LOGOFF), and the registered windows hear
// WTS_SESSION_LOGOFF.
// Simplified: the messages are posted to each window's thread rather than sent, and the answers
// to WM_QUERYENDSESSION are not collected: the log-off is the forced one, which a program cannot
// refuse. A program therefore has to do its last work while it handles WM_ENDSESSION, as it must on
// the platform, where it may be ended as soon as that message returns.
// Failure switch: "WTSRegisterSessionNotification".
#include "host/win/types.h"

constexpr UINT WM_WTSSESSION_CHANGE = 0x02B1;
constexpr WPARAM WTS_CONSOLE_CONNECT = 0x1;
constexpr WPARAM WTS_CONSOLE_DISCONNECT = 0x2;
constexpr WPARAM WTS_SESSION_LOGON = 0x5;
constexpr WPARAM WTS_SESSION_LOGOFF = 0x6;
constexpr WPARAM WTS_SESSION_LOCK = 0x7;
constexpr WPARAM WTS_SESSION_UNLOCK = 0x8;

constexpr DWORD NOTIFY_FOR_THIS_SESSION = 0;
constexpr DWORD NOTIFY_FOR_ALL_SESSIONS = 1;

constexpr LPARAM ENDSESSION_CLOSEAPP = 0x00000001;
constexpr LPARAM ENDSESSION_CRITICAL = 0x40000000;
constexpr LPARAM ENDSESSION_LOGOFF = static_cast<LPARAM>(0x80000000u);

BOOL WTSRegisterSessionNotification(HWND window, DWORD flags);
BOOL WTSUnRegisterSessionNotification(HWND window);

namespace hostwin {

// The id of the machine's one interactive session.
constexpr DWORD kInteractiveSessionId = 1;

// The user of the current machine logs off; answers how many top-level windows were told.
size_t LogOffSession();

// Tells the registered windows of a session change (lock, unlock, connect...).
void RaiseSessionChange(WPARAM change);

}  // namespace hostwin
