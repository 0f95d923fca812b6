#pragma once
// The "SysTreeView32" window class of the Windows stand-in (the common controls' tree view),
// registered in every process from its start; InitCommonControlsEx answers TRUE.
//
// Kept from the platform, as callers use it: an item tree under TVI_ROOT (TVM_INSERTITEMW after
// TVI_FIRST, TVI_LAST or a sibling; text, parameter, images, children count and state),
// TVM_GETNEXTITEM (TVGN_ROOT, TVGN_NEXT, TVGN_PREVIOUS, TVGN_PARENT, TVGN_CHILD, TVGN_CARET),
// TVM_GETITEMW / TVM_SETITEMW, TVM_GETCOUNT, TVM_EXPAND (TVE_COLLAPSE, TVE_EXPAND, TVE_TOGGLE) asking
// the parent first with TVN_ITEMEXPANDINGW (a non-zero answer keeps the item as it is) and
// setting TVIS_EXPANDEDONCE, TVM_SELECTITEM (TVGN_CARET) with TVN_SELCHANGINGW and TVN_SELCHANGEDW,
// TVM_DELETEITEM (an item with its subtree, or everything for TVI_ROOT) with TVN_DELETEITEMW for
// each item, children first, TVM_ENSUREVISIBLE (expands the ancestors and scrolls the item into
// view), TVM_SETIMAGELIST (kept, not drawn), CCM_SETUNICODEFORMAT. Image and children counts given
// as I_IMAGECALLBACK / I_CHILDRENCALLBACK are asked of the parent with TVN_GETDISPINFOW.
// Notifications go to the parent as WM_NOTIFY with an NMTREEVIEWW (NMTVDISPINFOW for the display
// information), wParam the control id.
// Drawn as indented text lines ("+" or "-" before an item with children), the selected item
// highlighted; a click selects an item (on its "+"/"-" toggles it), the arrow keys move the
// selection, Left collapses and Right expands.
// Not kept: images, lines, check boxes, editing labels, dragging, tooltips, sorting, scroll bars.
#include "host/win/types.h"

using HTREEITEM = struct TREEITEM__*;

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls);

#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE)))

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_RTLREADING = 0x0040;

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_CHILDRENCALLBACK = -1;

struct TVITEMW {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};

struct TVINSERTSTRUCTW {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEMW item;
};

struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};

struct NMTVDISPINFOW {
    NMHDR hdr;
    TVITEMW item;
};

constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
constexpr UINT TVM_EXPAND = TV_FIRST + 2;
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
constexpr UINT TVM_INSERTITEMW = TV_FIRST + 50;
constexpr UINT TVM_GETITEMW = TV_FIRST + 62;
constexpr UINT TVM_SETITEMW = TV_FIRST + 63;
constexpr UINT CCM_SETUNICODEFORMAT = 0x2005;

constexpr WPARAM TVGN_ROOT = 0x0000;
constexpr WPARAM TVGN_NEXT = 0x0001;
constexpr WPARAM TVGN_PREVIOUS = 0x0002;
constexpr WPARAM TVGN_PARENT = 0x0003;
constexpr WPARAM TVGN_CHILD = 0x0004;
constexpr WPARAM TVGN_CARET = 0x0009;
constexpr WPARAM TVE_COLLAPSE = 0x0001;
constexpr WPARAM TVE_EXPAND = 0x0002;
constexpr WPARAM TVE_TOGGLE = 0x0003;
constexpr WPARAM TVSIL_NORMAL = 0;

constexpr UINT TVN_FIRST = static_cast<UINT>(-400);
constexpr UINT TVN_SELCHANGINGW = TVN_FIRST - 50;
constexpr UINT TVN_SELCHANGEDW = TVN_FIRST - 51;
constexpr UINT TVN_GETDISPINFOW = TVN_FIRST - 52;
constexpr UINT TVN_ITEMEXPANDINGW = TVN_FIRST - 54;
constexpr UINT TVN_ITEMEXPANDEDW = TVN_FIRST - 55;
constexpr UINT TVN_DELETEITEMW = TVN_FIRST - 58;
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

namespace hostwin {

// Registers "SysTreeView32" on first use of the machine's windows.
void EnsureTreeViewClass();

}  // namespace hostwin
