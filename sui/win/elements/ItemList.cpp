#include "sui/win/elements/ItemList.h"

#include <algorithm>
#include <new>

#include "sui/core/SuiResult.h"

namespace {

WCHAR ItemListFoldCase(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 0x20) : c; }

}  // namespace

ItemElement* ItemList::At(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)] : nullptr;
}

int ItemList::IndexOf(const Element* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == item) return static_cast<int>(i);
    return -1;
}

const WCHAR* ItemList::GetSelectedText() const {
    const ItemElement* item = GetSelected();
    return item ? item->GetText() : u"";
}

bool ItemList::Insert(Element& owner, ItemElement* item, int index) {
    if (item->SetParent(&owner) != kSuiOk) return false;
    item->SetHostWindow(owner.GetHostHwnd());
    index = std::clamp(index, 0, Count());
    try {
        items_.insert(items_.begin() + index, item);
    } catch (const std::bad_alloc&) {
        item->SetHostWindow(nullptr);
        item->SetParent(nullptr);
        return false;
    }
    if (selected_ >= index) ++selected_;
    return true;
}

ItemElement* ItemList::Detach(int index) {
    ItemElement* item = At(index);
    if (!item) return nullptr;
    items_.erase(items_.begin() + index);
    // Without an event: the selected item is the same one.
    if (selected_ > index) --selected_;
    item->SetHostWindow(nullptr);
    item->SetParent(nullptr);
    return item;
}

void ItemList::SetHostWindow(HWND host) {
    for (ItemElement* item : items_) item->SetHostWindow(host);
}

void ItemList::DeleteAll() {
    std::vector<ItemElement*> items;
    items.swap(items_);
    selected_ = -1;
    for (ItemElement* item : items) delete item;
}

bool ItemList::IsSelectable(int index) const {
    const ItemElement* item = At(index);
    return item && item->IsSelectable(visibleCounts_);
}

int ItemList::FindSelectable(int from, int step) const {
    for (int i = from; i >= 0 && i < Count(); i += step)
        if (IsSelectable(i)) return i;
    return -1;
}

int ItemList::FindByFirstLetter(WCHAR c) const {
    const int count = Count();
    const WCHAR wanted = ItemListFoldCase(c);
    const bool hasSelection = selected_ >= 0 && selected_ < count;
    const int start = hasSelection ? selected_ + 1 : 0;
    for (int n = 0; n < count; ++n) {
        const int i = (start + n) % count;
        if (hasSelection && i == selected_) break;
        if (IsSelectable(i) && ItemListFoldCase(items_[static_cast<size_t>(i)]->GetText()[0]) == wanted) return i;
    }
    return -1;
}
