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
// A window created without WS_CHILD or WS_POPUP gets WS_CAPTION and WS_CLIPSIBLINGS; every window
// is made hidden and receives WM_SIZE and WM_MOVE after WM_CREATE unless it was moved or sized
// during WM_CREATE, then, when WS_VISIBLE was asked for, it is shown (ShowWindow(SW_SHOW)). A new
// top-level window goes to the top of the z-order, a new child window to the bottom of its
// siblings. DestroyWindow hides a visible window first (activation and focus move away), destroys
// its owned windows, and kills its timers.
//
// Positions, painting, focus, timers, metrics and menus are in the user.*.h headers; DefWindowProcW
// does what each area says there.
//
// Simplified: SendMessageW runs the window procedure on the calling thread, also for a window of
// another thread (the platform would switch to the owning thread and wait).
// Failure switches: "RegisterClassExW", "CreateWindowExW", "DestroyWindow".
#include <vector>

#include "host/win/types.h"

// Messages of the window layer (queue messages are in host/win/messages.h).
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_SETTINGCHANGE = WM_WININICHANGE;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_GETOBJECT = 0x003D;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_STYLECHANGING = 0x007C;
constexpr UINT WM_STYLECHANGED = 0x007D;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_CHANGEUISTATE = 0x0127;
constexpr UINT WM_UPDATEUISTATE = 0x0128;
constexpr UINT WM_QUERYUISTATE = 0x0129;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTECHANGED = 0x0311;
constexpr UINT WM_POWERBROADCAST = 0x0218;  // wParam: PBT_... (host/win/power.h)
constexpr UINT WM_DEVICECHANGE = 0x0219;    // wParam: DBT_... (host/win/drives.h)

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_LEFT = 0x00000000;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;
constexpr UINT CS_DROPSHADOW = 0x00020000;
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
constexpr int GWL_ID = GWLP_ID;
constexpr int GWL_USERDATA = GWLP_USERDATA;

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
// The 32-bit forms, for the styles and the id (a pointer does not fit them).
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);
// The window's text (WM_SETTEXT and WM_GETTEXT through its procedure).
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextW(HWND window, LPWSTR text, int maxCount);
int GetWindowTextLengthW(HWND window);
// Named properties of a window (names compared without regard to case, or atoms).
BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data);
HANDLE GetPropW(HWND window, LPCWSTR name);
HANDLE RemovePropW(HWND window, LPCWSTR name);
// The class name's units without the NUL, cut to the buffer; 0 on failure.
int GetClassNameW(HWND window, LPWSTR className, int maxCount);

// Top-level windows (not message-only), the most recently created first.
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumWindows(WNDENUMPROC enumProc, LPARAM lParam);
// A top-level window by class name and title (null matches any; both without regard to case).
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);

namespace hostwin {

// For the stand-in's other areas (system events, broadcasts): the current machine's top-level
// windows (hidden ones too) and their owning threads, the most recently created first.
struct TopLevelWindow {
    HWND handle;
    DWORD thread;
};
std::vector<TopLevelWindow> TopLevelWindows();

// Posts a message the way the system delivers its own notifications: into the owning thread's
// queue, without the failure switches of PostMessageW. False when the window does not exist.
bool PostFromSystem(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace hostwin
