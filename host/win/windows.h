#pragma once
// Windows of the Windows stand-in (USER): window classes, windows and their procedures. A
// simulated machine keeps one window table (handles, owners, procedures) and one class registry;
// the message queues of host/win/messages.h deliver posted messages to the owning thread, which
// dispatches them to the window procedure through this layer.
//
// Kept from the platform: a class is registered per module instance under a name compared without
// regard to case (a second registration fails with ERROR_CLASS_ALREADY_EXISTS; UnregisterClassW
// refuses while windows of the class exist); a null instance stands for the program's own module;
// CreateWindowExW sends WM_NCCREATE and then WM_CREATE to the new window's procedure before it
// returns, both with a CREATESTRUCTW (FALSE from WM_NCCREATE or -1 from WM_CREATE destroys the
// window and the call fails); the creating thread owns the window, gets a message queue, and
// receives the messages posted to the window; only the owning thread may destroy a window;
// DestroyWindow sends WM_DESTROY, destroys the child windows, then sends WM_NCDESTROY; a
// message-only window (parent HWND_MESSAGE) is neither enumerated nor sent broadcasts; the
// windows of a thread that ends are gone; handles are never reused.
//
// Simplified: SendMessageW runs the window procedure on the calling thread, also for a window of
// another thread (the platform would switch to the owning thread and wait). Windows have no
// position, size, visibility or painting yet: the drawing stand-in adds them here.
// Failure switches: "RegisterClassExW", "CreateWindowExW", "DestroyWindow".
#include <vector>

#include "host/win/types.h"

// Messages of the window layer (queue messages are in host/win/messages.h).
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_SETTINGCHANGE = WM_WININICHANGE;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_POWERBROADCAST = 0x0218;  // wParam: PBT_... (host/win/power.h)
constexpr UINT WM_DEVICECHANGE = 0x0219;    // wParam: DBT_... (host/win/drives.h)

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_EX_LEFT = 0x00000000;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr UINT CS_GLOBALCLASS = 0x4000;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Special window handles: every top-level window, and the parent of message-only windows.
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFFF)))
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<intptr_t>(-3)))
// A class atom in place of a class name.
#define MAKEINTATOM(atom) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(atom))))

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSEXW {
    UINT cbSize;  // sizeof(WNDCLASSEXW)
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};

struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// Indexes of GetWindowLongPtrW and SetWindowLongPtrW.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;

// Answers the class atom, or 0 (ERROR_INVALID_PARAMETER for a wrong cbSize, a missing procedure or
// name; ERROR_CLASS_ALREADY_EXISTS).
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
// The class by name or atom; fails with ERROR_CLASS_DOES_NOT_EXIST or ERROR_CLASS_HAS_WINDOWS.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* windowClass);

// Position and size are kept for the window's creation record only. Fails with
// ERROR_CANNOT_FIND_WND_CLASS, ERROR_INVALID_WINDOW_HANDLE (a parent that does not exist) or
// ERROR_TLW_WITH_WSCHILD (WS_CHILD without a parent).
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// ERROR_INVALID_WINDOW_HANDLE, or ERROR_ACCESS_DENIED from a thread that does not own the window.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// The default processing: WM_NCCREATE, WM_POWERBROADCAST and WM_DEVICECHANGE answer TRUE, WM_CLOSE
// destroys the window, everything else answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure and answers its result; HWND_BROADCAST sends to every top-level
// window and answers TRUE. A window that does not exist answers 0 with ERROR_INVALID_WINDOW_HANDLE.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The owning thread's id (and process id), or 0 with ERROR_INVALID_WINDOW_HANDLE.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
// ERROR_INVALID_INDEX for an index not listed above (extra window bytes are not kept).
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
// The class name's units without the NUL, cut to the buffer; 0 on failure.
int GetClassNameW(HWND window, LPWSTR className, int maxCount);

// Top-level windows (not message-only), the most recently created first.
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumWindows(WNDENUMPROC enumProc, LPARAM lParam);
// A top-level window by class name and title (null matches any; both without regard to case).
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);

namespace hostwin {

// For the stand-in's other areas (system events, broadcasts): the current machine's top-level
// windows and their owning threads, the most recently created first.
struct TopLevelWindow {
    HWND handle;
    DWORD thread;
};
std::vector<TopLevelWindow> TopLevelWindows();

// Posts a message the way the system delivers its own notifications: into the owning thread's
// queue, without the failure switches of PostMessageW. False when the window does not exist.
bool PostFromSystem(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace hostwin
