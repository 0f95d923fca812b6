#pragma once
// The item elements of drop-downs and list boxes: their data and markup properties. Measuring,
// painting, selection and the rule that an item lives only in its own list belong to the list
// elements.
#include "sui/win/core/Element.h"

class ItemElement : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    ~ItemElement() override;
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    bool IsAccessibleObject() override { return true; }

    // When the text differs: stores it and asks the owning list for layout.
    int SetText(const WCHAR* text);
    const WCHAR* GetText() const { return text_.c_str(); }
    int SetIconImageId(const WCHAR* id);
    const WCHAR* GetIconImageId() const { return iconImageId_.c_str(); }
    int SetIconTextPadding(Length padding);
    Length GetIconTextPadding() const { return iconTextPadding_; }
    uint32_t GetState() const { return state_; }
    void SetState(uint32_t state) { state_ = state; }
    // An optional element shown in the item (owned).
    Element* GetItemContent() const { return content_; }
    void SetItemContent(Element* content);

private:
    SuiString text_;
    SuiString iconImageId_;
    Length iconTextPadding_ = 4;
    uint32_t state_ = 0;
    Element* content_ = nullptr;
};

class DropDownItem : public ItemElement {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
};

class ListBoxItem : public ItemElement {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    ListBoxItem();
    static Element* Create();
};
