// Menus of the Windows stand-in: menu objects, their items, menu bars and system menus.
#include "host/win/user.menus.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/user.internal.h"
#include "host/win/user.position.h"

namespace hostwin {

namespace {

// One entry of a menu. id is matched only when subMenu is null, because Locate never matches an
// item that has a sub-menu. subMenu belongs to the item: destroying the menu that holds it
// destroys that sub-menu too.
struct MenuItem {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU subMenu = nullptr;
    ULONG_PTR data = 0;
    std::u16string text;
};

struct Menu {
    std::vector<MenuItem> items;
};

// Handles are map keys made from next. next only ever grows, starting at 0x00C0010A and stepping
// by 4, so a destroyed menu's handle is not handed out again while next does not wrap. Every
// helper that ends in "Locked" expects the caller to hold mutex.
struct MenuTable {
    std::recursive_mutex mutex;
    std::map<uintptr_t, Menu> menus;
    uintptr_t next = 0x00C0010A;
};

// The table lives in the current simulated machine's state, so each machine keeps its own menus.
MenuTable& UserMenusTable() { return sim::Machine::Current().State<MenuTable>(); }

// Gives a pointer into the map node. Inserting other menus leaves it valid; erasing this handle
// does not.
Menu* Find(MenuTable& table, HMENU handle) {
    auto it = table.menus.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.menus.end() ? nullptr : &it->second;
}

// The first call gives 0x00C0010A and moves next to 0x00C0010E. The new menu starts with no items.
HMENU MakeLocked(MenuTable& table) {
    auto handle = reinterpret_cast<HMENU>(table.next);
    table.next += 4;
    table.menus.emplace(reinterpret_cast<uintptr_t>(handle), Menu{});
    return handle;
}

// The sub-menu handles are copied out before the erase, because erasing frees the item vector. The
// recursion runs only after this menu is gone, so a link back to it, or a sub-menu reached twice,
// finds nothing the second time and stops.
void DestroyLocked(MenuTable& table, HMENU handle) {
    Menu* menu = Find(table, handle);
    if (!menu) return;
    std::vector<HMENU> subMenus;
    for (const MenuItem& item : menu->items)
        if (item.subMenu) subMenus.push_back(item.subMenu);
    table.menus.erase(reinterpret_cast<uintptr_t>(handle));
    for (HMENU sub : subMenus) DestroyLocked(table, sub);
}

// An item by position or by command (searching sub-menus), with the menu that holds it.
struct Found {
    Menu* menu = nullptr;
    size_t index = 0;
    MenuItem* item() const { return &menu->items[index]; }
};
// By position, the index applies to this menu alone and sub-menus are not searched. By command,
// the search is depth-first in item order, so a match inside an earlier sub-menu beats a later
// item of the parent. Separators never match. Past depth 32 the search gives nothing, which also
// ends loops of sub-menu links.
Found Locate(MenuTable& table, HMENU handle, UINT item, bool byPosition, int depth = 0) {
    Menu* menu = Find(table, handle);
    if (!menu || depth > 32) return {};
    if (byPosition) return item < menu->items.size() ? Found{menu, item} : Found{};
    for (size_t i = 0; i < menu->items.size(); ++i) {
        if (!menu->items[i].subMenu && menu->items[i].id == item && menu->items[i].type != MFT_SEPARATOR) return {menu, i};
        if (menu->items[i].subMenu)
            if (Found inner = Locate(table, menu->items[i].subMenu, item, false, depth + 1); inner.menu) return inner;
    }
    return {};
}

// Only the fields that fMask names are changed. With MIIM_TYPE on a separator, the text is left as
// it was. A null dwTypeData gives an empty text.
void Apply(MenuItem& item, const MENUITEMINFOW& info) {
    if (info.fMask & (MIIM_FTYPE | MIIM_TYPE)) item.type = info.fType;
    if (info.fMask & MIIM_STATE) item.state = info.fState;
    if (info.fMask & MIIM_ID) item.id = info.wID;
    if (info.fMask & MIIM_SUBMENU) item.subMenu = info.hSubMenu;
    if (info.fMask & MIIM_DATA) item.data = info.dwItemData;
    if ((info.fMask & MIIM_STRING) || ((info.fMask & MIIM_TYPE) && !(info.fType & MFT_SEPARATOR)))
        item.text = info.dwTypeData ? info.dwTypeData : u"";
}

// The caller holds the table lock. The {0, nullptr} entry becomes a separator with id 0. Every
// other entry is an enabled string item carrying its SC_ command as id.
HMENU StandardSystemMenu(MenuTable& table) {
    HMENU menu = MakeLocked(table);
    Menu& m = *Find(table, menu);
    const std::pair<UINT, const char16_t*> items[] = {{SC_RESTORE, u"&Restore"}, {SC_MOVE, u"&Move"}, {SC_SIZE, u"&Size"},
                                                       {SC_MINIMIZE, u"Mi&nimize"}, {SC_MAXIMIZE, u"Ma&ximize"}, {0, nullptr},
                                                       {SC_CLOSE, u"&Close\tAlt+F4"}};
    for (auto [id, text] : items) {
        MenuItem item;
        item.id = id;
        if (text) item.text = text;
        else item.type = MFT_SEPARATOR;
        m.items.push_back(item);
    }
    return menu;
}

// Returns FALSE so callers can return it directly. GetMenuItemCount subtracts 1 from it to get -1.
BOOL MenuFail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

// Whether SC_CLOSE may close a window: its system menu (the standard one unless it has a copy)
// holds an enabled Close item, and its class allows closing.
bool CloseAllowed(HWND window) {
    // The window lock is let go before the menu table is locked, so the two are never held
    // together here. No record, or a class with CS_NOCLOSE, gives false. No system-menu copy gives
    // true, since the standard menu's Close item is enabled.
    HMENU systemMenu = nullptr;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record || (record->windowClass->info.style & CS_NOCLOSE)) return false;
        systemMenu = record->systemMenu;
    }
    if (!systemMenu) return true;
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    Found found = Locate(table, systemMenu, SC_CLOSE, false);
    // If the copy has no Close item at all, found.menu is null, and that also forbids closing.
    return found.menu && !(found.item()->state & MFS_GRAYED);
}

// std::exchange clears the record's fields under the window lock. The window therefore no longer
// names these menus by the time they are destroyed.
void DestroyWindowMenus(HWND window) {
    HMENU bar = nullptr, system = nullptr;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record) return;
        bar = std::exchange(record->menu, nullptr);
        system = std::exchange(record->systemMenu, nullptr);
    }
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    if (bar) DestroyLocked(table, bar);
    if (system) DestroyLocked(table, system);
}

// Gives nullopt for messages it does not handle, so the caller can deal with them itself. Handled
// messages answer 0.
std::optional<LRESULT> DefMenuMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_SYSCOMMAND:
        // The low four bits of wParam are masked off before the command is compared. SC_MOVE,
        // SC_SIZE, SC_KEYMENU and any other command are answered 0 with no action.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            if (CloseAllowed(window)) SendMessageW(window, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
        default: return 0;
        }
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
        return 0;
    default:
        return std::nullopt;
    }
}

}  // namespace hostwin

using namespace hostwin;

HMENU CreateMenu() {
    // When the "CreateMenu" failure switch is set, the call gives null and the table is left
    // unchanged.
    if (Injected("CreateMenu")) return nullptr;
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    return MakeLocked(table);
}

HMENU CreatePopupMenu() {
    if (Injected("CreatePopupMenu")) return nullptr;
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    return MakeLocked(table);
}

// Destroying a menu also destroys, recursively, every sub-menu its items hold.
BOOL DestroyMenu(HMENU menu) {
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    if (!Find(table, menu)) return MenuFail(ERROR_INVALID_MENU_HANDLE);
    DestroyLocked(table, menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    return Find(table, menu) != nullptr;
}

int GetMenuItemCount(HMENU handle) {
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    Menu* menu = Find(table, handle);
    // MenuFail gives FALSE (0), so the count comes out as -1 for an unknown handle.
    if (!menu) return MenuFail(ERROR_INVALID_MENU_HANDLE) - 1;
    return static_cast<int>(menu->items.size());
}

UINT GetMenuItemID(HMENU handle, int position) {
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    // A negative position is turned away before the cast, which would otherwise turn it into a
    // huge index.
    Found found = position < 0 ? Found{} : Locate(table, handle, static_cast<UINT>(position), true);
    if (!found.menu || found.item()->subMenu) return static_cast<UINT>(-1);
    return found.item()->type == MFT_SEPARATOR ? 0 : found.item()->id;
}

UINT GetMenuState(HMENU handle, UINT item, UINT flags) {
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    Found found = Locate(table, handle, item, (flags & MF_BYPOSITION) != 0);
    if (!found.menu) return static_cast<UINT>(-1);
    const MenuItem& i = *found.item();
    // MFS_GRAYED is 0x3, so grayed and disabled bits both pass through. For an item with a
    // sub-menu of 3 items plus a check mark, the result is 0x0300 | MF_POPUP (0x10) | MF_CHECKED
    // (0x8) = 0x0318.
    UINT state = (i.state & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT)) | (i.type & MFT_SEPARATOR);
    if (i.subMenu) {
        Menu* sub = Find(table, i.subMenu);
        state |= MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
    }
    return state;
}

HMENU GetSubMenu(HMENU handle, int position) {
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    // Gives null for a bad position or for an item without a sub-menu.
    Found found = position < 0 ? Found{} : Locate(table, handle, static_cast<UINT>(position), true);
    return found.menu ? found.item()->subMenu : nullptr;
}

namespace {
// The item a MENUITEMINFOW call names (caller holds the lock); nothing, with the error set, when
// the record, the menu or the item is wrong.
MenuItem* InfoItem(MenuTable& table, HMENU handle, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
    // The comma operator records the error and then gives nullptr. The checks run in order:
    // structure size, menu handle, item.
    if (!info || info->cbSize != sizeof(MENUITEMINFOW)) return MenuFail(ERROR_INVALID_PARAMETER), nullptr;
    if (!Find(table, handle)) return MenuFail(ERROR_INVALID_MENU_HANDLE), nullptr;
    Found found = Locate(table, handle, item, byPosition != FALSE);
    if (!found.menu) return MenuFail(ERROR_MENU_ITEM_NOT_FOUND), nullptr;
    return found.item();
}
}  // namespace

BOOL GetMenuItemInfoW(HMENU handle, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    MenuItem* found = InfoItem(table, handle, item, byPosition, info);
    if (!found) return FALSE;
    const MenuItem& i = *found;
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = i.type;
    if (info->fMask & MIIM_STATE) info->fState = i.state;
    if (info->fMask & MIIM_ID) info->wID = i.id;
    if (info->fMask & MIIM_SUBMENU) info->hSubMenu = i.subMenu;
    if (info->fMask & MIIM_DATA) info->dwItemData = i.data;
    if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
        // With no buffer or a zero cch, only the text length is reported, not counting the NUL.
        // This branch also keeps the later cch - 1 from wrapping.
        if (!info->dwTypeData || info->cch == 0) {
            info->cch = static_cast<UINT>(i.text.size());
        } else {
            // For the text "&Open" (5 units) and cch 4, three units "&Op" are copied, a NUL goes
            // at index 3, and cch becomes 3.
            size_t copied = std::min<size_t>(i.text.size(), info->cch - 1);
            i.text.copy(info->dwTypeData, copied);
            info->dwTypeData[copied] = 0;
            info->cch = static_cast<UINT>(copied);
        }
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU handle, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    MenuItem* found = InfoItem(table, handle, item, byPosition, info);
    if (!found) return FALSE;
    Apply(*found, *info);
    return TRUE;
}

// The new item starts from MenuItem's defaults, and Apply overwrites only the fields the mask
// names.
BOOL InsertMenuItemW(HMENU handle, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
    if (!info || info->cbSize != sizeof(MENUITEMINFOW)) return MenuFail(ERROR_INVALID_PARAMETER);
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    Menu* menu = Find(table, handle);
    if (!menu) return MenuFail(ERROR_INVALID_MENU_HANDLE);
    MenuItem added;
    Apply(added, *info);
    if (byPosition) {
        // The position is clamped to the item count. Position 99 in a 3-item menu appends the
        // item.
        menu->items.insert(menu->items.begin() + static_cast<ptrdiff_t>(std::min<size_t>(item, menu->items.size())), added);
        return TRUE;
    }
    // By command, the item goes in front of the matching item, inside whichever menu holds it,
    // which may be a sub-menu. With no match it is appended to the menu named by handle.
    Found found = Locate(table, handle, item, false);
    Menu* target = found.menu ? found.menu : menu;
    size_t at = found.menu ? found.index : target->items.size();
    target->items.insert(target->items.begin() + static_cast<ptrdiff_t>(at), added);
    return TRUE;
}

BOOL AppendMenuW(HMENU handle, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text) {
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    Menu* menu = Find(table, handle);
    if (!menu) return MenuFail(ERROR_INVALID_MENU_HANDLE);
    MenuItem added;
    // MF_SEPARATOR equals MFT_SEPARATOR, so the bit carries straight into the type. The gray,
    // disabled and check bits carry into the state unchanged.
    added.type = flags & MF_SEPARATOR;
    added.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (flags & MF_POPUP) added.subMenu = reinterpret_cast<HMENU>(idOrSubMenu);
    else added.id = static_cast<UINT>(idOrSubMenu);
    if (text && !(flags & MF_SEPARATOR)) added.text = text;
    menu->items.push_back(added);
    return TRUE;
}

namespace {
// The sub-menu handle is read before the erase, because the erase frees the item. When the item
// was found by command, found.menu may be a sub-menu rather than handle.
BOOL Take(HMENU handle, UINT item, UINT flags, bool destroy) {
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    if (!Find(table, handle)) return MenuFail(ERROR_INVALID_MENU_HANDLE);
    Found found = Locate(table, handle, item, (flags & MF_BYPOSITION) != 0);
    if (!found.menu) return MenuFail(ERROR_MENU_ITEM_NOT_FOUND);
    HMENU sub = found.item()->subMenu;
    found.menu->items.erase(found.menu->items.begin() + static_cast<ptrdiff_t>(found.index));
    if (destroy && sub) DestroyLocked(table, sub);
    return TRUE;
}

// Only the bits in mask change; all other state bits stay. Worked example: EnableMenuItem with
// MF_GRAYED on an item in state 0x0A (checked and disabled) returns 0x02 and leaves the state
// 0x09.
DWORD ChangeState(HMENU handle, UINT item, UINT flags, UINT mask) {
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    Found found = Locate(table, handle, item, (flags & MF_BYPOSITION) != 0);
    if (!found.menu) return static_cast<DWORD>(-1);
    UINT& state = found.item()->state;
    DWORD previous = state & mask;
    state = (state & ~mask) | (flags & mask);
    return previous;
}
}  // namespace

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) { return Take(menu, item, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags) { return Take(menu, item, flags, false); }
DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags) { return ChangeState(menu, item, flags, MF_GRAYED | MF_DISABLED); }
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) { return ChangeState(menu, item, flags, MF_CHECKED); }

BOOL SetMenu(HWND window, HMENU menu) {
    // The menu is checked under the table lock, and that lock is let go before the window lock is
    // taken. A null menu takes the bar away. The previous bar is not destroyed here.
    if (menu && !IsMenu(menu)) return MenuFail(ERROR_INVALID_MENU_HANDLE);
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->Find(window);
        if (!record) return MenuFail(ERROR_INVALID_WINDOW_HANDLE);
        if (record->Child()) return MenuFail(ERROR_CHILD_WINDOW_MENU);
        record->menu = menu;
    }
    // SWP_FRAMECHANGED is sent after the window lock is let go, with every other change
    // suppressed, so only the frame is recomputed.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

HMENU GetMenu(HWND window) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    // Child windows answer null even when their record holds a menu.
    return record && !record->Child() ? record->menu : nullptr;
}

BOOL DrawMenuBar(HWND window) {
    auto data = Data();
    std::lock_guard lock(data->mutex);
    WindowRecord* record = data->Find(window);
    if (!record) return MenuFail(ERROR_INVALID_WINDOW_HANDLE);
    // Nothing is drawn. Only the record's frame flag is set.
    record->frame = true;
    return TRUE;
}

// With revert, the record's copy is cleared and destroyed, and the call gives null. Otherwise the
// existing copy is given back if it still exists. A copy destroyed through DestroyMenu is replaced
// by a new standard menu.
HMENU GetSystemMenu(HWND window, BOOL revert) {
    HMENU current = nullptr;
    {
        auto data = Data();
        std::lock_guard lock(data->mutex);
        WindowRecord* record = data->FindOrFail(window);
        if (!record) return nullptr;
        current = record->systemMenu;
        if (revert) record->systemMenu = nullptr;
    }
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    if (revert) {
        if (current) DestroyLocked(table, current);
        return nullptr;
    }
    if (current && Find(table, current)) return current;
    HMENU made = StandardSystemMenu(table);
    // Here the window lock is taken while the menu table is still locked. If the window has gone
    // meanwhile, the new menu is returned but recorded nowhere.
    auto data = Data();
    std::lock_guard windows(data->mutex);
    if (WindowRecord* record = data->Find(window)) record->systemMenu = made;
    return made;
}

namespace {
// Reads the items of one menu level of a version 0 template, up to the one marked MF_END.
bool ReadTemplate(MenuTable& table, HMENU into, const uint8_t*& at, int depth) {
    // Each item reads as a WORD of options, then a WORD id unless MF_POPUP is set, then a
    // NUL-terminated UTF-16 text. A pop-up's own level follows right after its text. memcpy allows
    // unaligned template bytes. The caps limit nesting to 16 levels, 4096 items per level and 4096
    // units per text.
    if (depth > 16) return false;
    for (int count = 0; count < 4096; ++count) {
        WORD option;
        std::memcpy(&option, at, 2);
        at += 2;
        MenuItem item;
        item.state = option & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        if (!(option & MF_POPUP)) {
            WORD id;
            std::memcpy(&id, at, 2);
            at += 2;
            item.id = id;
        }
        for (size_t length = 0;; ++length) {
            char16_t c;
            std::memcpy(&c, at, 2);
            at += 2;
            if (!c) break;
            if (length >= 4096) return false;
            item.text.push_back(c);
        }
        // A plain item with id 0 and no text is a separator.
        if (!(option & MF_POPUP) && item.id == 0 && item.text.empty()) item.type = MFT_SEPARATOR;
        if (option & MF_POPUP) {
            item.subMenu = MakeLocked(table);
            if (!ReadTemplate(table, item.subMenu, at, depth + 1)) return false;
        }
        // into is looked up again on each pass. Sub-levels made in between add menus to the map.
        Find(table, into)->items.push_back(item);
        // Options of 0x0090 (MF_POPUP | MF_END) read the pop-up's level and then close this level
        // too. A level that never meets MF_END gives false.
        if (option & MF_END) return true;
    }
    return false;
}
}  // namespace

HMENU LoadMenuIndirectW(const void* menuTemplate) {
    if (!menuTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto* bytes = static_cast<const uint8_t*>(menuTemplate);
    WORD version, offset;
    std::memcpy(&version, bytes, 2);
    std::memcpy(&offset, bytes + 2, 2);
    if (version != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);  // the extended template is not read
        return nullptr;
    }
    MenuTable& table = UserMenusTable();
    std::lock_guard lock(table.mutex);
    HMENU menu = MakeLocked(table);
    // The header is a version WORD and an offset WORD, and the items begin offset bytes after it.
    // With offset 0, the first item is at byte 4.
    const uint8_t* at = bytes + 4 + offset;
    if (!ReadTemplate(table, menu, at, 0)) {
        // On any read failure, the root menu is destroyed and the error is ERROR_INVALID_DATA.
        DestroyLocked(table, menu);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return menu;
}
