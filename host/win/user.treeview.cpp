// The "SysTreeView32" window class: an item tree kept as a window property, changed by the tree
// messages, notifying the parent and drawn as indented text, as host/win/user.treeview.h describes.
#include "host/win/user.treeview.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.h"
#include "host/win/gdi.text.h"
#include "host/win/syscolor.h"
#include "host/win/user.edit.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/windows.h"

// Only the structure's size is checked, and dwICC is ignored.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls) {
    return controls && controls->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

namespace hostwin {

namespace {

// The name under which each tree window keeps its TreeState as a window property.
const WCHAR kTreeStateProperty[] = u"SysTreeView32.Control";
// The horizontal step per depth level in pixels, also the width used for the "+"/"-" click area.
constexpr int kTreeIndent = 16;

// Each item owns its children. An HTREEITEM is the raw address of a TreeItem, and parent points
// back up to the owning item or to the root.
struct TreeItem {
    TreeItem* parent = nullptr;
    std::vector<std::unique_ptr<TreeItem>> children;
    std::u16string text;
    LPARAM param = 0;
    UINT state = 0;
    // childrenCount may be I_CHILDRENCALLBACK, and in that case TreeHasChildren asks the parent
    // for it.
    int image = 0, selectedImage = 0, childrenCount = 0;
};

// The state lives from WM_NCCREATE to WM_NCDESTROY. selected always points into the tree or is
// null, and it is never the root.
struct TreeState {
    TreeItem root;  // TVI_ROOT: its children are the top-level items
    TreeItem* selected = nullptr;
    HFONT font = nullptr;
    LPARAM imageList = 0;
    int topRow = 0;  // rows scrolled out at the top
    // The number of items below the root. TreeInsert adds one and TreeDelete recounts.
    int count = 0;
};

TreeState* TreeStateOf(HWND window) { return static_cast<TreeState*>(GetPropW(window, kTreeStateProperty)); }
HTREEITEM TreeHandleOf(TreeItem* item) { return reinterpret_cast<HTREEITEM>(item); }

// Items are found by walking the tree, so a stale or foreign handle is never dereferenced.
bool TreeContains(TreeItem& node, const TreeItem* wanted) {
    for (auto& child : node.children)
        if (child.get() == wanted || TreeContains(*child, wanted)) return true;
    return false;
}

// TVI_ROOT maps to the root. Any other handle is accepted only if a walk of the tree finds it, so
// each lookup costs time in proportion to the tree size.
TreeItem* TreeResolve(TreeState& state, HTREEITEM handle) {
    if (handle == TVI_ROOT) return &state.root;
    auto* item = reinterpret_cast<TreeItem*>(handle);
    return item && TreeContains(state.root, item) ? item : nullptr;
}

// The caller must pass an item that has a parent. If the item is not found among its siblings, 0
// is returned.
size_t TreeIndexInParent(const TreeItem& item) {
    const auto& siblings = item.parent->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == &item) return i;
    return 0;
}

// Fills the header's sender, id and code, then sends it synchronously. The parent's return value
// is passed back, which matters for the vetoable notifications. With no parent, the answer is 0.
LRESULT TreeSendNotify(HWND window, NMHDR& header, UINT code) {
    header.hwndFrom = window;
    header.idFrom = static_cast<UINT_PTR>(GetWindowLongW(window, GWLP_ID));
    header.code = code;
    HWND parent = GetParent(window);
    return parent ? SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

TVITEMW TreeDescribe(TreeItem* item) {
    TVITEMW described{};
    if (!item) return described;
    described.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    described.hItem = TreeHandleOf(item);
    described.state = item->state;
    // All 16 state bits are reported, so the parent sees every state flag.
    described.stateMask = 0xFFFF;
    described.lParam = item->param;
    described.iImage = item->image;
    described.iSelectedImage = item->selectedImage;
    described.cChildren = item->childrenCount;
    return described;
}

// The item's children count, asked of the parent when it is given as a call-back.
bool TreeHasChildren(HWND window, TreeItem& item) {
    if (!item.children.empty()) return true;
    if (item.childrenCount != I_CHILDRENCALLBACK) return item.childrenCount > 0;
    NMTVDISPINFOW info{};
    info.item = TreeDescribe(&item);
    info.item.mask = TVIF_CHILDREN;
    TreeSendNotify(window, info.hdr, TVN_GETDISPINFOW);
    return info.item.cChildren > 0;
}

// The items shown, in order, with their depth.
void TreeVisibleRows(TreeItem& node, int depth, std::vector<std::pair<TreeItem*, int>>& rows) {
    for (auto& child : node.children) {
        rows.emplace_back(child.get(), depth);
        if (child->state & TVIS_EXPANDED) TreeVisibleRows(*child, depth + 1, rows);
    }
}

// The height is the font's tmHeight plus 2, at least 8, or 16 when no device context can be had.
// Example: a 13-pixel font gives 15-pixel rows.
int TreeRowHeight(HWND window, TreeState& state) {
    HDC dc = GetDC(window);
    if (!dc) return 16;
    HGDIOBJ previous = SelectObject(dc, state.font ? state.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return std::max<int>(metrics.tmHeight + 2, 8);
}

// Selecting the root means clearing the selection. Selecting the current item succeeds with no
// notification. A non-zero answer to TVN_SELCHANGINGW vetoes the change before any state is
// touched.
bool TreeSelect(HWND window, TreeState& state, TreeItem* item, UINT action) {
    if (item == &state.root) item = nullptr;
    if (item == state.selected) return true;
    NMTREEVIEWW change{};
    change.action = action;
    change.itemOld = TreeDescribe(state.selected);
    change.itemNew = TreeDescribe(item);
    if (TreeSendNotify(window, change.hdr, TVN_SELCHANGINGW) != 0) return false;
    if (state.selected) state.selected->state &= ~TVIS_SELECTED;
    state.selected = item;
    if (item) item->state |= TVIS_SELECTED;
    // Both items are described again after the flags are moved, so TVN_SELCHANGEDW shows the old
    // item without TVIS_SELECTED and the new one with it.
    change.itemOld = TreeDescribe(change.itemOld.hItem ? reinterpret_cast<TreeItem*>(change.itemOld.hItem) : nullptr);
    change.itemNew = TreeDescribe(item);
    TreeSendNotify(window, change.hdr, TVN_SELCHANGEDW);
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

bool TreeExpand(HWND window, TreeState& state, TreeItem* item, WPARAM action) {
    if (!item || item == &state.root) return false;
    // Only the low two bits of the action are kept, so extra flags above them are ignored.
    action &= 3;
    bool expanded = (item->state & TVIS_EXPANDED) != 0;
    if (action == TVE_TOGGLE) action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    // This refuses a no-op or an unknown action. Expanding an expanded item gives true == true,
    // collapsing a collapsed one gives false == false, and an action of 0 is neither expand nor
    // collapse.
    if ((action == TVE_EXPAND) == expanded || (action != TVE_EXPAND && action != TVE_COLLAPSE)) return false;
    if (action == TVE_EXPAND && !TreeHasChildren(window, *item)) return false;
    NMTREEVIEWW change{};
    change.action = static_cast<UINT>(action);
    change.itemNew = TreeDescribe(item);
    if (TreeSendNotify(window, change.hdr, TVN_ITEMEXPANDINGW) != 0) return false;
    // The parent's handler may have deleted the item, so it is looked up again before its state is
    // written.
    if (!TreeResolve(state, TreeHandleOf(item))) return false;  // deleted while asking
    if (action == TVE_EXPAND)
        item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
        item->state &= ~TVIS_EXPANDED;
    // A collapsed selection moves up to the collapsed item.
    if (action == TVE_COLLAPSE && state.selected && TreeContains(*item, state.selected)) TreeSelect(window, state, item, TVC_UNKNOWN);
    // The item is described again so TVN_ITEMEXPANDEDW carries the new TVIS_EXPANDED bit.
    change.itemNew = TreeDescribe(item);
    TreeSendNotify(window, change.hdr, TVN_ITEMEXPANDEDW);
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

// Works post-order, so children are announced before their parent. The root itself is never
// announced, and the tree is not changed here.
void TreeNotifyDeleted(HWND window, TreeState& state, TreeItem& item) {
    for (auto& child : item.children) TreeNotifyDeleted(window, state, *child);
    if (&item == &state.root) return;
    NMTREEVIEWW change{};
    change.itemOld = TreeDescribe(&item);
    TreeSendNotify(window, change.hdr, TVN_DELETEITEMW);
}

// Counts all descendants of the item, not the item itself. A leaf gives 0.
int TreeCountOf(const TreeItem& item) {
    int n = 0;
    for (const auto& child : item.children) n += 1 + TreeCountOf(*child);
    return n;
}

bool TreeDelete(HWND window, TreeState& state, TreeItem* item) {
    if (!item) return false;
    TreeNotifyDeleted(window, state, *item);
    if (item != &state.root && !TreeResolve(state, TreeHandleOf(item))) return true;  // gone while notifying
    // A selection inside the deleted subtree is dropped without any selection notifications.
    if (state.selected && (state.selected == item || TreeContains(*item, state.selected))) state.selected = nullptr;
    // Deleting the root empties the tree but keeps the root object, which TreeState owns.
    if (item == &state.root) {
        state.root.children.clear();
    } else {
        auto& siblings = item->parent->children;
        siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(TreeIndexInParent(*item)));
    }
    // The whole tree is recounted, because a delete removes a whole subtree and the parent may
    // have changed the tree while being notified.
    state.count = TreeCountOf(state.root);
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

HTREEITEM TreeInsert(HWND window, TreeState& state, const TVINSERTSTRUCTW* insert) {
    if (!insert) return nullptr;
    // A null parent means the root. An unknown parent handle fails the insert, so nothing is
    // inserted.
    TreeItem* parent = insert->hParent ? TreeResolve(state, insert->hParent) : &state.root;
    if (!parent) return nullptr;
    auto made = std::make_unique<TreeItem>();
    made->parent = parent;
    const TVITEMW& item = insert->item;
    if ((item.mask & TVIF_TEXT) && item.pszText) made->text = item.pszText;
    if (item.mask & TVIF_PARAM) made->param = item.lParam;
    if (item.mask & TVIF_IMAGE) made->image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE) made->selectedImage = item.iSelectedImage;
    if (item.mask & TVIF_CHILDREN) made->childrenCount = item.cChildren;
    // Selection cannot be set at insert time; only TreeSelect sets TVIS_SELECTED.
    if (item.mask & TVIF_STATE) made->state = item.state & item.stateMask & ~TVIS_SELECTED;
    auto& siblings = parent->children;
    size_t at = siblings.size();
    // A null, unknown or TVI_LAST handle appends the item. An item given as "after" that sits
    // under a different parent also appends. Example: after the second of three siblings gives
    // index 2.
    if (insert->hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (insert->hInsertAfter != TVI_LAST && insert->hInsertAfter) {
        TreeItem* after = TreeResolve(state, insert->hInsertAfter);
        if (after && after->parent == parent) at = TreeIndexInParent(*after) + 1;
    }
    TreeItem* raw = made.get();
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), std::move(made));
    ++state.count;
    InvalidateRect(window, nullptr, TRUE);
    (void)window;
    return TreeHandleOf(raw);
}

// TVGN_ROOT and TVGN_CARET ignore the handle. Every other relation needs a handle that resolves,
// and the root's handle yields its first child for TVGN_CHILD.
HTREEITEM TreeNext(TreeState& state, WPARAM relation, HTREEITEM handle) {
    if (relation == TVGN_ROOT) return state.root.children.empty() ? nullptr : TreeHandleOf(state.root.children.front().get());
    if (relation == TVGN_CARET) return TreeHandleOf(state.selected);
    TreeItem* item = TreeResolve(state, handle);
    if (!item) return nullptr;
    switch (relation) {
        case TVGN_CHILD: return item->children.empty() ? nullptr : TreeHandleOf(item->children.front().get());
        // A top-level item reports no parent, because the root is not a visible item.
        case TVGN_PARENT: return item->parent && item->parent != &state.root ? TreeHandleOf(item->parent) : nullptr;
        case TVGN_NEXT:
        case TVGN_PREVIOUS: {
            if (!item->parent) return nullptr;
            size_t at = TreeIndexInParent(*item);
            auto& siblings = item->parent->children;
            if (relation == TVGN_NEXT) return at + 1 < siblings.size() ? TreeHandleOf(siblings[at + 1].get()) : nullptr;
            return at > 0 ? TreeHandleOf(siblings[at - 1].get()) : nullptr;
        }
        default: return nullptr;
    }
}

// Closed ancestors are expanded first. If the parent vetoes one of those expansions, the item
// stays hidden and the call returns false.
bool TreeEnsureVisible(HWND window, TreeState& state, TreeItem* item) {
    if (!item || item == &state.root) return false;
    for (TreeItem* up = item->parent; up && up != &state.root; up = up->parent)
        if (!(up->state & TVIS_EXPANDED)) TreeExpand(window, state, up, TVE_EXPAND);
    std::vector<std::pair<TreeItem*, int>> rows;
    TreeVisibleRows(state.root, 0, rows);
    auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.first == item; });
    if (found == rows.end()) return false;
    int row = static_cast<int>(found - rows.begin());
    RECT client{};
    GetClientRect(window, &client);
    // Scrolls the least distance that brings the row into view. Example: 10 rows shown, topRow 0,
    // item at row 15, so topRow becomes 15 - 10 + 1 = 6.
    int shown = std::max(1, static_cast<int>(client.bottom - client.top) / TreeRowHeight(window, state));
    if (row < state.topRow) state.topRow = row;
    if (row >= state.topRow + shown) state.topRow = row - shown + 1;
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

bool TreeGetItem(TreeState& state, TVITEMW* item) {
    TreeItem* found = item ? TreeResolve(state, item->hItem) : nullptr;
    if (!found || found == &state.root) return false;
    if (item->mask & TVIF_PARAM) item->lParam = found->param;
    // A stateMask of 0 is treated as asking for all 16 state bits.
    if (item->mask & TVIF_STATE) item->state = found->state & (item->stateMask ? item->stateMask : 0xFFFF);
    if (item->mask & TVIF_IMAGE) item->iImage = found->image;
    if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = found->selectedImage;
    if (item->mask & TVIF_CHILDREN) item->cChildren = found->childrenCount;
    // Text is truncated to leave room for the terminator. Example: cchTextMax 4 and text "abcdef"
    // give "abc" followed by NUL.
    if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        size_t count = std::min(found->text.size(), static_cast<size_t>(item->cchTextMax) - 1);
        std::copy_n(found->text.begin(), count, item->pszText);
        item->pszText[count] = 0;
    }
    return true;
}

bool TreeSetItem(HWND window, TreeState& state, const TVITEMW* item) {
    TreeItem* found = item ? TreeResolve(state, item->hItem) : nullptr;
    if (!found || found == &state.root) return false;
    if (item->mask & TVIF_PARAM) found->param = item->lParam;
    if (item->mask & TVIF_STATE) {
        // TVIS_SELECTED is removed from the mask, so TVM_SETITEMW cannot move the selection past
        // TreeSelect's notifications.
        UINT mask = item->stateMask & ~TVIS_SELECTED;
        found->state = (found->state & ~mask) | (item->state & mask);
    }
    if (item->mask & TVIF_IMAGE) found->image = item->iImage;
    if (item->mask & TVIF_SELECTEDIMAGE) found->selectedImage = item->iSelectedImage;
    if (item->mask & TVIF_CHILDREN) found->childrenCount = item->cChildren;
    if ((item->mask & TVIF_TEXT) && item->pszText) found->text = item->pszText;
    InvalidateRect(window, nullptr, TRUE);
    return true;
}

// The whole client area is cleared and then the visible rows from topRow down are drawn. Drawing
// stops at the first row that starts below the client bottom.
void PaintTree(HWND window, TreeState& state) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (!dc) return;
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ previous = SelectObject(dc, state.font ? state.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    SetBkMode(dc, TRANSPARENT);
    int height = TreeRowHeight(window, state);
    bool rightToLeft = (GetWindowLongW(window, GWL_STYLE) & TVS_RTLREADING) ||
                       (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    std::vector<std::pair<TreeItem*, int>> rows;
    TreeVisibleRows(state.root, 0, rows);
    for (size_t i = static_cast<size_t>(std::max(0, state.topRow)); i < rows.size(); ++i) {
        int y = (static_cast<int>(i) - state.topRow) * height;
        if (y >= client.bottom) break;
        TreeItem& item = *rows[i].first;
        // TreeHasChildren may send TVN_GETDISPINFOW to the parent while painting.
        std::u16string line = TreeHasChildren(window, item) ? (item.state & TVIS_EXPANDED ? u"- " : u"+ ") : u"  ";
        line += item.text;
        SIZE size{};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
        int indent = 2 + rows[i].second * kTreeIndent;
        // In right-to-left layout, the line is aligned to the right edge, offset by the same
        // indent.
        int x = rightToLeft ? client.right - indent - size.cx : indent;
        bool selected = &item == state.selected;
        if (selected) {
            // The highlight band covers the text's measured width plus one pixel on each side, not
            // the full row.
            RECT band{x - 1, y, x + size.cx + 1, y + height};
            FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        TextOutW(dc, x, y + 1, line.c_str(), static_cast<int>(line.size()));
    }
    SelectObject(dc, previous);
    EndPaint(window, &paint);
}

// The row is topRow plus y divided by the row height. Example: 18-pixel rows, y 40 and topRow 2
// give row 4. A click below the last row does nothing beyond taking focus.
void TreeClick(HWND window, TreeState& state, POINT point) {
    if (GetFocus() != window) SetFocus(window);
    std::vector<std::pair<TreeItem*, int>> rows;
    TreeVisibleRows(state.root, 0, rows);
    int row = state.topRow + point.y / TreeRowHeight(window, state);
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    TreeItem* item = rows[static_cast<size_t>(row)].first;
    int indent = 2 + rows[static_cast<size_t>(row)].second * kTreeIndent;
    // The toggle area runs from the indent to the indent plus 12 pixels and applies only to items
    // with children. Any other click on a row selects it.
    if (point.x >= indent && point.x < indent + kTreeIndent / 2 + 4 && TreeHasChildren(window, *item))
        TreeExpand(window, state, item, TVE_TOGGLE);
    else
        TreeSelect(window, state, item, TVC_BYMOUSE);
}

// With no selection, row is -1, so both Up and Down pick the first row. Up and Down clamp at the
// ends.
void TreeKey(HWND window, TreeState& state, WPARAM key) {
    std::vector<std::pair<TreeItem*, int>> rows;
    TreeVisibleRows(state.root, 0, rows);
    if (rows.empty()) return;
    auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.first == state.selected; });
    int row = at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
    TreeItem* target = nullptr;
    switch (key) {
        case VK_UP: target = rows[static_cast<size_t>(std::max(0, row - 1))].first; break;
        case VK_DOWN: target = rows[static_cast<size_t>(std::min(static_cast<int>(rows.size()) - 1, row + 1))].first; break;
        // Left collapses an expanded selection. Otherwise it moves to the parent, except for a
        // top-level item, where nothing happens.
        case VK_LEFT:
            if (state.selected && (state.selected->state & TVIS_EXPANDED))
                TreeExpand(window, state, state.selected, TVE_COLLAPSE);
            else if (state.selected && state.selected->parent != &state.root)
                target = state.selected->parent;
            break;
        case VK_RIGHT:
            // Right only expands. It sets no target, so nothing is scrolled or reselected.
            if (state.selected) TreeExpand(window, state, state.selected, TVE_EXPAND);
            break;
        default: break;
    }
    if (target) {
        TreeSelect(window, state, target, TVC_BYKEYBOARD);
        TreeEnsureVisible(window, state, target);
    }
}

// The state is created on WM_NCCREATE and freed on WM_NCDESTROY. Messages that arrive with no
// state go to DefWindowProcW.
LRESULT TreeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetPropW(window, kTreeStateProperty, new TreeState);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    TreeState* state = TreeStateOf(window);
    if (message == WM_DESTROY && state) {
        // The parent hears of every item while the control still exists.
        TreeNotifyDeleted(window, *state, state->root);
        // The items are dropped at WM_DESTROY, after the parent has heard of them, so no later
        // message sees them.
        state->root.children.clear();
        state->selected = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        delete static_cast<TreeState*>(RemovePropW(window, kTreeStateProperty));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: PaintTree(window, *state); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_SETFONT:
            state->font = reinterpret_cast<HFONT>(wParam);
            // The low word of lParam is the redraw flag, and 0 keeps the old picture until the
            // next paint.
            if (LOWORD(static_cast<DWORD_PTR>(lParam))) InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: InvalidateRect(window, nullptr, TRUE); return 0;
        case WM_LBUTTONDOWN:
            TreeClick(window, *state, POINT{static_cast<LONG>(GET_X_LPARAM(lParam)), static_cast<LONG>(GET_Y_LPARAM(lParam))});
            return 0;
        case WM_KEYDOWN: TreeKey(window, *state, wParam); return 0;
        case TVM_INSERTITEMW: return reinterpret_cast<LRESULT>(TreeInsert(window, *state, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
        case TVM_DELETEITEM:
            // An lParam of 0 deletes everything. An unknown handle resolves to null, so TreeDelete
            // returns FALSE.
            return TreeDelete(window, *state, lParam ? TreeResolve(*state, reinterpret_cast<HTREEITEM>(lParam)) : &state->root) ? TRUE : FALSE;
        case TVM_EXPAND: return TreeExpand(window, *state, TreeResolve(*state, reinterpret_cast<HTREEITEM>(lParam)), wParam) ? TRUE : FALSE;
        case TVM_GETNEXTITEM: return reinterpret_cast<LRESULT>(TreeNext(*state, wParam, reinterpret_cast<HTREEITEM>(lParam)));
        case TVM_SELECTITEM: {
            // Only TVGN_CARET is supported. An lParam of 0 clears the selection, while a handle
            // that does not resolve fails.
            if (wParam != TVGN_CARET) return FALSE;
            TreeItem* item = lParam ? TreeResolve(*state, reinterpret_cast<HTREEITEM>(lParam)) : nullptr;
            if (lParam && !item) return FALSE;
            if (!TreeSelect(window, *state, item, TVC_UNKNOWN)) return FALSE;
            if (item) TreeEnsureVisible(window, *state, item);
            return TRUE;
        }
        case TVM_ENSUREVISIBLE: return TreeEnsureVisible(window, *state, TreeResolve(*state, reinterpret_cast<HTREEITEM>(lParam))) ? TRUE : FALSE;
        case TVM_GETCOUNT: return state->count;
        case TVM_GETITEMW: return TreeGetItem(*state, reinterpret_cast<TVITEMW*>(lParam)) ? TRUE : FALSE;
        case TVM_SETITEMW: return TreeSetItem(window, *state, reinterpret_cast<const TVITEMW*>(lParam)) ? TRUE : FALSE;
        case TVM_SETIMAGELIST: {
            // Only the normal image list is kept. The previous list is returned, and other list
            // kinds answer 0.
            if (wParam != TVSIL_NORMAL) return 0;
            LPARAM previous = state->imageList;
            state->imageList = lParam;
            return previous;
        }
        case CCM_SETUNICODEFORMAT: return TRUE;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Held per simulated machine, so each machine registers the class once.
struct TreeClassRegistration {
    std::once_flag once;
};

}  // namespace

// CS_GLOBALCLASS makes the class usable from any module. The registration result is not checked.
void EnsureTreeViewClass() {
    auto& registration = sim::Machine::Current().State<TreeClassRegistration>();
    std::call_once(registration.once, [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_GLOBALCLASS | CS_DBLCLKS;
        windowClass.lpfnWndProc = &TreeProcedure;
        windowClass.lpszClassName = u"SysTreeView32";
        RegisterClassExW(&windowClass);
    });
}

}  // namespace hostwin
