// MacSetup as the wizard's platform over the shipped screens: element access by id, the global
// properties, pages, the language and hotspot lists, the error details' properties and the
// application services.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

#include "host/mac/CGEvent.h"
#include "host/mac/NSWorkspace.h"
#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sxi/core/System.h"
#include "tests/apps/mac/app/MacAppWorld.h"

namespace {

using macapptest::S;
using macapptest::U8;

class MacSetupOperations : public macapptest::MacAppWorld {
protected:
    std::string Binding(const char* name) {
        NSObject* value = setup->BindingValue(name);
        return value ? hostmac::Utf8(static_cast<const NSString*>(value)) : "<none>";
    }
};

TEST_F(MacSetupOperations, TheBundleGivesTheResourcesAndTheWizardShowsTheFirstPage) {
    macapptest::TestMacSetup& app = Open();
    // Both paths come from the bundle the program runs from: its Resources folder and
    // Contents/Daemon.
    EXPECT_EQ(U8(app.GetResourcesPath()), macapptest::kResources);
    EXPECT_EQ(U8(app.GetDaemonFolder()), std::string(macapptest::kBundle) + "/Contents/Daemon");
    EXPECT_EQ(app.GetCurrentPageIndex(), SetupPage::PrepareSetup);
    ASSERT_NE(Wizard().window(), nullptr);
    EXPECT_TRUE(Wizard().window()->isVisible());
    EXPECT_EQ(hostmac::Utf8(Wizard().window()->title()), "Corvane Connect Setup");
    // The content's buttons went to the button row, its pages to the content panel.
    ASSERT_NE(Wizard().nextButton(), nullptr);
    // The content's buttons are moved to the button row and its pages to the content panel, each
    // with its own parent.
    EXPECT_EQ(Wizard().nextButton()->parent(), Wizard().buttonsPanel());
    EXPECT_EQ(Find(u"EulaPage")->parent(), Wizard().contentPanel());
}

TEST_F(MacSetupOperations, ElementOperationsActOnTheElementOfTheIdAndLeaveMissingOnesAlone) {
    macapptest::TestMacSetup& app = Open();
    SUIElement* edit = Find(u"PppoeUsername");
    ASSERT_NE(edit, nullptr);
    // Each case pairs an operation on an id with a check that reads the edit element directly.
    struct Case {
        const char* what;
        std::function<void(const Sxi::String& id)> act;
        std::function<bool()> done;
    } cases[] = {
        {"disable", [&](const Sxi::String& id) { app.SetElementDisabled(id, true); }, [&] { return edit->boolValueForProperty(u"Disabled"); }},
        {"enable", [&](const Sxi::String& id) { app.SetElementDisabled(id, false); }, [&] { return !edit->boolValueForProperty(u"Disabled"); }},
        {"hide", [&](const Sxi::String& id) { app.SetElementVisible(id, false); }, [&] { return !edit->boolValueForProperty(u"Visible"); }},
        {"show", [&](const Sxi::String& id) { app.SetElementVisible(id, true); }, [&] { return edit->boolValueForProperty(u"Visible"); }},
        {"text", [&](const Sxi::String& id) { app.SetElementText(id, "Ann Example"); },
         [&] { return edit->stringValueForProperty(u"Text") == u"Ann Example"; }},
        {"check", [&](const Sxi::String& id) { app.SetCheckBoxChecked(id, true); }, [&] { return edit->boolValueForProperty(u"Checked"); }},
        {"radio", [&](const Sxi::String& id) { app.SetRadioButtonChecked(id, false); }, [&] { return !edit->boolValueForProperty(u"Checked"); }},
    };
    // After each act on the real id its effect is checked. The same act on a missing id must not
    // change the edit or fail.
    for (const Case& c : cases) {
        c.act("PppoeUsername");
        EXPECT_TRUE(c.done()) << c.what;
        c.act("NoSuchElement");  // nothing to change, nothing breaks
    }
    app.SetElementText("PppoeUsername", "ann@example.net");
    EXPECT_EQ(U8(app.GetElementText("PppoeUsername")), "ann@example.net");
    app.SetCheckBoxChecked("SkipWanConnection", true);
    EXPECT_TRUE(app.IsCheckBoxChecked("SkipWanConnection"));
    // The radio getter reads the same Checked property, so it is true for the check box just
    // checked.
    EXPECT_TRUE(app.IsRadioButtonChecked("SkipWanConnection"));
    app.SetElementVisible("SkipWanConnection", true);
    EXPECT_TRUE(app.IsElementVisible("SkipWanConnection"));

    // Getters of a missing element answer false and empty.
    EXPECT_FALSE(app.IsElementVisible("NoSuchElement"));
    EXPECT_FALSE(app.IsCheckBoxChecked("NoSuchElement"));
    EXPECT_EQ(U8(app.GetElementText("NoSuchElement")), "");
    // Only the plain edit counts as one: not the password edit, not a check box.
    EXPECT_TRUE(app.IsEditElement("PppoeUsername"));
    EXPECT_FALSE(app.IsEditElement("WrongRouterPasswordPassword"));
    EXPECT_FALSE(app.IsEditElement("SkipWanConnection"));
    EXPECT_FALSE(app.IsEditElement("NoSuchElement"));

    // An element's own binding, read back through the element.
    app.SetElementProperty("PppoeUsername", "IsValid", true);
    NSObject* bound = Find(u"PppoeUsername")->valueForBinding(u"IsValid");
    ASSERT_NE(bound, nullptr);
    // A true boolean is stored as the text "true".
    EXPECT_EQ(hostmac::Utf8(static_cast<const NSString*>(bound)), "true");
}

TEST_F(MacSetupOperations, FocusGoesOnlyToTheNextAndCancelButtons) {
    macapptest::TestMacSetup& app = Open();
    app.ShowPage(SetupPage::PppoeCredentials);
    app.SetCancelButtonEnabled(true);  // as the running setup has it; a disabled button takes no focus
    Turn();
    auto* edit = dynamic_cast<SUIBaseElement*>(Find(u"PppoeUsername"));
    ASSERT_NE(edit, nullptr);
    // The first responder before the call shows whether SetFocus on the edit moved focus anywhere.
    NSResponder* before = Wizard().window()->firstResponder();
    app.SetFocus("PppoeUsername");  // not one of the two: nothing
    Turn();
    EXPECT_EQ(Wizard().window()->firstResponder(), before);
    app.SetFocus("NextButton");
    Turn();
    // The helpers give focus only to the wizard's own Next and Cancel buttons.
    EXPECT_TRUE(dynamic_cast<SUIBaseElement*>(Wizard().nextButton())->isFocused());
    app.SetFocus("CancelButton");
    Turn();
    EXPECT_TRUE(dynamic_cast<SUIBaseElement*>(Wizard().cancelButton())->isFocused());
    // Focus moved to Cancel, and the edit never took it at any step.
    EXPECT_FALSE(edit->isFocused());
}

TEST_F(MacSetupOperations, GlobalPropertiesAreTextsAndOnlyLowerCaseTrueReadsTrue) {
    macapptest::TestMacSetup& app = Open();
    // Numbers and booleans are stored as text: -42 as "-42", true as "true".
    app.SetNumberProperty("Percent", -42);
    EXPECT_EQ(Binding("Percent"), "-42");
    app.SetBooleanProperty("Working", true);
    EXPECT_EQ(Binding("Working"), "true");
    struct Case {
        const char* stored;
        bool reads;
    } cases[] = {{"true", true}, {"TRUE", false}, {"True", false}, {"1", false}, {"false", false}, {"", false}};
    for (const Case& c : cases) {
        app.SetStringProperty("Flag", c.stored);
        // Only the exact text "true" reads as true; other casings, "1" and empty all read false.
        EXPECT_EQ(app.GetBooleanProperty("Flag"), c.reads) << c.stored;
    }
    // A property that was never set reads as false.
    EXPECT_FALSE(app.GetBooleanProperty("NeverSet"));
    // The wizard answers bindings no element defines from them.
    NSObject* resolved = Wizard().resolveBinding(CFSTR("Percent"));
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(hostmac::Utf8(static_cast<const NSString*>(resolved)), "-42");
    // A name with no global property resolves to null.
    EXPECT_EQ(Wizard().resolveBinding(CFSTR("NeverSet")), nullptr);
}

TEST_F(MacSetupOperations, ManyChangesInOneTurnGiveOneLayoutPass) {
    macapptest::TestMacSetup& app = Open();
    // The pass counter is read after Open's own turn, so only the changes below count.
    const int before = Wizard().LayoutPassCount();
    for (int i = 0; i < 5; ++i) {
        app.SetElementText("PppoeUsername", S("user" + std::to_string(i)));
        app.SetNumberProperty("Percent", i);
    }
    EXPECT_EQ(Wizard().LayoutPassCount(), before) << "nothing runs before the loop turns";
    Turn();
    // Ten changes, five texts and five numbers, are merged into one pass.
    EXPECT_EQ(Wizard().LayoutPassCount(), before + 1);
    Turn();
    EXPECT_EQ(Wizard().LayoutPassCount(), before + 1) << "no pass without a request";
}

TEST_F(MacSetupOperations, SettingAValueItHasAlreadyAsksForNoLayoutPass) {
    macapptest::TestMacSetup& app = Open();
    // The values are set and their pass is run first, so the same values set again below are no
    // change.
    app.SetNumberProperty("Percent", 40);
    app.SetBooleanProperty("Working", true);
    app.SetElementProperty("PppoeUsername", "IsValid", true);
    Turn();
    const int before = Wizard().LayoutPassCount();
    // As the engine does at every key typed, and the progress bar's timer between its steps.
    app.SetNumberProperty("Percent", 40);
    app.SetBooleanProperty("Working", true);
    app.SetElementProperty("PppoeUsername", "IsValid", true);
    Turn();
    // No pass at all: every value was equal to the one already stored.
    EXPECT_EQ(Wizard().LayoutPassCount(), before);
    EXPECT_EQ(Binding("Percent"), "40");

    // IsValid changes from true to false, which asks for one pass.
    app.SetElementProperty("PppoeUsername", "IsValid", false);
    Turn();
    EXPECT_EQ(Wizard().LayoutPassCount(), before + 1) << "a value that changed";
    // 40 becomes 41, a second pass.
    app.SetNumberProperty("Percent", 41);
    Turn();
    EXPECT_EQ(Wizard().LayoutPassCount(), before + 2);
}

// A view over part of the window that counts its drawings.
class DrawProbe : public NSView {
public:
    using NSView::NSView;
    // Counts every draw the window asks of this view; the test resets the count before each case.
    void drawRect(NSRect) override { ++draws; }
    int draws = 0;
};

// A depth-first search for the first element with the given element name; a null root gives null.
SUIElement* FirstNamed(SUIElement* element, std::u16string_view name) {
    if (!element) return nullptr;
    if (element->elementName() == name) return element;
    for (SUIElement* child : element->children())
        if (SUIElement* found = FirstNamed(child, name)) return found;
    return nullptr;
}

// Every element's rectangle and its views' frames, in tree order.
void CollectGeometry(SUIElement* element, std::vector<NSRect>& out) {
    // Records the border rectangle and, when there is a view, its frame, so that a difference in
    // either one shows up.
    out.push_back(element->borderRect());
    if (NSView* view = element->view()) out.push_back(view->frame());
    for (SUIElement* child : element->children()) CollectGeometry(child, out);
}

TEST_F(MacSetupOperations, AValueThatKeepsEverySizeDrawsOnlyItsOwnPartWithoutLayingOutTheWindow) {
    macapptest::TestMacSetup& app = Open();
    // Shows the page with its texts set and turns twice, so that its layout has settled before the
    // bar's area is measured.
    app.ShowPage(SetupPage::Connecting);
    app.SetBooleanProperty("ProgressBarTextVisible", true);
    app.SetStringProperty("ProgressBarTitleText", "Connecting");
    app.SetStringProperty("ProgressBarPercentageText", "40");
    Turn();
    Turn();
    SUIElement* page = Find(u"ConnectingPage");
    SUIElement* bar = FirstNamed(page, u"ProgressBar");
    ASSERT_TRUE(bar && bar->view());
    NSView* top = Wizard().window()->contentView();
    // Converts the view's bounds to window coordinates and then into the content view's, the space
    // the probes are placed in.
    auto areaOf = [&](SUIElement* element) {
        NSView* view = element->view();
        return top->convertRectFromView(view->convertRectToView(view->bounds(), nullptr), nullptr);
    };
    const NSRect barArea = areaOf(bar);
    // Over the bar, and over the page's heading, far above it.
    auto* overBar = new DrawProbe(NSInsetRect(barArea, 2, 2));
    // A 40 by 20 strip 40 points below the content view's top edge, in the bar's column.
    auto* overHeading = new DrawProbe(NSMakeRect(NSMinX(barArea), NSMaxY(top->bounds()) - 40, 40, 20));
    top->addSubview(overBar);
    top->addSubview(overHeading);
    // The content view keeps the probes as subviews, so the local references are released right
    // after adding them.
    overBar->release();
    overHeading->release();
    // The heading probe must not overlap the bar, or a draw of the bar would count for it too.
    ASSERT_FALSE(NSIntersectsRect(overHeading->frame(), barArea));
    Turn();

    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a progress step", [&] { app.SetNumberProperty("ProgressBarProgress", 500); }},
        {"steps and texts many times in one turn", [&] {
             for (int i = 1; i <= 9; ++i) {
                 app.SetNumberProperty("ProgressBarProgress", 500 + i);
                 app.SetStringProperty("ProgressBarPercentageText", std::to_string(50 + i).c_str());
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counters are read before the change, so each case measures only its own passes, window
        // layouts and draws.
        const int passes = Wizard().LayoutPassCount(), windowLayouts = Wizard().WindowLayoutCount();
        const uint64_t drawings = Wizard().window()->DrawCount();
        overBar->draws = overHeading->draws = 0;
        c.change();
        Turn();
        Turn();
        // One pass, no window layout and one window draw, which reached the bar's probe but not
        // the heading's.
        EXPECT_EQ(Wizard().LayoutPassCount(), passes + 1);
        EXPECT_EQ(Wizard().WindowLayoutCount(), windowLayouts) << "every size stayed as it was";
        EXPECT_EQ(Wizard().window()->DrawCount(), drawings + 1);
        EXPECT_GT(overBar->draws, 0) << "the bar is drawn";
        EXPECT_EQ(overHeading->draws, 0) << "what did not change is not drawn";
    }
    overBar->removeFromSuperview();
    overHeading->removeFromSuperview();
}

TEST_F(MacSetupOperations, AValueThatChangesASizeLaysOutAsTheWholeWindowsPassWould) {
    macapptest::TestMacSetup& app = Open();
    app.ShowPage(SetupPage::Connecting);
    app.SetBooleanProperty("ProgressBarTextVisible", true);
    app.SetStringProperty("ProgressBarTitleText", "Connecting");
    Turn();
    // Texts that take another width, and one that wraps onto more lines and moves what is below.
    const char* titles[] = {("Connecting to your router, which can take a minute or two while it starts up again and "
                             "looks for the network; please leave it plugged in"),
                            "On", "Connecting"};
    for (const char* title : titles) {
        SCOPED_TRACE(title);
        app.SetStringProperty("ProgressBarTitleText", title);
        app.SetStringProperty("ProgressBarPercentageText", "100");
        // After the turn the partial pass has placed everything. updateSUINow then forces a full
        // pass, and every rectangle must be equal before and after it.
        Turn();
        std::vector<NSRect> partial, whole;
        CollectGeometry(Find(u"ConnectingPage"), partial);
        Wizard().updateSUINow();
        CollectGeometry(Find(u"ConnectingPage"), whole);
        // Equal counts are needed first; otherwise the comparison by index would pair up different
        // elements.
        ASSERT_EQ(partial.size(), whole.size());
        for (size_t i = 0; i < partial.size(); ++i) EXPECT_TRUE(NSEqualRects(partial[i], whole[i])) << "rectangle " << i;
    }
}

TEST_F(MacSetupOperations, PanesShowOneAtATimeAndPageChangesAreLogged) {
    macapptest::TestMacSetup& app = Open();
    app.ShowPage(SetupPage::Eula);
    Turn();
    EXPECT_EQ(app.GetCurrentPageIndex(), SetupPage::Eula);
    // Only the shown page is expanded; the earlier page is collapsed.
    EXPECT_FALSE(Find(u"EulaPage")->boolValueForProperty(u"Collapsed"));
    EXPECT_TRUE(Find(u"PrepareSetupPage")->boolValueForProperty(u"Collapsed"));
    EXPECT_NE(ProgramLog().find("Transitioning from page 'PrepareSetupPage' to page 'EulaPage'"), std::string::npos);

    // Showing the shown pane again changes nothing: its views stay those it has.
    auto* pane = dynamic_cast<SUIBaseElement*>(Find(u"EulaPage"));
    NSView* view = pane->outermostView();
    ASSERT_NE(view, nullptr);
    // Showing the pane that is already shown again must keep its outermost view the same object.
    Wizard().showPaneWithId(u"EulaPage");
    Turn();
    EXPECT_EQ(pane->outermostView(), view);

    Wizard().hideAllPanes();
    EXPECT_FALSE(Wizard().hasCurrentPane());
    EXPECT_TRUE(Wizard().currentPaneId().empty());
    // With every pane hidden there is no current page, which reads as -1.
    EXPECT_EQ(app.GetCurrentPageIndex(), -1);
}

TEST_F(MacSetupOperations, TheLanguageListOffersTheBundlesLanguagesAndSelectsTheCurrentOne) {
    // Each language opens a fresh setup; 1036 is one the bundle lacks.
    for (uint32_t current : {1033u, 1031u, 1036u}) {
        macapptest::TestMacSetup& app = Open(Sxi::Locale::FromLcid(current));
        app.ShowPage(SetupPage::Eula);
        app.FillLocaleList();
        SUIElement* list = Find(u"LocaleList");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->childCount(), 2) << current;
        int expected = 0;  // a language the bundle lacks (French) leaves the first one selected
        std::vector<int> lcids;
        for (int i = 0; i < 2; ++i) {
            SUIElement* item = list->childAtIndex(static_cast<size_t>(i));
            lcids.push_back(item->intValueForProperty(u"Lcid"));
            // The expected selection is the index of the item whose Lcid equals the running one, 0
            // when none does.
            if (static_cast<uint32_t>(lcids.back()) == current) expected = i;
            // Each item's text holds " - " between its parts.
            EXPECT_NE(U8(Sxi::String::FromWide(item->stringValueForProperty(u"Text").c_str())).find(" - "), std::string::npos);
        }
        // Sorted, so that only which languages are offered is checked, not their order.
        std::sort(lcids.begin(), lcids.end());
        EXPECT_EQ(lcids, (std::vector<int>{1031, 1033}));
        EXPECT_EQ(list->intValueForProperty(u"SelectedIndex"), expected) << current;
        EXPECT_FALSE(list->boolValueForProperty(u"Collapsed"));
        // The setup is destroyed before the next Open builds another one.
        setup.reset();
    }
}

TEST_F(MacSetupOperations, OneLanguageCollapsesTheListWithItsOnlyItemSelected) {
    // Resolves the simulated 1031 folder to its host directory and removes it, so the bundle
    // offers a single language.
    const sim::MacPath german = disk().Resolve(std::string(macapptest::kResources) + "/lcid/1031", sim::MacCredentials{}, sim::Follow::Last);
    ASSERT_TRUE(german.exists);
    std::filesystem::remove_all(german.host);
    macapptest::TestMacSetup& app = Open();
    app.FillLocaleList();
    ASSERT_NE(Find(u"LocaleList"), nullptr);
    // One item: the list is collapsed and that item is selected.
    EXPECT_EQ(Find(u"LocaleList")->childCount(), 1);
    EXPECT_TRUE(Find(u"LocaleList")->boolValueForProperty(u"Collapsed"));
    EXPECT_EQ(Find(u"LocaleList")->intValueForProperty(u"SelectedIndex"), 0);
}

TEST_F(MacSetupOperations, TheSelectedLanguageIsTheChosenItemsAndASelectionOutsideTheListIsNone) {
    macapptest::TestMacSetup& app = Open();
    app.FillLocaleList();
    SUIElement* list = Find(u"LocaleList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 2);
    // The second item's lcid is read from the list, not assumed.
    const uint32_t second = static_cast<uint32_t>(list->childAtIndex(1)->intValueForProperty(u"Lcid"));
    struct Case {
        const char16_t* selectedIndex;
        uint32_t lcid;
    } cases[] = {{u"1", second}, {u"2", 1033}, {u"-1", 1033}, {u"99", 1033}};  // none selected: en_US
    for (const Case& c : cases) {
        list->setValueForProperty(c.selectedIndex, u"SelectedIndex");
        EXPECT_EQ(app.GetSelectedLcid().Lcid(), c.lcid) << U8(Sxi::String::FromWide(c.selectedIndex));
    }
}

TEST_F(MacSetupOperations, HotspotsAreListedWithBulletsAndAnIndexOutsideTheListIsNoSelection) {
    macapptest::TestMacSetup& app = Open();
    app.ShowPage(SetupPage::MultipleFactoryResetHotspotsFound);
    Sxi::Array<Sxi::String> names;
    names.Append("Corvane45678");
    names.Append("Corvane11111");
    app.FillAvailableHotspots(names);
    SUIElement* list = Find(u"AvailableHotspots");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 2);
    // Each name is shown after a prefix of seven U+25CF characters.
    EXPECT_EQ(U8(Sxi::String::FromWide(list->childAtIndex(1)->stringValueForProperty(u"Text").c_str())),
              "\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CFCorvane11111");
    // After filling, the first network is selected.
    EXPECT_EQ(list->intValueForProperty(u"SelectedIndex"), 0);
    EXPECT_EQ(app.GetSelectedHotspotIndex(), 0);
    list->setValueForProperty(u"1", u"SelectedIndex");
    EXPECT_EQ(app.GetSelectedHotspotIndex(), 1);
    list->setValueForProperty(u"2", u"SelectedIndex");
    // Index 2 is one past the last network and reads as -1.
    EXPECT_EQ(app.GetSelectedHotspotIndex(), -1);

    // Filled again with nothing: an empty list whose "0" names no network.
    app.FillAvailableHotspots(Sxi::Array<Sxi::String>());
    EXPECT_EQ(list->childCount(), 0);
    // After an empty fill the SelectedIndex text is empty, which reads as 0 as a number; the
    // getter still answers -1 because no item exists.
    EXPECT_EQ(U8(Sxi::String::FromWide(list->stringValueForProperty(u"SelectedIndex").c_str())) + "|" +
                  std::to_string(list->intValueForProperty(u"SelectedIndex")),
              "|0");
    EXPECT_EQ(app.GetSelectedHotspotIndex(), -1);
}

TEST_F(MacSetupOperations, TheProgressTimerAdvancesTheBarOnlyWhileWorking) {
    macapptest::TestMacSetup& app = Open();
    app.Progress().Start(0, 100, 10, "Configuring");
    ASSERT_TRUE(app.Progress().IsTimerRunning());
    // Advances the simulated clock in 100 ms steps with a turn after each, so that the progress
    // timer can fire in between.
    auto passTime = [&](uint64_t ms) {
        for (uint64_t passed = 0; passed < ms; passed += 100) {
            machine->clock().Advance(100);
            Turn();
        }
    };
    app.SetBooleanProperty("Working", false);
    passTime(1000);
    // With Working false the timer runs but the position stays at 0.
    EXPECT_EQ(app.Progress().CurrentPosition(), 0);
    app.SetBooleanProperty("Working", true);
    passTime(1000);
    const int32_t moved = app.Progress().CurrentPosition();
    EXPECT_GT(moved, 0);
    app.SetStringProperty("Working", "TRUE");  // only "true" counts
    passTime(1000);
    // "TRUE" stops the bar just as false does.
    EXPECT_EQ(app.Progress().CurrentPosition(), moved);
}

TEST_F(MacSetupOperations, ErrorDetailsShowTheCodeOnlyForAFailure) {
    macapptest::TestMacSetup& app = Open();
    struct Case {
        int32_t code;
        std::string shown;
    } cases[] = {{0, ""}, {static_cast<int32_t>(0x82BF0101u), "0x82BF0101"}, {static_cast<int32_t>(0x80004005u), "0x80004005"}};
    for (const Case& c : cases) {
        DismissNextPrompt();
        app.ShowErrorDetails(c.code);
        EXPECT_EQ(Binding("ErrorCode"), c.shown);
        // The description comes from ErrorCodeName for every code, 0 included.
        EXPECT_EQ(Binding("ErrorDescription"), U8(ErrorCodeName(c.code)));
        // No router met yet: its details are empty.
        for (const char* name : {"FirmwareVersion", "ModelDescription", "SerialNumber", "ComputerIpAddress", "LanIpAddress",
                                 "WanIpAddress"})
            EXPECT_EQ(Binding(name), "") << name;
    }
}

TEST_F(MacSetupOperations, DismissingAPopupPostsAMoveWhereThePointerIs) {
    // The cursor is placed before Open, so the posted move must carry this position.
    machine->State<sim::InputStream>().SetCursor({120, 80});
    macapptest::TestMacSetup& app = Open();
    const size_t before = hostmac::PostedEvents().size();
    app.DismissPopup();  // no sheet runs: only the move
    const std::vector<hostmac::PostedEvent> posted = hostmac::PostedEvents();
    // Exactly one new event, a mouse move posted at the HID tap with the combined session state.
    ASSERT_EQ(posted.size(), before + 1);
    EXPECT_EQ(posted.back().type, kCGEventMouseMoved);
    EXPECT_EQ(posted.back().tap, kCGHIDEventTap);
    EXPECT_EQ(posted.back().sourceState, kCGEventSourceStateCombinedSessionState);
    EXPECT_EQ(posted.back().location.x, 120);
    EXPECT_EQ(posted.back().location.y, 80);
}

TEST_F(MacSetupOperations, SupportedSystemsAreLate105And106And107And108) {
    macapptest::TestMacSetup& app = Open();
    struct Case {
        uint32_t minor, bugFix;
        bool supported;
    } cases[] = {{4, 11, false}, {5, 7, false}, {5, 8, true}, {5, 9, true}, {6, 1, false}, {6, 2, true},
                 {6, 8, true},   {7, 0, true},  {8, 5, true},  {9, 0, false}, {10, 2, false}};
    for (const Case& c : cases) {
        machine->os.minor = c.minor;
        // os.build serves as the bug-fix number here.
        machine->os.build = c.bugFix;
        // The cached system facts are cleared, so that the next check reads the version just set.
        Sxi::System::ResetCachedFacts();
        EXPECT_EQ(app.IsOsSupported(), c.supported) << "10." << c.minor << "." << c.bugFix;
    }
}

TEST_F(MacSetupOperations, TheBrowserGetsBlanksAsPercent20AndDocumentsOpenWithTheWorkspace) {
    // A PDF to open, and the Software Update folder that LaunchOsUpdate opens as a file.
    disk().WriteFile("/Users/anna/guide.pdf", "%PDF-1.4\n");
    disk().CreateFolder("/System/Library/CoreServices/Software Update.app");
    macapptest::TestMacSetup& app = Open();
    // Spaces in the URL's path are turned into %20 before the browser gets it.
    app.LaunchWebBrowser("http://corvane.example/support page/a b");
    app.LaunchWebBrowser("not a url at all");  // unparsable: nothing opens
    app.OpenPdf("/Users/anna/guide.pdf", "");
    app.LaunchOsUpdate();
    // The EULA is removed and then restored, so that both the logged miss and the opening are
    // seen.
    const std::string eula = U8(app.GetEulaFile());
    ASSERT_EQ(disk().Unlink(eula, sim::MacCredentials{}), 0);
    app.OpenEula();  // not there: only logged
    disk().WriteFile(eula, "<html/>");
    app.OpenEula();
    std::vector<std::string> seen;
    for (const hostmac::WorkspaceRequest& request : hostmac::WorkspaceRequests()) seen.push_back(request.call + " " + request.text);
    // Four requests in call order: the unparsable URL and the missing EULA add none.
    EXPECT_EQ(seen, (std::vector<std::string>{"openURL: http://corvane.example/support%20page/a%20b", "openFile: /Users/anna/guide.pdf",
                                              "openFile: /System/Library/CoreServices/Software Update.app", "openFile: " + eula}));
    EXPECT_NE(ProgramLog().find("Eula document not found at " + eula), std::string::npos);
    EXPECT_NE(ProgramLog().find("Opening Eula document at " + eula + "..."), std::string::npos);
}

// The help and licence documents are the bundle's own, found in its resources folder by the
// program's language: the FAQ opens in the browser at its topic, the others as files.
TEST_F(MacSetupOperations, DocumentsOpenFromTheBundlesResourcesInTheProgramsLanguage) {
    // Opened in 1031, so every document comes from that language's folder.
    macapptest::TestMacSetup& app = Open(Sxi::Locale::FromLcid(1031));
    const std::string resources = macapptest::kResources;
    app.OpenFaq("_WiFiDisabled");
    app.OpenEula();
    app.OpenAdditionalLicense();
    app.OpenDisableThirdPartyWireless();
    // The FAQ is a file: URL into the language's Help folder, with the topic as its fragment.
    const std::string faqUrl = "file://" + resources + "/Help/1031/FAQ.html#_WiFiDisabled";
    std::vector<std::string> seen;
    for (const hostmac::WorkspaceRequest& request : hostmac::WorkspaceRequests()) seen.push_back(request.call + " " + request.text);
    // The additional licence notice has no language folder.
    EXPECT_EQ(seen, (std::vector<std::string>{"openURL: " + faqUrl, "openFile: " + resources + "/Legal/Eula/1031/eula.html",
                                              "openFile: " + resources + "/Legal/license.notice.html",
                                              "openFile: " + resources + "/Help/1031/Disable3rdPartyWireless.pdf"}));
    const std::string log = ProgramLog();
    EXPECT_NE(log.find("Launching FAQ at " + faqUrl + " with topic _WiFiDisabled"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found at"), std::string::npos) << log;
}

// The bundle ships the Mac's documents, in every language, with the topics its pages open, and none
// that speaks of Windows (the Windows program's documents stay beside Setup.exe).
TEST_F(MacSetupOperations, TheBundlesDocumentsSpeakOfTheMacInEveryLanguage) {
    namespace fs = std::filesystem;
    const fs::path resources = fs::path(SETUP_SHIPPED_BUNDLE) / "Contents" / "Resources";
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::vector<std::string> documents;
    // Walks the whole bundle, not only Resources, so a document outside Resources gets a relative
    // path with ".." and fails the list check.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(SETUP_SHIPPED_BUNDLE))) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".html" && extension != ".pdf") continue;
        const std::string relative = fs::relative(entry.path(), resources).string();
        documents.push_back(relative);
        const std::string text = read(entry.path());
        EXPECT_EQ(text.find("Windows"), std::string::npos) << relative;
    }
    std::sort(documents.begin(), documents.end());
    EXPECT_EQ(documents, (std::vector<std::string>{"Help/1031/Disable3rdPartyWireless.pdf", "Help/1031/FAQ.html",
                                                   "Help/1033/Disable3rdPartyWireless.pdf", "Help/1033/FAQ.html",
                                                   "Legal/Eula/1031/eula.html", "Legal/Eula/1033/eula.html",
                                                   "Legal/license.notice.html"}));
    // Captures the topic that follows LaunchHotspotFAQ_ in a control's id, quoted with either kind
    // of quote.
    const std::regex link("Id=['\"]LaunchHotspotFAQ_([A-Za-z0-9]+)['\"]");
    for (const char* lcid : {"1033", "1031"}) {
        const std::string help = read(resources / "Help" / lcid / "FAQ.html");
        EXPECT_NE(help.find("Mac"), std::string::npos) << lcid;
        const std::string pdf = read(resources / "Help" / lcid / "Disable3rdPartyWireless.pdf");
        // rfind at position 0 checks only that the file starts with "%PDF-".
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u) << lcid;
        EXPECT_NE(pdf.find("Mac OS X"), std::string::npos) << lcid;
        // A page's link opens "_X", the support sheet's "X".
        for (const auto& [file, prefix] : {std::pair<const char*, std::string>{"Setup.sui", "_"},
                                           std::pair<const char*, std::string>{"CustomerSupport.sui", ""}}) {
            const std::string screen = read(resources / "lcid" / lcid / file);
            // Every FAQ link in a screen must match an id in that language's help page, with the
            // screen's prefix added.
            for (std::sregex_iterator it(screen.begin(), screen.end(), link), end; it != end; ++it)
                EXPECT_NE(help.find("id=\"" + prefix + (*it)[1].str() + "\""), std::string::npos) << lcid << " " << file << " " << (*it)[1];
        }
    }
}

}  // namespace
