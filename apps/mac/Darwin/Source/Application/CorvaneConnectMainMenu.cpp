/*
 * Supplies the delegate and the main menu when the nib is loaded. The menu comes from the bundle's
 * MainMenu.xml, found through the running MacSetup's resources path and locale and parsed by
 * LoadMainMenuXml. When that fails, the reason is logged and a menu built from fixed English item
 * tables is used instead. Each menu is built holding one reference: a submenu's is dropped once
 * the submenu is attached, and the main menu's once it is handed to the application.
 */
#include "apps/mac/Darwin/Source/Application/CorvaneConnectMainMenu.h"

#include "apps/mac/Darwin/Source/Application/CorvaneConnectApp.h"
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "apps/mac/Darwin/Source/Application/MainMenuXml.h"
#include "apps/mac/Darwin/Source/MacResources.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSLog.h"
#include "host/mac/NSMenu.h"
#include "sui/mac/lib/util/SUIReading.h"

namespace {

// One row of a submenu table: tag is what LocalizeMenus titles the item by, and key is its key
// equivalent.
struct MainMenuItem {
    const char* title;  // null: a separator
    int tag;
    SEL action;
    const char* key;
};

// Returns a new menu holding one reference, the caller's; the items addItemWithTitle returns are
// not released here.
NSMenu* MainMenuSubmenu(const char* title, std::initializer_list<MainMenuItem> items) {
    NSMenu* menu = new NSMenu(CFSTR(""));
    menu->setTitle(hostmac::ConstantString(title));
    for (const MainMenuItem& entry : items) {
        if (!entry.title) {
            menu->addItem(NSMenuItem::separatorItem());
            continue;
        }
        NSMenuItem* item = menu->addItemWithTitle(hostmac::ConstantString(entry.title), entry.action,
                                                  hostmac::ConstantString(entry.key));
        item->setTag(entry.tag);
    }
    return menu;
}

// The holder item has no action and only carries the submenu. The reference MainMenuSubmenu handed
// over is released once the submenu is attached.
void MainMenuAdd(NSMenu* mainMenu, const char* title, NSMenu* submenu) {
    NSMenuItem* holder = mainMenu->addItemWithTitle(hostmac::ConstantString(title), nullptr, CFSTR(""));
    holder->setSubmenu(submenu);
    submenu->release();
}

}  // namespace

NSMenu* MakeCorvaneConnectMainMenu() {
    NSMenu* mainMenu = new NSMenu(CFSTR("MainMenu"));
    MainMenuAdd(mainMenu, "Setup",
                MainMenuSubmenu("Setup", {{"About Setup", 1, sel(&NSApplication::orderFrontStandardAboutPanel), ""},
                                          {nullptr, 0, nullptr, ""},
                                          {"Hide Setup", 2, sel(&NSApplication::hide), "h"},
                                          {"Hide Others", 3, sel(&NSApplication::hideOtherApplications), "h"},
                                          {"Show All", 4, sel(&NSApplication::unhideAllApplications), ""},
                                          {nullptr, 0, nullptr, ""},
                                          {"Quit Setup", 5, sel(&NSApplication::terminateAction), "q"}}));
    // The edit items get no action here, only tags 6 to 10 and their keys.
    MainMenuAdd(mainMenu, "Edit",
                MainMenuSubmenu("Edit", {{"Cut", 6, nullptr, "x"},
                                         {"Copy", 7, nullptr, "c"},
                                         {"Paste", 8, nullptr, "v"},
                                         {"Delete", 9, nullptr, ""},
                                         {"Select All", 10, nullptr, "a"},
                                         {nullptr, 0, nullptr, ""},
                                         {"Special Characters…", 0, sel(&NSApplication::orderFrontCharacterPalette), "t"}}));
    return mainMenu;
}

namespace {

// The bundle's menu in the running program's language, or null with the reason.
NSMenu* MainMenuOfBundle(std::string& error) {
    const MacSetup* setup = MacSetup::Running();
    if (!setup) {
        error = "no program is running";
        return nullptr;
    }
    const Sxi::String path = macsetup::FindResourceFile(setup->GetResourcesPath(), setup->GetLocale(),
                                                        Sxi::String("MainMenu"), Sxi::String("xml"));
    // NoTerminator leaves the bytes without a trailing zero, so the std::string is built from the
    // explicit size.
    const Sxi::ByteArray file = path.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    std::string xml;
    // An empty path is reported as missing, as is a file that SUIReadFile cannot read.
    if (path.IsEmpty() ||
        !SUIReadFile(std::string(reinterpret_cast<const char*>(file.Data()), static_cast<size_t>(file.Size())), xml)) {
        error = "MainMenu.xml is missing";
        return nullptr;
    }
    // A null result here also makes the caller fall back to the English menu.
    return LoadMainMenuXml(xml, error);
}

}  // namespace

void LoadCorvaneConnectMainNib(NSApplication* application) {
    // The nib's objects live as long as the process.
    static CorvaneConnectApp* const delegate = CorvaneConnectApp::Make();
    application->setDelegate(delegate);
    std::string error;
    NSMenu* menu = MainMenuOfBundle(error);
    if (!menu) {
        CFStringRef reason = hostmac::MakeString(error);
        NSLog(CFSTR("Unable to load the main menu from MainMenu.xml: %@"), reason);
        // The reason string exists only for the log call and is released right after it.
        CFRelease(reason);
        menu = MakeCorvaneConnectMainMenu();
    }
    application->setMainMenu(menu);
    // Drops this function's reference, whether the menu came from the bundle or from the fallback.
    menu->release();
}
