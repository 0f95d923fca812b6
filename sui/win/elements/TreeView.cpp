/*
 * Wraps the system tree-view control as an element, and adds two one-pixel separator elements.
 * Each item call goes through SendTree, which sends a message to the native window and answers 0
 * while there is no window, so the getters then yield null, false or 0. The control's
 * notifications come back through OnNativeNotify, which maps them onto the virtual hooks
 * (OnItemDeleted, CanExpand, GetItemImage) and a raised selection event. Items are inserted with
 * callback images, so GetItemImage is asked whenever the control needs an item's icon. The lines
 * measure one pixel thick and paint a band through the middle of their border rect in the
 * effective text colour.
 */
#include "sui/win/elements/TreeView.h"

#include <new>

#include "host/win/user.treeview.h"
#include "sui/win/core/Drawing.h"

SUI_DEFINE_ELEMENT_TYPE(TreeView, HwndControl, u"TreeView")
SUI_DEFINE_ELEMENT_TYPE(HorizontalLine, Element, u"HorizontalLine")
SUI_DEFINE_ELEMENT_TYPE(VerticalLine, Element, u"VerticalLine")

// ---- TreeView ------------------------------------------------------------------------------------

Element* TreeView::Create() { return new (std::nothrow) TreeView; }

// The tree-view window class must be registered before HwndControl creates the native window, so
// registration happens here in the constructor.
TreeView::TreeView() : HwndControl(u"SysTreeView32") {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
}

DWORD TreeView::GetNativeStyle() {
    // Expand buttons and connecting lines, root items included, and the selection stays
    // highlighted when the control loses focus.
    DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    return IsRightToLeft() ? style | TVS_RTLREADING : style;
}

// Unicode format makes the control send the W forms of its notifications (TVN_DELETEITEMW and the
// rest), which are the only codes OnNativeNotify matches.
void TreeView::OnNativeWindowCreated() { SendTree(CCM_SETUNICODEFORMAT, TRUE); }

void TreeView::Arrange(const Rect& rect) {
    HwndControl::Arrange(rect);
    // After a resize, the selected item, or the first root item when nothing is selected, is
    // scrolled back into view; an empty tree scrolls nothing.
    HTREEITEM shown = GetSelectedItem();
    if (!shown) shown = GetRootItem();
    if (shown) EnsureItemVisible(shown);
}

LRESULT TreeView::OnNativeNotify(NMHDR* header, bool& handled) {
    // Set before the switch; codes that are not matched go to the base handler with the same flag,
    // which may change it.
    handled = true;
    switch (header->code) {
        case TVN_DELETEITEMW: {
            auto* change = reinterpret_cast<NMTREEVIEWW*>(header);
            // itemOld carries the handle and the lParam given to InsertItem, so a subclass can
            // release whatever that parameter refers to.
            OnItemDeleted(change->itemOld.hItem, change->itemOld.lParam);
            return 0;
        }
        case TVN_ITEMEXPANDINGW: {
            auto* change = reinterpret_cast<NMTREEVIEWW*>(header);
            // Non-zero keeps the item as it is.
            return CanExpand(change->itemNew.hItem, change->itemNew.lParam, change->itemNew.state, change->action) ? FALSE
                                                                                                                    : TRUE;
        }
        // InsertItem sets I_IMAGECALLBACK only for the two images, so those are the fields that
        // reach GetItemImage; the selected flag tells the two apart.
        case TVN_GETDISPINFOW: {
            auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
            TVITEMW& item = info->item;
            if (item.mask & TVIF_CHILDREN) item.cChildren = 0;
            if (item.mask & TVIF_IMAGE) item.iImage = GetItemImage(item.hItem, item.lParam, false);
            if (item.mask & TVIF_SELECTEDIMAGE) item.iSelectedImage = GetItemImage(item.hItem, item.lParam, true);
            if (item.mask & TVIF_TEXT) item.pszText = nullptr;
            return 0;
        }
        case TVN_SELCHANGEDW:
            // Raised on every selection change, whether the user or SelectItem made it.
            RaiseTreeViewSelectionChanged(this);
            return 0;
        default:
            return HwndControl::OnNativeNotify(header, handled);
    }
}

// Every item method funnels through here, so with no native window each message answers 0.
LRESULT TreeView::SendTree(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND native = GetNativeHwnd();
    return native ? SendMessageW(native, message, wParam, lParam) : 0;
}

HTREEITEM TreeView::NextItem(WPARAM relation, HTREEITEM item) {
    // TVM_GETNEXTITEM returns the found handle in the LRESULT, or null when no item stands in that
    // relation.
    return reinterpret_cast<HTREEITEM>(SendTree(TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM TreeView::GetRootItem() { return NextItem(TVGN_ROOT, nullptr); }
HTREEITEM TreeView::GetParentItem(HTREEITEM item) { return NextItem(TVGN_PARENT, item); }
HTREEITEM TreeView::GetChildItem(HTREEITEM item) { return NextItem(TVGN_CHILD, item); }
HTREEITEM TreeView::GetNextSiblingItem(HTREEITEM item) { return NextItem(TVGN_NEXT, item); }
HTREEITEM TreeView::GetPreviousSiblingItem(HTREEITEM item) { return NextItem(TVGN_PREVIOUS, item); }
HTREEITEM TreeView::GetSelectedItem() { return NextItem(TVGN_CARET, nullptr); }
bool TreeView::ExpandItem(HTREEITEM item) { return SendTree(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item)) != 0; }
bool TreeView::CollapseItem(HTREEITEM item) { return SendTree(TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(item)) != 0; }
bool TreeView::ToggleItem(HTREEITEM item) { return SendTree(TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(item)) != 0; }
bool TreeView::EnsureItemVisible(HTREEITEM item) { return SendTree(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)) != 0; }
bool TreeView::SelectItem(HTREEITEM item) { return SendTree(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) != 0; }

// A null text becomes an empty string. children is stored as given, so a positive value shows an
// expand button before any child exists. The result is the new item's handle, or null on failure
// or without a window.
HTREEITEM TreeView::InsertItem(HTREEITEM parent, HTREEITEM insertAfter, const WCHAR* text, int children, LPARAM parameter) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = insertAfter;
    // Both images are left to the control to request (TVN_GETDISPINFOW); text, parameter and child
    // count are fixed at insertion.
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = const_cast<WCHAR*>(text ? text : u"");
    insert.item.iImage = I_IMAGECALLBACK;
    insert.item.iSelectedImage = I_IMAGECALLBACK;
    insert.item.cChildren = children;
    insert.item.lParam = parameter;
    return reinterpret_cast<HTREEITEM>(SendTree(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

int TreeView::GetItemChildren(HTREEITEM item) {
    TVITEMW read{};
    read.mask = TVIF_HANDLE | TVIF_CHILDREN;
    read.hItem = item;
    // A failed read, such as a stale handle, answers 0 rather than the uninitialised field.
    return SendTree(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)) ? read.cChildren : 0;
}

bool TreeView::SetItemChildren(HTREEITEM item, int children) {
    TVITEMW change{};
    change.mask = TVIF_HANDLE | TVIF_CHILDREN;
    change.hItem = item;
    change.cChildren = children;
    return SendTree(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)) != 0;
}

bool TreeView::IsItemExpandedOnce(HTREEITEM item) {
    TVITEMW read{};
    read.mask = TVIF_HANDLE | TVIF_STATE;
    read.hItem = item;
    // stateMask restricts both the read and, in the setter, the write to this one bit; every other
    // state bit is left alone.
    read.stateMask = TVIS_EXPANDEDONCE;
    return SendTree(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)) && (read.state & TVIS_EXPANDEDONCE);
}

bool TreeView::SetItemExpandedOnce(HTREEITEM item, bool expandedOnce) {
    TVITEMW change{};
    change.mask = TVIF_HANDLE | TVIF_STATE;
    change.hItem = item;
    change.stateMask = TVIS_EXPANDEDONCE;
    change.state = expandedOnce ? TVIS_EXPANDEDONCE : 0;
    return SendTree(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)) != 0;
}

LPARAM TreeView::GetItemParam(HTREEITEM item) {
    // A null handle answers 0 without asking the control.
    if (!item) return 0;
    TVITEMW read{};
    read.mask = TVIF_HANDLE | TVIF_PARAM;
    read.hItem = item;
    return SendTree(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read)) ? read.lParam : 0;
}

bool TreeView::DeleteItem(HTREEITEM item) { return SendTree(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)) != 0; }
// TVI_ROOT deletes every item, and each deletion arrives as TVN_DELETEITEMW, so OnItemDeleted runs
// once per item.
bool TreeView::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
// Answers the image list that was installed before, or 0.
LPARAM TreeView::SetImageList(LPARAM imageList) { return SendTree(TVM_SETIMAGELIST, TVSIL_NORMAL, imageList); }

// ---- Lines ---------------------------------------------------------------------------------------

namespace {

// The colour a line draws in now; transparent when it draws nothing.
Color LineColor(Element& line, int flags) {
    // A hidden or collapsed line answers a transparent colour, which Paint takes as nothing to
    // draw.
    if (!line.IsEffectivelyVisible() || line.IsEffectivelyCollapsed()) return Color{};
    return line.GetEffectiveTextColor((flags & 1) != 0);
}

}  // namespace

Element* HorizontalLine::Create() { return new (std::nothrow) HorizontalLine; }

void HorizontalLine::Measure(Size) {
    // A collapsed line takes its collapsed size from MeasureCollapsed and asks for nothing more.
    if (MeasureCollapsed()) return;
    // Only the one-pixel height is requested; the width comes from filling horizontally, as set in
    // the constructor.
    SetDesiredSize(ConstrainDesiredSize(Size{0, 1}));
}

void HorizontalLine::Paint(HDC dc, const Rect* clip, int flags) {
    Color color = LineColor(*this, flags);
    Rect border = GetBorderRect();
    if (color.IsTransparent() || border.IsEmpty()) return;
    // One pixel row at the vertical midpoint, rounded down: a border from top 10 to bottom 15
    // gives the row 12 to 13.
    Rect band{border.left, (border.top + border.bottom) / 2, border.right, (border.top + border.bottom) / 2 + 1};
    if (band.Intersects(clip)) DrawHorizontalLine(dc, band.left, band.top, band.Width(), color);
}

void HorizontalLine::OnTextColorChanged() {
    Element::OnTextColorChanged();
    // The line is drawn in the text colour, so the whole element must be repainted when that
    // colour changes.
    Invalidate(nullptr);
}

Element* VerticalLine::Create() { return new (std::nothrow) VerticalLine; }

void VerticalLine::Measure(Size) {
    if (MeasureCollapsed()) return;
    // Only the one-pixel width is requested; the height comes from filling vertically, as set in
    // the constructor.
    SetDesiredSize(ConstrainDesiredSize(Size{1, 0}));
}

void VerticalLine::Paint(HDC dc, const Rect* clip, int flags) {
    Color color = LineColor(*this, flags);
    Rect border = GetBorderRect();
    if (color.IsTransparent() || border.IsEmpty()) return;
    // One pixel column at the horizontal midpoint, rounded down: a border from left 4 to right 9
    // gives the column 6 to 7.
    Rect band{(border.left + border.right) / 2, border.top, (border.left + border.right) / 2 + 1, border.bottom};
    if (band.Intersects(clip)) DrawVerticalLine(dc, band.left, band.top, band.Height(), color);
}

void VerticalLine::OnTextColorChanged() {
    Element::OnTextColorChanged();
    // Repaints the whole element so the line picks up the new text colour.
    Invalidate(nullptr);
}
