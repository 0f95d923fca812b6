#pragma once
// MessageBoxW of the Windows stand-in: a modal box with a text, a caption and one to three buttons,
// answered by the person at the machine through the input stream (host/sim/InputStream.h).
//
// Kept from the platform: the button sets MB_OK ... MB_CANCELTRYCONTINUE and MB_DEFBUTTON1..3 (a
// default button past the last one is the first); the box is a top-level window owned by the given
// window, which is disabled while the box is up and enabled again afterwards (when it was enabled);
// the call runs its own message loop, so the caller's other windows, timers and posted messages go
// on; Enter presses the focused button (at first the default one), Space too, Tab and Shift+Tab,
// the arrow keys move the focus between the buttons, a button's mnemonic (Y, N, A, R, I, T, C of
// Yes, No, Abort, Retry, Ignore, Try Again, Continue) presses it, Escape and the close box answer
// IDCANCEL where there is a Cancel button (IDOK for MB_OK alone) and nothing otherwise; a click on
// a button presses it. A WM_QUIT that reaches the loop ends the box (answer 0) and is posted again.
// Invalid type bits (a button set above 6) fail with ERROR_INVALID_PARAMETER (answer 0).
// The box paints its text and buttons in the display's font, so a screen picture shows it; the
// icon, MB_RIGHT and MB_RTLREADING are recorded, not drawn.
// Every box is recorded on the machine (hostwin::MessageBoxes), the open one with answer 0, so a
// test or a tool sees what the program asked and what the person answered.
// Failure switch: "MessageBoxW" (answers 0 without a box).
#include <string>
#include <vector>

#include "host/win/types.h"
#include "host/win/user.screen.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_RIGHT = 0x00080000;
constexpr UINT MB_RTLREADING = 0x00100000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace hostwin {

struct MessageBoxRecord {
    HWND owner = nullptr;
    HWND box = nullptr;       // the box's window while it is open
    std::string text;         // UTF-8
    std::string caption;      // UTF-8; "Error" when the caller gave none
    UINT type = 0;            // the flags as given
    std::vector<std::string> buttons;  // labels in order ("OK", "Cancel", "Yes", ...)
    int answer = 0;           // 0 while open (or ended by WM_QUIT)
};
// The current machine's boxes, in the order they were opened.
std::vector<MessageBoxRecord> MessageBoxes();

// How the open box draws its message (in its window's own pixels, as DrawnText says); false when
// `box` is no open message box. Asked on the box's thread (it runs its loop there).
bool MessageBoxMessageText(HWND box, DrawnText& drawn);

// The button labels of a type's button set, in order, and the answer of each.
std::vector<std::string> MessageBoxButtonLabels(UINT type);
int MessageBoxButtonAnswer(const std::string& label);

}  // namespace hostwin
