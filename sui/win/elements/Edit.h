#pragma once
// The text inputs of the screens, each over a native "Edit" control: Edit (one line),
// PasswordEdit (masked) and MultiLineEdit. The element filters what is typed and pasted
// (AllowedCharacters, DisallowedCharacters, high-ANSI and Unicode switches, line breaks and tabs of
// a multi-line edit), refusing with the simple beep; the control keeps the text, the selection,
// the limit and undo. Changes raise OnTextChanged (EN_UPDATE: the text changed, before the control
// redraws; what the wizard listens to) and OnEditChange (EN_CHANGE, after it) up the tree.
// A read-only edit refuses pastes and replacements with a beep. A password's text never leaves
// the element but through GetText: accessibility refuses its value, and nothing traces it.
#include "sui/win/elements/ElementFont.h"
#include "sui/win/elements/HwndControl.h"

class Edit : public HwndControl {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    Edit();

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    DWORD GetNativeStyle() override { return 0x80; }  // ES_AUTOHSCROLL
    void OnNativeWindowCreated() override;
    void UpdateNativeLayoutDirection() override;
    void UpdateEffectiveRightToLeft(bool rightToLeft) override;
    void OnFontChanged() override;
    LRESULT OnNativeCommand(UINT code, bool& handled) override;
    LRESULT HookNativeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    HBRUSH OnControlColor(HDC dc) override;
    bool WantsCharacters() override { return true; }
    void OnGotFocus() override;
    void OnLostFocus() override;

    // Removes from a text the characters the element does not take.
    virtual void FilterText(SuiString& text);
    // Lines of text the element is tall enough for.
    virtual int GetLineCount() { return 1; }

    // ---- Properties ----
    int SetReadOnly(bool readOnly);
    bool GetReadOnly() const { return readOnly_; }
    int SetMaxCharacters(int32_t count);
    int32_t GetMaxCharacters() const { return maxCharacters_; }
    // Left or Right; Center is refused.
    int SetHorizontalAlignment(int32_t alignment);
    int32_t GetHorizontalAlignment() const { return horizontalAlignment_; }
    int SetAllowHighAnsiCharacters(bool allow);
    bool GetAllowHighAnsiCharacters() const { return allowHighAnsi_; }
    int SetAllowUnicodeCharacters(bool allow);
    bool GetAllowUnicodeCharacters() const { return allowUnicode_; }
    int SetAllowedCharacters(const WCHAR* characters);
    const WCHAR* GetAllowedCharacters() const { return allowed_.c_str(); }
    int SetDisallowedCharacters(const WCHAR* characters);
    const WCHAR* GetDisallowedCharacters() const { return disallowed_.c_str(); }

    // ---- Text operations (reads empty and writes nothing without a control) ----
    int SetTextFromResource(UINT id);
    void SelectAll();
    void ReplaceSelection(const WCHAR* text);
    void Cut();
    void Copy();
    void Paste();
    void Undo();
    bool CanUndo();
    bool IsModified();
    void SetModified(bool modified);
    bool HasSelection();
    int GetSelectionStart();
    int GetSelectionEnd();
    void SetSelection(int start, int end);
    void SetCaret(int position);
    bool IsEmpty();

protected:
    // Whether a typed character passes the filter.
    bool AcceptsCharacter(WCHAR c) const;
    // WM_PASTE: the clipboard's text, filtered, replaces the selection.
    void PasteFiltered();
    // Whether a changed filter empties the control.
    void ClearTextForNewFilter();
    LRESULT SendNative(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

private:
    bool readOnly_ = false;
    int32_t maxCharacters_ = 0;
    int32_t horizontalAlignment_ = 0;
    bool allowHighAnsi_ = true;
    bool allowUnicode_ = true;
    SuiString allowed_;
    SuiString disallowed_;
    ElementFont font_;
};

class PasswordEdit : public Edit {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    DWORD GetNativeStyle() override { return 0xA0; }  // ES_PASSWORD | ES_AUTOHSCROLL
    void OnNativeWindowCreated() override;

    int SetMaskCharacters(bool mask);
    bool GetMaskCharacters() const { return maskCharacters_; }
    WCHAR GetMaskCharacter() const { return maskCharacter_; }

private:
    void ApplyMask();

    WCHAR maskCharacter_ = 0;
    bool maskCharacters_ = true;
};

class MultiLineEdit : public Edit {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    DWORD GetNativeStyle() override { return wordWrap_ ? 0x44 : 0xC4; }
    void OnNativeWindowCreated() override;
    LRESULT HookNativeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void FilterText(SuiString& text) override;
    int GetLineCount() override { return lines_; }
    bool WantsTabKey(ModifierKeys) override { return allowTabs_; }
    // Enter never reaches the window's default button from a multi-line edit.
    bool WantsEnterKey(ModifierKeys) override { return true; }
    // A multi-line edit keeps its selection when it gets the focus.
    void OnGotFocus() override;

    int SetLines(int32_t lines);
    int32_t GetLines() const { return lines_; }
    int SetScrollBars(int32_t scrollBars);
    int32_t GetScrollBars() const { return scrollBars_; }
    int SetWordWrap(bool wrap);
    bool GetWordWrap() const { return wordWrap_; }
    int SetAllowLineBreaks(bool allow);
    bool GetAllowLineBreaks() const { return allowLineBreaks_; }
    int SetAllowTabs(bool allow);
    bool GetAllowTabs() const { return allowTabs_; }

    int LineFromChar(int index);
    int LineIndex(int line);
    bool GetLine(int line, SuiString& text);
    void SelectLines(int first, int second);

private:
    void ApplyScrollBarStyles();

    int32_t lines_ = 5;
    int32_t scrollBars_ = 3;
    bool wordWrap_ = true;
    bool allowLineBreaks_ = true;
    bool allowTabs_ = false;
};
