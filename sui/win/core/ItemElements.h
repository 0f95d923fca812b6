#pragma once
// The item elements of drop-downs and list boxes: their data, markup properties, icon image and
// the rule that an item lives only in its own kind of list ("DropDown" or "ListBox", found by
// their registered type). An item may hold one element as its content, shown in place of its
// icon and text. Measuring and painting an item, and what a list does when its selected item
// changes state, belong to the list elements, which install ItemListHooks.
#include "sui/win/core/Element.h"
#include "sui/win/core/ImageReference.h"
#include "sui/win/core/SingleChild.h"

class ItemElement;

struct ItemListHooks {
    void (*measure)(ItemElement& item, Size available) = nullptr;
    void (*paint)(ItemElement& item, HDC dc, const Rect* clip, int flags) = nullptr;
    // The item became hidden, disabled or collapsed (its list may drop it from the selection).
    void (*stateChanged)(ItemElement& item) = nullptr;
    // Its text, icon, padding, font, colour or direction changed (a drop-down closes its pop-up).
    void (*lookChanged)(ItemElement& item) = nullptr;
    bool (*isSelected)(ItemElement& item) = nullptr;
};
void SetItemListHooks(const ItemListHooks& hooks);
const ItemListHooks& GetItemListHooks();

class ItemElement : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    ~ItemElement() override;
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    bool IsAccessibleObject() override { return true; }
    void GetAccessibleName(SuiString& name) override;
    int GetAccessibleRole() override { return 34; }  // list item
    int GetAccessibleState() override;
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    Element* HitTest(POINT point) override;
    // One element as the content; a second is refused (7).
    int AddChild(Element* child) override;
    Element* GetChild(int index) override { return content_.At(index); }
    int GetChildCount() override { return content_.Count(); }
    Element* RemoveChild(int index) override;
    int SetTextContent(const WCHAR* text) override;
    // Only the item's own kind of list (or none) is accepted.
    int SetParent(Element* parent) override;
    void OnHostWindowChanged() override;
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveDisabled(bool disabled) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;
    void UpdateEffectiveRightToLeft(bool rightToLeft) override;
    void OnFontChanged() override;
    void OnTextColorChanged() override;

    // When the text differs: stores it and asks the owning list for layout.
    int SetText(const WCHAR* text);
    const WCHAR* GetText() const { return text_.c_str(); }
    int SetTextFromResource(UINT id);
    int SetIconImageId(const WCHAR* id);
    const WCHAR* GetIconImageId() const { return iconImageId_.c_str(); }
    // The icon's bitmap, null when there is none or it does not load.
    BitmapRef* GetIconImage();
    int SetIconTextPadding(Length padding);
    Length GetIconTextPadding() const { return iconTextPadding_; }
    uint32_t GetState() const { return state_; }
    void SetState(uint32_t state) { state_ = state; }
    // Selectable in its list: its own Visible set (drop-downs only) and its own Disabled and
    // Collapsed clear.
    bool IsSelectable(bool visibleCounts) const {
        return (!visibleCounts || GetVisible()) && !GetDisabled() && !GetCollapsed();
    }
    // An optional element shown in the item (owned).
    Element* GetItemContent() const { return content_.Get(); }
    void SetItemContent(Element* content);

protected:
    // The registered name of the only list class the item may live in.
    virtual const WCHAR* ListTypeName() const = 0;
    virtual int WrongParentResult() = 0;

private:
    void LookChanged();

    SuiString text_;
    SuiString iconImageId_;
    ImageReference icon_;
    Length iconTextPadding_ = 4;
    uint32_t state_ = 0;
    SingleChild content_;
};

class DropDownItem : public ItemElement {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();

protected:
    const WCHAR* ListTypeName() const override { return u"DropDown"; }
    int WrongParentResult() override;
};

class ListBoxItem : public ItemElement {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    ListBoxItem();
    static Element* Create();

protected:
    const WCHAR* ListTypeName() const override { return u"ListBox"; }
    int WrongParentResult() override;
};
