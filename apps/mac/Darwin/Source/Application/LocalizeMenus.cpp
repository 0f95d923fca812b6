// The main menu's standard items, titled from the string table by their tags.
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSBundle.h"
#include "host/mac/NSMenu.h"
#include "setup/engine/SetupLog.h"

namespace {

// The string ids of tags 1..11.
const char* const kLocalizeMenusIds[] = {
    "IDS_MACMENU_ABOUT",  "IDS_MACMENU_HIDEAPP", "IDS_MACMENU_HIDEOTHERS", "IDS_MACMENU_SHOWALL",
    "IDS_MACMENU_QUITAPP", "IDS_MACMENU_CUT",    "IDS_MACMENU_COPY",       "IDS_MACMENU_PASTE",
    "IDS_MACMENU_DELETE", "IDS_MACMENU_SELECTALL", "IDS_MACMENU_SPECIALCHARACTERS",
};
// An untagged item whose action opens the character palette takes this tag, which picks the list's
// last id.
constexpr NSInteger kLocalizeMenusCharacterPaletteTag = 11;

// Empty when the bundle cannot be opened; the placeholder "@@Title@@" is then replaced with
// nothing.
Sxi::String LocalizeMenusBundleName() {
    NSBundle* bundle = NSBundle::bundleWithPath(MacSetup::GetMainBundlePath().ToCFString());
    if (!bundle) return {};
    return Sxi::String::FromCFString(hostmac::As<NSString>(bundle->infoDictionary()->Find(CFSTR("CFBundleName"))));
}

// The tag indexes the id list from one: tag 1 reads the first id, tag 11 the last. Separators,
// out-of-range tags and missing or empty strings leave the title as it is.
void LocalizeMenusItem(MacSetup& setup, NSMenuItem* item, const Sxi::String& bundleName) {
    const Sxi::String title = Sxi::String::FromCFString(item->title());
    NSInteger tag = item->tag();
    if (tag == 0) {
        if (item->isSeparatorItem()) return;
        if (item->action() != sel(&NSApplication::orderFrontCharacterPalette)) {
            SetupLog(LogInfo, "No string ID %1 for menu item %2", 0, title);
            return;
        }
        tag = kLocalizeMenusCharacterPaletteTag;
    }
    // Tags outside 1..11 would index past the list's 11 ids.
    if (tag < 1 || tag > 11) {
        SetupLog(LogInfo, "Bad tag value %1 in menu definition, menu item %2", static_cast<int32_t>(tag), title);
        return;
    }
    const Sxi::String text = setup.GetLocalizedString(kLocalizeMenusIds[tag - 1]);
    if (text.IsEmpty()) {
        SetupLog(LogInfo, "Missing or empty localized menu text for id %1, menu item %2", static_cast<int32_t>(tag), title);
        return;
    }
    // The placeholder becomes the bundle's name, e.g. "Quit @@Title@@" with the name Setup becomes
    // "Quit Setup".
    item->setTitle(text.Replace(Sxi::String("@@Title@@"), bundleName).ToCFString());
}

}  // namespace

// Only the items of each top-level submenu are localized, not the top items or deeper submenus;
// nothing happens without a running MacSetup or a main menu.
void LocalizeMenus() {
    SetupLog(LogInfo, "Localizing menus.");
    MacSetup* setup = MacSetup::Running();
    NSMenu* mainMenu = NSApplication::sharedApplication()->mainMenu();
    if (!setup || !mainMenu) return;
    const Sxi::String bundleName = LocalizeMenusBundleName();
    for (NSMenuItem* top : mainMenu->itemArray()) {
        NSMenu* submenu = top->submenu();
        if (!submenu) continue;
        for (NSMenuItem* item : submenu->itemArray()) LocalizeMenusItem(*setup, item, bundleName);
    }
}
