#pragma once
// Message queues of the Windows stand-in: one queue per thread (made when the thread first uses
// it), posting from any thread, peeking and getting, the quit flag, waiting for objects or new
// input, and registered message ids. Posting wakes a thread waiting in GetMessageW, WaitMessage or
// MsgWaitForMultipleObjects at once.
//
// Kept from the platform: WM_QUIT comes after the posted messages and passes any filter; input
// counts as new until the thread next looks at its queue (PeekMessageW, GetMessageW, WaitMessage,
// MsgWaitForMultipleObjects), so a wait does not return for messages it has already been told of.
// Windows themselves belong to the window layer, which tells the queues which thread owns a window
// and delivers dispatched messages to window procedures through hostwin::SetWindowHooks.
#include <functional>

#include "host/win/types.h"

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Wake masks of MsgWaitForMultipleObjects.
constexpr DWORD QS_KEY = 0x0001;
constexpr DWORD QS_MOUSEMOVE = 0x0002;
constexpr DWORD QS_MOUSEBUTTON = 0x0004;
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_HOTKEY = 0x0080;
constexpr DWORD QS_ALLPOSTMESSAGE = 0x0100;
constexpr DWORD QS_RAWINPUT = 0x0400;
constexpr DWORD QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr DWORD QS_INPUT = QS_MOUSE | QS_KEY | QS_RAWINPUT;
constexpr DWORD QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr DWORD QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

// PeekMessageW's window filter for thread messages only.
#define HWND_THREAD_MESSAGES (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits without limit; 0 for WM_QUIT, -1 on failure, otherwise nonzero.
BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
BOOL WaitMessage();
BOOL TranslateMessage(const MSG* message);
// The screen point (x in the low word, y in the high word) and the time of the last message the
// calling thread took from its queue.
DWORD GetMessagePos();
LONG GetMessageTime();
LRESULT DispatchMessageW(const MSG* message);
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
// The same id for the same name (without regard to case), from 0xC000 up; 0 on failure.
UINT RegisterWindowMessageW(LPCWSTR name);

namespace hostwin {

// How the window layer joins the queues (per simulated machine). Without hooks, posting to a
// window fails with ERROR_INVALID_WINDOW_HANDLE and dispatching does nothing.
struct WindowHooks {
    // The thread that owns a window, or 0 when the window does not exist.
    std::function<DWORD(HWND)> owningThread;
    // Delivers a message to its window's procedure.
    std::function<LRESULT(const MSG&)> dispatch;
    // Turns key messages into character messages; nonzero when it did.
    std::function<BOOL(const MSG&)> translate;
    // A window of the thread whose WM_PAINT is due (for the queue's window filter), or null.
    std::function<HWND(DWORD thread, HWND filter)> paintFor = {};
    // Routes what is due of the machine's input stream for the calling thread; called without any
    // lock before a thread looks at its queue. True when it did something that may have made a
    // message (the caller looks again before it waits).
    std::function<bool()> route = {};
};
void SetWindowHooks(WindowHooks hooks);

// Puts a routed input message into a thread's queue (first: ahead of the input already there, as
// the characters of a translated key are); false when the thread has no queue.
bool PostInputMessage(DWORD thread, const MSG& message, bool first = false);
// Whether routed input messages still wait in any queue of the current machine.
bool InputOutstanding();
// Every thread looks at its queue again (the input stream has something new for one of them).
void WakeForInput();
// One thread looks at its queue again, unless it has been told already and not looked since.
void WakeThreadForInput(DWORD thread);

}  // namespace hostwin
