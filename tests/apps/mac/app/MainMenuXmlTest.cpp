// The bundle's main menu ("MainMenu.xml" in each language folder) as the program's main nib reads
// it: the shipped menus, each language's doing what the English one does, and broken menus refused
// with their reasons.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "apps/mac/Darwin/Source/Application/MainMenuXml.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSMenu.h"
#include "host/mac/NSObject.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"

namespace {

class MainMenuXmlReader : public ::testing::Test {
protected:
    void SetUp() override {
        machine->State<sim::MacProcesses>();  // a Mac
        pool = NSAutoreleasePool::alloc()->init();
    }
    void TearDown() override { pool->drain(); }

    static std::string ShippedMenu(const std::string& lcid) {
        std::ifstream in(std::string(SXI_SOURCE_DIR) + "/apps/mac/bundle/lcid/" + lcid + "/MainMenu.xml", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The languages with a main menu of their own.
    static std::vector<std::string> MenuLanguages() {
        std::vector<std::string> languages;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(SXI_SOURCE_DIR) + "/apps/mac/bundle/lcid"))
            languages.push_back(entry.path().filename().string());
        return languages;
    }
    // Where a menu does something else than the other (an item's tag, action, key or modifiers, or
    // the items' number), whatever their languages; empty when they do the same.
    static std::string Difference(NSMenu* menu, NSMenu* other) {
        if (menu->numberOfItems() != other->numberOfItems()) return "the number of menus";
        for (NSInteger top = 0; top < menu->numberOfItems(); ++top) {
            NSMenu* items = menu->itemAtIndex(top)->submenu();
            NSMenu* others = other->itemAtIndex(top)->submenu();
            if (!items || !others || items->numberOfItems() != others->numberOfItems())
                return "the items of menu " + std::to_string(top);
            for (NSInteger index = 0; index < items->numberOfItems(); ++index) {
                NSMenuItem* item = items->itemAtIndex(index);
                NSMenuItem* same = others->itemAtIndex(index);
                if (item->isSeparatorItem() != same->isSeparatorItem() || item->tag() != same->tag() ||
                    item->action() != same->action() ||
                    hostmac::Utf8(item->keyEquivalent()) != hostmac::Utf8(same->keyEquivalent()) ||
                    item->keyEquivalentModifierMask() != same->keyEquivalentModifierMask())
                    return "item " + std::to_string(index) + " of menu " + std::to_string(top) + " (" +
                           hostmac::Utf8(item->title()) + ")";
            }
        }
        return {};
    }
    static std::string TopTitles(NSMenu* menu) {
        std::string titles;
        for (NSMenuItem* top : menu->itemArray()) titles += (titles.empty() ? "" : ", ") + hostmac::Utf8(top->title());
        return titles;
    }

    sim::ScopedMachine machine;
    NSAutoreleasePool* pool = nullptr;
};

TEST_F(MainMenuXmlReader, TheShippedMenuCarriesEveryStandardTagOnce) {
    std::string error;
    NSMenu* menu = LoadMainMenuXml(ShippedMenu("1033"), error);
    ASSERT_NE(menu, nullptr) << error;
    std::map<NSInteger, int> tags;
    NSMenuItem* palette = nullptr;
    NSMenuItem* quit = nullptr;
    for (NSMenuItem* top : menu->itemArray()) {
        ASSERT_NE(top->submenu(), nullptr);
        for (NSMenuItem* item : top->submenu()->itemArray()) {
            if (item->isSeparatorItem()) continue;
            ++tags[item->tag()];
            if (item->action() == sel(&NSApplication::orderFrontCharacterPalette)) palette = item;
            if (item->tag() == 5) quit = item;
        }
    }
    for (NSInteger tag = 1; tag <= 10; ++tag) EXPECT_EQ(tags[tag], 1) << "tag " << tag;
    // Special Characters is known by its action, untagged.
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->tag(), 0);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->action(), sel(&NSApplication::terminateAction));
    EXPECT_EQ(hostmac::Utf8(quit->keyEquivalent()), "q");
    menu->release();
}

// The menu bar's titles are the language's own (the items are titled from the string table);
// every language's menu does what the English one does, so the string table titles it alike.
TEST_F(MainMenuXmlReader, EachLanguageHasTheEnglishMenuWithItsOwnMenuBarTitles) {
    const std::map<std::string, std::string> menuBars = {
        {"1033", "Corvane Connect Setup, Edit"},
        {"1031", "Corvane Connect Setup, Bearbeiten"},
    };
    std::string error;
    NSMenu* english = LoadMainMenuXml(ShippedMenu("1033"), error);
    ASSERT_NE(english, nullptr) << error;
    const std::vector<std::string> languages = MenuLanguages();
    EXPECT_EQ(languages.size(), menuBars.size());
    for (const std::string& lcid : languages) {
        NSMenu* menu = LoadMainMenuXml(ShippedMenu(lcid), error);
        ASSERT_NE(menu, nullptr) << lcid << ": " << error;
        EXPECT_EQ(Difference(menu, english), "") << lcid;
        ASSERT_TRUE(menuBars.count(lcid)) << lcid << " has a menu but no expected menu bar here";
        EXPECT_EQ(TopTitles(menu), menuBars.at(lcid)) << lcid;
        menu->release();
    }
    english->release();
}

TEST_F(MainMenuXmlReader, ABrokenMenuIsRefusedWithItsReason) {
    struct Case {
        const char* xml;
        const char* reason;
    };
    const Case cases[] = {
        {"<menu><item title='A'", ""},
        {"<items/>", "not a <menu>"},
        {"<menu><item title='A' action='fly:'/></menu>", "unknown action 'fly:'"},
        {"<menu><item title='A' tag='x'/></menu>", "the tag 'x' is no number"},
        {"<menu><item title='A' key='a' modifiers='hyper'/></menu>", "unknown modifiers 'hyper'"},
        {"<menu><button/></menu>", "unexpected <button>"},
    };
    for (const Case& c : cases) {
        std::string error;
        NSMenu* menu = LoadMainMenuXml(c.xml, error);
        EXPECT_EQ(menu, nullptr) << c.xml;
        if (menu) menu->release();
        EXPECT_FALSE(error.empty()) << c.xml;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.xml << ": " << error;
    }
}

}  // namespace
