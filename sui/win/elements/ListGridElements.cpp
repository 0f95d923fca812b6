/*
 * Registers each list and grid element type by name with its creation function, then installs the
 * hooks the core's item elements call and the text targets the by-Id text operations use. The item
 * hooks send measuring and painting to the shared list-item drawing functions, and send state,
 * look and selection questions to the DropDown or ListBox that holds the item, found through the
 * item's parent and the item's own type. RegisterListGridElements returns false if any one
 * registration failed.
 */
#include "sui/win/elements/ListGridElements.h"

#include "sui/win/core/ElementTypes.h"
#include "sui/win/core/ItemElements.h"
#include "sui/win/core/Seams.h"
#include "sui/win/elements/DropDown.h"
#include "sui/win/elements/GridPanels.h"
#include "sui/win/elements/ItemDrawing.h"
#include "sui/win/elements/ListBox.h"
#include "sui/win/elements/ScrollBars.h"
#include "sui/win/elements/ScrollPanel.h"
#include "sui/win/elements/Sliders.h"

namespace {

// Every type here is registered with the fourth argument false; T must supply StaticTypeId and
// Create.
template <class T>
bool RegisterListGridType(const WCHAR* name) {
    return RegisterElementType(name, T::StaticTypeId(), &T::Create, false);
}

// An owner is found only when the item is a DropDownItem and its parent is a DropDown; an item
// with no parent, or of the other item type, gives null.
DropDown* OwningDropDown(ItemElement& item) {
    Element* parent = item.GetParent();
    return parent && item.As<DropDownItem>() ? parent->As<DropDown>() : nullptr;
}

ListBox* OwningListBox(ItemElement& item) {
    Element* parent = item.GetParent();
    return parent && item.As<ListBoxItem>() ? parent->As<ListBox>() : nullptr;
}

void InstallItemHooks() {
    ItemListHooks hooks;
    hooks.measure = &MeasureListItem;
    hooks.paint = &PaintListItem;
    // An item held by neither kind of list is ignored.
    hooks.stateChanged = [](ItemElement& item) {
        if (DropDown* dropDown = OwningDropDown(item)) dropDown->OnItemStateChanged(item.As<DropDownItem>());
        if (ListBox* list = OwningListBox(item)) list->OnItemStateChanged(item.As<ListBoxItem>());
    };
    // Only a DropDown reacts to look changes; for a ListBox item this hook does nothing.
    hooks.lookChanged = [](ItemElement& item) {
        if (DropDown* dropDown = OwningDropDown(item)) dropDown->OnItemLookChanged(item.As<DropDownItem>());
    };
    // Selection is decided by comparing the item's address with the owner's selected item; an item
    // with no owning list reports unselected.
    hooks.isSelected = [](ItemElement& item) {
        if (DropDown* dropDown = OwningDropDown(item)) return dropDown->GetSelectedItem() == &item;
        if (ListBox* list = OwningListBox(item)) return list->GetSelectedItem() == &item;
        return false;
    };
    SetItemListHooks(hooks);
}

template <class T>
void InstallItemTextTarget(TextTargetSlot slot) {
    TextTarget target;
    target.typeId = &T::StaticTypeId;
    // Each lambda calls through As<T>() directly; typeId records which element type they serve.
    target.setText = [](Element* element, const WCHAR* value) { return element->As<T>()->SetText(value); };
    target.setTextFromResource = [](Element* element, UINT id) { return element->As<T>()->SetTextFromResource(id); };
    target.getText = [](Element* element) { return element->As<T>()->GetText(); };
    SetTextTarget(slot, target);
}

}  // namespace

bool RegisterListGridElements() {
    // The &= chain still attempts every later type after a failure, and ok ends false if any one
    // failed.
    bool ok = true;
    ok &= RegisterListGridType<HorizontalScrollBar>(u"HorizontalScrollBar");
    ok &= RegisterListGridType<VerticalScrollBar>(u"VerticalScrollBar");
    ok &= RegisterListGridType<ScrollPanel>(u"ScrollPanel");
    ok &= RegisterListGridType<GridPanel>(u"GridPanel");
    ok &= RegisterListGridType<ColumnGridPanel>(u"ColumnGridPanel");
    ok &= RegisterListGridType<Column>(u"Column");
    ok &= RegisterListGridType<RowGridPanel>(u"RowGridPanel");
    ok &= RegisterListGridType<Row>(u"Row");
    ok &= RegisterListGridType<ListBox>(u"ListBox");
    ok &= RegisterListGridType<DropDown>(u"DropDown");
    ok &= RegisterListGridType<HorizontalSlider>(u"HorizontalSlider");
    ok &= RegisterListGridType<VerticalSlider>(u"VerticalSlider");
    // The hooks and text targets are installed whether or not the registrations succeeded.
    InstallItemHooks();
    InstallItemTextTarget<DropDownItem>(TextTargetSlot::DropDownItem);
    InstallItemTextTarget<ListBoxItem>(TextTargetSlot::ListBoxItem);
    return ok;
}
