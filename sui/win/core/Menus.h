#pragma once
// Menu handles and menu-item helpers. Each helper does nothing, or answers false, 0 or -1, for a
// null menu; `byPosition` chooses between an item's position and its command id.
#include "host/win/user.menus.h"
#include "sui/core/SuiString.h"

// Owns one menu (or none), destroyed when it goes.
class MenuHandle {
public:
    MenuHandle() = default;
    MenuHandle(const MenuHandle&) = delete;
    MenuHandle& operator=(const MenuHandle&) = delete;
    ~MenuHandle() { Destroy(); }

    // Destroys the held menu, then makes an empty pop-up menu.
    bool CreatePopup();
    // Destroys the held menu, then builds the RT_MENU resource of that name of a module in the
    // framework's UI language; no menu when there is none.
    bool LoadFromModule(HMODULE module, const WCHAR* name);
    void Attach(HMENU menu);
    HMENU Detach();
    void Destroy();
    HMENU Get() const { return menu_; }

private:
    HMENU menu_ = nullptr;
};

int GetMenuItemCountSafe(HMENU menu);
UINT GetMenuItemIdSafe(HMENU menu, int position);
// The item's text into `text` (emptied first); a null menu succeeds with "".
bool GetMenuItemText(HMENU menu, UINT item, bool byPosition, SuiString& text);
bool SetMenuItemText(HMENU menu, UINT item, bool byPosition, const WCHAR* text);
bool IsMenuItemEnabled(HMENU menu, UINT item, bool byPosition);
bool EnableMenuItemEx(HMENU menu, UINT item, bool byPosition, bool enable);
bool IsMenuItemChecked(HMENU menu, UINT item, bool byPosition);
bool CheckMenuItemEx(HMENU menu, UINT item, bool byPosition, bool check);
ULONG_PTR GetMenuItemData(HMENU menu, UINT item, bool byPosition);
bool SetMenuItemData(HMENU menu, UINT item, bool byPosition, ULONG_PTR data);
HMENU GetMenuItemSubMenu(HMENU menu, UINT item, bool byPosition);
bool SetMenuItemSubMenu(HMENU menu, UINT item, bool byPosition, HMENU subMenu);
// A text item with the id at a position, greyed unless enabled, checked when asked.
bool InsertMenuTextItem(HMENU menu, UINT position, UINT id, const WCHAR* text, bool enabled, bool checked);
bool AppendMenuTextItem(HMENU menu, UINT id, const WCHAR* text, bool enabled, bool checked);
bool InsertMenuSeparator(HMENU menu, UINT position);
bool AppendMenuSeparator(HMENU menu);
bool DeleteMenuItemEx(HMENU menu, UINT item, bool byPosition);
// Removes leading, doubled and trailing separators, in sub-menus too.
void RemoveRedundantSeparators(HMENU menu);
