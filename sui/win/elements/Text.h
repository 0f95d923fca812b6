#pragma once
// A line (or lines) of text in the element's font and text colour.
#include "sui/win/core/Element.h"
#include "sui/win/elements/ElementFont.h"

class Text : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    int SetTextContent(const WCHAR* text) override;
    void Measure(Size available) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void OnFontChanged() override;
    bool IsAccessibleObject() override { return true; }
    void GetAccessibleName(SuiString& name) override { name = text_; }
    int GetAccessibleRole() override { return 41; }  // static text

    // Stores a different text, then lays out and repaints.
    int SetText(const WCHAR* text);
    const WCHAR* GetText() const { return text_.c_str(); }
    // The same with a string resource in the UI language.
    int SetTextResource(UINT id);

private:
    SuiString text_;
    ElementFont font_;
};
