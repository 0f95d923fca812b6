#pragma once
// The items of a list element (ListBox, DropDown) and its selection: the items in order, owned by
// the list element, parented to it and given its host window; the selected index, which stays with
// its item as others are inserted or removed; and the searches the keys need (the next selectable
// item, the next item whose text starts with a typed letter). What a selection change raises and
// repaints is the list element's own.
#include <optional>

#include "sui/win/core/ChildList.h"
#include "sui/win/core/ItemElements.h"

class ItemList {
public:
    // `visibleCounts`: an item whose own Visible is false cannot be selected (drop-downs).
    explicit ItemList(bool visibleCounts) : visibleCounts_(visibleCounts) {}
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    ~ItemList() { DeleteAll(); }

    int Count() const { return items_.Count(); }
    // Null for an index out of range.
    ItemElement* At(int index) const { return items_.At(index); }
    int IndexOf(const Element* item) const { return items_.IndexOf(item); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // Parents the item to `owner`, gives it the owner's host window and inserts it at `index`
    // (clamped to the end); the selection stays with its item. False, with the item detached again,
    // when the item refuses the owner or the list cannot grow.
    bool Insert(Element& owner, ItemElement* item, int index);
    // Takes the item at a valid index out (not deleted), detached from the owner; a selection
    // after it moves down with its item. The caller clears a selection of the item itself first.
    ItemElement* Detach(int index);
    void SetHostWindow(HWND host) { items_.SetHostWindow(host); }
    void DeleteAll();

    int GetSelectedIndex() const { return selected_; }
    // The selected item, null when nothing (or an index no longer valid) is selected.
    ItemElement* GetSelected() const { return At(selected_); }
    // The selected item's text, empty without a selection.
    const WCHAR* GetSelectedText() const;
    // Stores the index as it is; the list element checks it and announces the change.
    void SetSelectedIndex(int index) { selected_ = index; }
    // The index that selecting `item` selects: -1 for none (clearing the selection), nothing for
    // an item of another list (which changes nothing).
    std::optional<int> SelectionIndexOf(const Element* item) const {
        const int index = IndexOf(item);
        if (item && index < 0) return std::nullopt;
        return index;
    }

    bool IsSelectable(int index) const;
    // The nearest selectable index from `from` on in `step` direction; -1 when none.
    int FindSelectable(int from, int step) const;
    // Where Home (the first selectable item) or End (`last`: the last one) goes; -1 when none.
    int FindEnd(bool last) const { return last ? FindSelectable(Count() - 1, -1) : FindSelectable(0, 1); }
    // Type-ahead: the first selectable item after the selection (wrapping round, stopping before
    // the selection) whose text starts with `c`, letters compared without case; -1 when none.
    int FindByFirstLetter(WCHAR c) const;

private:
    ChildList<ItemElement> items_;
    int selected_ = -1;
    bool visibleCounts_;
};
