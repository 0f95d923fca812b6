#pragma once
// The label of the markup screens: one plain text in the element's inherited font and colour, with
// word wrap, alignment, ellipsis trimming and a range of lines. With ShowAccelerator an "&" marks
// the text's access key ("&&" stands for one "&"), and typing that key moves the focus to the next
// element after the text that can take it.
#include "sui/win/core/Element.h"
#include "sui/win/core/TextDrawing.h"
#include "sui/win/elements/ElementFont.h"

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
    int32_t GetTextClipping() const { return textClipping_; }
    int SetWordWrap(bool wrap);
    bool GetWordWrap() const { return wordWrap_; }
    int SetHorizontalAlignment(int32_t alignment);
    int32_t GetHorizontalAlignment() const { return horizontalAlignment_; }
    int SetVerticalAlignment(int32_t alignment);
    int32_t GetVerticalAlignment() const { return verticalAlignment_; }
    // Lines are at least 1.
    int SetMinLines(int32_t lines);
    int32_t GetMinLines() const { return minLines_; }
    int SetMaxLines(int32_t lines);
    int32_t GetMaxLines() const { return maxLines_; }
    int SetShowAccelerator(bool show);
    bool GetShowAccelerator() const { return showAccelerator_; }

private:
    // 0 without access keys; with them 1 while the window shows keyboard cues, else 2.
    int PrefixMode();
    int SetLayoutValue(int32_t& field, int32_t value);
    int SetPaintValue(int32_t& field, int32_t value);

    SuiString text_;
    int32_t textClipping_ = 0;
    bool wordWrap_ = true;
    int32_t horizontalAlignment_ = 0;
    int32_t verticalAlignment_ = 0;
    int32_t minLines_ = 1;
    int32_t maxLines_ = 0x7FFFFFFF;
    bool showAccelerator_ = false;
    ElementFont font_;
};
