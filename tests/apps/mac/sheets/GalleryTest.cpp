// The screen gallery inside the program on its own machine: the navigation index and its log
// lines, a state's pane, settings and sub-screens, a missing container left out, pop-up states as
// sheets, the pseudo-localization, and the shipped "ShowAll.xml" stepped through whole, one PNG
// per state.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "apps/mac/Darwin/Source/Application/CorvaneConnectSheet.h"
#include "apps/mac/Darwin/Source/Application/CorvaneConnectShowAllScreensController.h"
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"
#include "apps/mac/Darwin/Source/Application/ShowAllGallery.h"
#include "host/mac/NSAssertionHandler.h"
#include "host/mac/NSXMLDocument.h"
#include "host/raster/Png.h"
#include "host/mac/WindowServer.h"
#include "setup/engine/ErrorCodes.h"
#include "tests/apps/mac/app/MacAppWorld.h"

namespace {

using Gallery = CorvaneConnectShowAllScreensController;

// Markup placed as GalleryPage.sui with two panes and a Slot container for sub-screens. The Hint
// panel declares its own ShowHint, false by default, so the Collapsed expression "~!ShowHint" on
// HintText reads the panel's binding rather than the root's, and HintText starts collapsed.
constexpr const char* kGalleryPage = R"(<VerticalPanel xmlns:e="urn:schemas:sable-net:sui:expressions">
  <VerticalPanel Id="FirstPane"><Text Id="FirstText" Text="First"/><VerticalPanel Id="Slot"/>
    <VerticalPanel Id="Hint"><e:Property Name="ShowHint" BooleanValue="false"/>
      <Text Id="HintText" Text="a hint" Collapsed="~!ShowHint"/></VerticalPanel></VerticalPanel>
  <VerticalPanel Id="SecondPane"><Text Id="SecondText">Second</Text></VerticalPanel>
  <Button Id="NextButton" Text="Next"/>
</VerticalPanel>)";

// The description fixture: root-level string table entries and a root SetExpression, a state-less
// item, and one item whose states each take a single path through the gallery. IDS_NO_SUCH_STRING
// is expected to be left out of the string table, and each SubItem's settings apply wherever its
// resource is added.
constexpr const char* kGalleryDescription = R"(<ShowAllScreens>
  <StringTableEntry Name="NextText" StringTableId="IDS_NEXT"/>
  <StringTableEntry Name="Unknown" StringTableId="IDS_NO_SUCH_STRING"/>
  <SetExpression Name="FromTheRoot" StringValue="root"/>
  <Item Name="Bare" ResourceId="GalleryPage.sui"/>
  <Item Name="Page" ResourceId="GalleryPage.sui">
    <SetExpression Name="FromTheItem" NumberValue="7"/>
    <State Name="Two"><SetPage PageId="SecondPane"/><SetPage PageId="FirstPane"/></State>
    <State Name="Empty"/>
    <State Name="Values">
      <SetPage PageId="SecondPane"/>
      <SetExpression Name="Greeting" BooleanValue="true" StringValue="from the string"/>
      <SetExpression Name="Flag" BooleanValue="true"/>
      <SetExpression Name="Label" StringTableValue="NextText"/>
      <SetExpression Name="Nothing"/>
      <SetProperty TargetId="FirstText" Property="Text" Value="Changed"/>
      <SetProperty TargetId="Missing" Property="Text" Value="x"/>
    </State>
    <State Name="Slots">
      <SetPage PageId="FirstPane"/>
      <AddSubItem SubItem="GallerySub.sui" ContainerId="NoSuchSlot"/>
      <AddSubItem SubItem="GallerySub.sui" ContainerId="Slot"/>
    </State>
    <State Name="Popup">
      <SetPage PageId="FirstPane"/>
      <AddSubItem SubItem="SetupBackPrompt.sui" ContainerId="PopupContainer"/>
    </State>
    <State Name="Shadowed">
      <SetPage PageId="FirstPane"/>
      <SetExpression Name="ShowHint" BooleanValue="true"/>
    </State>
    <State Name="Targeted">
      <SetPage PageId="FirstPane"/>
      <SetExpression TargetId="Hint" Name="ShowHint" BooleanValue="true"/>
      <SetExpression TargetId="Nowhere" Name="ShowHint" BooleanValue="true"/>
    </State>
  </Item>
  <SubItem ResourceId="GallerySub.sui">
    <SetExpression Name="SubItemOwn" StringValue="sub"/>
  </SubItem>
  <SubItem ResourceId="SetupBackPrompt.sui">
    <State Name="Popup"><SetExpression Name="InThePopup" StringValue="yes"/></State>
  </SubItem>
</ShowAllScreens>)";

// Goes through Sxi::String to reach UTF-8, so comparisons and failure messages show readable text;
// the length is narrowed to int32_t for that constructor.
std::string Units8(const std::u16string& text) { return macapptest::U8(Sxi::String(text.c_str(), static_cast<int32_t>(text.size()))); }

// The pixels of a picture in the colour of the progress bar's empty track.
long TrackPixels(const std::string& png) {
    // Reads the PNG and counts the pixels whose RGB equals the track colour. The caller compares
    // the counts of two pictures.
    std::string error;
    std::shared_ptr<raster::Surface> picture = raster::ReadPng(png, &error);
    EXPECT_TRUE(picture) << error;
    // An unreadable picture gives 0 after the failure is recorded, so the caller's greater-than
    // checks fail as well.
    if (!picture) return 0;
    long count = 0;
    // Masking with 0xFFFFFF drops the top byte and compares only the low 24 colour bits; each
    // match adds 1 through the bool-to-long conversion.
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x) count += (picture->PixelAt(x, y) & 0xFFFFFF) == 0xE8ECF4;
    return count;
}

// Anything that is not an NSString, including no value at all, reads as "<nil>", so an unset
// binding is told apart from an empty string.
std::string BindingText(SUIElement* element, const char16_t* name) {
    auto* value = dynamic_cast<NSString*>(element->valueForBinding(name));
    return value ? value->UTF8String() : "<nil>";
}

// Reads the whole file as bytes. A file that cannot be opened gives empty text, and callers ASSERT
// on the result and release() it when done.
NSXMLDocument* ReadXml(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return NSXMLDocument::initWithXMLString(hostmac::AutoreleasedString(text), 0, nullptr);
}

// Linear scan over the node's attributes. An absent attribute and an empty one both return "", so
// a SetExpression with an empty TargetId counts as untargeted.
std::string Attribute(const NSXMLNode* node, const char* name) {
    for (const NSXMLNode* attribute : node->Attributes())
        if (attribute->Name() == name) return attribute->Text();
    return {};
}

// The bindings a description node sets on the window (its SetExpressions without a TargetId).
std::set<std::string> WindowBindings(const NSXMLNode* node) {
    // Only direct children count: called on an Item it gives the item-level settings and not those
    // of its States.
    std::set<std::string> names;
    for (const NSXMLNode* child : node->Children())
        if (child->Name() == "SetExpression" && Attribute(child, "TargetId").empty()) names.insert(Attribute(child, "Name"));
    return names;
}

// What a page of markup binds: the names its expressions ("~...") read, those its elements declare
// for themselves (e:Property), and its elements' Ids.
void PageBindings(const NSXMLNode* node, std::set<std::string>& shown, std::set<std::string>& declared,
                  std::set<std::string>& ids) {
    // The first alternative swallows quoted text, leaving group 1 unmatched; group 2 marks an
    // identifier followed by "(". For "~Format('x', Name)", Format is skipped as a function, 'x'
    // as text, and only Name is recorded.
    static const std::regex kName("'[^']*'|([A-Za-z_][A-Za-z0-9_]*)(\\s*\\()?");
    // The name must be longer than the nine characters of ":Property", so only a prefixed element
    // such as e:Property declares a binding.
    if (node->Name().size() > 9 && node->Name().compare(node->Name().size() - 9, 9, ":Property") == 0)
        declared.insert(Attribute(node, "Name"));
    for (const NSXMLNode* attribute : node->Attributes()) {
        const std::string value = attribute->Text();
        if (attribute->Name() == "Id") ids.insert(value);
        // Only attributes whose value starts with '~' are expressions, and the scan starts after
        // the tilde.
        if (value.empty() || value[0] != '~') continue;
        for (auto it = std::sregex_iterator(value.begin() + 1, value.end(), kName); it != std::sregex_iterator(); ++it)
            if ((*it)[1].matched && !(*it)[2].matched) shown.insert((*it)[1]);  // not a quoted text, not a function
    }
    // Recurses through element children only, so text and other node kinds are skipped.
    for (const NSXMLNode* child : node->Children())
        if (child->kind() == NSXMLElementKind) PageBindings(child, shown, declared, ids);
}

// Each test gets a fresh program world with the fixture files under the resources directory and
// the gallery held in the gallery member.
class GalleryTest : public macapptest::MacAppWorld {
protected:
    // The files are placed before Open() and the log is attached afterwards, so ProgramLog() holds
    // the messages the tests search for.
    void SetUp() override {
        Place("GalleryPage.sui", kGalleryPage);
        Place("GallerySub.sui", R"(<Text Id="SubText" Text="Sub"/>)");
        Place("Gallery.xml", kGalleryDescription);
        Open();
        setup->SetLog(Sxi::LogFile::Create(macapptest::S("/Users/anna/Library/Logs/GalleryTest"), "Corvane",
                                           "Corvane Connect Setup", "setup", 2));
    }
    // Drops the gallery (and with it its window and sheets) before the world is taken down.
    void TearDown() override { gallery.Reset(); }

    // Writes under the resources directory with mode 0644 and fixed owner and group ids.
    void Place(const std::string& name, const std::string& bytes) {
        disk().WriteFile(std::string(macapptest::kResources) + "/" + name, bytes, {0644, 501, 20});
    }
    // Builds a POSIX file URL for the description and releases each CF object once it has been
    // used. The new controller replaces any earlier one in gallery, and the returned reference
    // stays valid until the next Make or TearDown.
    Gallery& Make(const char* description = "Gallery.xml") {
        CFStringRef path = hostmac::MakeString(std::string(macapptest::kResources) + "/" + description);
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
        CFRelease(path);
        gallery = SUIRef<Gallery>::Adopt(Gallery::initWithURL(url, nullptr, ShowAllEnvironment::OfRunningProgram()));
        CFRelease(url);
        EXPECT_TRUE(gallery);
        return *gallery.get();
    }
    // Keeps only assertions raised from the gallery controller's source, so exact-vector
    // comparisons ignore assertions from elsewhere.
    std::vector<std::string> Assertions() {
        std::vector<std::string> texts;
        for (const hostmac::AssertionRecord& record : hostmac::RecordedAssertions())
            if (record.file == "Darwin/Source/CorvaneConnectShowAllScreensController") texts.push_back(record.description);
        return texts;
    }
    SUIElement* Root() { return gallery->SUI(); }
    std::string Shown() { return gallery->wizard()->hasCurrentPane() ? Units8(gallery->wizard()->currentPaneId()) : "<none>"; }

    SUIRef<Gallery> gallery;
};

// The item order and the state order follow the description. The string table value keeps its
// accelerator ampersand, and an entry whose id does not resolve is left out.
TEST_F(GalleryTest, TheIndexListsEveryItemsStatesAndLogsStatesThatLookWrong) {
    Gallery& g = Make();
    EXPECT_EQ(g.itemNames(), (std::vector<std::u16string>{u"Bare", u"Page"}));
    EXPECT_EQ(g.pagesDictionary().at(u"Bare"), (std::vector<std::u16string>{u"Bare"})) << "an item without states is its own state";
    EXPECT_EQ(g.pagesDictionary().at(u"Page"), (std::vector<std::u16string>{u"Two", u"Empty", u"Values", u"Slots", u"Popup", u"Shadowed", u"Targeted"}));
    EXPECT_EQ(Units8(g.stringTableDictionary().at(u"NextText")), "&Next");
    EXPECT_EQ(g.stringTableDictionary().count(u"Unknown"), 0u);
    std::string log = ProgramLog();
    EXPECT_NE(log.find("with multiple SetPage nodes. Set name - Two"), std::string::npos) << log;
    EXPECT_NE(log.find("with no apparent content.  ShowAllScreensController may need to be updated. State name - Empty"),
              std::string::npos);
}

// "Two" lists SecondPane first, so SecondPane shows and the second SetPage is only logged. The
// title is built as "Test: <item> / <state>".
TEST_F(GalleryTest, AStateShowsItsPaneAndTheFirstOfTwoSetPages) {
    Gallery& g = Make();
    g.loadItem(u"Page", u"Two");
    EXPECT_EQ(Shown(), "SecondPane");
    EXPECT_EQ(Units8(Root()->stringValueForProperty(u"Title")), "Test: Page / Two");
    EXPECT_NE(ProgramLog().find("Multiple matches for navigated xpath './SetPage/@PageId'"), std::string::npos);
    EXPECT_TRUE(g.window() && g.window()->isVisible());

    // An item without states: its page, and no pane chosen.
    g.loadItem(u"Bare", u"Bare");
    // Bare has no State node, so the xpath lookup logs no match, yet its page is still loaded with
    // no pane chosen.
    EXPECT_FALSE(g.hasCurrentPage());
    EXPECT_NE(Root()->findElementWithId(u"FirstPane"), nullptr);
    EXPECT_NE(ProgramLog().find("No matches for navigated xpath '//Item[@Name='Bare']/State[@Name='Bare']'"), std::string::npos);
}

// Values mixes every value kind: NumberValue 7 reads back as "7", and a SetExpression with no
// value gives nil plus one assertion. The missing SetProperty target is only logged, which is why
// the assertion list has a single entry.
TEST_F(GalleryTest, SettingsComeFromTheRootTheItemAndTheState) {
    Gallery& g = Make();
    g.loadItem(u"Page", u"Values");
    EXPECT_EQ(BindingText(Root(), u"Greeting"), "from the string") << "StringValue comes before BooleanValue";
    EXPECT_EQ(BindingText(Root(), u"Flag"), "true");
    EXPECT_EQ(BindingText(Root(), u"Label"), "&Next");
    EXPECT_EQ(BindingText(Root(), u"FromTheRoot"), "root");
    EXPECT_EQ(BindingText(Root(), u"FromTheItem"), "7");
    EXPECT_EQ(BindingText(Root(), u"Nothing"), "<nil>");
    EXPECT_EQ(Units8(Root()->findElementWithId(u"FirstText")->stringValueForProperty(u"Text")), "Changed");
    EXPECT_NE(ProgramLog().find("Target element could not be found: 'Missing'"), std::string::npos);
    EXPECT_EQ(Assertions(), (std::vector<std::string>{"Value not found for expression: 'Nothing'"}));
}

// A binding an element declares for itself hides the root's: a setting with a TargetId reaches it.
TEST_F(GalleryTest, ATargetedSettingSetsTheBindingOnItsElement) {
    // Shadowed sets ShowHint on the root, but Hint's own declaration (false) wins, so Collapsed =
    // !false = true. Targeted then sets it on Hint itself, which flips Collapsed to false.
    Gallery& g = Make();
    g.loadItem(u"Page", u"Shadowed");
    SUIElement* hintText = Root()->findElementWithId(u"HintText");
    ASSERT_NE(hintText, nullptr);
    EXPECT_TRUE(hintText->boolValueForProperty(u"Collapsed")) << "the root's value does not reach";
    g.loadItem(u"Page", u"Targeted");
    hintText = Root()->findElementWithId(u"HintText");
    EXPECT_EQ(BindingText(Root()->findElementWithId(u"Hint"), u"ShowHint"), "true");
    EXPECT_FALSE(hintText->boolValueForProperty(u"Collapsed"));
    EXPECT_NE(ProgramLog().find("Target element could not be found: 'Nowhere'"), std::string::npos);
}

// The first AddSubItem fails on its container with an assertion, but the second still runs. Slot
// ends up with exactly the one child from GallerySub.sui, and that SubItem's setting lands on the
// root.
TEST_F(GalleryTest, ASubScreenWhoseContainerIsMissingIsLeftOutAndTheStateStillShows) {
    Gallery& g = Make();
    g.loadItem(u"Page", u"Slots");
    EXPECT_EQ(Assertions(), (std::vector<std::string>{"Could not find container element NoSuchSlot"}));
    SUIElement* slot = Root()->findElementWithId(u"Slot");
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->childCount(), 1);
    EXPECT_EQ(Units8(slot->childAtIndex(0)->elementId()), "SubText");
    EXPECT_EQ(BindingText(Root(), u"SubItemOwn"), "sub") << "the sub-screen's own settings";
    EXPECT_EQ(Shown(), "FirstPane");
}

// loadItem for a pop-up state does not return while its sheet runs. The zero-delay block runs
// inside that loop in the common modes, checks the sheet, hits Ok, then calls loadItem again, and
// that call is what lets the outer call return.
TEST_F(GalleryTest, APopupStateRunsItsSheetUntilTheGalleryMovesOn) {
    Gallery& g = Make();
    bool hiddenByHit = false, stillRunning = false;
    std::string inPopup;
    performSelectorAfterDelay(NSApplication::sharedApplication(), [&] {
        CorvaneConnectSheet* sheet = g.cachedSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->window()->isVisible());
        EXPECT_EQ(sheet->window()->sheetParent(), g.window());
        inPopup = BindingText(sheet->rootElement(), u"InThePopup");
        // A hit in the pop-up hides it; the loop goes on until the gallery moves on.
        SUIElement* ok = sheet->rootElement()->findElementWithId(u"Ok");
        ok->host()->controlHit(ok);
        hiddenByHit = !sheet->window()->isVisible();
        stillRunning = sheet->isLoaded();
        g.loadItem(u"Page", u"Two");  // from inside the loop, as the gallery's menu would
    }, 0, {kCFRunLoopCommonModes});
    g.loadItem(u"Page", u"Popup");
    EXPECT_EQ(inPopup, "yes");
    EXPECT_TRUE(hiddenByHit);
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(g.cachedSheet(), nullptr);
    EXPECT_EQ(Units8(g.currentState()), "Two") << "the state shown last is the current one";
    EXPECT_EQ(g.window()->attachedSheet(), nullptr);
}

TEST_F(GalleryTest, PseudoLocalizationStretchesEachRunOfLettersAndDigits) {
    Gallery& g = Make();
    struct Case {
        int mode;
        std::u16string text, expected;
    } cases[] = {
        {Gallery::kPseudoTwice, u"Hello, World", u"Hello#####, World#####"},
        {Gallery::kPseudoTwice, u" ab", u"# ab##"},  // the empty run before a leading blank becomes one "#"
        {Gallery::kPseudoNone, u" ab, cd", u" ab, cd"},
        {Gallery::kPseudoOneAndAHalf, u"abc d", u"abc# d"},  // 4.5 and 1.5 truncated
        {Gallery::kPseudoThrice, u"ok!", u"ok####!"},
        {Gallery::kPseudoTwice, u"", u"#"},
    };
    for (const Case& c : cases) {
        g.setPseudoLocalized(c.mode);
        EXPECT_EQ(Units8(g.PseudoLocalize(c.text)), Units8(c.expected)) << c.mode << " " << Units8(c.text);
    }
    // 2 is not one of the handled modes: the text comes back unchanged and one assertion is
    // recorded.
    g.setPseudoLocalized(2);
    EXPECT_EQ(Units8(g.PseudoLocalize(u"same")), "same");
    EXPECT_EQ(Assertions(), (std::vector<std::string>{"Unhandled pseudo-localization mode\n"}));
    // Random mode keeps the original text as a prefix and at most quadruples it: "word" (4) gives
    // at most 16 units.
    g.setPseudoLocalized(Gallery::kPseudoRandom);
    std::u16string stretched = g.PseudoLocalize(u"word");
    EXPECT_EQ(stretched.substr(0, 4), u"word");
    EXPECT_LE(stretched.size(), 16u);

    // Length times factor, truncated: 6×0.5 = 3 gives "abc"; 2×0.1 = 0.2 still keeps one
    // character; 2×2.6 = 5.2 gives 5 units, "ab" plus three '#'.
    EXPECT_EQ(Units8(Gallery::stringFromString(u"abcdef", 0.5)), "abc");
    EXPECT_EQ(Units8(Gallery::stringFromString(u"ab", 0.1)), "a");
    EXPECT_EQ(Units8(Gallery::stringFromString(u"ab", 2.6)), "ab###");
}

// Changing the mode re-shows the current state: "Second" (6 letters) gets 6 '#', "First" gets 5,
// and the pane stays SecondPane.
TEST_F(GalleryTest, ShownPagesAreStretchedAndAChangeOfModeShowsTheStateAgain) {
    Gallery& g = Make();
    g.loadItem(u"Page", u"Two");
    EXPECT_EQ(Units8(Root()->findElementWithId(u"SecondText")->text()), "Second");
    g.setPseudoLocalized(Gallery::kPseudoTwice);
    EXPECT_EQ(Units8(Root()->findElementWithId(u"SecondText")->text()), "Second######");
    // A text given as the attribute is stretched where it shows, as the shipped pages give theirs.
    EXPECT_EQ(Units8(Root()->findElementWithId(u"FirstText")->stringValueForProperty(u"Text")), "First#####");
    EXPECT_EQ(Shown(), "SecondPane");
}

// "2" and "2.0" map to the same mode; an unsupported factor or an empty one gives -1.
TEST_F(GalleryTest, PseudoFactorsOfTheCommandLine) {
    EXPECT_EQ(ShowAllPseudoModeForFactor("2"), Gallery::kPseudoTwice);
    EXPECT_EQ(ShowAllPseudoModeForFactor("2.0"), Gallery::kPseudoTwice);
    EXPECT_EQ(ShowAllPseudoModeForFactor("1.5"), Gallery::kPseudoOneAndAHalf);
    EXPECT_EQ(ShowAllPseudoModeForFactor("3"), Gallery::kPseudoThrice);
    EXPECT_EQ(ShowAllPseudoModeForFactor("random"), Gallery::kPseudoRandom);
    EXPECT_EQ(ShowAllPseudoModeForFactor("1"), Gallery::kPseudoNone);
    EXPECT_EQ(ShowAllPseudoModeForFactor("7"), -1);
    EXPECT_EQ(ShowAllPseudoModeForFactor(""), -1);
}

// The shipped description titles the Next button from the program's string table, as the engine
// does, so a German gallery shows the German word.
TEST_F(GalleryTest, TheShippedDescriptionTitlesTheNextButtonInTheProgramsLanguage) {
    // The shipped description is copied from the source tree into the resources directory, and the
    // locale is set before Make.
    std::ifstream in(std::string(SXI_SOURCE_DIR) + "/apps/mac/Resources/ShowAll.xml", std::ios::binary);
    Place("ShowAll.xml", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    setup->SetLocale(Sxi::Locale::FromLcid(1031));
    Gallery& g = Make("ShowAll.xml");
    g.loadItem(u"ConfigureLanPage", u"Empty");
    EXPECT_EQ(BindingText(Root(), u"NextButtonText"), "&Weiter");
}

// The gallery keeps the window's bindings from one state to the next, so a page state shows its own
// state only when it sets every binding its page shows that any state sets; a binding an element of
// the page declares is set on that element (the window's would not reach past the declaration), and
// a setting aimed at an element finds it (on the page or among the window's buttons). Read from the
// description and the screens' markup.
TEST_F(GalleryTest, EveryPageStateOfTheShippedDescriptionSetsWhatItsPageShows) {
    // Reads the English screen markup and the shipped description straight from the source tree,
    // with no program run.
    NSXMLDocument* screens = ReadXml(std::string(SXI_SOURCE_DIR) + "/apps/win/resources/lcid/1033/Setup.sui");
    NSXMLDocument* description = ReadXml(std::string(SXI_SOURCE_DIR) + "/apps/mac/Resources/ShowAll.xml");
    ASSERT_TRUE(screens && description);
    std::map<std::string, const NSXMLNode*> pages;
    std::set<std::string> wizardButtons;  // the window's own buttons, beside every page
    // Top-level elements with an Id are pages; those whose element name starts with "Button"
    // (rfind at 0 is a prefix test) also count as the window's buttons.
    for (const NSXMLNode* page : screens->rootElement()->Children()) {
        if (page->kind() != NSXMLElementKind || Attribute(page, "Id").empty()) continue;
        pages[Attribute(page, "Id")] = page;
        if (page->Name().rfind("Button", 0) == 0) wizardButtons.insert(Attribute(page, "Id"));
    }
    const NSXMLNode* root = description->rootElement();
    std::set<std::string> setAnywhere;
    // Gathers every untargeted SetExpression anywhere in the description, SubItems included: only
    // these names can be left over by another state.
    std::function<void(const NSXMLNode*)> collect = [&](const NSXMLNode* node) {
        if (node->Name() == "SetExpression" && Attribute(node, "TargetId").empty()) setAnywhere.insert(Attribute(node, "Name"));
        for (const NSXMLNode* child : node->Children()) collect(child);
    };
    collect(root);
    const std::set<std::string> setByRoot = WindowBindings(root);
    int states = 0;
    for (const NSXMLNode* item : root->Children()) {
        if (item->Name() != "Item") continue;
        const std::set<std::string> setByItem = WindowBindings(item);
        for (const NSXMLNode* state : item->Children()) {
            if (state->Name() != "State") continue;
            const std::string where = Attribute(item, "Name") + " / " + Attribute(state, "Name");
            std::string pageId;
            bool popup = false;
            for (const NSXMLNode* child : state->Children()) {
                // Only the first SetPage counts, the one the gallery shows.
                if (child->Name() == "SetPage" && pageId.empty()) pageId = Attribute(child, "PageId");
                popup = popup || (child->Name() == "AddSubItem" && Attribute(child, "ContainerId") == "PopupContainer");
            }
            // A state without SetPage leaves pageId empty and fails here.
            ASSERT_TRUE(pages.count(pageId)) << where << ": no page " << pageId;
            // Pop-up states are skipped only after their page has been checked, so a pop-up still
            // needs a valid SetPage.
            if (popup) continue;  // a sheet's root is made anew for each showing
            ++states;
            std::set<std::string> shown, declared, ids;
            PageBindings(pages[pageId], shown, declared, ids);
            std::set<std::string> set = WindowBindings(state);
            set.insert(setByRoot.begin(), setByRoot.end());
            set.insert(setByItem.begin(), setByItem.end());
            // The state's own settings plus the root's and the item's are what is set when it
            // shows. A shown name that no state ever sets keeps its page default and is not
            // required.
            for (const std::string& name : shown)
                if (setAnywhere.count(name) && !declared.count(name))
                    EXPECT_TRUE(set.count(name)) << where << " shows " << name << " as another state left it";
            // Only the state's own window settings are checked against the page's declarations.
            for (const std::string& name : WindowBindings(state))
                EXPECT_FALSE(declared.count(name)) << where << " sets " << name << " on the window, where the page's own hides it";
            // Any child with a TargetId (SetExpression or SetProperty) must name an element of its
            // page or one of the window's buttons.
            for (const NSXMLNode* child : state->Children())
                if (const std::string target = Attribute(child, "TargetId"); !target.empty())
                    EXPECT_TRUE(ids.count(target) || wizardButtons.count(target)) << where << ": no element " << target;
        }
    }
    // Guards against the walk silently finding almost nothing.
    EXPECT_GT(states, 40);
    screens->release();
    description->release();
}

// The error details pair each code with its own name, as the program shows them.
TEST_F(GalleryTest, TheShippedErrorDetailsShowEachCodeWithItsOwnName) {
    // Walks only the ErrorDetails.sui SubItems and each of their States.
    NSXMLDocument* description = ReadXml(std::string(SXI_SOURCE_DIR) + "/apps/mac/Resources/ShowAll.xml");
    ASSERT_TRUE(description);
    int codes = 0;
    for (const NSXMLNode* subItem : description->rootElement()->Children()) {
        if (subItem->Name() != "SubItem" || Attribute(subItem, "ResourceId") != "ErrorDetails.sui") continue;
        for (const NSXMLNode* state : subItem->Children()) {
            if (state->Name() != "State") continue;
            std::map<std::string, std::string> values;  // the sub-screen's own settings, then the state's
            // Map assignment lets a state's value overwrite the SubItem's for the same name.
            for (const NSXMLNode* node : {subItem, state})
                for (const NSXMLNode* child : node->Children())
                    if (child->Name() == "SetExpression") values[Attribute(child, "Name")] = Attribute(child, "StringValue");
            // std::stoul with base 16 accepts a leading "0x". A missing ErrorCode gives an empty
            // string, and stoul throws on it, which gtest reports as a failure.
            const uint32_t code = static_cast<uint32_t>(std::stoul(values["ErrorCode"], nullptr, 16));
            EXPECT_EQ(values["ErrorDescription"], macapptest::U8(ErrorCodeName(static_cast<int32_t>(code))))
                << Attribute(state, "Name") << ": " << values["ErrorCode"];
            ++codes;
        }
    }
    // Exactly two error-detail states are expected.
    EXPECT_EQ(codes, 2);
    description->release();
}

TEST_F(GalleryTest, TheShippedDescriptionShowsEveryStateOfEveryPageAndPopup) {
    std::ifstream in(std::string(SXI_SOURCE_DIR) + "/apps/mac/Resources/ShowAll.xml", std::ios::binary);
    Place("ShowAll.xml", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    Gallery& g = Make("ShowAll.xml");
    size_t expected = 0;
    // An item without states counts as one state, as the index test shows.
    for (const auto& [item, states] : g.pagesDictionary()) expected += states.size();
    std::set<std::string> pages;
    // The wizard's content panel has one child per page, and the page Ids are collected by name.
    for (SUIElement* pane : Wizard().contentPanel()->children()) pages.insert(Units8(pane->elementId()));
    EXPECT_EQ(pages.size(), 31u);
    // Every page of the wizard is some state's pane.
    std::set<std::string> covered;
    // Item names are compared with pane ids, so each page needs an item of the same name.
    for (const std::u16string& item : g.itemNames()) covered.insert(Units8(item));
    for (const std::string& page : pages) EXPECT_TRUE(covered.count(page)) << page << " has no item";
    // Released before RunScreenGallery, which builds and steps its own gallery.
    gallery.Reset();

    // The per-process directory keeps concurrent runs from sharing files.
    const std::string out = testing::TempDir() + "/mac-gallery-" + std::to_string(getpid());
    std::filesystem::create_directories(out);
    int sheets = 0;
    ShowAllGalleryRun run;
    std::string error;
    // The callback runs once per state. sheet is non-null for pop-up states and must be shown
    // attached to the wizard, and each call writes the wizard window's picture to the given path.
    ASSERT_TRUE(RunScreenGallery(out, Gallery::kPseudoNone,
                                 [&](NSWindow* wizard, NSWindow* sheet, const std::string& path) {
                                     if (sheet) {
                                         ++sheets;
                                         EXPECT_TRUE(sheet->isVisible());
                                         EXPECT_EQ(sheet->sheetParent(), wizard);
                                     }
                                     return hostmac::WriteWindowPng(wizard, path);
                                 },
                                 run, error))
        << error;
    EXPECT_EQ(static_cast<size_t>(run.states), expected);
    EXPECT_EQ(run.written.size(), expected);
    EXPECT_TRUE(run.failed.empty());
    EXPECT_TRUE(run.clipped.empty()) << "every pop-up fits its sheet; cut off: " << testing::PrintToString(run.clipped);
    EXPECT_TRUE(run.undefinedValues.empty()) << "every pop-up state gives the values it shows: "
                                             << testing::PrintToString(run.undefinedValues);
    EXPECT_TRUE(run.textsThatDoNotFit.empty()) << testing::PrintToString(run.textsThatDoNotFit);
    EXPECT_EQ(sheets, 6) << "four pop-ups and the error details twice";
    size_t files = 0;
    // Only non-empty .png files count, so a failed write that left an empty file is caught.
    for (const auto& entry : std::filesystem::directory_iterator(out)) files += entry.path().extension() == ".png" && entry.file_size() > 0;
    EXPECT_EQ(files, expected);
    // File names are a three-digit running index, the item and the state.
    EXPECT_EQ(run.written.front(), out + "/001-PrepareSetupPage-Starting.png");
    // The working pages' bar draws from the theme's skin: the empty track at the start, half of it
    // covered by the fill half way.
    const long emptyTrack = TrackPixels(out + "/001-PrepareSetupPage-Starting.png");
    const long halfTrack = TrackPixels(out + "/002-PrepareSetupPage-HalfWay.png");
    // The integer bounds keep the half-way count between 40% and 60% of the empty count: with 3000
    // track pixels, between 1200 and 1800.
    EXPECT_GT(emptyTrack, 2000);
    EXPECT_GT(halfTrack, emptyTrack * 4 / 10);
    EXPECT_LT(halfTrack, emptyTrack * 6 / 10);
    std::filesystem::remove_all(out);
}

}  // namespace
