// MessageBoxW of the Windows stand-in: a small window of its own with a modal loop, answered
// through the machine's input stream.
#include "host/win/messagebox.h"

#include <algorithm>
#include <mutex>

#include "host/win/gdi.draw.h"
#include "host/win/gdi.h"
#include "host/win/gdi.text.h"
#include "host/win/geometry.h"
#include "host/win/inject.h"
#include "host/win/messages.h"
#include "host/win/syscolor.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/wide.h"
#include "host/win/windows.h"

namespace hostwin {

namespace {

constexpr const char16_t* kMessageBoxClass = u"#32770";
// Layout sizes in client pixels; the buttons sit in a right-aligned row along the bottom margin.
constexpr int kMessageBoxButtonWidth = 75;
constexpr int kMessageBoxButtonHeight = 23;
constexpr int kMessageBoxMargin = 12;
constexpr int kMessageBoxGap = 6;

struct MessageBoxButton {
    std::string label;
    int answer;
    // Only WM_CHAR uses this; OK and Cancel have none and are reached by Enter, Escape or a click.
    char16_t mnemonic;  // lower case; 0 for none
};

// One log per machine, one record per MessageBoxW call in call order. A record's box is set while
// the window exists and is cleared once the box is answered.
struct MessageBoxLog {
    std::mutex mutex;
    std::vector<MessageBoxRecord> records;
};

MessageBoxLog& CurrentMessageBoxLog() { return sim::Machine::Current().State<MessageBoxLog>(); }

// Buttons in left-to-right order. An unknown type gives an empty set, which MessageBoxW rejects
// with ERROR_INVALID_PARAMETER.
std::vector<MessageBoxButton> MessageBoxButtonSet(UINT type) {
    const MessageBoxButton ok{"OK", IDOK, 0}, cancel{"Cancel", IDCANCEL, 0}, abort{"Abort", IDABORT, u'a'},
        retry{"Retry", IDRETRY, u'r'}, ignore{"Ignore", IDIGNORE, u'i'}, yes{"Yes", IDYES, u'y'}, no{"No", IDNO, u'n'},
        tryAgain{"Try Again", IDTRYAGAIN, u't'}, cont{"Continue", IDCONTINUE, u'c'};
    switch (type & MB_TYPEMASK) {
    case MB_OK: return {ok};
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE: return {abort, retry, ignore};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    case MB_CANCELTRYCONTINUE: return {cancel, tryAgain, cont};
    default: return {};
    }
}

// What one open box knows; the window's user data points at it.
struct MessageBoxState {
    std::vector<MessageBoxButton> buttons;
    std::u16string text;
    // Index into buttons, moved by Tab and the arrow keys and wrapped at either end.
    size_t focus = 0;
    // The answer for Escape and the close button; 0 means they do nothing.
    int escapeAnswer = 0;
    int answer = 0;
    // Set by the first press; it ends the modal loop in MessageBoxW.
    bool done = false;
};

// Null before MessageBoxW attaches its state and after it clears it; MessageBoxProc then leaves
// every message to DefWindowProcW.
MessageBoxState* MessageBoxStateOf(HWND window) {
    return reinterpret_cast<MessageBoxState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Counts from the last button leftward: with a client width of 300 and 3 buttons, index 2 spans
// 213..288 and index 0 spans 51..126, each 23 high and ending 12 above the bottom.
RECT MessageBoxButtonRect(HWND window, const MessageBoxState& state, size_t index) {
    RECT client{};
    GetClientRect(window, &client);
    const int count = static_cast<int>(state.buttons.size());
    const int right = client.right - kMessageBoxMargin -
                      (count - 1 - static_cast<int>(index)) * (kMessageBoxButtonWidth + kMessageBoxGap);
    const int bottom = client.bottom - kMessageBoxMargin;
    return RECT{right - kMessageBoxButtonWidth, bottom - kMessageBoxButtonHeight, right, bottom};
}

void MessageBoxPress(MessageBoxState& state, int answer) {
    // The first answer wins, and 0 is ignored, so Escape on a box without Cancel or OK does
    // nothing.
    if (answer == 0 || state.done) return;
    state.answer = answer;
    state.done = true;
}

// Where and how the box's message is drawn: above the buttons, inside the margins, in the
// display's font, wrapped at words; in client coordinates.
DrawnText MessageBoxTextOf(HWND window, const MessageBoxState& state) {
    DrawnText drawn;
    drawn.text = state.text;
    RECT client{};
    GetClientRect(window, &client);
    // Leaves room below for a margin, a button and another margin: a client height of 150 gives a
    // text bottom of 150 - 24 - 23 = 103.
    drawn.box = RECT{kMessageBoxMargin, kMessageBoxMargin, client.right - kMessageBoxMargin,
                     client.bottom - 2 * kMessageBoxMargin - kMessageBoxButtonHeight};
    // Uses the same font as painting selects, so MessageBoxMessageText reports the text as it is
    // drawn.
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof drawn.font, &drawn.font);
    drawn.colour = GetSysColor(COLOR_BTNTEXT);
    drawn.format = DT_WORDBREAK | DT_NOPREFIX;
    return drawn;
}

void MessageBoxPaint(HWND window, MessageBoxState& state) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (!dc) return;
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const DrawnText message = MessageBoxTextOf(window, state);
    SetTextColor(dc, message.colour);
    RECT textRect = message.box;
    DrawTextW(dc, message.text.c_str(), static_cast<int>(message.text.size()), &textRect, message.format);
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        RECT button = MessageBoxButtonRect(window, state, i);
        // Only the focused button's frame uses the highlight colour, which is the only sign of
        // focus.
        FrameRect(dc, &button, GetSysColorBrush(i == state.focus ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
        std::u16string label = FromUtf8(state.buttons[i].label);
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &button, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, oldFont);
    EndPaint(window, &paint);
}

LRESULT MessageBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageBoxState* state = MessageBoxStateOf(window);
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        MessageBoxPaint(window, *state);
        return 0;
    // The close button answers as Escape would; if escapeAnswer is 0, the box stays open.
    case WM_CLOSE:
        MessageBoxPress(*state, state->escapeAnswer);
        return 0;
    case WM_KEYDOWN: {
        const size_t count = state->buttons.size();
        switch (static_cast<int>(wParam)) {
        case VK_RETURN:
        case VK_SPACE:
            MessageBoxPress(*state, state->buttons[state->focus].answer);
            return 0;
        case VK_ESCAPE:
            MessageBoxPress(*state, state->escapeAnswer);
            return 0;
        case VK_TAB:
            // Adding count - 1 before the modulo steps backward without unsigned underflow: with
            // focus 0 of 3 buttons, Shift+Tab gives 2.
            state->focus = (GetKeyState(VK_SHIFT) < 0) ? (state->focus + count - 1) % count : (state->focus + 1) % count;
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case VK_LEFT:
        case VK_UP:
            state->focus = (state->focus + count - 1) % count;
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case VK_RIGHT:
        case VK_DOWN:
            state->focus = (state->focus + 1) % count;
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        default:
            return 0;
        }
    }
    case WM_CHAR: {
        char16_t c = static_cast<char16_t>(wParam);
        // Mnemonics match without regard to case: 'Y' becomes 'y' and presses Yes.
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        for (const MessageBoxButton& button : state->buttons)
            if (button.mnemonic && button.mnemonic == c) MessageBoxPress(*state, button.answer);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // The point is in client coordinates, the same ones MessageBoxButtonRect uses; the hit
        // test includes the left and top edges and excludes the right and bottom.
        const POINT point{static_cast<LONG>(GET_X_LPARAM(lParam)), static_cast<LONG>(GET_Y_LPARAM(lParam))};
        for (size_t i = 0; i < state->buttons.size(); ++i) {
            RECT button = MessageBoxButtonRect(window, *state, i);
            if (point.x >= button.left && point.x < button.right && point.y >= button.top && point.y < button.bottom)
                MessageBoxPress(*state, state->buttons[i].answer);
        }
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool EnsureMessageBoxClass() {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // Registers the class only once; later boxes reuse it.
    if (GetClassInfoExW(nullptr, kMessageBoxClass, &existing)) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &MessageBoxProc;
    windowClass.lpszClassName = kMessageBoxClass;
    return RegisterClassExW(&windowClass) != 0;
}

// The box's outer size for its text: the text wrapped at a width that suits it, the buttons below.
SIZE MessageBoxSize(const std::u16string& text, size_t buttons, DWORD style) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    // Measures the text wrapped at 420 pixels; DT_CALCRECT sets the right and bottom edges to the
    // size the text needs.
    RECT measured{0, 0, 420, 0};
    DrawTextW(screen, text.c_str(), static_cast<int>(text.size()), &measured, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(screen, oldFont);
    ReleaseDC(nullptr, screen);
    // Three buttons need 3 * 81 - 6 = 237 pixels. The client area is the wider of text and buttons
    // plus 24, by the text height plus 36 plus 23; AdjustWindowRectEx then adds the frame and
    // caption.
    const int buttonsWidth = static_cast<int>(buttons) * (kMessageBoxButtonWidth + kMessageBoxGap) - kMessageBoxGap;
    RECT outer{0, 0, std::max<int>(measured.right, buttonsWidth) + 2 * kMessageBoxMargin,
               measured.bottom + 3 * kMessageBoxMargin + kMessageBoxButtonHeight};
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_DLGMODALFRAME);
    return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

void MessageBoxSetAnswer(size_t index, int answer) {
    MessageBoxLog& log = CurrentMessageBoxLog();
    std::lock_guard lock(log.mutex);
    // The window is destroyed by now, so the record keeps the answer and drops the handle.
    log.records[index].answer = answer;
    log.records[index].box = nullptr;
}

}  // namespace

std::vector<MessageBoxRecord> MessageBoxes() {
    MessageBoxLog& log = CurrentMessageBoxLog();
    std::lock_guard lock(log.mutex);
    // Returns a copy, so the caller can read it while other boxes open.
    return log.records;
}

// Accepts only a live window of the box class that still has state attached. It moves the text box
// from client coordinates to coordinates relative to the window's corner: a client origin at
// screen (103,131) in a window at (100,100) shifts the box by (3,31).
bool MessageBoxMessageText(HWND box, DrawnText& drawn) {
    WCHAR className[16] = {};
    if (!IsWindow(box) || !GetClassNameW(box, className, 16) || std::u16string_view(className) != kMessageBoxClass)
        return false;
    const MessageBoxState* state = MessageBoxStateOf(box);
    if (!state) return false;
    drawn = MessageBoxTextOf(box, *state);
    // From the client area's coordinates into the window's own pixels.
    POINT origin{0, 0};
    ClientToScreen(box, &origin);
    RECT frame{};
    GetWindowRect(box, &frame);
    OffsetRect(&drawn.box, origin.x - frame.left, origin.y - frame.top);
    return true;
}

std::vector<std::string> MessageBoxButtonLabels(UINT type) {
    std::vector<std::string> labels;
    for (const MessageBoxButton& button : MessageBoxButtonSet(type)) labels.push_back(button.label);
    return labels;
}

int MessageBoxButtonAnswer(const std::string& label) {
    // Scans every type from MB_OK to MB_CANCELTRYCONTINUE and returns the first label that
    // matches, for example "Cancel" gives IDCANCEL; an unknown label gives 0.
    for (UINT type = MB_OK; type <= MB_CANCELTRYCONTINUE; ++type)
        for (const MessageBoxButton& button : MessageBoxButtonSet(type))
            if (button.label == label) return button.answer;
    return 0;
}

}  // namespace hostwin

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    using namespace hostwin;
    if (Injected("MessageBoxW")) return 0;
    MessageBoxState state;
    state.buttons = MessageBoxButtonSet(type);
    // A non-null owner must be a live window.
    if (state.buttons.empty() || (owner && !IsWindow(owner))) {
        SetLastError(state.buttons.empty() ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    state.text = std::u16string(WideView(text));
    const std::u16string title = caption ? std::u16string(WideView(caption)) : u"Error";
    // The MB_DEFMASK bits, shifted down by 8, give the button index (MB_DEFBUTTON2 gives 1); an
    // index past the last button falls back to the first.
    size_t defaultButton = ((type & MB_DEFMASK) >> 8);
    state.focus = defaultButton < state.buttons.size() ? defaultButton : 0;
    // Escape maps to Cancel when the box has one, and to OK for MB_OK alone. Otherwise it stays 0,
    // so Yes/No and Abort/Retry/Ignore ignore Escape.
    for (const MessageBoxButton& button : state.buttons)
        if (button.answer == IDCANCEL) state.escapeAnswer = IDCANCEL;
    if ((type & MB_TYPEMASK) == MB_OK) state.escapeAnswer = IDOK;

    // The record is added before the window exists; until it is attached below, MessageBoxes shows
    // it with a null box.
    size_t recordIndex = 0;
    {
        MessageBoxLog& log = CurrentMessageBoxLog();
        std::lock_guard lock(log.mutex);
        recordIndex = log.records.size();
        log.records.push_back(MessageBoxRecord{owner, nullptr, ToUtf8(state.text), ToUtf8(title), type,
                                               MessageBoxButtonLabels(type), 0});
    }
    if (!EnsureMessageBoxClass()) return 0;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const SIZE size = MessageBoxSize(state.text, state.buttons.size(), style);
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // Centres the box in the work area.
    const int x = area.left + (area.right - area.left - size.cx) / 2;
    const int y = area.top + (area.bottom - area.top - size.cy) / 2;
    HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME | ((type & MB_TOPMOST) ? WS_EX_TOPMOST : 0), kMessageBoxClass,
                               title.c_str(), style, x, y, size.cx, size.cy, owner, nullptr, nullptr, nullptr);
    if (!box) return 0;
    // Messages sent during creation arrive before this and go to DefWindowProcW.
    SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    {
        MessageBoxLog& log = CurrentMessageBoxLog();
        std::lock_guard lock(log.mutex);
        log.records[recordIndex].box = box;
    }
    // The owner is re-enabled only if this call disabled it.
    const bool reenableOwner = owner && IsWindowEnabled(owner);
    if (reenableOwner) EnableWindow(owner, FALSE);
    ShowWindow(box, SW_SHOW);
    SetForegroundWindow(box);
    SetFocus(box);

    MSG message{};
    // Runs until a press sets done. WM_QUIT is posted again so the caller's own loop also ends,
    // and the answer then stays 0.
    while (!state.done) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (reenableOwner) EnableWindow(owner, TRUE);
    // Detaches the stack-held state before destruction, so messages sent while the window is
    // destroyed do not reach it.
    SetWindowLongPtrW(box, GWLP_USERDATA, 0);
    DestroyWindow(box);
    if (owner && IsWindow(owner)) SetForegroundWindow(owner);
    MessageBoxSetAnswer(recordIndex, state.answer);
    return state.answer;
}
