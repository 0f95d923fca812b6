// Version tests, the full-screen test, work areas, the notification area, menus and whole files.
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/SystemHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/PeImage.h"
#include "host/win/user.focus.h"
#include "host/win/user.menus.h"
#include "host/win/user.position.h"
#include "sui/win/core/Menus.h"
#include "sui/win/core/OsVersion.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/WholeFile.h"
#include "sui/win/core/WindowHelpers.h"
#include "tests/sui/win/core/SuiTestSupport.h"

namespace {

using suitest::U16Text;
using SystemHelpersTest = suitest::FrameworkTest;

// Formats a RECT as "left,top,right,bottom", so an expected area can be compared as a single
// string.
std::string Rect4(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom);
}

// Window procedure that passes every message to DefWindowProcW.
LRESULT CALLBACK Plain(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Windows of a class of their own, gone with the object.
class Windows {
public:
    // Only the name pointer is kept, so the string must outlive the object.
    explicit Windows(const WCHAR* className) : className_(className) {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = &Plain;
        c.lpszClassName = className;
        RegisterClassExW(&c);
    }
    // Destroys the windows newest first and skips any that are already gone. The class can only be
    // unregistered once its windows no longer exist.
    ~Windows() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            if (IsWindow(*it)) DestroyWindow(*it);
        UnregisterClassW(className_, nullptr);
    }
    // Converts r to a position and a size. Every handle is recorded, and the destructor's IsWindow
    // check skips any that are not windows.
    HWND Make(DWORD style, RECT r, HWND parent = nullptr) {
        HWND w = CreateWindowExW(0, className_, u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                                 nullptr, nullptr, nullptr);
        made_.push_back(w);
        return w;
    }

private:
    const WCHAR* className_;
    std::vector<HWND> made_;
};

// The version tests read a record taken when the framework starts, so each case restarts the
// framework under a new simulated version. None of these versions counts as 9x, 98 or Me.
TEST_F(SystemHelpersTest, VersionTestsReadTheCachedRecord) {
    struct Case {
        uint32_t major, minor;
        bool win2000, xp, vista;
    } cases[] = {
        {4, 0, false, false, false}, {5, 0, true, false, false}, {5, 1, true, true, false},
        {5, 2, true, true, false},   {6, 0, true, true, true},   {6, 1, true, true, true},
    };
    for (const Case& c : cases) {
        SuiUninitialize();
        machine->os.major = c.major;
        machine->os.minor = c.minor;
        ASSERT_TRUE(SuiInitialize(false));
        EXPECT_EQ(IsWin2000OrLater(), c.win2000) << c.major << "." << c.minor;
        EXPECT_EQ(IsXpOrLater(), c.xp) << c.major << "." << c.minor;
        EXPECT_EQ(IsVistaOrLater(), c.vista) << c.major << "." << c.minor;
        EXPECT_FALSE(IsWin9x());
        EXPECT_FALSE(IsWin98());
        EXPECT_FALSE(IsWindowsMe());
        EXPECT_EQ(GetOsVersion().dwOSVersionInfoSize, 276u);
    }
    // The simulated major version changes while the framework runs, yet GetOsVersion still reports
    // 6, the value from the last start.
    machine->os.major = 10;
    EXPECT_EQ(GetOsVersion().dwMajorVersion, 6u) << "kept while the framework runs";
}

// A foreground window counts as full screen only when it has no caption and its rectangle equals
// the 1280 by 800 desktop. A running screen saver also makes the answer true.
TEST_F(SystemHelpersTest, FullScreenIsAFramelessWindowCoveringTheDesktop) {
    Windows windows(u"FullScreenTest");
    EXPECT_FALSE(IsScreenSaverOrFullScreenForeground()) << "no foreground window";
    HWND captioned = windows.Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 200});
    ShowWindow(captioned, SW_MAXIMIZE);
    SetForegroundWindow(captioned);
    EXPECT_FALSE(IsScreenSaverOrFullScreenForeground()) << "maximised with a caption";
    HWND borderless = windows.Make(WS_POPUP | WS_VISIBLE, RECT{0, 0, 1280, 800});
    SetForegroundWindow(borderless);
    EXPECT_TRUE(IsScreenSaverOrFullScreenForeground());
    // At 799 pixels high, the bottom row of the desktop is left uncovered.
    SetWindowPos(borderless, nullptr, 0, 0, 1280, 799, SWP_NOZORDER);
    EXPECT_FALSE(IsScreenSaverOrFullScreenForeground()) << "one pixel short";
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.screenSaverRunning = true; });
    EXPECT_TRUE(IsScreenSaverOrFullScreenForeground());
}

// Adds a second monitor to the right of the primary, with a work area equal to its bounds. The
// primary's work area, 0,0,1280,760, leaves 40 pixels at the bottom for the taskbar.
TEST_F(SystemHelpersTest, WorkAreasOfMonitorsWithTheFrameworksOverrides) {
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) {
        s.monitors.push_back({{1280, 0, 2304, 768}, {1280, 0, 2304, 768}});
    });
    Windows windows(u"WorkAreaTest");
    HWND right = windows.Make(WS_POPUP, RECT{1500, 100, 1600, 200});
    RECT area{};
    // The window at 1500,100 lies on the second monitor, so its area is that monitor's.
    GetWorkAreaForWindow(right, &area);
    EXPECT_EQ(Rect4(area), "1280,0,2304,768");
    GetWorkAreaForPoint(10, 10, &area);
    EXPECT_EQ(Rect4(area), "0,0,1280,760");
    // The point at x 5000 lies on no monitor, and the nearest monitor's area is returned.
    GetWorkAreaForPoint(5000, 10, &area);
    EXPECT_EQ(Rect4(area), "1280,0,2304,768") << "the nearest monitor";
    GetPrimaryWorkArea(&area);
    EXPECT_EQ(Rect4(area), "0,0,1280,760");
    // The overrides set the width and height measured from the area's top-left corner. On the
    // second monitor, 1280+800 gives 2080 and 0+600 gives 600.
    SuiSetWorkAreaWidthOverride(800);
    SuiSetWorkAreaHeightOverride(600);
    GetWorkAreaForWindow(right, &area);
    EXPECT_EQ(Rect4(area), "1280,0,2080,600");
    GetPrimaryWorkArea(&area);
    EXPECT_EQ(Rect4(area), "0,0,800,600");
}

TEST_F(SystemHelpersTest, TheNotificationArea) {
    RECT area{};
    // On a bottom taskbar, the area spans the taskbar's full height, 760 to 800, and sits near its
    // right end.
    GetNotificationAreaRect(&area);
    EXPECT_EQ(Rect4(area), "1180,760,1264,800") << "near the far end of a bottom taskbar";
    // Moving the taskbar to the left edge, 40 wide, also recomputes the primary's work area.
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) {
        s.taskbarEdge = sim::TaskbarEdge::Left;
        s.monitors.front().work = sim::WorkAreaWithTaskbar(s.monitors.front().bounds, s.taskbarEdge, 40);
    });
    GetNotificationAreaRect(&area);
    EXPECT_EQ(Rect4(area), "0,700,40,784") << "near the bottom of a side taskbar";

    // When SHAppBarMessage fails, a 150 by 30 rectangle is taken in the work area's bottom-right
    // corner: 1280-150 gives 1130 and 800-30 gives 770.
    machine->failures().Fail("SHAppBarMessage", 0);
    GetNotificationAreaRect(&area);
    EXPECT_EQ(Rect4(area), "1130,770,1280,800") << "no taskbar: the work area's corner";
    // Once a Shell_TrayWnd window exists, the same 150 by 30 corner is taken from its rectangle:
    // 1000-150 gives 850 and 800-30 gives 770.
    Windows trays(u"Shell_TrayWnd");
    HWND tray = trays.Make(WS_POPUP, RECT{0, 700, 1000, 800});
    GetNotificationAreaRect(&area);
    EXPECT_EQ(Rect4(area), "850,770,1000,800") << "the tray window's far corner";
    // A TrayNotifyWnd child of the tray is used as it stands. Its offset 900,10 becomes screen
    // 900,710, because the tray starts at y 700.
    Windows notifies(u"TrayNotifyWnd");
    notifies.Make(WS_CHILD, RECT{900, 10, 990, 40}, tray);
    GetNotificationAreaRect(&area);
    EXPECT_EQ(Rect4(area), "900,710,990,740") << "the notification window itself";
    machine->failures().ClearAll();
}

// UnregisterClassAtShutdown receives a pointer to the atom. At SuiUninitialize it unregisters the
// class and sets the atom to 0.
TEST_F(SystemHelpersTest, ClassesGoAtShutdown) {
    static ATOM atom = 0;
    atom = RegisterUiWindowClass(u"__Sui_WndClass_ShutdownTest", &Plain, 0);
    ASSERT_NE(atom, 0);
    ASSERT_TRUE(SuiAddShutdownCallback(&UnregisterClassAtShutdown, &atom));
    SuiUninitialize();
    EXPECT_EQ(atom, 0);
    // Once shut down, the class name can be registered again.
    EXPECT_EQ(RegisterUiWindowClass(u"__Sui_WndClass_ShutdownTest", &Plain, 0) != 0, true) << "free to register again";
    UnregisterUiWindowClass(u"__Sui_WndClass_ShutdownTest");
    UnregisterClassAtShutdown(&atom);  // 0: nothing
    // Starts the framework again before the remaining checks and the fixture's TearDown.
    ASSERT_TRUE(SuiInitialize(false));
    EXPECT_EQ(MaxOf(3, -4), 3);
    // Clearing 0x30 from 0xF0 leaves 0xC0. The mask 0x41 shares bit 0x40 with that value, while
    // 0x3F shares none.
    uint32_t flags = 0xF0;
    ClearBits(flags, 0x30);
    EXPECT_EQ(flags, 0xC0u);
    EXPECT_TRUE(HasAnyBit(flags, 0x41));
    EXPECT_FALSE(HasAnyBit(flags, 0x3F));
}

// ---- Menus ------------------------------------------------------------------------------------

std::vector<std::u16string> Items(HMENU menu) {
    // Lists items by position: "-" for a separator, otherwise the item's text. The true argument
    // makes GetMenuItemText address items by position.
    std::vector<std::u16string> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        SuiString text;
        GetMenuItemText(menu, static_cast<UINT>(i), true, text);
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        items.push_back(info.fType & MFT_SEPARATOR ? u"-" : U16Text(text));
    }
    return items;
}

// Separators at either end and repeated separators are removed, inside sub-menus too, and the
// sub-menu stays attached to its item.
TEST_F(SystemHelpersTest, RedundantSeparatorsGo) {
    MenuHandle menu;
    ASSERT_TRUE(menu.CreatePopup());
    HMENU m = menu.Get();
    AppendMenuSeparator(m);
    AppendMenuTextItem(m, 1, u"A", true, false);
    AppendMenuSeparator(m);
    AppendMenuSeparator(m);
    AppendMenuTextItem(m, 2, u"B", true, false);
    AppendMenuSeparator(m);
    HMENU sub = CreatePopupMenu();
    AppendMenuSeparator(sub);
    AppendMenuTextItem(sub, 3, u"C", true, false);
    AppendMenuSeparator(sub);
    InsertMenuTextItem(m, 3, 4, u"Sub", true, false);  // between the two middle separators
    SetMenuItemSubMenu(m, 3, true, sub);
    RemoveRedundantSeparators(m);
    // Before removal the menu reads -,A,-,Sub,-,B,-. Dropping the separators at both ends leaves
    // each remaining separator between two items.
    EXPECT_EQ(Items(m), (std::vector<std::u16string>{u"A", u"-", u"Sub", u"-", u"B"}));
    EXPECT_EQ(Items(sub), (std::vector<std::u16string>{u"C"})) << "sub-menus too";
    // Sub moved from position 3 to position 2 when the leading separator went.
    EXPECT_EQ(GetMenuItemSubMenu(m, 2, true), sub);

    MenuHandle lone;
    lone.CreatePopup();
    AppendMenuSeparator(lone.Get());
    // A menu holding only a separator ends up with no items at all.
    RemoveRedundantSeparators(lone.Get());
    EXPECT_EQ(GetMenuItemCount(lone.Get()), 0);
}

TEST_F(SystemHelpersTest, MenuItems) {
    MenuHandle menu;
    ASSERT_TRUE(menu.CreatePopup());
    HMENU m = menu.Get();
    // The two flags are enabled and checked, as the checks below confirm.
    ASSERT_TRUE(AppendMenuTextItem(m, 10, u"&Open", true, true));
    ASSERT_TRUE(AppendMenuTextItem(m, 11, u"Close", false, false));
    EXPECT_EQ(GetMenuItemCountSafe(m), 2);
    EXPECT_EQ(GetMenuItemIdSafe(m, 1), 11u);
    SuiString text;
    // The flag after the item selects a position (true) or a command id (false). Here 10 is an id,
    // while 1 below is a position.
    ASSERT_TRUE(GetMenuItemText(m, 10, false, text));
    EXPECT_EQ(U16Text(text), u"&Open");
    ASSERT_TRUE(SetMenuItemText(m, 1, true, u"Shut"));
    ASSERT_TRUE(GetMenuItemText(m, 11, false, text));
    EXPECT_EQ(U16Text(text), u"Shut");
    EXPECT_TRUE(IsMenuItemEnabled(m, 10, false));
    EXPECT_FALSE(IsMenuItemEnabled(m, 11, false));
    EXPECT_TRUE(EnableMenuItemEx(m, 11, false, true));
    EXPECT_TRUE(IsMenuItemEnabled(m, 1, true));
    EXPECT_TRUE(IsMenuItemChecked(m, 10, false));
    EXPECT_TRUE(CheckMenuItemEx(m, 10, false, false));
    EXPECT_FALSE(IsMenuItemChecked(m, 0, true));
    // The value needs more than 32 bits. Reading it back by id shows the item data is kept at full
    // width.
    EXPECT_TRUE(SetMenuItemData(m, 0, true, 0x123456789ULL));
    EXPECT_EQ(GetMenuItemData(m, 10, false), 0x123456789ULL);
    // An unknown id reads as not enabled. Reading its text fails and empties the output string.
    EXPECT_FALSE(IsMenuItemEnabled(m, 99, false)) << "no such item";
    EXPECT_FALSE(GetMenuItemText(m, 99, false, text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(DeleteMenuItemEx(m, 0, true));
    EXPECT_EQ(GetMenuItemCountSafe(m), 1);

    // A null menu: neutral answers.
    EXPECT_EQ(GetMenuItemCountSafe(nullptr), 0);
    // A null menu gives -1 as the id, and reading text succeeds with an empty result. Changes to a
    // null menu fail, and removing its separators does nothing.
    EXPECT_EQ(GetMenuItemIdSafe(nullptr, 0), static_cast<UINT>(-1));
    text.Assign(u"x");
    EXPECT_TRUE(GetMenuItemText(nullptr, 0, true, text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(AppendMenuTextItem(nullptr, 1, u"A", true, false));
    EXPECT_FALSE(IsMenuItemChecked(nullptr, 0, true));
    RemoveRedundantSeparators(nullptr);

    // Detach hands the handle over and leaves the wrapper empty. Attach takes the handle back, and
    // Destroy then frees the menu.
    HMENU taken = menu.Detach();
    EXPECT_EQ(menu.Get(), nullptr);
    menu.Attach(taken);
    EXPECT_EQ(menu.Get(), taken);
    menu.Destroy();
    EXPECT_FALSE(IsMenu(taken));
}

TEST_F(SystemHelpersTest, MenusFromTheProgramsResources) {
    // A standard menu template: the header, then "&File" holding "E&xit".
    std::u16string t;
    // word appends one 16-bit unit, and text appends a string plus its terminating zero. The
    // template is built as UTF-16 units and then viewed as bytes.
    auto word = [&](uint16_t w) { t.push_back(static_cast<char16_t>(w)); };
    auto text = [&](std::u16string_view s) { t.append(s), t.push_back(0); };
    word(0), word(0);
    // A popup item is written as its flags followed by its text, with no id.
    word(MF_POPUP | MF_END), text(u"&File");
    // A command item is written as its flags, its id 7, then its text.
    word(MF_END), word(7), text(u"E&xit");
    std::string bytes(reinterpret_cast<const char*>(t.data()), t.size() * 2);
    // Resource type 4 holds menus. This template is stored under 0x0409 only.
    machine->disk().WriteFile(machine->ExecutablePath(), sim::MakeExecutableImage({{uint16_t{4}, std::string("MAIN"), 0x0409, bytes}}));
    SuiSetUiLanguage(0x0409);
    MenuHandle menu;
    ASSERT_TRUE(menu.LoadFromModule(nullptr, u"MAIN"));
    EXPECT_EQ(GetMenuItemCount(menu.Get()), 1);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu.Get(), 0), 0), 7u);
    SuiSetUiLanguage(0x0407);
    // Under another UI language the load fails without falling back, and the wrapper is left
    // holding no menu.
    EXPECT_FALSE(menu.LoadFromModule(nullptr, u"MAIN")) << "only in the framework's language";
    EXPECT_EQ(menu.Get(), nullptr);
}

// ---- Whole files -------------------------------------------------------------------------------

TEST_F(SystemHelpersTest, WholeFiles) {
    // The size is deliberately not a round number. Filling byte i with i*31 makes a misplaced or
    // repeated chunk change the content.
    std::string big(200 * 1024 + 7, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
    machine->disk().WriteFile("C:\\data\\big.bin", big);
    machine->disk().WriteFile("C:\\data\\empty.bin", "");
    machine->disk().WriteFile("C:\\data\\ten.bin", "0123456789");
    struct Case {
        const char* what;
        const char16_t* path;
        const char* failure;  // armed for the read
        int failureSkip;
        DWORD limit;
        bool ok;
        DWORD error;
        std::string content;
    } cases[] = {
        {"a file", u"C:\\data\\big.bin", nullptr, 0, kMaxWholeFileBytes, true, ERROR_SUCCESS, big},
        {"an empty file", u"C:\\data\\empty.bin", nullptr, 0, kMaxWholeFileBytes, true, ERROR_SUCCESS, ""},
        {"a size that reads 0 grows the buffer", u"C:\\data\\big.bin", "GetFileSizeEx", 0, kMaxWholeFileBytes, true,
         ERROR_SUCCESS, big},
        {"exactly the limit", u"C:\\data\\ten.bin", nullptr, 0, 10, true, ERROR_SUCCESS, "0123456789"},
        {"beyond the limit", u"C:\\data\\ten.bin", nullptr, 0, 9, false, ERROR_FILE_TOO_LARGE, ""},
        {"beyond the limit, the size unknown", u"C:\\data\\big.bin", "GetFileSizeEx", 0, 100000, false,
         ERROR_FILE_TOO_LARGE, ""},
        {"a read that fails", u"C:\\data\\big.bin", "ReadFile", 0, kMaxWholeFileBytes, false, ERROR_NOT_READY, ""},
        {"a later read that fails", u"C:\\data\\big.bin", "ReadFile", 1, kMaxWholeFileBytes, false, ERROR_NOT_READY, ""},
        {"a missing file", u"C:\\data\\none.bin", nullptr, 0, kMaxWholeFileBytes, false, ERROR_FILE_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        // The skip count lets that many calls pass before the armed failure. In "a later read" the
        // first read succeeds and the second one fails.
        if (c.failure) machine->failures().Fail(c.failure, ERROR_NOT_READY, 1, c.failureSkip);
        // The outputs start as non-null and non-zero. The checks then show that ReadWholeFile
        // writes both in every case, null and 0 when nothing is returned.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(1);
        DWORD size = 99;
        bool ok = ReadWholeFile(c.path, &bytes, &size, c.limit);
        DWORD error = GetLastError();
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(size, c.content.size()) << c.what;
        if (c.content.empty()) {
            EXPECT_EQ(bytes, nullptr) << c.what << ": nothing returned";
        } else if (bytes) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), c.content) << c.what;
        }
        // FreeWholeFile is also called when bytes is null.
        FreeWholeFile(bytes);
        machine->failures().ClearAll();
    }
}

}  // namespace
