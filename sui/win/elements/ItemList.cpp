/*
 * Keeps ItemList's selected index attached to its item: inserting and detaching shift the stored
 * index, and DeleteAll resets it to -1. The searches walk indices through IsSelectable, which asks
 * each item, passing the list's visibleCounts flag.
 */
#include "sui/win/elements/ItemList.h"

#include <algorithm>

#include "sui/core/SuiResult.h"

namespace {

// Only ASCII a to z are folded to upper case; every other character compares as it is.
WCHAR ItemListFoldCase(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 0x20) : c; }

}  // namespace

const WCHAR* ItemList::GetSelectedText() const {
    const ItemElement* item = GetSelected();
    return item ? item->GetText() : u"";
}

bool ItemList::Insert(Element& owner, ItemElement* item, int index) {
    index = std::clamp(index, 0, Count());
    if (items_.Insert(owner, item, index) != kSuiOk) return false;
    // Inserting at or before the selection moves it up; for example, selection 2 and an insert at
    // 1 give 3. A selection of -1 never moves, because the clamped index is at least 0.
    if (selected_ >= index) ++selected_;
    return true;
}

ItemElement* ItemList::Detach(int index) {
    if (!At(index)) return nullptr;
    // Without an event: the selected item is the same one.
    if (selected_ > index) --selected_;
    return items_.Detach(index);
}

void ItemList::DeleteAll() {
    selected_ = -1;
    items_.DeleteAll();
}

bool ItemList::IsSelectable(int index) const {
    const ItemElement* item = At(index);
    return item && item->IsSelectable(visibleCounts_);
}

int ItemList::FindSelectable(int from, int step) const {
    // The walk stops at either end of the list and does not wrap.
    for (int i = from; i >= 0 && i < Count(); i += step)
        if (IsSelectable(i)) return i;
    return -1;
}

int ItemList::FindByFirstLetter(WCHAR c) const {
    const int count = Count();
    const WCHAR wanted = ItemListFoldCase(c);
    const bool hasSelection = selected_ >= 0 && selected_ < count;
    // Example with 5 items and item 3 selected: indices 4, 0, 1 and 2 are checked, and the walk
    // stops on reaching 3. Without a selection, indices 0 to 4 are checked.
    const int start = hasSelection ? selected_ + 1 : 0;
    for (int n = 0; n < count; ++n) {
        const int i = (start + n) % count;
        if (hasSelection && i == selected_) break;
        if (IsSelectable(i) && ItemListFoldCase(At(i)->GetText()[0]) == wanted) return i;
    }
    return -1;
}
