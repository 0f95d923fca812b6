// The "Edit" window class: the text, selection, undo and limit of one control in a state kept as
// a window property, typed into, painted and notified as host/win/user.edit.h describes.
#include "host/win/user.edit.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/clipboard.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.h"
#include "host/win/gdi.text.h"
#include "host/win/memory.h"
#include "host/win/messages.h"
#include "host/win/syscolor.h"
#include "host/win/sound.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/windows.h"

namespace hostwin {

namespace {

// The limit of a new control; EM_LIMITTEXT with 0, or with anything above kLargestLimit, sets
// kLargestLimit.
constexpr LONG kStartingLimit = 32767;
constexpr LONG kLargestLimit = 0x7FFFFFFE;
// Pixels between the client edge and the text, on the left or, for right-aligned text, on the
// right; the visible width subtracts it on both sides.
constexpr int kEditMargin = 1;
// Property under which EditProcedure stores the EditState it allocates on WM_NCCREATE and deletes
// on WM_NCDESTROY.
const WCHAR kEditStateProperty[] = u"Edit.Control";

// anchor and caret are indices into text, with the selection between them in either order;
// EditMoveCaret and EM_SETSEL clamp them to 0..length. limit caps typing, pasting and
// EM_REPLACESEL, but WM_SETTEXT ignores it. A passwordChar of 0 shows the text as it is.
struct EditState {
    std::u16string text;
    LONG anchor = 0, caret = 0;
    LONG limit = kStartingLimit;
    WCHAR passwordChar = 0;
    HFONT font = nullptr;
    // Set by every change through EditTextChanged; WM_SETTEXT clears it again afterwards, and
    // EM_SETMODIFY sets it directly.
    bool modified = false;
    // Follows WM_SETFOCUS and WM_KILLFOCUS; the selection and the caret are painted only while it
    // is true.
    bool focused = false;
    // True from a left-button press until the release or a loss of capture; only then does
    // WM_MOUSEMOVE extend the selection.
    bool dragging = false;
    int scroll = 0;  // pixels of a single-line text scrolled out at the left
    // One level of undo: the text and selection before the last change.
    bool canUndo = false;
    // After an undo this holds the undone text, so a second undo swaps it back in and acts as a
    // redo.
    std::u16string undoText;
    LONG undoAnchor = 0, undoCaret = 0;
};

// Null before WM_NCCREATE, after WM_NCDESTROY, or for a window without the property; EditProcedure
// then hands the message to DefWindowProcW.
EditState* EditStateOf(HWND window) { return static_cast<EditState*>(GetPropW(window, kEditStateProperty)); }
DWORD EditStyle(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }
DWORD EditExStyle(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)); }
bool EditIsMultiLine(HWND window) { return (EditStyle(window) & ES_MULTILINE) != 0; }
bool EditIsReadOnly(HWND window) { return (EditStyle(window) & ES_READONLY) != 0; }
// Counted in UTF-16 units, so each "\r\n" counts as two.
LONG EditLength(const EditState& state) { return static_cast<LONG>(state.text.size()); }
// The lower end, whichever of anchor and caret it is: anchor 7 with caret 3 gives start 3 and,
// from EditSelEnd, end 7.
LONG EditSelStart(const EditState& state) { return std::min(state.anchor, state.caret); }
LONG EditSelEnd(const EditState& state) { return std::max(state.anchor, state.caret); }

// wParam carries the control id in the low word and the code in the high word, with the id cut to
// 16 bits; a control without a parent notifies no one.
void EditNotify(HWND window, UINT code) {
    HWND parent = GetParent(window);
    if (!parent) return;
    auto id = static_cast<WORD>(GetWindowLongW(window, GWLP_ID));
    SendMessageW(parent, WM_COMMAND, MAKELONG(id, static_cast<WORD>(code)), reinterpret_cast<LPARAM>(window));
}

// Every text change funnels through here: it marks the text modified, repaints the whole control,
// and sends EN_UPDATE before EN_CHANGE.
void EditTextChanged(HWND window, EditState& state) {
    state.modified = true;
    InvalidateRect(window, nullptr, TRUE);
    EditNotify(window, EN_UPDATE);
    EditNotify(window, EN_CHANGE);
}

// Each undoable change overwrites the previous snapshot, so only the most recent change can be
// undone.
void EditKeepUndo(EditState& state) {
    state.canUndo = true;
    state.undoText = state.text;
    state.undoAnchor = state.anchor;
    state.undoCaret = state.caret;
}

// Replaces the selection by `inserted`, cut to the room the limit leaves (the whole change is
// refused when `whole` and it does not fit). False when nothing could change.
bool EditReplaceSelection(HWND window, EditState& state, std::u16string inserted, bool undoable, bool whole) {
    // room is the limit minus what remains once the selection is removed, never below zero.
    // Example: limit 10 and a text of 8 with 3 selected give room 5; 7 units to insert are refused
    // when whole, otherwise cut to their first 5.
    LONG start = EditSelStart(state), end = EditSelEnd(state);
    LONG room = std::max<LONG>(0, state.limit - (EditLength(state) - (end - start)));
    if (static_cast<LONG>(inserted.size()) > room) {
        if (whole) return false;
        inserted.resize(static_cast<size_t>(room));
    }
    // Inserting nothing over an empty selection counts as success and leaves undo, the modified
    // flag and notifications untouched.
    if (inserted.empty() && start == end) return true;
    if (undoable) EditKeepUndo(state);
    state.text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), inserted);
    // The selection collapses to a caret just after the inserted text.
    state.anchor = state.caret = start + static_cast<LONG>(inserted.size());
    EditTextChanged(window, state);
    return true;
}

// ---- Lines ---------------------------------------------------------------------------------------

// The start index of every line; lines end at "\r\n" (only a multi-line control has several).
std::vector<LONG> EditLineStarts(HWND window, const EditState& state) {
    std::vector<LONG> starts{0};
    if (!EditIsMultiLine(window)) return starts;
    // Each "\r\n" starts a line two units later, so a text ending in "\r\n" has an empty last
    // line. Example: "ab\r\ncd" gives starts {0, 4}.
    for (size_t i = 0; i + 1 < state.text.size(); ++i)
        if (state.text[i] == u'\r' && state.text[i + 1] == u'\n') starts.push_back(static_cast<LONG>(i + 2));
    return starts;
}

LONG EditLineEnd(const EditState& state, const std::vector<LONG>& starts, size_t line) {
    return line + 1 < starts.size() ? starts[line + 1] - 2 : EditLength(state);
}

size_t EditLineOf(const std::vector<LONG>& starts, LONG index) {
    size_t line = 0;
    while (line + 1 < starts.size() && starts[line + 1] <= index) ++line;
    return line;
}

// ---- Drawing and measuring ------------------------------------------------------------------------

std::u16string EditShown(const EditState& state, LONG from, LONG to) {
    // A password character is repeated once per unit of the range, so widths and hit-testing use
    // the masked text.
    if (state.passwordChar) return std::u16string(static_cast<size_t>(to - from), state.passwordChar);
    return state.text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

HFONT EditFontOf(const EditState& state) {
    // Falls back to the stock GUI font while WM_SETFONT has given none, or has given null.
    return state.font ? state.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int EditWidthOf(HDC dc, const std::u16string& text) {
    // Empty text measures 0 without calling GDI.
    if (text.empty()) return 0;
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

int EditLineHeightOf(HDC dc) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Falls back to 16 pixels when the metrics report no positive height, which keeps the division
    // in EditIndexAt away from zero.
    return metrics.tmHeight > 0 ? metrics.tmHeight : 16;
}

bool EditRightAligned(HWND window) {
    // Any of these bits right-aligns the text; ES_CENTER is not among them, so a centred control
    // draws left-aligned.
    return (EditStyle(window) & ES_RIGHT) || (EditExStyle(window) & (WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LAYOUTRTL));
}

// A device context of the control with its font selected, for measuring.
struct EditMeasureDc {
    // Selects the control's font into a fresh DC so measurements match painting; when GetDC fails,
    // dc stays null and callers give up.
    explicit EditMeasureDc(HWND w, const EditState& state) : window(w), dc(GetDC(w)) {
        if (dc) previous = SelectObject(dc, EditFontOf(state));
    }
    ~EditMeasureDc() {
        if (!dc) return;
        // The previous font goes back in before the DC is released.
        SelectObject(dc, previous);
        ReleaseDC(window, dc);
    }
    // Copying is deleted because each copy would release the same DC.
    EditMeasureDc(const EditMeasureDc&) = delete;
    EditMeasureDc& operator=(const EditMeasureDc&) = delete;
    HWND window;
    HDC dc;
    HGDIOBJ previous = nullptr;
};

// Where a line's text starts horizontally in the client area.
int EditLineOrigin(HWND window, const EditState& state, int lineWidth) {
    RECT client{};
    GetClientRect(window, &client);
    if (EditRightAligned(window)) return client.right - kEditMargin - lineWidth + (EditIsMultiLine(window) ? 0 : state.scroll);
    return kEditMargin - (EditIsMultiLine(window) ? 0 : state.scroll);
}

// The character index nearest a client point.
LONG EditIndexAt(HWND window, const EditState& state, POINT point) {
    EditMeasureDc measure(window, state);
    if (!measure.dc) return 0;
    std::vector<LONG> starts = EditLineStarts(window, state);
    int height = EditLineHeightOf(measure.dc);
    // The row is y divided by the line height, clamped to the existing lines, so points above or
    // below the text hit the first or last line.
    size_t line = static_cast<size_t>(std::clamp<LONG>(point.y / height, 0, static_cast<LONG>(starts.size()) - 1));
    LONG from = starts[line], to = EditLineEnd(state, starts, line);
    int origin = EditLineOrigin(window, state, EditWidthOf(measure.dc, EditShown(state, from, to)));
    // Returns the first character whose horizontal midpoint lies right of the point. With origin 1
    // and characters 6 and 8 pixels wide, the midpoints fall at 4 and 11, so x 3 gives index 0 and
    // x 5 gives 1. Each prefix is measured afresh.
    for (LONG i = from; i < to; ++i) {
        int left = EditWidthOf(measure.dc, EditShown(state, from, i)), right = EditWidthOf(measure.dc, EditShown(state, from, i + 1));
        if (point.x < origin + (left + right) / 2) return i;
    }
    // Beyond the last midpoint the caret lands at the line's end, before its "\r\n".
    return to;
}

// Scrolls a single-line text so that the caret shows.
void EditKeepCaretInView(HWND window, EditState& state) {
    if (EditIsMultiLine(window)) return;
    EditMeasureDc measure(window, state);
    if (!measure.dc) return;
    RECT client{};
    GetClientRect(window, &client);
    // The visible width leaves the margin on both sides and is at least 1 pixel.
    int visible = std::max(1, static_cast<int>(client.right - client.left) - 2 * kEditMargin);
    int total = EditWidthOf(measure.dc, EditShown(state, 0, EditLength(state)));
    int at = EditWidthOf(measure.dc, EditShown(state, 0, state.caret));
    if (EditRightAligned(window)) at = total - at;  // measured from the right edge
    // Scrolls just far enough to bring the caret to the right edge when it lies beyond it, or to
    // the left edge when it lies in the scrolled-out part. Example: visible 50 and caret at 80
    // with scroll 0 give scroll 30.
    if (at - state.scroll > visible) state.scroll = at - visible;
    if (at < state.scroll) state.scroll = at;
    // The clamp keeps the scroll from passing the text's end: with total 100 and visible 50 it
    // stays within 0..50, and text that fits scrolls back to 0.
    state.scroll = std::clamp(state.scroll, 0, std::max(0, total - visible));
}

void PaintEdit(HWND window, EditState& state) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (!dc) return;
    RECT client{};
    GetClientRect(window, &client);
    bool disabled = !IsWindowEnabled(window);
    HWND parent = GetParent(window);
    // Defaults are set before asking the parent so a WM_CTLCOLOR handler can override them in the
    // DC; the text colour it leaves is read back to draw with.
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    // A read-only or disabled control asks with WM_CTLCOLORSTATIC, any other with WM_CTLCOLOREDIT;
    // without a parent or a non-null answer, the window-colour brush fills.
    UINT ask = disabled || EditIsReadOnly(window) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, ask, reinterpret_cast<WPARAM>(dc),
                                                                 reinterpret_cast<LPARAM>(window)))
                        : nullptr;
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_WINDOW));
    COLORREF textColour = GetTextColor(dc);
    HGDIOBJ previousFont = SelectObject(dc, EditFontOf(state));
    // Transparent mode lets text draw over the filled background and the highlight band without a
    // box of its own.
    SetBkMode(dc, TRANSPARENT);
    int height = EditLineHeightOf(dc);
    std::vector<LONG> starts = EditLineStarts(window, state);
    LONG selStart = EditSelStart(state), selEnd = EditSelEnd(state);
    for (size_t line = 0; line < starts.size(); ++line) {
        LONG from = starts[line], to = EditLineEnd(state, starts, line);
        std::u16string shown = EditShown(state, from, to);
        // Lines are laid out from the top at multiples of the line height; there is no vertical
        // scroll offset.
        int y = static_cast<int>(line) * height;
        int x = EditLineOrigin(window, state, EditWidthOf(dc, shown));
        if (!shown.empty()) TextOutW(dc, x, y, shown.c_str(), static_cast<int>(shown.size()));
        // The selected part of the line, drawn again over the highlight.
        LONG a = std::max(from, selStart), b = std::min(to, selEnd);
        // a and b are this line's overlap with the selection, so a selection spanning lines
        // highlights a part of each; the text colour is restored after every band.
        if (state.focused && a < b) {
            int left = x + EditWidthOf(dc, EditShown(state, from, a));
            std::u16string part = EditShown(state, a, b);
            RECT band{left, y, left + EditWidthOf(dc, part), y + height};
            FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            TextOutW(dc, left, y, part.c_str(), static_cast<int>(part.size()));
            SetTextColor(dc, textColour);
        }
        // The caret shows only with an empty selection, as a one-pixel bar of line height placed
        // after the width of the text before it.
        if (state.focused && selStart == selEnd && state.caret >= from && state.caret <= to) {
            int cx = x + EditWidthOf(dc, EditShown(state, from, state.caret));
            RECT bar{cx, y, cx + 1, y + height};
            FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
    SelectObject(dc, previousFont);
    EndPaint(window, &paint);
}

// The scroll-bar strips the frame keeps for WS_HSCROLL and WS_VSCROLL, drawn as plain tracks.
void PaintEditScrollBars(HWND window) {
    DWORD style = EditStyle(window);
    if (!(style & (WS_HSCROLL | WS_VSCROLL))) return;
    HDC dc = GetWindowDC(window);
    if (!dc) return;
    RECT outer{};
    GetWindowRect(window, &outer);
    // Coordinates are relative to the window's own top-left, since GetWindowDC covers the frame;
    // the two tracks overlap in the corner when both styles are present.
    int width = outer.right - outer.left, height = outer.bottom - outer.top;
    if (style & WS_VSCROLL) {
        RECT bar{width - GetSystemMetrics(SM_CXVSCROLL), 0, width, height};
        FillRect(dc, &bar, GetSysColorBrush(COLOR_SCROLLBAR));
    }
    if (style & WS_HSCROLL) {
        RECT bar{0, height - GetSystemMetrics(SM_CYHSCROLL), width, height};
        FillRect(dc, &bar, GetSysColorBrush(COLOR_SCROLLBAR));
    }
    ReleaseDC(window, dc);
}

// ---- Clipboard ----------------------------------------------------------------------------------

bool EditClipboardText(HWND window, std::u16string& text) {
    text.clear();
    if (!OpenClipboard(window)) return false;
    bool got = false;
    // Reads CF_UNICODETEXT, stopping at the first null unit or at the block's size, whichever
    // comes first. Returns false when the clipboard cannot be opened, holds no such data or the
    // block cannot be locked.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const WCHAR*>(GlobalLock(data))) {
            size_t units = GlobalSize(data) / sizeof(WCHAR);
            text.assign(chars, std::find(chars, chars + units, u'\0'));
            got = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return got;
}

void EditPutClipboardText(HWND window, const std::u16string& text) {
    // One extra unit is allocated for the terminating null.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(WCHAR));
    if (!block) return;
    if (auto* chars = static_cast<WCHAR*>(GlobalLock(block))) {
        std::copy(text.begin(), text.end(), chars);
        chars[text.size()] = 0;
        GlobalUnlock(block);
    }
    if (!OpenClipboard(window)) {
        // The block is freed here because nothing took it over.
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    // Once SetClipboardData accepts the block, the clipboard owns it; it is freed only on refusal.
    if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    CloseClipboard();
}

bool EditCopySelection(HWND window, EditState& state) {
    // A password control or an empty selection copies nothing and returns false, which also keeps
    // WM_CUT from deleting. A copy takes the real text, not the masked one.
    if (state.passwordChar || EditSelStart(state) == EditSelEnd(state)) return false;
    EditPutClipboardText(window, state.text.substr(static_cast<size_t>(EditSelStart(state)),
                                               static_cast<size_t>(EditSelEnd(state) - EditSelStart(state))));
    return true;
}

// ---- Keys and typing ------------------------------------------------------------------------------

void EditMoveCaret(HWND window, EditState& state, LONG to, bool extend) {
    // The clamp lets callers pass caret - 1 at the start or caret + 1 at the end.
    to = std::clamp<LONG>(to, 0, EditLength(state));
    // Never inside a line break.
    if (to > 0 && to < EditLength(state) && state.text[static_cast<size_t>(to) - 1] == u'\r' &&
        state.text[static_cast<size_t>(to)] == u'\n')
        to += to > state.caret ? 1 : -1;
    // Stepping into the middle of "\r\n" continues in the direction of travel. In "ab\r\ncd", a
    // move from 2 to 3 becomes 4 and a move from 4 to 3 becomes 2.
    state.caret = to;
    // Without extend the anchor follows and the selection collapses; with extend the anchor stays
    // where the selection began.
    if (!extend) state.anchor = to;
    EditKeepCaretInView(window, state);
    InvalidateRect(window, nullptr, TRUE);
}

void EditKeyDown(HWND window, EditState& state, WPARAM key) {
    // GetKeyState reports a held key with its high bit, which makes the SHORT negative.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    std::vector<LONG> starts = EditLineStarts(window, state);
    size_t line = EditLineOf(starts, state.caret);
    switch (key) {
        case VK_LEFT:
            // Without Shift, Left and Right first collapse an existing selection to its start or
            // end instead of moving.
            if (!shift && EditSelStart(state) != EditSelEnd(state)) return EditMoveCaret(window, state, EditSelStart(state), false);
            return EditMoveCaret(window, state, state.caret - 1, shift);
        case VK_RIGHT:
            if (!shift && EditSelStart(state) != EditSelEnd(state)) return EditMoveCaret(window, state, EditSelEnd(state), false);
            return EditMoveCaret(window, state, state.caret + 1, shift);
        case VK_HOME: return EditMoveCaret(window, state, starts[line], shift);
        case VK_END: return EditMoveCaret(window, state, EditLineEnd(state, starts, line), shift);
        case VK_UP:
        case VK_DOWN: {
            // Up and Down keep the column as an offset from the line start, cut to the target
            // line's end; on the first or last line the target is the same line. Example: column 5
            // above a 3-unit line lands at that line's end.
            size_t target = key == VK_UP ? (line == 0 ? 0 : line - 1) : std::min(line + 1, starts.size() - 1);
            LONG column = state.caret - starts[line];
            return EditMoveCaret(window, state, std::min(starts[target] + column, EditLineEnd(state, starts, target)), shift);
        }
        case VK_DELETE:
            // A read-only control beeps and changes nothing.
            if (EditIsReadOnly(window)) return void(MessageBeep(MB_OK));
            if (EditSelStart(state) == EditSelEnd(state)) {
                if (state.caret >= EditLength(state)) return;
                // With no selection, the caret moves over the next character or the whole "\r\n"
                // to make one, which is then removed as an undoable change; at the text's end
                // nothing happens.
                bool lineBreak = state.text.compare(static_cast<size_t>(state.caret), 2, u"\r\n") == 0;
                state.caret += lineBreak ? 2 : 1;
            }
            EditReplaceSelection(window, state, u"", true, false);
            return;
        default: return;
    }
}

void EditBackspace(HWND window, EditState& state) {
    if (EditIsReadOnly(window)) return void(MessageBeep(MB_OK));
    if (EditSelStart(state) == EditSelEnd(state)) {
        if (state.caret == 0) return;
        // Backspace moves the anchor back one unit, or over a whole preceding "\r\n", so the
        // removed range ends at the caret.
        bool lineBreak = state.caret >= 2 && state.text.compare(static_cast<size_t>(state.caret) - 2, 2, u"\r\n") == 0;
        state.anchor = state.caret - (lineBreak ? 2 : 1);
    }
    EditReplaceSelection(window, state, u"", true, false);
}

void EditUndo(HWND window, EditState& state) {
    if (!state.canUndo) return;
    // Swapping rather than copying keeps canUndo true, so a second undo brings the change back.
    // Undo counts as a change: modified is set and EN_UPDATE and EN_CHANGE are sent.
    std::swap(state.text, state.undoText);
    std::swap(state.anchor, state.undoAnchor);
    std::swap(state.caret, state.undoCaret);
    EditTextChanged(window, state);
}

void EditPaste(HWND window, EditState& state) {
    if (EditIsReadOnly(window)) return;
    std::u16string text;
    if (!EditClipboardText(window, text)) return;
    // A single-line control keeps only the text before the first '\r' or '\n'; with neither
    // present, npos keeps the whole text.
    if (!EditIsMultiLine(window)) text = text.substr(0, text.find_first_of(u"\r\n"));
    // room mirrors EditReplaceSelection's calculation and is used only to decide the beep; the
    // replacement itself, with whole false, cuts the text to fit.
    LONG room = std::max<LONG>(0, state.limit - (EditLength(state) - (EditSelEnd(state) - EditSelStart(state))));
    // What does not fit is left out, with a beep.
    if (static_cast<LONG>(text.size()) > room) MessageBeep(MB_OK);
    EditReplaceSelection(window, state, text, true, false);
    EditKeepCaretInView(window, state);
}

void EditChar(HWND window, EditState& state, WCHAR c) {
    switch (c) {
        // Ctrl combinations arrive as these control characters and become messages sent to this
        // same control, so they take the same path and checks as messages sent from outside.
        case 0x01: return void(SendMessageW(window, EM_SETSEL, 0, -1));  // Ctrl+A
        case 0x03: return void(SendMessageW(window, WM_COPY, 0, 0));     // Ctrl+C
        case 0x16: return void(SendMessageW(window, WM_PASTE, 0, 0));    // Ctrl+V
        case 0x18: return void(SendMessageW(window, WM_CUT, 0, 0));      // Ctrl+X
        case 0x1A: return void(SendMessageW(window, EM_UNDO, 0, 0));     // Ctrl+Z
        case 0x08: return EditBackspace(window, state);
        default: break;
    }
    std::u16string inserted;
    // Both '\r' and '\n' insert a full "\r\n". A single-line control drops them, and Tab, before
    // the read-only check, so those never beep.
    if (c == u'\r' || c == u'\n') {
        if (!EditIsMultiLine(window)) return;
        inserted = u"\r\n";
    } else if (c == u'\t') {
        if (!EditIsMultiLine(window)) return;
        inserted = u"\t";
    } else if (c < 0x20) {
        // Any other control character is ignored silently.
        return;
    } else {
        inserted.assign(1, c);
    }
    if (EditIsReadOnly(window)) return void(MessageBeep(MB_OK));
    // Typing passes whole as true, so a character that does not fit is refused with a beep instead
    // of being cut down.
    if (!EditReplaceSelection(window, state, inserted, true, true)) return void(MessageBeep(MB_OK));
    EditKeepCaretInView(window, state);
}

// ---- The procedure --------------------------------------------------------------------------------

LRESULT EditLineMessage(HWND window, EditState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    // Line starts are recomputed for every message; a single-line control always has one line,
    // starting at 0.
    std::vector<LONG> starts = EditLineStarts(window, state);
    switch (message) {
        case EM_GETLINECOUNT: return static_cast<LRESULT>(starts.size());
        case EM_LINEFROMCHAR: {
            auto index = static_cast<LONG>(wParam);
            // A negative wParam asks about the caret's line.
            return static_cast<LRESULT>(EditLineOf(starts, index < 0 ? state.caret : index));
        }
        case EM_LINEINDEX: {
            auto line = static_cast<LONG>(wParam);
            // A negative wParam gives the start of the caret's line; a line beyond the last gives
            // -1.
            if (line < 0) return starts[EditLineOf(starts, state.caret)];
            return line < static_cast<LONG>(starts.size()) ? starts[static_cast<size_t>(line)] : -1;
        }
        case EM_LINELENGTH: {
            auto index = static_cast<LONG>(wParam);
            // An index past the text gives 0; otherwise the length of the containing line without
            // its "\r\n". With "ab\r\ncd", index 5 gives 2.
            if (index > EditLength(state)) return 0;
            size_t line = EditLineOf(starts, index < 0 ? state.caret : index);
            return EditLineEnd(state, starts, line) - starts[line];
        }
        case EM_GETLINE: {
            auto line = static_cast<size_t>(wParam);
            auto* buffer = reinterpret_cast<WCHAR*>(lParam);
            if (!buffer || line >= starts.size()) return 0;
            // The buffer's first unit holds its size; the line is copied without a terminator.
            size_t room = buffer[0];
            LONG from = starts[line], to = EditLineEnd(state, starts, line);
            size_t count = std::min(room, static_cast<size_t>(to - from));
            std::copy_n(state.text.begin() + from, count, buffer);
            return static_cast<LRESULT>(count);
        }
        default: return 0;
    }
}

LRESULT EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        // The state exists before DefWindowProcW sees WM_NCCREATE. The creation text becomes the
        // initial text, and ES_PASSWORD at creation sets '*'.
        auto* made = new EditState;
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (create && create->lpszName) made->text = create->lpszName;
        if (create && (create->style & ES_PASSWORD)) made->passwordChar = u'*';
        SetPropW(window, kEditStateProperty, made);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        delete static_cast<EditState*>(RemovePropW(window, kEditStateProperty));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    EditState* state = EditStateOf(window);
    // Messages arriving before WM_NCCREATE or after WM_NCDESTROY find no state and get default
    // handling.
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: PaintEdit(window, *state); return 0;
        // Returning 1 reports the background as erased; PaintEdit fills it with the parent's
        // brush.
        case WM_ERASEBKGND: return 1;
        case WM_NCPAINT: {
            // The default frame is drawn first so the scroll-bar tracks paint over it.
            LRESULT result = DefWindowProcW(window, message, wParam, lParam);
            PaintEditScrollBars(window);
            return result;
        }
        case WM_SETFONT:
            state->font = reinterpret_cast<HFONT>(wParam);
            // A nonzero low word of lParam requests a redraw; the control stores the handle and
            // never deletes it.
            if (LOWORD(static_cast<DWORD_PTR>(lParam))) InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (EditIsMultiLine(window) ? DLGC_WANTALLKEYS : 0);
        case WM_SETTEXT: {
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            // Bypasses the limit, empties undo, puts the caret at 0 and resets scrolling. It still
            // sends EN_UPDATE and EN_CHANGE, then clears the modified flag that EditTextChanged
            // had set.
            state->text = text ? text : u"";
            state->anchor = state->caret = 0;
            state->scroll = 0;
            state->canUndo = false;
            EditTextChanged(window, *state);
            state->modified = false;
            return TRUE;
        }
        case WM_GETTEXTLENGTH: return EditLength(*state);
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!buffer || wParam == 0) return 0;
            // wParam counts units including the terminator: 4 with "hello" copies "hel" and
            // returns 3.
            size_t count = std::min<size_t>(state->text.size(), wParam - 1);
            std::copy_n(state->text.data(), count, buffer);
            buffer[count] = 0;
            return static_cast<LRESULT>(count);
        }
        case WM_SETFOCUS:
            state->focused = true;
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_KILLFOCUS:
            state->focused = false;
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_CHAR: EditChar(window, *state, static_cast<WCHAR>(wParam)); return 0;
        case WM_KEYDOWN: EditKeyDown(window, *state, wParam); return 0;
        case WM_LBUTTONDOWN: {
            // A click takes the focus first, then sets or extends the caret, then captures the
            // mouse so dragging outside the control still extends.
            if (GetFocus() != window) SetFocus(window);
            POINT point{static_cast<LONG>(GET_X_LPARAM(lParam)), static_cast<LONG>(GET_Y_LPARAM(lParam))};
            EditMoveCaret(window, *state, EditIndexAt(window, *state, point), (wParam & MK_SHIFT) != 0);
            state->dragging = true;
            SetCapture(window);
            return 0;
        }
        case WM_MOUSEMOVE:
            // Extends only while the drag begun here still holds the capture.
            if (state->dragging && GetCapture() == window) {
                POINT point{static_cast<LONG>(GET_X_LPARAM(lParam)), static_cast<LONG>(GET_Y_LPARAM(lParam))};
                EditMoveCaret(window, *state, EditIndexAt(window, *state, point), true);
            }
            return 0;
        case WM_LBUTTONUP:
            if (state->dragging) {
                state->dragging = false;
                if (GetCapture() == window) ReleaseCapture();
            }
            return 0;
        // Losing capture to another window ends dragging without a button-up.
        case WM_CAPTURECHANGED: state->dragging = false; return 0;
        case WM_LBUTTONDBLCLK:
            // The anchor goes to 0 and the caret to the end, selecting everything.
            state->anchor = 0;
            EditMoveCaret(window, *state, EditLength(*state), true);
            return 0;
        case EM_GETSEL: {
            DWORD start = static_cast<DWORD>(EditSelStart(*state)), end = static_cast<DWORD>(EditSelEnd(*state));
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
            // The return packs both ends into 16-bit words, clamped at 0xFFFF; longer texts need
            // the DWORD pointers passed in wParam and lParam.
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)),
                                                 static_cast<WORD>(std::min<DWORD>(end, 0xFFFF))));
        }
        case EM_SETSEL: {
            auto start = static_cast<LONG>(wParam), end = static_cast<LONG>(lParam);
            LONG length = EditLength(*state);
            // A negative start moves the anchor onto the caret, leaving no selection. Otherwise
            // both ends are clamped to the length, and a negative end means the text's end. With
            // length 10, (2, -1) selects 2..10 with the caret at 10, and (8, 3) selects 3..8 with
            // the caret at 3.
            if (start < 0) {
                state->anchor = state->caret;
            } else {
                state->anchor = std::min(start, length);
                state->caret = end < 0 ? length : std::min(end, length);
            }
            EditKeepCaretInView(window, *state);
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        }
        case EM_REPLACESEL: {
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            // Skips the read-only check, records undo only when wParam is nonzero, and cuts the
            // text to the room the limit leaves.
            EditReplaceSelection(window, *state, text ? text : u"", wParam != 0, false);
            EditKeepCaretInView(window, *state);
            return 0;
        }
        case EM_LIMITTEXT:
            // Lowering the limit below the current length leaves the text as it is; only later
            // insertions find no room.
            state->limit = wParam == 0 ? kLargestLimit : static_cast<LONG>(std::min<WPARAM>(wParam, kLargestLimit));
            return 0;
        case EM_CANUNDO: return state->canUndo ? TRUE : FALSE;
        case EM_UNDO:
        // Returns TRUE whenever an undo happened, because the swap leaves canUndo set; with
        // nothing to undo it returns FALSE.
        case WM_UNDO: EditUndo(window, *state); return state->canUndo ? TRUE : FALSE;
        case EM_EMPTYUNDOBUFFER: state->canUndo = false; return 0;
        case EM_GETMODIFY: return state->modified ? TRUE : FALSE;
        case EM_SETMODIFY: state->modified = wParam != 0; return 0;
        case EM_SETREADONLY:
            // Read-only lives in the window style, so EditIsReadOnly sees the change at once.
            SetWindowLongW(window, GWL_STYLE, static_cast<LONG>((EditStyle(window) & ~ES_READONLY) | (wParam ? ES_READONLY : 0)));
            InvalidateRect(window, nullptr, TRUE);
            return TRUE;
        case EM_SETPASSWORDCHAR:
            // A zero character unmasks the text and clears ES_PASSWORD, and any other sets it;
            // masking and copying go by passwordChar alone.
            state->passwordChar = static_cast<WCHAR>(wParam);
            SetWindowLongW(window, GWL_STYLE,
                           static_cast<LONG>((EditStyle(window) & ~ES_PASSWORD) | (wParam ? ES_PASSWORD : 0)));
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case EM_GETPASSWORDCHAR: return state->passwordChar;
        case EM_GETLINECOUNT:
        case EM_LINEFROMCHAR:
        case EM_LINEINDEX:
        case EM_LINELENGTH:
        case EM_GETLINE: return EditLineMessage(window, *state, message, wParam, lParam);
        case WM_COPY: EditCopySelection(window, *state); return 0;
        case WM_CUT:
            // Cut removes only what EditCopySelection has placed on the clipboard; a read-only or
            // password control, or an empty selection, cuts nothing.
            if (EditIsReadOnly(window) || !EditCopySelection(window, *state)) return 0;
            EditReplaceSelection(window, *state, u"", true, false);
            return 0;
        case WM_CLEAR:
            if (!EditIsReadOnly(window)) EditReplaceSelection(window, *state, u"", true, false);
            return 0;
        case WM_PASTE: EditPaste(window, *state); return 0;
        case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Holds the once-flag for EnsureEditClass, so registration runs at most once for each flag, even
// when several threads call it.
struct EditClassRegistration {
    std::once_flag once;
};

}  // namespace

void EnsureEditClass() {
    auto& registration = sim::Machine::Current().State<EditClassRegistration>();
    std::call_once(registration.once, [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // CS_DBLCLKS is what brings WM_LBUTTONDBLCLK, whose handler selects everything.
        windowClass.style = CS_GLOBALCLASS | CS_DBLCLKS;
        windowClass.lpfnWndProc = &EditProcedure;
        windowClass.lpszClassName = u"Edit";
        RegisterClassExW(&windowClass);
    });
}

}  // namespace hostwin
