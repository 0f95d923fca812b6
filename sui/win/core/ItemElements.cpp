#include "sui/win/core/ItemElements.h"

#include <new>

SUI_DEFINE_ELEMENT_TYPE(ItemElement, Element, u"ItemElement")
SUI_DEFINE_ELEMENT_TYPE(DropDownItem, ItemElement, u"DropDownItem")
SUI_DEFINE_ELEMENT_TYPE(ListBoxItem, ItemElement, u"ListBoxItem")

namespace {

const PropertyTable<ItemElement>& ItemProperties() {
    using I = ItemElement;
    static const PropertyRow<ItemElement> rows[] = {
        Property<TextValue, I, &I::SetText, &I::GetText>(u"Text"),
        Property<TextValue, I, &I::SetIconImageId, &I::GetIconImageId>(u"IconImageId"),
        Property<LengthValue, I, &I::SetIconTextPadding, &I::GetIconTextPadding>(u"IconTextPadding"),
    };
    static const PropertyTable<ItemElement> table(rows);
    return table;
}

// The list the item belongs to lays its items out.
void InvalidateOwner(Element& item) {
    if (Element* list = item.GetParent()) list->InvalidateLayout();
}

}  // namespace

ItemElement::~ItemElement() { delete content_; }

int ItemElement::SetProperty(const WCHAR* name, const WCHAR* value) {
    return ItemProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int ItemElement::EnumeratePropertyNames(NameList& names) {
    ItemProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool ItemElement::GetProperty(const WCHAR* name, SuiString& value) {
    return ItemProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

int ItemElement::SetText(const WCHAR* text) {
    if (text_.Equals(text)) return kSuiOk;
    if (!text_.Assign(text)) return kSuiOutOfMemory;
    InvalidateOwner(*this);
    return kSuiOk;
}

int ItemElement::SetIconImageId(const WCHAR* id) {
    if (iconImageId_.Equals(id)) return kSuiOk;
    if (!iconImageId_.Assign(id)) return kSuiOutOfMemory;
    InvalidateOwner(*this);
    return kSuiOk;
}

int ItemElement::SetIconTextPadding(Length padding) {
    if (iconTextPadding_ == padding) return kSuiOk;
    iconTextPadding_ = padding;
    InvalidateOwner(*this);
    return kSuiOk;
}

void ItemElement::SetItemContent(Element* content) {
    if (content == content_) return;
    delete content_;
    content_ = content;
}

Element* DropDownItem::Create() { return new (std::nothrow) DropDownItem; }

ListBoxItem::ListBoxItem() {
    SetPaddingLeft(2);
    SetPaddingTop(2);
    SetPaddingRight(2);
    SetPaddingBottom(2);
}

Element* ListBoxItem::Create() { return new (std::nothrow) ListBoxItem; }
