#pragma once
// Mouse and keyboard input, key state and accessibility events of the Windows stand-in (USER).
//
// GetKeyState and GetAsyncKeyState answer from the simulated machine's keyboard (host/sim/
// Keyboard.h), which the input stream drives (and tests may set): the high bit (a negative SHORT)
// while the key is down, and for GetKeyState the low bit when the key is toggled. Both read the
// same state here; the platform's distinction between the thread's view as of its last message
// and the physical state, and the "pressed since the last call" bit of GetAsyncKeyState, are not
// kept.
//
// Input comes from the machine's input stream (host/sim/InputStream.h). Each event is routed when
// a thread looks at its queue (PeekMessageW, GetMessageW, WaitMessage, MsgWaitForMultipleObjects)
// and every message of the previous event has been taken; the thread that owns the window the
// event is for routes it, with the state of that moment:
// - Mouse: the capture window, else the top-most visible, enabled window under the pointer, found
//   with WM_NCHITTEST (HTTRANSPARENT passes on to the windows beneath; a disabled top-level window
//   only hears WM_SETCURSOR with HTERROR). Without capture WM_SETCURSOR comes first; a button
//   pressed over an inactive top-level window sends WM_MOUSEACTIVATE and, unless that declines,
//   activates it (WA_CLICKACTIVE; the ...ANDEAT answers swallow the press). Then a client message
//   (client coordinates, MK_ flags) for HTCLIENT or under capture, else a non-client one (the hit
//   code, screen coordinates). A second press of the same button within GetDoubleClickTime and
//   SM_CXDOUBLECLK x SM_CYDOUBLECLK of the first, on the same window, is a double click (client
//   ones only for CS_DBLCLKS classes). The wheel goes to the focus window (or the window under the
//   pointer), WM_MOUSEWHEEL with the delta in wParam's high word.
// - Keys: to the focus window of the foreground window's thread; WM_SYSKEYDOWN/UP while Alt is down
//   (without Ctrl), for F10, or to the active window when nothing has the focus. Typed text comes
//   as WM_KEYDOWN/UP of VK_PACKET with the UTF-16 unit in wParam's bits 16-31, which
//   TranslateMessage turns into WM_CHAR.
// - MSG.pt and MSG.time (and GetMessagePos, GetMessageTime) are those of the routing moment;
//   GetCursorPos reads the stream's pointer, SetCursorPos moves it.
// - TrackMouseEvent(TME_LEAVE) posts WM_MOUSELEAVE once the pointer leaves the window's client
//   area (at once when it is not there); TME_CANCEL and TME_QUERY as on the platform.
// - TranslateMessage with the US keyboard layout: WM_CHAR for WM_KEYDOWN, WM_SYSCHAR for
//   WM_SYSKEYDOWN (Shift, Caps Lock and Ctrl applied), placed first among the thread's input.
// - Accelerator tables: TranslateAcceleratorW sends WM_COMMAND (high word 1) for an entry whose key
//   and modifiers match a WM_KEYDOWN/WM_SYSKEYDOWN (FVIRTKEY) or a WM_CHAR/WM_SYSCHAR (character).
// - DefWindowProcW: WM_SETCURSOR asks the parent first, then sets the class cursor (HTCLIENT) or
//   the frame's cursors; WM_MOUSEACTIVATE asks the parent, else MA_ACTIVATE; WM_MOUSEWHEEL goes up
//   to the parent; Alt+F4 and a click released on the close box send WM_SYSCOMMAND(SC_CLOSE)
//   (nothing when the system menu has no enabled Close); a press on the caption moves the window
//   (SC_MOVE) and one on a sizing border, including HTBOTTOMRIGHT answered by the window's own hit
//   test, sizes it (SC_SIZE) within WM_GETMINMAXINFO's tracking sizes, each in a loop of its own
//   until the button goes up (Escape puts the window back).
//
// NotifyWinEvent is recorded per machine (WinEvents) for tests to read.
#include <vector>

#include "host/win/types.h"

#include "host/win/geometry.h"
#include "host/win/messages.h"

// Virtual keys.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_XBUTTON1 = 0x05;
constexpr int VK_XBUTTON2 = 0x06;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;       // ;:
constexpr int VK_OEM_PLUS = 0xBB;    // =+
constexpr int VK_OEM_COMMA = 0xBC;   // ,<
constexpr int VK_OEM_MINUS = 0xBD;   // -_
constexpr int VK_OEM_PERIOD = 0xBE;  // .>
constexpr int VK_OEM_2 = 0xBF;       // /?
constexpr int VK_OEM_3 = 0xC0;       // `~
constexpr int VK_OEM_4 = 0xDB;       // [{
constexpr int VK_OEM_5 = 0xDC;       // \|
constexpr int VK_OEM_6 = 0xDD;       // ]}
constexpr int VK_OEM_7 = 0xDE;       // '"
constexpr int VK_PACKET = 0xE7;

// Mouse and keyboard messages.
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCRBUTTONUP = 0x00A5;
constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_NCMBUTTONUP = 0x00A8;
constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_DEADCHAR = 0x0103;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSDEADCHAR = 0x0107;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_SIZING = 0x0214;
constexpr UINT WM_MOVING = 0x0216;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
constexpr UINT WM_MOUSELEAVE = 0x02A3;

// Key flags of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;

// WM_MOUSEACTIVATE answers.
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// WM_SIZING edges.
constexpr WPARAM WMSZ_LEFT = 1;
constexpr WPARAM WMSZ_RIGHT = 2;
constexpr WPARAM WMSZ_TOP = 3;
constexpr WPARAM WMSZ_TOPLEFT = 4;
constexpr WPARAM WMSZ_TOPRIGHT = 5;
constexpr WPARAM WMSZ_BOTTOM = 6;
constexpr WPARAM WMSZ_BOTTOMLEFT = 7;
constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

constexpr LPARAM GET_X_LPARAM(LPARAM lParam) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))); }
constexpr LPARAM GET_Y_LPARAM(LPARAM lParam) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam))); }
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM wParam) { return static_cast<SHORT>(HIWORD(wParam)); }

// The pointer.
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
UINT GetDoubleClickTime();

// Leaving and hovering.
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;
// TME_LEAVE and TME_NONCLIENT are kept; TME_HOVER is accepted and never fires.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);

// Accelerator tables.
using HACCEL = struct HACCEL__*;
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
using LPACCEL = ACCEL*;
HACCEL CreateAcceleratorTableW(LPACCEL entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTableW(HACCEL table, LPACCEL entries, int count);
int TranslateAcceleratorW(HWND window, HACCEL table, LPMSG message);

SHORT GetKeyState(int key);
SHORT GetAsyncKeyState(int key);

// Accessibility events.
constexpr DWORD EVENT_OBJECT_FOCUS = 0x8005;
constexpr DWORD EVENT_OBJECT_STATECHANGE = 0x800A;
constexpr DWORD EVENT_OBJECT_VALUECHANGE = 0x800E;
constexpr LONG OBJID_CLIENT = -4;
constexpr LONG CHILDID_SELF = 0;

void NotifyWinEvent(DWORD event, HWND window, LONG objectId, LONG childId);

namespace hostwin {

// Runs the calling thread's messages (translated and dispatched) until the input stream has
// nothing left for it and its queue is empty. False when WM_QUIT came (it is posted again).
bool PumpInput();
// The same with a filter that sees each message first and answers true when it handled it (as
// a dialog-message filter in a message loop does).
bool PumpInputFiltered(bool (*filter)(MSG& message, void* context), void* context);

struct WinEventRecord {
    DWORD event = 0;
    HWND window = nullptr;
    LONG objectId = 0;
    LONG childId = 0;
};
// The events the current machine was told of, in order.
std::vector<WinEventRecord> WinEvents();
}  // namespace hostwin
