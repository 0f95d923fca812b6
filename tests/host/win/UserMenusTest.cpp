/*
 * Checks the simulated menu functions, each test on a fresh ScopedMachine from the fixture. Menus
 * are built item by item, read from a byte template, or taken from a window's system menu, then
 * read back by position or by command id, with sub-menus searched for commands. The tests also pin
 * down ownership: deleting an item or destroying a window destroys the menus it holds, and a
 * destroyed handle fails with ERROR_INVALID_MENU_HANDLE.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/user.menus.h"
#include "host/win/user.position.h"
#include "tests/support/WindowRecorder.h"

namespace {

using testing_support::WindowRecorder;

class WinUserMenus : public ::testing::Test {
protected:
    sim::ScopedMachine machine;
};

// Zeroes the structure and sets cbSize and the mask; a wrong cbSize makes GetMenuItemInfoW fail.
MENUITEMINFOW UserMenusInfo(UINT mask) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = mask;
    return info;
}

TEST_F(WinUserMenus, ItemsAreFoundByPositionOrByCommandAndTheirTextsFollowTheSizeProtocol) {
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(menu && sub);
    AppendMenuW(menu, MF_STRING, 10, u"&Open");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More");
    AppendMenuW(sub, MF_STRING | MF_GRAYED, 20, u"Deep");
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(GetMenuItemID(menu, 0), 10u);
    EXPECT_EQ(GetMenuItemID(menu, 1), 0u) << "a separator";
    // An item with a sub-menu has no id of its own, so GetMenuItemID gives -1 cast to UINT while
    // GetSubMenu gives the handle.
    EXPECT_EQ(GetMenuItemID(menu, 2), static_cast<UINT>(-1)) << "a sub-menu";
    EXPECT_EQ(GetSubMenu(menu, 2), sub);
    EXPECT_EQ(GetMenuState(menu, 20, MF_BYCOMMAND), MF_GRAYED) << "found in the sub-menu";
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuState(menu, 99, MF_BYCOMMAND), static_cast<UINT>(-1));

    MENUITEMINFOW info = UserMenusInfo(MIIM_STRING);
    // With dwTypeData left null, cch comes back as the text length without terminator: 5 for
    // "&Open".
    ASSERT_TRUE(GetMenuItemInfoW(menu, 10, FALSE, &info));
    EXPECT_EQ(info.cch, 5u) << "a null buffer gets the length";
    WCHAR text[4];
    info.dwTypeData = text;
    // cch 4 leaves room for three characters and the terminator, so "&Open" comes back as "&Op"
    // and cch becomes 3.
    info.cch = 4;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_EQ(std::u16string(text), u"&Op") << "cut to fit with its terminator";
    EXPECT_EQ(info.cch, 3u);
    info.cbSize = 12;
    EXPECT_FALSE(GetMenuItemInfoW(menu, 0, TRUE, &info));

    // Each call returns the state from before the change; an unknown command gives -1 instead.
    EXPECT_EQ(EnableMenuItem(menu, 20, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED) << "the previous state";
    EXPECT_EQ(EnableMenuItem(menu, 20, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(CheckMenuItem(menu, 10, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 77, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));

    MENUITEMINFOW inserted = UserMenusInfo(MIIM_ID | MIIM_STRING | MIIM_DATA);
    inserted.wID = 30;
    inserted.dwItemData = 0xABC;
    inserted.dwTypeData = const_cast<LPWSTR>(u"First");
    // Inserting at position 0 moves every item down one place, so the "More" sub-menu is now at
    // position 3.
    ASSERT_TRUE(InsertMenuItemW(menu, 0, TRUE, &inserted));
    EXPECT_EQ(GetMenuItemID(menu, 0), 30u);
    MENUITEMINFOW data = UserMenusInfo(MIIM_DATA);
    GetMenuItemInfoW(menu, 30, FALSE, &data);
    EXPECT_EQ(data.dwItemData, 0xABCu);

    EXPECT_TRUE(DeleteMenu(menu, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub)) << "deleting an item destroys its sub-menu";
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
}

TEST_F(WinUserMenus, TheSystemMenuDecidesWhetherSysCloseCloses) {
    WindowRecorder recorder;
    HWND window = recorder.Create(WS_CAPTION | WS_SYSMENU, 0, 0, 100, 100);
    HMENU system = GetSystemMenu(window, FALSE);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(GetSystemMenu(window, FALSE), system) << "the window's own copy";
    EXPECT_EQ(GetMenuItemCount(system), 7);
    EXPECT_TRUE(DeleteMenu(system, static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND));
    recorder.Take();
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(window)) << "no Close item, no closing";
    // TRUE reverts to the standard menu: the copy is destroyed and nullptr is returned.
    EXPECT_EQ(GetSystemMenu(window, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(system)) << "reverting drops the copy";
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(window)) << "the standard menu closes";

    HWND other = recorder.Create(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX, 0, 0, 100, 100);
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING, 1, u"File");
    RECT before{}, after{};
    GetClientRect(other, &before);
    ASSERT_TRUE(SetMenu(other, bar));
    GetClientRect(other, &after);
    // Attaching a menu bar moves the client area's bottom up by 19 pixels.
    EXPECT_EQ(before.bottom - after.bottom, 19) << "the menu bar takes its height from the client area";
    SendMessageW(other, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(other));
    DestroyWindow(other);
    EXPECT_FALSE(IsMenu(bar)) << "a window's menu goes with it";
}

TEST_F(WinUserMenus, MenuTemplatesAreRead) {
    // A pop-up "&File" holding "&Open" (1) and a separator, then "E&xit" (2), the last item.
    std::vector<uint8_t> bytes{0, 0, 0, 0};
    // Appends a 16-bit value low byte first.
    auto word = [&](uint16_t w) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    };
    auto text = [&](const std::u16string& t) {
        for (char16_t c : t) word(c);
        word(0);
    };
    // A pop-up item has flags and text but no id; without MF_END, more top-level items follow its
    // contents.
    word(MF_POPUP);
    text(u"&File");
    word(0);
    word(1);
    text(u"&Open");
    // MF_END on the separator, which has id 0 and empty text, ends the pop-up's list; the later
    // MF_END on "E&xit" ends the top level.
    word(MF_END);
    word(0);
    text(u"");
    word(MF_END);
    word(2);
    text(u"E&xit");
    HMENU menu = LoadMenuIndirectW(bytes.data());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    EXPECT_EQ(GetMenuItemCount(file), 2);
    EXPECT_EQ(GetMenuItemID(file, 0), 1u);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(menu, 1), 2u);
    DestroyMenu(menu);
    // The first word is the template's version; 1 selects the extended format, which this reader
    // refuses with nullptr.
    bytes[0] = 1;  // the extended template
    EXPECT_EQ(LoadMenuIndirectW(bytes.data()), nullptr);
}

}  // namespace
