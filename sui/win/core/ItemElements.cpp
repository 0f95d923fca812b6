/*
 * Implements the drop-down and list-box item elements. Markup properties go through a static
 * table, and names outside it go to Element. Measuring, painting, selected state and change
 * notices go to one process-wide ItemListHooks record that list code installs. When an item has a
 * content element, that element is measured, arranged, painted and hit-tested in place of the
 * hooks. Setters that change what the item shows call the lookChanged hook and then ask the parent
 * list for layout.
 */
#include "sui/win/core/ItemElements.h"

#include <new>

#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiResult.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/ElementTypes.h"
#include "sui/win/core/SuiStringSources.h"

SUI_DEFINE_ELEMENT_TYPE(ItemElement, Element, u"ItemElement")
SUI_DEFINE_ELEMENT_TYPE(DropDownItem, ItemElement, u"DropDownItem")
SUI_DEFINE_ELEMENT_TYPE(ListBoxItem, ItemElement, u"ListBoxItem")

namespace {

// A function-local static, so all items share one record. Every pointer is null until
// SetItemListHooks runs, and each use checks its pointer before calling.
ItemListHooks& ItemHooks() {
    static ItemListHooks hooks;
    return hooks;
}

// Built once on first use and shared by all items. The rows tie each markup name to an ItemElement
// setter and getter.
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
    // An item with no parent changes nothing; otherwise the parent list redoes its layout.
    if (Element* list = item.GetParent()) list->InvalidateLayout();
}

}  // namespace

// Copies the whole record, so any hook the caller leaves null stops being called.
void SetItemListHooks(const ItemListHooks& hooks) { ItemHooks() = hooks; }
const ItemListHooks& GetItemListHooks() { return ItemHooks(); }

ItemElement::~ItemElement() = default;

int ItemElement::SetProperty(const WCHAR* name, const WCHAR* value) {
    // The lambda hands the name on to Element's own properties.
    return ItemProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int ItemElement::EnumeratePropertyNames(NameList& names) {
    ItemProperties().Enumerate(names);
    // The item's three names come before Element's in the list.
    return Element::EnumeratePropertyNames(names);
}

bool ItemElement::GetProperty(const WCHAR* name, SuiString& value) {
    return ItemProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

void ItemElement::GetAccessibleName(SuiString& name) {
    // If copying fails, the name is emptied so it is never left partly written.
    if (!name.Assign(text_.c_str())) name.Empty();
}

int ItemElement::GetAccessibleState() {
    int state = Element::GetAccessibleState();
    // The flag is added only when a list has installed isSelected and that hook reports this item.
    if (ItemHooks().isSelected && ItemHooks().isSelected(*this)) state |= 0x2;  // selected
    return state;
}

int ItemElement::SetParent(Element* parent) {
    if (parent) {
        // The type id is looked up by registered name on each call. An id of 0 means that list
        // type is not registered, so every non-null parent is refused. A null parent, which
        // detaches the item, always passes.
        const int listType = LookupElementTypeId(ListTypeName());
        if (listType == 0 || !parent->CastTo(listType)) return WrongParentResult();
    }
    return Element::SetParent(parent);
}

void ItemElement::Measure(Size available) {
    // Returns without measuring when MeasureCollapsed reports true.
    if (MeasureCollapsed()) return;
    if (content_) {
        // The content is measured in the space left after the item's own constraints, and its
        // answer is then clamped by those constraints again.
        content_->Measure(ConstrainAvailableSize(available));
        SetDesiredSize(ConstrainDesiredSize(content_->GetDesiredSize()));
        return;
    }
    // Without content or a measure hook, the item asks for a zero size, which ConstrainDesiredSize
    // can still raise.
    if (ItemHooks().measure)
        ItemHooks().measure(*this, available);
    else
        SetDesiredSize(ConstrainDesiredSize(Size{}));
}

void ItemElement::Arrange(const Rect& rect) {
    SetBounds(rect);
    // The content fills the item's border rect, not its whole bounds.
    if (content_) content_->Arrange(GetBorderRect());
}

void ItemElement::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed() || !GetBounds().Intersects(clip)) return;
    if (content_)
        content_->Paint(dc, clip, flags);
    else if (ItemHooks().paint)
        ItemHooks().paint(*this, dc, clip, flags);
}

Element* ItemElement::HitTest(POINT point) {
    // The base test decides whether the point is in the item at all. Content is asked only then,
    // and the item itself is the answer when the content misses.
    Element* hit = Element::HitTest(point);
    if (!hit) return nullptr;
    if (content_)
        if (Element* inner = content_->HitTest(point)) return inner;
    return hit;
}

int ItemElement::AddChild(Element* child) {
    // The owning list is invalidated only when a non-null child was accepted.
    const int result = content_.Set(*this, child);
    if (result == kSuiOk && child) InvalidateOwner(*this);
    return result;
}

Element* ItemElement::RemoveChild(int index) {
    Element* child = content_.Detach(index);
    if (child) InvalidateOwner(*this);
    return child;
}

int ItemElement::SetTextContent(const WCHAR* text) {
    // Whitespace-only text content is ignored and reports success, so the existing text stays.
    if (IsNullOrWhitespace(text)) return kSuiOk;
    return SetText(text);
}

void ItemElement::OnHostWindowChanged() {
    content_.SetHostWindow(GetHostHwnd());
}

void ItemElement::UpdateEffectiveVisibility(bool visible) {
    Element::UpdateEffectiveVisibility(visible);
    // Runs after the base update, and calls the hook only while the item's own Visible is cleared.
    // The disabled and collapsed overrides below follow the same pattern.
    if (!GetVisible() && ItemHooks().stateChanged) ItemHooks().stateChanged(*this);
}

void ItemElement::UpdateEffectiveDisabled(bool disabled) {
    Element::UpdateEffectiveDisabled(disabled);
    if (GetDisabled() && ItemHooks().stateChanged) ItemHooks().stateChanged(*this);
}

void ItemElement::UpdateEffectiveCollapsed(bool collapsed) {
    Element::UpdateEffectiveCollapsed(collapsed);
    if (GetCollapsed() && ItemHooks().stateChanged) ItemHooks().stateChanged(*this);
}

void ItemElement::UpdateEffectiveRightToLeft(bool rightToLeft) {
    Element::UpdateEffectiveRightToLeft(rightToLeft);
    // Direction, font and text colour changes all end in LookChanged, so the list can redraw or
    // close its pop-up.
    LookChanged();
}

void ItemElement::OnFontChanged() {
    Element::OnFontChanged();
    LookChanged();
}

void ItemElement::OnTextColorChanged() {
    Element::OnTextColorChanged();
    LookChanged();
}

void ItemElement::LookChanged() {
    if (ItemHooks().lookChanged) ItemHooks().lookChanged(*this);
}

int ItemElement::SetText(const WCHAR* text) {
    // Null counts as empty. Unchanged text returns at once, so no hook runs and no layout is
    // requested.
    if (text_.Equals(text ? text : u"")) return kSuiOk;
    if (!text_.Assign(text ? text : u"")) return kSuiOutOfMemory;
    LookChanged();
    InvalidateOwner(*this);
    return kSuiOk;
}

int ItemElement::SetTextFromResource(UINT id) {
    SuiString loaded;
    // The loaded text goes through SetText, so the same no-change and notice rules apply.
    LoadString(loaded, id);
    return SetText(loaded.c_str());
}

int ItemElement::SetIconImageId(const WCHAR* id) {
    if (iconImageId_.Equals(id ? id : u"")) return kSuiOk;
    // A failure either storing the id or setting the image reference is reported as out of memory.
    if (!iconImageId_.Assign(id ? id : u"") || !icon_.Set(iconImageId_.c_str())) return kSuiOutOfMemory;
    LookChanged();
    InvalidateOwner(*this);
    return kSuiOk;
}

BitmapRef* ItemElement::GetIconImage() {
    // An empty id gives no icon without resolving anything. A resolved bitmap without a handle
    // also counts as none.
    if (iconImageId_.IsEmpty()) return nullptr;
    BitmapRef* bitmap = icon_.Resolve(this);
    return bitmap && bitmap->GetHandle() ? bitmap : nullptr;
}

int ItemElement::SetIconTextPadding(Length padding) {
    if (iconTextPadding_ == padding) return kSuiOk;
    iconTextPadding_ = padding;
    LookChanged();
    InvalidateOwner(*this);
    return kSuiOk;
}

// Unlike AddChild, this does not ask the owning list for layout.
void ItemElement::SetItemContent(Element* content) { content_.Replace(content); }

Element* DropDownItem::Create() { return new (std::nothrow) DropDownItem; }

int DropDownItem::WrongParentResult() {
    static int code = 0;
    // The function-local code starts at 0 and is handed by reference to RegisteredSuiResultMessage
    // together with the message.
    return RegisteredSuiResultMessage(code, u"'DropDownItem' elements can only be children of 'DropDown' elements.");
}

// Items keep the framework's paddings of 2 around their rows.
ListBoxItem::ListBoxItem() {
    SetPaddingLeft(2);
    SetPaddingTop(2);
    SetPaddingRight(2);
    SetPaddingBottom(2);
}

Element* ListBoxItem::Create() { return new (std::nothrow) ListBoxItem; }

int ListBoxItem::WrongParentResult() {
    static int code = 0;
    return RegisteredSuiResultMessage(code, u"'ListBoxItem' elements can only be children of 'ListBox' elements.");
}
