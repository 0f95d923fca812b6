#pragma once
// A native tree-view control ("SysTreeView32") with a thin notification layer: deleted items,
// expansion that a subclass may refuse (CanExpand), images supplied on request (GetItemImage) and
// OnTreeViewSelectionChanged raised up the tree. The item operations drive the control directly and
// answer 0 or do nothing without one.
#include "sui/win/elements/HwndControl.h"

class TreeView : public HwndControl {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    TreeView();

    DWORD GetNativeStyle() override;
    void OnNativeWindowCreated() override;
    void Arrange(const Rect& rect) override;
    LRESULT OnNativeNotify(NMHDR* header, bool& handled) override;

    // ---- What subclasses change ----
    virtual void OnItemDeleted(HTREEITEM, LPARAM) {}
    virtual bool CanExpand(HTREEITEM, LPARAM, UINT, UINT) { return true; }
    virtual int GetItemImage(HTREEITEM, LPARAM, bool) { return 0; }

    // ---- Items ----
    HTREEITEM GetRootItem();
    HTREEITEM GetParentItem(HTREEITEM item);
    HTREEITEM GetChildItem(HTREEITEM item);
    HTREEITEM GetNextSiblingItem(HTREEITEM item);
    HTREEITEM GetPreviousSiblingItem(HTREEITEM item);
    HTREEITEM GetSelectedItem();
    bool ExpandItem(HTREEITEM item);
    bool CollapseItem(HTREEITEM item);
    bool ToggleItem(HTREEITEM item);
    bool EnsureItemVisible(HTREEITEM item);
    bool SelectItem(HTREEITEM item);
    HTREEITEM InsertItem(HTREEITEM parent, HTREEITEM insertAfter, const WCHAR* text, int children, LPARAM parameter);
    int GetItemChildren(HTREEITEM item);
    bool SetItemChildren(HTREEITEM item, int children);
    bool IsItemExpandedOnce(HTREEITEM item);
    bool SetItemExpandedOnce(HTREEITEM item, bool expandedOnce);
    LPARAM GetItemParam(HTREEITEM item);
    bool DeleteItem(HTREEITEM item);
    bool DeleteAllItems();
    LPARAM SetImageList(LPARAM imageList);

private:
    LRESULT SendTree(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    HTREEITEM NextItem(WPARAM relation, HTREEITEM item);
};

// A one-pixel separator across the width (HorizontalLine) or down the height (VerticalLine) of
// its row or column, in the effective text colour; it fills that direction.
class HorizontalLine : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    HorizontalLine() { SetFillHorizontal(true); }
    void Measure(Size available) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void OnTextColorChanged() override;
};

class VerticalLine : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    VerticalLine() { SetFillVertical(true); }
    void Measure(Size available) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void OnTextColorChanged() override;
};
