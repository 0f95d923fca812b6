#pragma once
// A paragraph of runs in different fonts and colours: a RichText holds RichTextRange children
// (and the shorthands Bold, Italic and Underline), each with one text and the usual font and colour
// properties inherited from the RichText. One range draws like a Text element; several go through
// the rich-text formatter, built on demand and discarded whenever what it laid out changes.
#include "sui/win/core/ChildList.h"
#include "sui/win/core/Element.h"
#include "sui/win/elements/ElementFont.h"
#include "sui/win/elements/LabelText.h"
#include "sui/win/elements/RichTextFormatter.h"

class RichText;

class RichTextRange : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    int SetTextContent(const WCHAR* text) override { return SetText(text); }
    void Measure(Size) override { SetDesiredSize(Size{}); }
    void Arrange(const Rect&) override {}
    void Paint(HDC, const Rect*, int) override {}
    // Only a RichText (or no parent) may hold a range.
    int SetParent(Element* parent) override;
    // Ranges are hidden with Collapsed: Visible false is refused.
    bool CanChangeVisible(bool visible) override { return visible; }
    void UpdateEffectiveDisabled(bool disabled) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;
    void OnFontChanged() override;
    void OnTextColorChanged() override;

    // Stores the text (also the same one) and tells the RichText.
    int SetText(const WCHAR* text);
    const WCHAR* GetText() const { return text_.c_str(); }
    int SetTextFromResource(UINT id);
    // The range's own font, inherited from the RichText.
    HFONT GetFont() { return font_.Get(*this); }
    RichTextFont ResolveRichTextFont(FontDescription& holder) const;

private:
    RichText* GetRichText() const;
    SuiString text_;
    ElementFont font_;
};

class Bold : public RichTextRange {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    Bold();
    static Element* Create();
};

class Italic : public RichTextRange {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    Italic();
    static Element* Create();
};

class Underline : public RichTextRange {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    Underline();
    static Element* Create();
};

class RichText : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    ~RichText() override;

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    int AddChild(Element* child) override;
    // Markup text content becomes a range.
    int SetTextContent(const WCHAR* text) override;
    WCHAR GetMnemonic() override;
    bool IsAccessibleObject() override { return true; }
    void GetAccessibleName(SuiString& name) override { name = GetPlainText(); }
    int GetAccessibleRole() override { return 41; }  // static text
    void UpdateEffectiveDisabled(bool disabled) override;
    void UpdateEffectiveRightToLeft(bool rightToLeft) override;
    void OnFontChanged() override;
    void OnTextColorChanged() override;
    void OnMnemonic() override;
    Element* GetChild(int index) override;
    int GetChildCount() override { return ranges_.Count(); }
    Element* RemoveChild(int index) override;

    bool AddRange(RichTextRange* range);
    RichTextRange* RemoveRange(int index);
    void Clear();
    // Nothing when the one range already holds the text; else one plain range with it.
    int SetText(const WCHAR* text);
    const SuiString& GetPlainText();
    const WCHAR* GetTextValue() { return GetPlainText().c_str(); }
    RichTextFormatterHelper* GetFormatter();
    void DiscardFormatter();
    // The markup of ranges (the inside of a RichText element: text and Bold, Italic... elements)
    // in place of the ranges; 4 when it does not parse as a RichText's content.
    int SetMarkup(const WCHAR* markup);
    int SetMarkupFromResource(UINT id);

    int SetTextClipping(int32_t clipping);
    int32_t GetTextClipping() const { return settings_.textClipping; }
    int SetWordWrap(bool wrap);
    bool GetWordWrap() const { return settings_.wordWrap; }
    int SetHorizontalAlignment(int32_t alignment);
    int32_t GetHorizontalAlignment() const { return settings_.horizontalAlignment; }
    int SetVerticalAlignment(int32_t alignment);
    int32_t GetVerticalAlignment() const { return settings_.verticalAlignment; }
    int SetMinLines(int32_t lines);
    int32_t GetMinLines() const { return settings_.minLines; }
    int SetMaxLines(int32_t lines);
    int32_t GetMaxLines() const { return settings_.maxLines; }
    int SetShowAccelerator(bool show);
    bool GetShowAccelerator() const { return settings_.showAccelerator; }

    // A range tells its RichText that what it lays out changed.
    void OnRangeChanged(bool plainTextToo);

    // The registered codes of the two tree rules.
    static int OnlyRangesResult();
    static int OnlyUnderRichTextResult();

private:
    int32_t WrapWidth(Size available);

    SuiString plainText_;
    bool plainTextValid_ = false;
    LabelSettings settings_;
    RichTextFormatterHelper* formatter_ = nullptr;
    ChildList<RichTextRange> ranges_;
    ElementFont font_;
};
