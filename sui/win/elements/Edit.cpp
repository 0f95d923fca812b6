/*
 * Wraps the native edit control in three elements: a single-line Edit, a PasswordEdit that masks
 * its characters, and a MultiLineEdit with line count, scroll bars and line-break and tab
 * settings. Each setter stores its value and sends it to the native window when there is one, and
 * OnNativeWindowCreated pushes the stored values to a new window, so values set earlier still
 * reach it. Typed characters are checked one at a time in HookNativeMessage against the character
 * filters, while a paste reads the clipboard, runs the text through FilterText and replaces the
 * selection. Properties are read and written by name through a table per class that hands unknown
 * names to the base class.
 */
#include "sui/win/elements/Edit.h"

#include <cwctype>
#include <new>

#include "host/win/clipboard.h"
#include "host/win/memory.h"
#include "host/win/sound.h"
#include "host/win/user.edit.h"
#include "host/win/user.input.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "sui/core/EnumTables.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/SuiStringSources.h"
#include "sui/win/core/WindowHelpers.h"

SUI_DEFINE_ELEMENT_TYPE(Edit, HwndControl, u"Edit")
SUI_DEFINE_ELEMENT_TYPE(PasswordEdit, Edit, u"PasswordEdit")
SUI_DEFINE_ELEMENT_TYPE(MultiLineEdit, Edit, u"MultiLineEdit")

namespace {

// Built once on first call as function-local statics and shared by every Edit; SetProperty and
// GetProperty look names up here, and the lambda each passes hands the call to the base class.
const PropertyTable<Edit>& EditProperties() {
    using T = Edit;
    static const PropertyRow<T> rows[] = {
        Property<BooleanValue, T, &T::SetReadOnly, &T::GetReadOnly>(u"ReadOnly"),
        Property<NonNegativeIntValue, T, &T::SetMaxCharacters, &T::GetMaxCharacters>(u"MaxCharacters"),
        Property<EnumValue<kHorizontalAlignmentNames>, T, &T::SetHorizontalAlignment, &T::GetHorizontalAlignment>(
            u"HorizontalAlignment"),
        Property<BooleanValue, T, &T::SetAllowHighAnsiCharacters, &T::GetAllowHighAnsiCharacters>(u"AllowHighAnsiCharacters"),
        Property<BooleanValue, T, &T::SetAllowUnicodeCharacters, &T::GetAllowUnicodeCharacters>(u"AllowUnicodeCharacters"),
        Property<TextValue, T, &T::SetAllowedCharacters, &T::GetAllowedCharacters>(u"AllowedCharacters"),
        Property<TextValue, T, &T::SetDisallowedCharacters, &T::GetDisallowedCharacters>(u"DisallowedCharacters"),
    };
    static const PropertyTable<T> table(rows);
    return table;
}

const PropertyTable<PasswordEdit>& PasswordEditProperties() {
    using T = PasswordEdit;
    static const PropertyRow<T> rows[] = {
        Property<BooleanValue, T, &T::SetMaskCharacters, &T::GetMaskCharacters>(u"MaskCharacters"),
    };
    static const PropertyTable<T> table(rows);
    return table;
}

const PropertyTable<MultiLineEdit>& MultiLineEditProperties() {
    using T = MultiLineEdit;
    static const PropertyRow<T> rows[] = {
        Property<PositiveIntValue, T, &T::SetLines, &T::GetLines>(u"Lines"),
        Property<EnumValue<kScrollBarsNames>, T, &T::SetScrollBars, &T::GetScrollBars>(u"ScrollBars"),
        Property<BooleanValue, T, &T::SetWordWrap, &T::GetWordWrap>(u"WordWrap"),
        Property<BooleanValue, T, &T::SetAllowLineBreaks, &T::GetAllowLineBreaks>(u"AllowLineBreaks"),
        Property<BooleanValue, T, &T::SetAllowTabs, &T::GetAllowTabs>(u"AllowTabs"),
    };
    static const PropertyTable<T> table(rows);
    return table;
}

constexpr Color kEditActiveBorder{-26};    // ThemeEditActiveBorder
constexpr Color kEditInactiveBorder{-27};  // ThemeEditInactiveBorder
constexpr UINT kSimpleBeepType = 0xFFFFFFFF;

// A linear scan of the set's characters; an empty set contains nothing, which is why callers test
// IsEmpty first so that an empty set means no filter.
bool EditContains(const SuiString& set, WCHAR c) {
    for (int i = 0; i < set.GetLength(); ++i)
        if (set.c_str()[i] == c) return true;
    return false;
}

// The clipboard's text with the window as owner: Unicode text, else ANSI text converted; false when
// the clipboard cannot be opened or holds no text.
bool EditReadClipboardText(HWND owner, SuiString& text) {
    text.Empty();
    if (!OpenClipboard(owner)) return false;
    bool got = false;
    // Unicode text is preferred; ANSI text is read only when the clipboard offers no Unicode
    // format at all.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const WCHAR*>(GlobalLock(data))) {
            // The length stops at the first null or at the end of the memory block, whichever
            // comes first, so a block with no terminating null is not read past its end.
            SIZE_T units = GlobalSize(data) / sizeof(WCHAR);
            SIZE_T length = 0;
            while (length < units && chars[length]) ++length;
            got = text.Assign(chars, static_cast<int>(length));
            GlobalUnlock(data);
        }
    } else if (HANDLE ansi = GetClipboardData(CF_TEXT)) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(ansi))) {
            SIZE_T size = GlobalSize(ansi), length = 0;
            while (length < size && bytes[length]) ++length;
            // The stand-in's ANSI code page is Latin-1.
            for (SIZE_T i = 0; i < length; ++i) {
                // Going through unsigned char keeps bytes above 127 as 128 to 255 instead of
                // sign-extending them into large character values.
                WCHAR c = static_cast<unsigned char>(bytes[i]);
                text.Append(&c, 1);
            }
            got = true;
            GlobalUnlock(ansi);
        }
    }
    // Reached on every path after a successful open, including a failed lock, so the clipboard is
    // always closed again.
    CloseClipboard();
    return got;
}

// Copies the characters for which drop returns false into a new string and then replaces text;
// context is passed to drop unchanged, which lets capture-free lambdas reach a character set.
void EditRemoveWhere(SuiString& text, bool (*drop)(WCHAR c, const void* context), const void* context) {
    SuiString kept;
    for (int i = 0; i < text.GetLength(); ++i) {
        WCHAR c = text.c_str()[i];
        if (!drop(c, context)) kept.Append(&c, 1);
    }
    text.Assign(kept);
}

}  // namespace

// ---- Edit ----------------------------------------------------------------------------------------

Element* Edit::Create() { return new (std::nothrow) Edit; }

Edit::Edit() : HwndControl(u"Edit") { SetBorderColor(kEditActiveBorder); }

int Edit::SetProperty(const WCHAR* name, const WCHAR* value) {
    return EditProperties().Set(*this, name, value, [&] { return HwndControl::SetProperty(name, value); });
}

int Edit::EnumeratePropertyNames(NameList& names) {
    EditProperties().Enumerate(names);
    return HwndControl::EnumeratePropertyNames(names);
}

bool Edit::GetProperty(const WCHAR* name, SuiString& value) {
    return EditProperties().Get(*this, name, value, [&] { return HwndControl::GetProperty(name, value); });
}

// Without a native window this returns 0 and sends nothing, so setters called before the window
// exists only store their value.
LRESULT Edit::SendNative(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND native = GetNativeHwnd();
    return native ? SendMessageW(native, message, wParam, lParam) : 0;
}

int Edit::SetReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) return kSuiOk;
    readOnly_ = readOnly;
    SendNative(EM_SETREADONLY, readOnly ? TRUE : FALSE);
    return kSuiOk;
}

int Edit::SetMaxCharacters(int32_t count) {
    // Negative counts are rejected; zero is accepted and sent to the control as it is.
    if (count < 0) return kSuiInvalidValue;
    if (maxCharacters_ == count) return kSuiOk;
    maxCharacters_ = count;
    SendNative(EM_LIMITTEXT, static_cast<WPARAM>(count));
    return kSuiOk;
}

int Edit::SetHorizontalAlignment(int32_t alignment) {
    // Only 0 and 2 are accepted; UpdateNativeLayoutDirection treats 2 as right-aligned and 0 as
    // the default side.
    if (alignment != 0 && alignment != 2) return kSuiInvalidValue;
    if (horizontalAlignment_ == alignment) return kSuiOk;
    horizontalAlignment_ = alignment;
    UpdateNativeLayoutDirection();
    return kSuiOk;
}

void Edit::ClearTextForNewFilter() {
    // What the control shows may not pass the new filter.
    if (GetNativeHwnd()) SetText(u"");
}

int Edit::SetAllowHighAnsiCharacters(bool allow) {
    if (allowHighAnsi_ == allow) return kSuiOk;
    allowHighAnsi_ = allow;
    ClearTextForNewFilter();
    return kSuiOk;
}

int Edit::SetAllowUnicodeCharacters(bool allow) {
    if (allowUnicode_ == allow) return kSuiOk;
    allowUnicode_ = allow;
    ClearTextForNewFilter();
    return kSuiOk;
}

int Edit::SetAllowedCharacters(const WCHAR* characters) {
    // A null pointer counts as the empty string, which turns this filter off; setting the same set
    // again leaves the shown text alone.
    if (allowed_.Equals(characters ? characters : u"")) return kSuiOk;
    if (!allowed_.Assign(characters ? characters : u"")) return kSuiOutOfMemory;
    ClearTextForNewFilter();
    return kSuiOk;
}

int Edit::SetDisallowedCharacters(const WCHAR* characters) {
    if (disallowed_.Equals(characters ? characters : u"")) return kSuiOk;
    if (!disallowed_.Assign(characters ? characters : u"")) return kSuiOutOfMemory;
    ClearTextForNewFilter();
    return kSuiOk;
}

void Edit::Measure(Size available) {
    HWND native = GetNativeHwnd();
    // Without a native window the base class measures; with one, a collapsed edit stops after
    // MeasureCollapsed.
    if (!native) return HwndControl::Measure(available);
    if (MeasureCollapsed()) return;
    // The width follows the control's own default font (the one in its window's device context),
    // the height the element's font.
    int averageWidth = 0, lineHeight = 0;
    {
        MeasuringDc dc(native);
        TEXTMETRICW metrics{};
        if (dc.Get() && GetTextMetricsW(dc.Get(), &metrics)) averageWidth = metrics.tmAveCharWidth;
        if (HFONT font = font_.Get(*this); font && dc.Get()) {
            HGDIOBJ previous = SelectObject(dc.Get(), font);
            if (GetTextMetricsW(dc.Get(), &metrics)) lineHeight = metrics.tmHeight;
            SelectObject(dc.Get(), previous);
        }
    }
    int border = HasBorder() ? 2 : 0;
    // Room for sixteen average characters plus padding and a one-pixel border each side: with
    // averageWidth 7, lineHeight 16, one line and a border this is 6 + 112 + 2 = 120 by 3 + 16 + 2
    // = 21.
    Size size{6 + 16 * averageWidth + border, 3 + GetLineCount() * lineHeight + border};
    SetDesiredSize(ConstrainDesiredSize(size));
}

void Edit::Paint(HDC dc, const Rect* clip, int flags) {
    if (!GetNativeHwnd()) return HwndControl::Paint(dc, clip, flags);
    // The inactive border color is used only for a disabled edit that has a border; an enabled one
    // keeps its configured border color.
    Color frame = IsEffectivelyDisabled() && HasBorder() ? kEditInactiveBorder : GetBorderColor();
    PaintFrame(dc, clip, frame);
}

void Edit::OnFontChanged() {
    font_.Reset();
    HwndControl::OnFontChanged();
}

void Edit::OnNativeWindowCreated() {
    HWND native = GetNativeHwnd();
    if (!native) return;
    // Big until the first placement gives it its real size.
    SetWindowPos(native, nullptr, 0, 0, 10000, 10000, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    // The stored read-only flag and limit are sent again because setters called before this window
    // existed could not reach it.
    SendNative(EM_SETREADONLY, readOnly_ ? TRUE : FALSE);
    SendNative(EM_LIMITTEXT, static_cast<WPARAM>(maxCharacters_));
    UpdateNativeLayoutDirection();
}

void Edit::UpdateNativeLayoutDirection() {
    HWND native = GetNativeHwnd();
    if (!native) return;
    bool right = horizontalAlignment_ == 2, rightToLeft = IsRightToLeft();
    // Right-aligned with right-to-left reading gives WS_EX_RTLREADING, right-aligned otherwise
    // WS_EX_RIGHT, left with right-to-left gives WS_EX_LAYOUTRTL, and left-to-right with alignment
    // 0 needs none of the three.
    DWORD wanted = right ? (rightToLeft ? WS_EX_RTLREADING : WS_EX_RIGHT) : (rightToLeft ? WS_EX_LAYOUTRTL : 0);
    // The styles of an earlier alignment or direction go, so that a change shows.
    SetExStyleBits(native, (WS_EX_RTLREADING | WS_EX_RIGHT | WS_EX_LAYOUTRTL) & ~wanted, false);
    // Skipped when wanted is 0, since the line above already cleared all three bits.
    if (wanted) SetExStyleBits(native, wanted, true);
    InvalidateRect(native, nullptr, TRUE);
}

void Edit::UpdateEffectiveRightToLeft(bool rightToLeft) {
    HwndControl::UpdateEffectiveRightToLeft(rightToLeft);
    UpdateNativeLayoutDirection();
}

LRESULT Edit::OnNativeCommand(UINT code, bool& handled) {
    // EN_CHANGE and EN_UPDATE are turned into the element's own edit-change and text-changed
    // events and marked handled; other notification codes go to the base class.
    if (code == EN_CHANGE) {
        handled = true;
        RaiseEditChange(this);
        return 0;
    }
    if (code == EN_UPDATE) {
        handled = true;
        RaiseTextChanged(this);
        return 0;
    }
    return HwndControl::OnNativeCommand(code, handled);
}

bool Edit::AcceptsCharacter(WCHAR c) const {
    // Control characters always pass, so Backspace, Enter and shortcut characters still reach the
    // control whatever the filters say.
    if (std::iswcntrl(static_cast<wint_t>(c))) return true;
    // The checks run in order and the first failure rejects: with AllowHighAnsiCharacters off, a
    // character of 256 or more is rejected here even when AllowUnicodeCharacters is on.
    if (!allowHighAnsi_ && c >= 128) return false;
    if (!allowUnicode_ && c >= 256) return false;
    if (!allowed_.IsEmpty() && !EditContains(allowed_, c)) return false;
    if (!disallowed_.IsEmpty() && EditContains(disallowed_, c)) return false;
    return true;
}

// Applies the same four tests as AcceptsCharacter to a whole string, but without the
// control-character exemption, so with an allowed set a pasted tab or line break is removed unless
// the set contains it.
void Edit::FilterText(SuiString& text) {
    if (text.IsEmpty()) return;
    if (!allowHighAnsi_) EditRemoveWhere(text, [](WCHAR c, const void*) { return c >= 128; }, nullptr);
    if (!allowUnicode_) EditRemoveWhere(text, [](WCHAR c, const void*) { return c >= 256; }, nullptr);
    if (!allowed_.IsEmpty())
        EditRemoveWhere(text, [](WCHAR c, const void* set) { return !EditContains(*static_cast<const SuiString*>(set), c); },
                    &allowed_);
    if (!disallowed_.IsEmpty())
        EditRemoveWhere(text, [](WCHAR c, const void* set) { return EditContains(*static_cast<const SuiString*>(set), c); },
                    &disallowed_);
}

void Edit::PasteFiltered() {
    SuiString text;
    // A clipboard without text (or locked by another program) pastes nothing, and the selection
    // stays: the user's text is not lost to a paste that had nothing to put in its place.
    if (!EditReadClipboardText(GetNativeHwnd(), text)) return;
    // PasteFiltered runs only for a writable edit, since HookNativeMessage rejects WM_PASTE on a
    // read-only one before calling it.
    FilterText(text);
    // Replaces the selection even when nothing is left to insert.
    SendNative(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

LRESULT Edit::HookNativeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    switch (message) {
        case WM_CHAR:
            // An accepted character falls through to the base class; a rejected one beeps and is
            // swallowed so the control never sees it.
            if (AcceptsCharacter(static_cast<WCHAR>(wParam))) break;
            MessageBeep(kSimpleBeepType);
            handled = true;
            return 0;
        case WM_PASTE:
        case EM_REPLACESEL:
            // A read-only edit takes nothing pasted or replaced.
            if (readOnly_) {
                MessageBeep(kSimpleBeepType);
                handled = true;
                return 0;
            }
            // When writable, EM_REPLACESEL goes on to the base class unfiltered, so text from
            // ReplaceSelection and from PasteFiltered itself is inserted as given; only WM_PASTE
            // is replaced by the filtered paste.
            if (message == EM_REPLACESEL) break;
            PasteFiltered();
            handled = true;
            return 0;
        default: break;
    }
    return HwndControl::HookNativeMessage(message, wParam, lParam, handled);
}

// The text color follows the element's effective color, while the background is always the system
// window color brush.
HBRUSH Edit::OnControlColor(HDC dc) {
    ::SetTextColor(dc, ToColorRef(GetEffectiveTextColor(false)));
    return GetSysColorBrush(COLOR_WINDOW);
}

// Focus is forwarded to the root element when this edit is not the root itself, and the whole text
// is then selected so typing replaces it.
void Edit::OnGotFocus() {
    Element* root = GetRoot();
    if (root && root != this) root->OnGotFocus();
    SelectAll();
}

void Edit::OnLostFocus() {
    Element* root = GetRoot();
    if (root && root != this) root->OnLostFocus();
}

int Edit::SetTextFromResource(UINT id) {
    SetTextFromStringId(id);
    return kSuiOk;
}

void Edit::SelectAll() { SendNative(EM_SETSEL, 0, -1); }
void Edit::ReplaceSelection(const WCHAR* text) { SendNative(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text ? text : u"")); }
void Edit::Cut() { SendNative(WM_CUT); }
void Edit::Copy() { SendNative(WM_COPY); }
void Edit::Paste() { SendNative(WM_PASTE); }
void Edit::Undo() { SendNative(EM_UNDO); }
bool Edit::CanUndo() { return SendNative(EM_CANUNDO) != 0; }
bool Edit::IsModified() { return SendNative(EM_GETMODIFY) != 0; }
void Edit::SetModified(bool modified) { SendNative(EM_SETMODIFY, modified ? TRUE : FALSE); }

int Edit::GetSelectionStart() {
    // Returns -1 without a native window; HasSelection checks for the window first so it reports
    // false there instead of comparing two -1 values.
    if (!GetNativeHwnd()) return -1;
    DWORD start = 0, end = 0;
    SendNative(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

int Edit::GetSelectionEnd() {
    if (!GetNativeHwnd()) return -1;
    DWORD start = 0, end = 0;
    SendNative(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end);
}

bool Edit::HasSelection() { return GetNativeHwnd() && GetSelectionStart() != GetSelectionEnd(); }
void Edit::SetSelection(int start, int end) { SendNative(EM_SETSEL, static_cast<WPARAM>(start), end); }
// A selection from position to position is an empty one, which places the caret there.
void Edit::SetCaret(int position) { SendNative(EM_SETSEL, static_cast<WPARAM>(position), position); }
bool Edit::IsEmpty() { return SendNative(WM_GETTEXTLENGTH) == 0; }

// ---- PasswordEdit --------------------------------------------------------------------------------

Element* PasswordEdit::Create() { return new (std::nothrow) PasswordEdit; }

int PasswordEdit::SetProperty(const WCHAR* name, const WCHAR* value) {
    return PasswordEditProperties().Set(*this, name, value, [&] { return Edit::SetProperty(name, value); });
}

int PasswordEdit::EnumeratePropertyNames(NameList& names) {
    PasswordEditProperties().Enumerate(names);
    return Edit::EnumeratePropertyNames(names);
}

bool PasswordEdit::GetProperty(const WCHAR* name, SuiString& value) {
    return PasswordEditProperties().Get(*this, name, value, [&] { return Edit::GetProperty(name, value); });
}

int PasswordEdit::SetMaskCharacters(bool mask) {
    if (maskCharacters_ == mask) return kSuiOk;
    maskCharacters_ = mask;
    ApplyMask();
    return kSuiOk;
}

void PasswordEdit::OnNativeWindowCreated() {
    Edit::OnNativeWindowCreated();
    if (!GetNativeHwnd()) {
        // Reset so that the next native window reads its own default mask character again.
        maskCharacter_ = 0;
        return;
    }
    if (maskCharacter_ == 0) {
        // The character the new control masks with by default is remembered once and kept across
        // later windows; a control reporting none falls back to '*'.
        maskCharacter_ = static_cast<WCHAR>(SendNative(EM_GETPASSWORDCHAR));
        if (maskCharacter_ == 0) maskCharacter_ = u'*';
    }
    ApplyMask();
}

void PasswordEdit::ApplyMask() {
    if (!GetNativeHwnd()) return;
    // Sending 0 turns masking off and shows the plain text; the element is then repainted so the
    // change appears.
    SendNative(EM_SETPASSWORDCHAR, maskCharacters_ ? maskCharacter_ : 0);
    Invalidate(nullptr);
}

// ---- MultiLineEdit -------------------------------------------------------------------------------

Element* MultiLineEdit::Create() { return new (std::nothrow) MultiLineEdit; }

int MultiLineEdit::SetProperty(const WCHAR* name, const WCHAR* value) {
    return MultiLineEditProperties().Set(*this, name, value, [&] { return Edit::SetProperty(name, value); });
}

int MultiLineEdit::EnumeratePropertyNames(NameList& names) {
    MultiLineEditProperties().Enumerate(names);
    return Edit::EnumeratePropertyNames(names);
}

bool MultiLineEdit::GetProperty(const WCHAR* name, SuiString& value) {
    return MultiLineEditProperties().Get(*this, name, value, [&] { return Edit::GetProperty(name, value); });
}

int MultiLineEdit::SetLines(int32_t lines) {
    // Zero and negative line counts are rejected; a new count only invalidates layout, since
    // Measure reads the height from the line count.
    if (lines <= 0) return kSuiInvalidValue;
    if (lines_ == lines) return kSuiOk;
    lines_ = lines;
    InvalidateLayout();
    return kSuiOk;
}

int MultiLineEdit::SetScrollBars(int32_t scrollBars) {
    if (scrollBars_ == scrollBars) return kSuiOk;
    scrollBars_ = scrollBars;
    ApplyScrollBarStyles();
    return kSuiOk;
}

int MultiLineEdit::SetWordWrap(bool wrap) {
    wordWrap_ = wrap;
    return kSuiOk;
}

int MultiLineEdit::SetAllowLineBreaks(bool allow) {
    if (allowLineBreaks_ == allow) return kSuiOk;
    allowLineBreaks_ = allow;
    ApplyScrollBarStyles();
    return kSuiOk;
}

int MultiLineEdit::SetAllowTabs(bool allow) {
    allowTabs_ = allow;
    return kSuiOk;
}

void MultiLineEdit::ApplyScrollBarStyles() {
    HWND native = GetNativeHwnd();
    if (!native) return;
    // scrollBars_ is used as bits: 1 adds the horizontal bar and 2 the vertical, so 3 shows both
    // and 0 neither.
    SetStyleBits(native, WS_HSCROLL, (scrollBars_ & 1) != 0);
    SetStyleBits(native, WS_VSCROLL, (scrollBars_ & 2) != 0);
    // ES_WANTRETURN follows AllowLineBreaks, so Enter inserts a line break only when breaks are
    // allowed.
    SetStyleBits(native, ES_WANTRETURN, allowLineBreaks_);
}

void MultiLineEdit::OnNativeWindowCreated() {
    Edit::OnNativeWindowCreated();
    ApplyScrollBarStyles();
}

// Overrides Edit::OnGotFocus with nothing, so a multi-line edit neither selects all its text nor
// forwards focus to the root element.
void MultiLineEdit::OnGotFocus() {}

LRESULT MultiLineEdit::HookNativeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    // Without line breaks the Enter key-down beeps, and the '\r' character it produces is
    // swallowed below without a second beep.
    if (!allowLineBreaks_ && message == WM_KEYDOWN && wParam == VK_RETURN) {
        MessageBeep(kSimpleBeepType);
        handled = true;
        return 0;
    }
    if (!allowLineBreaks_ && message == WM_CHAR && wParam == u'\r') {
        handled = true;
        return 0;
    }
    if (message == WM_GETDLGCODE) {
        handled = true;
        return 0;
    }
    return Edit::HookNativeMessage(message, wParam, lParam, handled);
}

void MultiLineEdit::FilterText(SuiString& text) {
    // Runs before Edit's filtering so that breaks and tabs become spaces first: "a\r\nb" becomes
    // "a b", and that space is then tested by the character filters like any other.
    if (!allowLineBreaks_ || !allowTabs_) {
        SuiString changed;
        const WCHAR* s = text.c_str();
        for (int i = 0; i < text.GetLength(); ++i) {
            WCHAR c = s[i];
            if (!allowLineBreaks_ && (c == u'\r' || c == u'\n')) {
                // "\r\n" is one break, as a lone '\r' or '\n' is.
                if (c == u'\r' && i + 1 < text.GetLength() && s[i + 1] == u'\n') ++i;
                c = u' ';
            } else if (!allowTabs_ && c == u'\t') {
                c = u' ';
            }
            changed.Append(&c, 1);
        }
        text.Assign(changed);
    }
    Edit::FilterText(text);
}

int MultiLineEdit::LineFromChar(int index) {
    if (!GetNativeHwnd()) return -1;
    return static_cast<int>(SendNative(EM_LINEFROMCHAR, static_cast<WPARAM>(index < 0 ? 0 : index)));
}

int MultiLineEdit::LineIndex(int line) {
    if (!GetNativeHwnd()) return -1;
    return static_cast<int>(SendNative(EM_LINEINDEX, static_cast<WPARAM>(line < 0 ? 0 : line)));
}

bool MultiLineEdit::GetLine(int line, SuiString& text) {
    text.Empty();
    if (!GetNativeHwnd() || line < 0) return false;
    LRESULT start = SendNative(EM_LINEINDEX, static_cast<WPARAM>(line));
    if (start < 0) return false;
    auto length = static_cast<int>(SendNative(EM_LINELENGTH, static_cast<WPARAM>(start)));
    if (length <= 0) return true;
    SuiString buffer;
    // length + 1 characters are reserved so that the size word the control reads in the first slot
    // fits even when the line is a single character long.
    if (!buffer.AppendRepeated(u' ', length + 1)) return false;
    auto* chars = const_cast<WCHAR*>(buffer.c_str());
    // EM_GETLINE takes the buffer size from the buffer's first word, so it is written here before
    // the call, which then overwrites that word with line text.
    chars[0] = static_cast<WCHAR>(length + 1);
    auto got = static_cast<int>(SendNative(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(chars)));
    // The control reports how many characters it copied and adds no terminating null, so the text
    // is taken by that count.
    return text.Assign(chars, got);
}

void MultiLineEdit::SelectLines(int first, int second) {
    if (!GetNativeHwnd()) return;
    int low = first < second ? first : second, high = first < second ? second : first;
    int start = LineIndex(low), end = LineIndex(high);
    if (start < 0 || end < 0) return;
    // Adding the last line's length moves the end past its text but not past its line break.
    end += static_cast<int>(SendNative(EM_LINELENGTH, static_cast<WPARAM>(end)));
    SetSelection(start, end);
}
