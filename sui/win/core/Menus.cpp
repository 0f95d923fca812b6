/*
 * Wraps the Win32 menu API. MenuHandle owns one HMENU and destroys it whenever it is replaced or
 * dropped. The free functions accept a null menu and return false, 0, an empty text or null
 * without calling Win32. Items are addressed by command id or by position through the byPosition
 * flag. Info builds the MENUITEMINFOW record the item calls share. RemoveRedundantSeparators
 * tidies separators in a menu and all its submenus.
 */
#include "sui/win/core/Menus.h"

#include <utility>

#include "host/win/resources.h"
#include "sui/win/core/SuiRuntime.h"

namespace {

// For GetMenuState, EnableMenuItem, CheckMenuItem and DeleteMenu; the MENUITEMINFOW calls take the
// bool directly.
UINT ByFlag(bool byPosition) { return byPosition ? MF_BYPOSITION : MF_BYCOMMAND; }

MENUITEMINFOW Info(UINT mask) {
    MENUITEMINFOW info{};
    // Win32 rejects the record unless cbSize matches; fMask chooses which fields are read or
    // written.
    info.cbSize = sizeof info;
    info.fMask = mask;
    return info;
}

bool IsSeparatorAt(HMENU menu, int position) {
    MENUITEMINFOW info = Info(MIIM_FTYPE);
    return GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info) && (info.fType & MFT_SEPARATOR);
}

}  // namespace

bool MenuHandle::CreatePopup() {
    // Any menu already owned is destroyed first, and menu_ stays null when creation fails.
    Destroy();
    menu_ = CreatePopupMenu();
    return menu_ != nullptr;
}

bool MenuHandle::LoadFromModule(HMODULE module, const WCHAR* name) {
    Destroy();
    if (!name) return false;
    // Looks up the menu resource in the UI language. Each step runs only if the one before it
    // succeeded.
    HRSRC resource = FindResourceExW(module, RT_MENU, name, SuiGetUiLanguage());
    HGLOBAL data = resource ? LoadResource(module, resource) : nullptr;
    const void* menuTemplate = data ? LockResource(data) : nullptr;
    if (menuTemplate) menu_ = LoadMenuIndirectW(menuTemplate);
    return menu_ != nullptr;
}

void MenuHandle::Attach(HMENU menu) {
    // Without this check, attaching the handle already owned would destroy it.
    if (menu == menu_) return;
    Destroy();
    menu_ = menu;
}

// The caller takes over the menu, and this object no longer destroys it.
HMENU MenuHandle::Detach() { return std::exchange(menu_, nullptr); }

void MenuHandle::Destroy() {
    if (menu_) DestroyMenu(menu_);
    menu_ = nullptr;
}

int GetMenuItemCountSafe(HMENU menu) { return menu ? GetMenuItemCount(menu) : 0; }

// -1 matches what GetMenuItemID itself returns for an item that opens a submenu or does not exist.
UINT GetMenuItemIdSafe(HMENU menu, int position) { return menu ? GetMenuItemID(menu, position) : static_cast<UINT>(-1); }

bool GetMenuItemText(HMENU menu, UINT item, bool byPosition, SuiString& text) {
    text.Empty();
    if (!menu) return true;
    MENUITEMINFOW info = Info(MIIM_STRING);
    // The first call has no buffer, so cch returns the text length without the terminator. For
    // example, text Open gives cch 4, the buffer holds 4 characters, and the second call passes
    // cch 5.
    if (!GetMenuItemInfoW(menu, item, byPosition, &info)) return false;
    int length = static_cast<int>(info.cch);
    SuiString::BufferWriter writer(text, length);
    if (!writer.ok()) return false;
    if (length == 0) return true;
    info.dwTypeData = writer.Buffer();
    info.cch = static_cast<UINT>(length) + 1;
    if (!GetMenuItemInfoW(menu, item, byPosition, &info)) {
        // On failure the text is left empty rather than partly filled.
        writer.SetLength(0);
        return false;
    }
    // After the copy, cch holds the number of characters copied, not counting the terminator.
    writer.SetLength(static_cast<int>(info.cch));
    return true;
}

bool SetMenuItemText(HMENU menu, UINT item, bool byPosition, const WCHAR* text) {
    if (!menu) return false;
    MENUITEMINFOW info = Info(MIIM_STRING);
    info.dwTypeData = const_cast<WCHAR*>(text ? text : u"");
    return SetMenuItemInfoW(menu, item, byPosition, &info);
}

bool IsMenuItemEnabled(HMENU menu, UINT item, bool byPosition) {
    if (!menu) return false;
    UINT state = GetMenuState(menu, item, ByFlag(byPosition));
    // GetMenuState returns -1 for a missing item, which counts as not enabled.
    return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

bool EnableMenuItemEx(HMENU menu, UINT item, bool byPosition, bool enable) {
    // EnableMenuItem returns the previous state, or -1 when the item does not exist; disabling
    // uses MF_GRAYED.
    return menu && EnableMenuItem(menu, item, ByFlag(byPosition) | (enable ? MF_ENABLED : MF_GRAYED)) != static_cast<DWORD>(-1);
}

bool IsMenuItemChecked(HMENU menu, UINT item, bool byPosition) {
    if (!menu) return false;
    UINT state = GetMenuState(menu, item, ByFlag(byPosition));
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED);
}

bool CheckMenuItemEx(HMENU menu, UINT item, bool byPosition, bool check) {
    return menu && CheckMenuItem(menu, item, ByFlag(byPosition) | (check ? MF_CHECKED : MF_UNCHECKED)) != static_cast<DWORD>(-1);
}

ULONG_PTR GetMenuItemData(HMENU menu, UINT item, bool byPosition) {
    MENUITEMINFOW info = Info(MIIM_DATA);
    // A missing item and stored data of 0 both return 0.
    return menu && GetMenuItemInfoW(menu, item, byPosition, &info) ? info.dwItemData : 0;
}

bool SetMenuItemData(HMENU menu, UINT item, bool byPosition, ULONG_PTR data) {
    MENUITEMINFOW info = Info(MIIM_DATA);
    info.dwItemData = data;
    return menu && SetMenuItemInfoW(menu, item, byPosition, &info);
}

HMENU GetMenuItemSubMenu(HMENU menu, UINT item, bool byPosition) {
    MENUITEMINFOW info = Info(MIIM_SUBMENU);
    return menu && GetMenuItemInfoW(menu, item, byPosition, &info) ? info.hSubMenu : nullptr;
}

bool SetMenuItemSubMenu(HMENU menu, UINT item, bool byPosition, HMENU subMenu) {
    MENUITEMINFOW info = Info(MIIM_SUBMENU);
    info.hSubMenu = subMenu;
    return menu && SetMenuItemInfoW(menu, item, byPosition, &info);
}

bool InsertMenuTextItem(HMENU menu, UINT position, UINT id, const WCHAR* text, bool enabled, bool checked) {
    if (!menu) return false;
    MENUITEMINFOW info = Info(MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING);
    info.fType = MFT_STRING;
    info.fState = (enabled ? MFS_ENABLED : MFS_GRAYED) | (checked ? MFS_CHECKED : 0);
    info.wID = id;
    info.dwTypeData = const_cast<WCHAR*>(text ? text : u"");
    // TRUE makes position an index; an index equal to the count appends.
    return InsertMenuItemW(menu, position, TRUE, &info);
}

bool AppendMenuTextItem(HMENU menu, UINT id, const WCHAR* text, bool enabled, bool checked) {
    return menu && InsertMenuTextItem(menu, static_cast<UINT>(GetMenuItemCount(menu)), id, text, enabled, checked);
}

bool InsertMenuSeparator(HMENU menu, UINT position) {
    if (!menu) return false;
    MENUITEMINFOW info = Info(MIIM_FTYPE);
    info.fType = MFT_SEPARATOR;
    return InsertMenuItemW(menu, position, TRUE, &info);
}

bool AppendMenuSeparator(HMENU menu) {
    return menu && InsertMenuSeparator(menu, static_cast<UINT>(GetMenuItemCount(menu)));
}

bool DeleteMenuItemEx(HMENU menu, UINT item, bool byPosition) {
    return menu && DeleteMenu(menu, item, ByFlag(byPosition));
}

// Works through the items in place. It deletes a separator at the top and any separator that
// follows a kept separator, so a run collapses to one. Then it drops a trailing separator. For
// example, sep A sep sep B sep becomes A sep B sep in the loop, then A sep B.
void RemoveRedundantSeparators(HMENU menu) {
    if (!menu) return;
    bool previousKeptSeparator = false;
    for (int position = 0; position < GetMenuItemCount(menu);) {
        // Each submenu is cleaned before its own item is examined.
        if (HMENU sub = GetSubMenu(menu, position)) RemoveRedundantSeparators(sub);
        bool separator = IsSeparatorAt(menu, position);
        if (separator && (position == 0 || previousKeptSeparator)) {
            DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
            // Position does not advance, because the next item has moved into this slot.
            continue;
        }
        previousKeptSeparator = separator;
        ++position;
    }
    int count = GetMenuItemCount(menu);
    if (count > 1 && IsSeparatorAt(menu, count - 1)) DeleteMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
    if (GetMenuItemCount(menu) > 0 && IsSeparatorAt(menu, 0)) DeleteMenu(menu, 0, MF_BYPOSITION);
}
