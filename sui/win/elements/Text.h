#pragma once
// The label of the markup screens: one plain text in the element's inherited font and colour, with
// word wrap, alignment, ellipsis trimming and a range of lines. With ShowAccelerator an "&" marks
// the text's access key ("&&" stands for one "&"), and typing that key moves the focus to the next
// element after the text that can take it.
#include "sui/win/core/Element.h"
#include "sui/win/core/TextDrawing.h"
#include "sui/win/elements/ElementFont.h"
#include "sui/win/elements/LabelText.h"

class Text : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    // The markup element's text content sets Text (white space alone sets nothing).
    int SetTextContent(const WCHAR* text) override;
    void Measure(Size available) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    // What Paint hands to DrawTextInRect on `dc` (its font, colour, alignment and border rectangle),
    // so that a picture of the window can say how the text was drawn.
    TextDrawRequest DrawRequest(HDC dc, int flags);
    WCHAR GetMnemonic() override;
    bool IsAccessibleObject() override { return true; }
    // The text as written, with "&&" read as "&" when it marks access keys.
    void GetAccessibleName(SuiString& name) override;
    int GetAccessibleRole() override { return 41; }  // static text
    void OnFontChanged() override;
    void OnTextColorChanged() override;
    void OnMnemonic() override;

    // Stores a different text, then lays out and repaints.
    int SetText(const WCHAR* text);
    const WCHAR* GetText() const { return text_.c_str(); }
    // The same with a string resource in the UI language.
    int SetTextFromResource(UINT id);

    int SetTextClipping(int32_t clipping);
    int32_t GetTextClipping() const { return settings_.textClipping; }
    int SetWordWrap(bool wrap);
    bool GetWordWrap() const { return settings_.wordWrap; }
    int SetHorizontalAlignment(int32_t alignment);
    int32_t GetHorizontalAlignment() const { return settings_.horizontalAlignment; }
    int SetVerticalAlignment(int32_t alignment);
    int32_t GetVerticalAlignment() const { return settings_.verticalAlignment; }
    // Lines are at least 1.
    int SetMinLines(int32_t lines);
    int32_t GetMinLines() const { return settings_.minLines; }
    int SetMaxLines(int32_t lines);
    int32_t GetMaxLines() const { return settings_.maxLines; }
    int SetShowAccelerator(bool show);
    bool GetShowAccelerator() const { return settings_.showAccelerator; }

private:
    int SetLayoutValue(int32_t& field, int32_t value);
    int SetPaintValue(int32_t& field, int32_t value);

    SuiString text_;
    LabelSettings settings_;
    ElementFont font_;
};
