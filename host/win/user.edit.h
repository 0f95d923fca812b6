#pragma once
// The "Edit" window class of the Windows stand-in (USER): a plain-text input control, registered
// in every process from its start.
//
// Kept from the platform, as callers use it:
// - Typing (WM_CHAR): printable characters replace the selection; Backspace, and the control
//   characters Ctrl+A (select all), Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z (copy, paste, cut, undo).
//   A change that would pass the text limit is refused with a beep; ES_READONLY refuses typing
//   (beep), pasting and cutting. Enter inserts a line break only in an ES_MULTILINE control; a
//   single-line control ignores it, as it ignores Tab.
// - The caret and the selection (anchor and caret ends): the arrow keys, Home and End (Shift
//   extends), Delete; the left button sets the caret (Shift extends), dragging with the capture
//   extends, a double click selects everything. EM_SETSEL (start -1 removes the selection, end -1
//   is the end of the text, the caret goes to the end given), EM_GETSEL.
// - EM_REPLACESEL (undo kept when wParam is TRUE), which also works on a read-only control and
//   cuts the inserted text to the room the limit leaves; EM_LIMITTEXT (0: the largest limit; the
//   starting limit is 32,767), EM_UNDO/WM_UNDO (one level, undoing an undo redoes it),
//   EM_CANUNDO, EM_EMPTYUNDOBUFFER, EM_GETMODIFY/EM_SETMODIFY, EM_SETREADONLY, the line messages
//   (EM_GETLINECOUNT, EM_LINEFROMCHAR, EM_LINEINDEX, EM_LINELENGTH, EM_GETLINE; lines end at
//   "\r\n"), WM_SETTEXT (no limit, undo emptied), WM_GETTEXT, WM_SETFONT/WM_GETFONT.
// - ES_PASSWORD shows every character as the password character (EM_SETPASSWORDCHAR: 0 shows
//   the text and clears ES_PASSWORD, another character sets it; EM_GETPASSWORDCHAR; '*' at
//   creation); a password control never copies or cuts to the clipboard.
// - WM_CUT, WM_COPY, WM_PASTE (CF_UNICODETEXT, then CF_TEXT; nothing when the clipboard cannot be
//   opened or holds no text) and WM_CLEAR.
// - Every change of the text by the user, by WM_SETTEXT or by EM_REPLACESEL sends the parent
//   WM_COMMAND with EN_UPDATE and then EN_CHANGE (wParam: control id and code, lParam: control).
// - Painting asks the parent for colours: WM_CTLCOLOREDIT, or WM_CTLCOLORSTATIC for a read-only or
//   disabled control (wParam the device context, lParam the control); the answered brush fills the
//   background and the text colour set in the device context draws the text, in the control's
//   font. Without an answer: the window colour and the window-text colour (grey text when
//   disabled). The selection shows highlighted while the control has the focus, the caret as a
//   one-pixel bar. ES_RIGHT, WS_EX_RIGHT, WS_EX_RTLREADING or WS_EX_LAYOUTRTL put the text at
//   the right edge; a single-line text wider than the control scrolls to keep the caret in view.
// - WM_GETDLGCODE: DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS, plus DLGC_WANTALLKEYS for a
//   multi-line control.
// Not kept: word wrapping, scrolling (WS_HSCROLL and WS_VSCROLL show empty tracks), IME, margins,
// EN_MAXTEXT and the other notifications, the context menu, words (Ctrl+arrows move one character).
#include "host/win/types.h"

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;

// Edit messages.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;

// Notification codes (the high word of WM_COMMAND's wParam).
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;

// Messages every control class answers, and those the edit sends its parent.
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;

namespace hostwin {

// Registers the "Edit" class on first use of the machine's windows.
void EnsureEditClass();

}  // namespace hostwin
