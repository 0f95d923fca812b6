// The wizard window as its tree's host: the routing of control hits and double clicks to the
// engine, the language choice, resource files by the program's lookup, and the menus localized by
// their tags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "host/mac/CFArray.h"
#include "host/mac/NSMenu.h"
#include "setup/engine/Setup.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/public/SUIParser.h"
#include "sui/mac/lib/util/SUIRef.h"
#include "tests/apps/mac/app/MacAppWorld.h"

namespace {

using macapptest::S;
using macapptest::U8;

class CorvaneConnectWizardTest : public macapptest::MacAppWorld {
protected:
    // The path of a resource URL, or "<nil>".
    static std::string PathOf(CFURLRef url) { return url ? url->Path() : "<nil>"; }
    // Turns the wizard's answer for a bare name or a file: URL into a plain path, so a miss
    // compares as "<nil>" instead of a null pointer.
    std::string Resource(const char* name) { return PathOf(Wizard().resourceFileWithName(hostmac::AutoreleasedString(name))); }
    // Counts occurrences of part in text, overlapping ones included, because each search starts
    // one character past the last hit: "aaa" holds "aa" twice, at 0 and at 1.
    static size_t Count(const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }
};

TEST_F(CorvaneConnectWizardTest, ControlHitsGoToTheEngineByClassAndTheRestIsLogged) {
    // The wizard must be open so that Find reaches the shipped screens' elements and the engine is
    // there to receive the hits.
    Open();
    // Each control names the line the engine should log for it and the wizard's "not handled"
    // line; either may be null when that side is not expected.
    struct Case {
        const char16_t* id;
        const char* engineLine;  // what the engine logs of it, or null
        const char* unhandled;   // the wizard's line when nobody took it, or null
    } cases[] = {
        {u"BackButton", "HandleSetupBack from page 'PrepareSetupPage'", nullptr},
        {u"LaunchHotspotFAQ_Cables", "HandleSetupButtonClicked clicked LaunchHotspotFAQ_Cables", nullptr},
        // The engine hears of the box but no page before the WAN page takes it.
        {u"SkipWanConnection", "HandleSetupCheckBoxChecked checked box SkipWanConnection(false)",
         "<CheckBox id='SkipWanConnection'/> control was hit but not handled"},
        {u"PppoeUsername", nullptr, "<Edit id='PppoeUsername'/> control was hit but not handled"},
        {u"WrongRouterPasswordPassword", nullptr, "<PasswordEdit id='WrongRouterPasswordPassword'/> control was hit but not handled"},
        {u"AvailableHotspots", nullptr, "<ListBox id='AvailableHotspots'/> control was hit but not handled"},
    };
    // Every case runs against the same open wizard, so each one must isolate its own log output
    // from the cases before it.
    for (const Case& c : cases) {
        SUIElement* element = Find(c.id);
        ASSERT_NE(element, nullptr) << U8(Sxi::String::FromWide(c.id));
        // The log's length before the hit marks where this case's lines begin; the checks search
        // only the part the hit added.
        const size_t before = ProgramLog().size();
        // A hit can put up a prompt whose modal loop waits for an answer, so the abort is queued
        // first and controlHit returns.
        DismissNextPrompt();
        Wizard().controlHit(element);
        const std::string added = ProgramLog().substr(before);
        if (c.engineLine) EXPECT_NE(added.find(c.engineLine), std::string::npos) << added;
        if (c.unhandled) EXPECT_NE(added.find(c.unhandled), std::string::npos) << added;
        // A case with no unhandled line must leave no such line at all, so a control the engine
        // took but the wizard still called unhandled fails here.
        if (!c.unhandled) EXPECT_EQ(added.find("control was hit but not handled"), std::string::npos) << added;
    }
}

TEST_F(CorvaneConnectWizardTest, ChoosingAnotherLanguageRelaunchesAndTheSameOneDoesNot) {
    macapptest::TestMacSetup& app = Open();
    // The locale list is filled only on request; without this it would have no items to select.
    app.FillLocaleList();
    SUIElement* list = Find(u"LocaleList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 2);
    // Selects index 0 and then 1, with a hit after each. Only the choice that differs from the
    // running 1033 asks for a relaunch, which is why a single 1031 is expected below.
    for (int index : {0, 1}) {
        list->setValueForProperty(Sxi::String::Number(index).Units(), u"SelectedIndex");
        Wizard().controlHit(list);
    }
    list->setValueForProperty(u"7", u"SelectedIndex");  // names no item: nothing
    Wizard().controlHit(list);
    // Exactly one relaunch: the choice equal to the running language and the index 7, which names
    // no item, add nothing.
    EXPECT_EQ(app.relaunches, std::vector<uint32_t>{1031});
    // The log names both the chosen lcid and the previous one, 1031 and 1033.
    EXPECT_NE(ProgramLog().find("User selected lcid 1031 from previous lcid of 1033"), std::string::npos);
    EXPECT_EQ(ProgramLog().find("<DropDown"), std::string::npos) << "the language list counts as handled";
}

TEST_F(CorvaneConnectWizardTest, ADoubleClickOnANetworkActsAsNextAndElsewhereDoesNothing) {
    macapptest::TestMacSetup& app = Open();
    Sxi::Array<Sxi::String> names;
    names.Append("Corvane45678");
    // One network is filled in so that the networks list has an item to double-click.
    app.FillAvailableHotspots(names);
    SUIElement* networks = Find(u"AvailableHotspots");
    ASSERT_NE(networks, nullptr);
    // Another list with an item, on the same page.
    SUIParser* parser = SUIParser::parserWithHost(&Wizard());
    // The parser is hosted by the wizard, so the elements it creates can join the wizard's tree.
    SUIRef<SUIElement> other = SUIRef<SUIElement>::Adopt(parser->createElement(u"ListBox"));
    SUIRef<SUIElement> item = SUIRef<SUIElement>::Adopt(parser->createElement(u"ListBoxItem"));
    other->setValueForProperty(u"OtherList", u"Id");
    other->addChild(item.get());
    // The extra list sits beside the networks list on the same page, so being on that page is not
    // enough to trigger Next.
    networks->parent()->addChild(other.get());

    // Next lines are counted rather than searched for, because each Next adds another one and the
    // steps below need the count to rise by one each time.
    const std::string next = "HandleSetupNext from page";
    // Double clicks on the other list's item, on the other list and on an edit field: none belongs
    // to the networks list, so the count stays at zero.
    Wizard().controlDoubleClicked(item.get());
    Wizard().controlDoubleClicked(other.get());
    Wizard().controlDoubleClicked(Find(u"PppoeUsername"));
    EXPECT_EQ(Count(ProgramLog(), next), 0u);
    // A double click on an item of the networks list acts as Next once.
    Wizard().controlDoubleClicked(networks->childAtIndex(0));
    EXPECT_EQ(Count(ProgramLog(), next), 1u);
    // So does a double click on the list itself, which brings the count to two.
    Wizard().controlDoubleClicked(networks);
    EXPECT_EQ(Count(ProgramLog(), next), 2u);
}

TEST_F(CorvaneConnectWizardTest, ResourceFilesComeFromTheLanguageThenEnglishThenImagesThenTheBundle) {
    const std::string resources = macapptest::kResources;
    disk().WriteFile(resources + "/lcid/1031/Both.sui", "<Text/>");
    disk().WriteFile(resources + "/lcid/1033/Both.sui", "<Text/>");
    disk().WriteFile(resources + "/lcid/1033/OnlyEnglish.sui", "<Text/>");
    disk().WriteFile(resources + "/images/OnlyPicture.sui", "<Text/>");
    disk().WriteFile(resources + "/TopOnly.sui", "<Text/>");
    disk().WriteFile("/Users/anna/Elsewhere.sui", "<Text/>");
    // Opened in 1031, so that the language folder differs from the English fallback; Both.sui
    // exists in both and must come from 1031.
    Open(Sxi::Locale::FromLcid(1031));
    struct Case {
        const char* name;
        std::string found;
    } cases[] = {
        {"Both.sui", resources + "/lcid/1031/Both.sui"},
        {"OnlyEnglish.sui", resources + "/lcid/1033/OnlyEnglish.sui"},
        {"OnlyPicture.sui", resources + "/images/OnlyPicture.sui"},
        {"TopOnly.sui", resources + "/TopOnly.sui"},
        {"Nowhere.sui", "<nil>"},
        {"file:/Users/anna/Elsewhere.sui", "/Users/anna/Elsewhere.sui"},
        {"file:/Users/anna/Missing.sui", "<nil>"},
    };
    // A bare name is looked for in the language folder, then the 1033 folder, then images, then
    // the top of Resources. A file: URL is taken as an absolute path and answers only when that
    // file exists.
    for (const Case& c : cases) EXPECT_EQ(Resource(c.name), c.found) << c.name;

    // With true the name is an absolute path and is found only if it exists. With false it is
    // looked up under images, and Logo.png is not written here, so it is the one the copied bundle
    // carries.
    EXPECT_EQ(PathOf(Wizard().imageByName(CFSTR("/Users/anna/Elsewhere.sui"), true)), "/Users/anna/Elsewhere.sui");
    EXPECT_EQ(PathOf(Wizard().imageByName(CFSTR("/Users/anna/Missing.png"), true)), "<nil>");
    EXPECT_EQ(PathOf(Wizard().imageByName(CFSTR("Logo.png"), false)), resources + "/images/Logo.png");
}

TEST_F(CorvaneConnectWizardTest, TheThemeFilesAreSetupThenSableBaseUpToTheFirstMissing) {
    const std::string resources = macapptest::kResources;
    Open();
    auto themes = [&] {
        std::vector<std::string> paths;
        NSArray* urls = Wizard().resourcesURLs();
        // Converts the wizard's array of URLs into paths, so that a whole list can be compared in
        // one expectation.
        for (CFIndex i = 0; i < CFArrayGetCount(urls); ++i) paths.push_back(PathOf(static_cast<CFURLRef>(CFArrayGetValueAtIndex(urls, i))));
        return paths;
    };
    // The bundle ships the Mac's own theme; a Windows theme beside it is never read.
    EXPECT_EQ(themes(), (std::vector<std::string>{resources + "/Setup.prc", resources + "/SableBase.prc"}));
    // Adds a base theme file in the language folder, which replaces the top-level one, and a
    // Setup.src, which changes nothing.
    disk().WriteFile(resources + "/lcid/1033/SableBase.prc", "<Resources/>");
    disk().WriteFile(resources + "/Setup.src", "<Resources/>");
    EXPECT_EQ(themes(), (std::vector<std::string>{resources + "/Setup.prc", resources + "/lcid/1033/SableBase.prc"}))
        << "the language's folder comes first";
    // Removes Setup.prc, the first member of the list; the whole list must then be empty even
    // though base theme files remain.
    ASSERT_EQ(disk().Unlink(resources + "/Setup.prc", sim::MacCredentials{}), 0);
    EXPECT_TRUE(themes().empty()) << "the list ends at the missing Setup, whatever else is there";
}

TEST_F(CorvaneConnectWizardTest, ThePagesTakeTheShippedThemesLooks) {
    Open();
    // The first page's title, styled "Text.PageTitle" by the theme.
    std::function<SUIElement*(SUIElement*)> title = [&](SUIElement* element) -> SUIElement* {
        if (std::u16string(element->elementName()) == u"Text" && element->stringValueForProperty(u"Text") == u"Getting ready")
            return element;
        for (SUIElement* child : element->children())
            if (SUIElement* found = title(child)) return found;
        return nullptr;
    };
    SUIElement* pageTitle = title(Wizard().rootElement());
    ASSERT_NE(pageTitle, nullptr);
    // 13 points is the size the theme's style gives the title, so a match shows that the style
    // reached this element.
    EXPECT_EQ(pageTitle->floatValueForProperty(u"FontSize"), 13.0f);
    // The navigation buttons are push buttons drawn from the Mac's skin.
    ASSERT_NE(Find(u"NextButton"), nullptr);
    // button.png comes from the Mac skin, so the theme's push-button style reached NextButton.
    EXPECT_EQ(Prop(u"NextButton", u"BackgroundImageId"), "button.png");
}

TEST_F(CorvaneConnectWizardTest, TheHeaderShowsTheContentsTitleAndIconAndButtonsDrawNoAccessKeyMarkers) {
    Open();
    // The title is the bundle's name from its Info.plist, and the icon is Logo.png from the images
    // folder.
    EXPECT_EQ(Prop(u"DialogTitle", u"Text"), "Corvane Connect Setup");
    EXPECT_EQ(Prop(u"DialogIcon", u"ImageId"), "Logo.png");
    // The label keeps its marker ("&Next" from the shared screens); the caption drawn has none.
    EXPECT_EQ(Prop(u"NextButton", u"Text"), "&Next");
    // Collects the text of every Text element under an element, depth-first, so the caption the
    // button draws can be checked apart from its own Text property.
    std::function<std::vector<std::string>(SUIElement*)> captions = [&](SUIElement* element) {
        std::vector<std::string> texts;
        for (SUIElement* child : element->children()) {
            if (std::u16string(child->elementName()) == u"Text")
                texts.push_back(U8(Sxi::String::FromWide(child->stringValueForProperty(u"Text").c_str())));
            for (const std::string& inner : captions(child)) texts.push_back(inner);
        }
        return texts;
    };
    ASSERT_NE(Find(u"NextButton"), nullptr);
    // Exactly one caption, "Next", with the marker removed; no other text is drawn inside the
    // button.
    EXPECT_EQ(captions(Find(u"NextButton")), std::vector<std::string>{"Next"});
}

// The screens shared with the Windows program ship in the Mac's words: no page of either language
// names Windows, and the unsupported-system page names the Mac OS X releases the program accepts.
TEST_F(CorvaneConnectWizardTest, TheBundlesScreensSpeakOfTheMacInEveryLanguage) {
    // Reads each language's Setup.sui straight from the built bundle on the host, not from the
    // simulated disk.
    for (const char* lcid : {"1033", "1031"}) {
        const std::filesystem::path file =
            std::filesystem::path(SETUP_SHIPPED_BUNDLE) / "Contents" / "Resources" / "lcid" / lcid / "Setup.sui";
        std::ifstream in(file, std::ios::binary);
        const std::string screens((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty read would pass the "no Windows" check without testing anything, so a missing
        // or empty file fails first.
        ASSERT_FALSE(screens.empty()) << file;
        EXPECT_EQ(screens.find("Windows"), std::string::npos) << lcid;
        // Both ends of the accepted system range must appear in each language.
        EXPECT_NE(screens.find("Mac OS X 10.5.8"), std::string::npos) << lcid;
        EXPECT_NE(screens.find("OS X 10.8"), std::string::npos) << lcid;
    }
}

TEST_F(CorvaneConnectWizardTest, TheWindowTakesTheMarkupsSizeAndGrowsForAPageButDoesNotShrink) {
    Open();
    // Measures the content size rather than the frame, so the title bar's height does not count; a
    // missing window reads as 0 by 0.
    auto shown = [&] {
        NSWindow* window = Wizard().window();
        return window ? window->contentRectForFrameRect(window->frame()).size : NSMakeSize(0, 0);
    };
    // The shared wizard asks for 640 by 480, the Mac's is 740 wide (its sheets need the room); its
    // first page needs less.
    EXPECT_EQ(shown().width, 740);
    EXPECT_EQ(shown().height, 480);
    // The current pane is looked up by its id, so that the size it asks for can be changed.
    SUIElement* pane = Find(Wizard().currentPaneId().c_str());
    ASSERT_NE(pane, nullptr);
    // A MinHeight of 900, far above the markup's 480, must make the window grow once the next turn
    // runs the layout pass.
    pane->setValueForProperty(u"900", u"MinHeight");
    Turn();
    // Greater rather than equal, because the window's content holds more than the pane.
    EXPECT_GT(shown().height, 900);
    const CGFloat grown = shown().height;
    // Dropping the pane's need back to 0 must not shrink the window below the height it grew to.
    pane->setValueForProperty(u"0", u"MinHeight");
    Turn();
    EXPECT_EQ(shown().height, grown) << "a page that needs less keeps the window's size";
    EXPECT_EQ(shown().width, 740);
}

// The page of the network's name as its controller first shows it (its hints hidden, the rows they
// will show ready, the proposals typed in): it fits the window's size, and its fields are wide.
TEST_F(CorvaneConnectWizardTest, TheLanPageFitsTheWindowOnItsFirstShowing) {
    macapptest::TestMacSetup& app = Open();
    // Shows the LAN page and then prepares it the way its controller does before it first appears.
    app.ShowPage(SetupPage::ConfigureLan);
    const char* hints[] = {"ConfigureLanSsidInputValidation", "ConfigureLanWirelessPasswordInputValidation",
                           "ConfigureLanRouterPasswordInputValidation"};
    // The hints are hidden first; the flags set next choose the rows each hint will show, so the
    // page's content changes while they stay out of sight.
    for (const char* hint : hints) app.SetElementVisible(hint, false);
    app.SetElementProperty(hints[0], "Show1To32CountInputValidation", true);
    app.SetElementProperty(hints[1], "Show8To63CountInputValidation", true);
    app.SetElementProperty(hints[2], "Show1To63CountInputValidation", true);
    for (const char* hint : {hints[1], hints[2]}) {
        app.SetElementProperty(hint, "ShowAlphabetInputValidation", true);
        app.SetElementProperty(hint, "ShowNumbersInputValidation", true);
    }
    // Proposed values fill the three fields, as they would be typed in.
    app.SetElementText("ConfigureLanSsid", "MightyCanyon");
    app.SetElementText("ConfigureLanWirelessPassword", "ULLKkdahgN");
    app.SetElementText("ConfigureLanRouterPassword", "B6mZVDm9qa");
    Turn();
    NSWindow* window = Wizard().window();
    ASSERT_NE(window, nullptr);
    // The page must still fit 740 by 480: its prepared hints and filled fields may not make the
    // window grow.
    const NSSize shown = window->contentRectForFrameRect(window->frame()).size;
    EXPECT_EQ(shown.width, 740);
    EXPECT_EQ(shown.height, 480);
    for (const char16_t* field : {u"ConfigureLanSsid", u"ConfigureLanWirelessPassword", u"ConfigureLanRouterPassword"}) {
        auto* element = static_cast<SUIBaseElement*>(Find(field));
        ASSERT_NE(element, nullptr);
        // Each field must be at least 200 points wide on this first showing.
        EXPECT_GE(element->elementSize().width, 200) << U8(Sxi::String(field));
    }
}

TEST_F(CorvaneConnectWizardTest, MenusAreTitledByTagFromTheStringTable) {
    // A string table of a few menu texts (the copy text empty, the hide text missing).
    disk().WriteFile(std::string(macapptest::kResources) + "/lcid/1033/Strings.sus",
                     "<LocalizableStrings>\n"
                     "<LocalizableString RcFileId='IDS_MACMENU_ABOUT' BaseText='About @@Title@@'/>\n"
                     "<LocalizableString RcFileId='IDS_MACMENU_QUITAPP' BaseText='Quit @@Title@@ (@@Title@@)'/>\n"
                     "<LocalizableString RcFileId='IDS_MACMENU_COPY' BaseText=''/>\n"
                     "<LocalizableString RcFileId='IDS_MACMENU_SPECIALCHARACTERS' BaseText='Emoji &amp; Symbols'/>\n"
                     "</LocalizableStrings>\n");
    NSApplication* application = NSApplication::sharedApplication();
    // Builds the main menu from the nib; submenu 1 is Edit, whose title is checked at the end.
    NSMenu* menu = MakeCorvaneConnectMainMenu();
    NSMenu* edit = menu->itemAtIndex(1)->submenu();
    // Two test items join Edit: one with tag 12, which has no entry in the tag table, and one with
    // no tag at all.
    edit->addItemWithTitle(CFSTR("Bad Tag"), nullptr, CFSTR(""))->setTag(12);
    edit->addItemWithTitle(CFSTR("Untagged"), nullptr, CFSTR(""));
    application->setMainMenu(menu);
    menu->release();

    Open();  // the wizard's screens are loaded: the menus first
    auto title = [&](int submenu, NSInteger tag, const char* fallback) {
        NSMenu* items = application->mainMenu()->itemAtIndex(submenu)->submenu();
        NSMenuItem* item = tag ? items->itemWithTag(tag) : items->itemWithTitle(hostmac::ConstantString(fallback));
        return item ? hostmac::Utf8(item->title()) : "<none>";
    };
    // @@Title@@ is replaced with the bundle's name.
    EXPECT_EQ(title(0, 1, nullptr), "About Corvane Connect Setup");
    // Every @@Title@@ in a text is replaced, not only the first.
    EXPECT_EQ(title(0, 5, nullptr), "Quit Corvane Connect Setup (Corvane Connect Setup)");
    EXPECT_EQ(title(0, 2, nullptr), "Hide Setup");  // no text: the nib's title stays
    EXPECT_EQ(title(1, 7, nullptr), "Copy");        // an empty text as well
    // An item with a tag the table does not know keeps its title and is logged.
    EXPECT_EQ(title(1, 12, nullptr), "Bad Tag");
    // The special-characters item has no tag but still takes its text from the table, with &amp;
    // decoded to &.
    EXPECT_EQ(title(1, 0, "Emoji & Symbols"), "Emoji & Symbols");  // known by its action
    EXPECT_EQ(application->mainMenu()->itemAtIndex(1)->title(), CFSTR("Edit")) << "top-level items are not visited";

    const std::string log = ProgramLog();
    for (const char* line : {"Localizing menus.", "Bad tag value 12 in menu definition, menu item Bad Tag",
                             "No string ID 0 for menu item Untagged",
                             "Missing or empty localized menu text for id 7, menu item Copy",
                             "Missing or empty localized menu text for id 2, menu item Hide Setup"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // That item causes no complaint, unlike the untagged one added above.
    EXPECT_EQ(log.find("menu item Special"), std::string::npos);
}

TEST_F(CorvaneConnectWizardTest, APercentSignOfTheStringTableShowsOnceOnAButtonAndInAMenu) {
    disk().WriteFile(std::string(macapptest::kResources) + "/lcid/1033/Strings.sus",
                     "<LocalizableStrings>\n"
                     "<LocalizableString RcFileId='IDS_NEXT' BaseText='Next 100%'/>\n"
                     "<LocalizableString RcFileId='IDS_MACMENU_QUITAPP' BaseText='Quit @@Title@@ (100% sure)'/>\n"
                     "<LocalizableString RcFileId='IDS_MACMENU_SELECTALL' BaseText='%% all'/>\n"
                     "</LocalizableStrings>\n");
    NSMenu* main = MakeCorvaneConnectMainMenu();
    NSApplication::sharedApplication()->setMainMenu(main);
    main->release();
    Open();
    // A single % in the table's text reaches the button unchanged.
    EXPECT_EQ(Prop(u"NextButton", u"Text"), "Next 100%");
    // In a menu title a single % is kept as well, once, next to the replaced @@Title@@.
    EXPECT_EQ(hostmac::Utf8(main->itemAtIndex(0)->submenu()->itemWithTag(5)->title()), "Quit Corvane Connect Setup (100% sure)");
    EXPECT_EQ(hostmac::Utf8(main->itemAtIndex(1)->submenu()->itemWithTag(10)->title()), "%% all");  // as the table has it
}

}  // namespace
