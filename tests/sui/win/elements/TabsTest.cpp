// Tab containers read from markup: the template, the first page shown and the others hidden, the
// buttons in one radio group per container, switching by click and Ctrl+Tab (collapsed pages
// skipped), removing pages, and the failures of the markup (no crash, nothing half added).
#include "sui/win/elements/Tabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/InputStream.h"
#include "host/win/debugoutput.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "sui/win/core/ElementParser.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"

namespace {

using Names = std::vector<std::u16string>;

// Written to tabs.sui by SetUp and named by each container in kTabPage. The containers look up the
// Ids TabButtons and TabContent inside it. The last test shows that a template without TabButtons
// gives no buttons, every open page shown and no selection.
constexpr char kTabTemplate[] = R"(<VerticalPanel>
  <HorizontalPanel Id="TabButtons"/>
  <OverlapPanel Id="TabContent"/>
</VerticalPanel>)";

// Both containers share one template, yet each must get its own radio group. In Left, L1 takes its
// caption from character data, and the collapsed L2 is the page Ctrl+Tab must skip. In Right, the
// collapsed R0 makes R1, index 1, the first open page.
constexpr const WCHAR* kTabPage = uR"(<HorizontalPanel>
  <TabContainer Id="Left" Template="tabs.sui">
    <Tab Id="L0" Text="First"><Container/></Tab>
    <Tab Id="L1">Second</Tab>
    <Tab Id="L2" Collapsed="true" Text="Third"/>
    <Tab Id="L3" Text="Fourth"/>
  </TabContainer>
  <TabContainer Id="Right" Template="tabs.sui">
    <Tab Id="R0" Collapsed="true" Text="Hidden"/>
    <Tab Id="R1" Text="Shown"/>
  </TabContainer>
</HorizontalPanel>)";

// Records tab notifications as "selected Id" and "deselected Id" in the order they arrive. It also
// records a radio selection that reaches the window, so a test expecting only tab events shows
// that the button kept that notification.
class TabWindow : public suitest::HiddenWindow {
public:
    // The layout in LoadPage uses the same 500 by 200 size.
    TabWindow() : HiddenWindow(POINT{50, 50}, Size{500, 200}) {}
    bool OnTabSelected(Element* tab) override {
        events.push_back(u"selected " + std::u16string(tab->GetId()));
        return true;
    }
    bool OnTabDeselected(Element* tab) override {
        events.push_back(u"deselected " + std::u16string(tab->GetId()));
        return true;
    }
    bool OnRadioButtonSelected(Element*) override {
        events.push_back(u"radio reached the window");
        return true;
    }
    Names events;
};

class TabsTest : public elementtest::ElementsTest {
protected:
    // The template file must exist before LoadPage parses the markup that names it.
    void SetUp() override {
        ElementsTest::SetUp();
        PutFile("tabs.sui", kTabTemplate);
        window = std::make_unique<TabWindow>();
    }
    // The window is destroyed before the base class tears down, the reverse of SetUp's order.
    void TearDown() override {
        window.reset();
        ElementsTest::TearDown();
    }
    // Loading already selects each container's first open page, and the events cleared at the end
    // drop those, so each test sees only what it causes. SW_SHOWNA shows the window without
    // activating it.
    void LoadPage() {
        ASSERT_TRUE(window->LoadContentFromText(kTabPage));
        left = window->FindTabContainer(u"Left");
        right = window->FindTabContainer(u"Right");
        ASSERT_TRUE(left && right);
        window->LayOut(Size{500, 200});
        ShowWindow(window->GetHwnd(), SW_SHOWNA);
        window->ClearRecords();
        window->events.clear();
    }
    // Which pages are visible, as "L0 L3 ".
    static std::string Shown(TabContainer* container) {
        // Each visible page adds its Id and one space, so an empty string means no page is
        // visible.
        std::string out;
        for (int i = 0; i < container->GetTabCount(); ++i)
            if (container->GetTab(i)->GetVisible()) out += suitest::Utf8(container->GetTab(i)->GetId()) + " ";
        return out;
    }
    static RadioButton* ButtonOf(TabContainer* container, int index) {
        // Relies on the index-th child of the TabButtons panel being the button of the index-th
        // page, which the caption check on button 1 bears out.
        return container->GetTabButtons()->GetChild(index)->As<RadioButton>();
    }
    Names TakeEvents() {
        Names taken;
        // The swap leaves the window's list empty, so each comparison sees only the events since
        // the previous take.
        taken.swap(window->events);
        return taken;
    }

    std::unique_ptr<TabWindow> window;
    // Not owned: both point into the window's content and are set by LoadPage.
    TabContainer* left = nullptr;
    TabContainer* right = nullptr;
};

TEST_F(TabsTest, TheFirstOpenPageIsShownAndEachContainerKeepsItsOwnGroup) {
    LoadPage();
    EXPECT_EQ(left->GetSelectedIndex(), 0);
    EXPECT_EQ(Shown(left), "L0 ");
    EXPECT_EQ(right->GetSelectedIndex(), 1) << "a collapsed first page is passed over";
    EXPECT_EQ(Shown(right), "R1 ");
    ASSERT_EQ(left->GetTabButtons()->GetChildCount(), 4);
    EXPECT_EQ(std::u16string(ButtonOf(left, 1)->GetText()), u"Second") << "the character data is the caption";
    EXPECT_TRUE(ButtonOf(left, 2)->GetCollapsed()) << "a collapsed page's button is collapsed";
    EXPECT_TRUE(ButtonOf(left, 0)->GetSelected());
    EXPECT_TRUE(ButtonOf(right, 1)->GetSelected()) << "selecting in one container leaves the other alone";
    // The template is the same, yet each container gets its own group id; otherwise selecting L3
    // below would clear R1.
    EXPECT_NE(std::u16string(ButtonOf(left, 0)->GetRadioGroupId()), std::u16string(ButtonOf(right, 0)->GetRadioGroupId()));
    EXPECT_TRUE(ButtonOf(left, 0)->GetLooksLikeButton());
    EXPECT_FALSE(ButtonOf(left, 1)->IsTabStop()) << "only the selected button is a tab stop";

    // A click on a button switches its page; the radio notification stops at the button.
    Rect r = ButtonOf(left, 3)->GetScreenBorderRect();
    // The click goes through the simulated input at the centre of L3's button on screen, and
    // PumpInput delivers it.
    machine->State<sim::InputStream>().Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    hostwin::PumpInput();
    EXPECT_EQ(left->GetSelectedIndex(), 3);
    EXPECT_EQ(Shown(left), "L3 ");
    // The deselection of L0 is reported before the selection of L3.
    EXPECT_EQ(TakeEvents(), (Names{u"deselected L0", u"selected L3"}));
    EXPECT_TRUE(ButtonOf(right, 1)->GetSelected());

    // A caption changed later reaches the button; collapsing a page collapses its button.
    Tab* second = window->FindTab(u"L1");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->SetProperty(u"Text", u"Renamed"), 0);
    EXPECT_EQ(std::u16string(ButtonOf(left, 1)->GetText()), u"Renamed");
    EXPECT_EQ(second->SetCollapsed(true), 0);
    EXPECT_TRUE(ButtonOf(left, 1)->GetCollapsed());
    EXPECT_EQ(left->SetProperty(u"Template", u"tabs.sui"), 5) << "the template is set once";
    // The image id reaches every button, the collapsed button 2 included.
    EXPECT_EQ(left->SetProperty(u"TabButtonImageId", u"strip.png"), 0);
    EXPECT_EQ(std::u16string(ButtonOf(left, 2)->GetMarkImageId()), u"strip.png");
}

TEST_F(TabsTest, CtrlTabSwitchesPagesSkippingCollapsedOnesAndWraps) {
    LoadPage();
    // SwitchTab acts on the container holding the focused element, so the focus is put in Left.
    ButtonOf(left, 0)->SetFocus();
    struct Step {
        bool backwards;
        int expected;
    } steps[] = {{false, 1}, {false, 3}, {false, 0}, {true, 3}, {true, 1}};
    for (const Step& step : steps) {
        EXPECT_TRUE(window->SwitchTab(step.backwards));
        EXPECT_EQ(left->GetSelectedIndex(), step.expected);
        EXPECT_TRUE(ButtonOf(left, step.expected)->GetSelected());
    }
    EXPECT_EQ(right->GetSelectedIndex(), 1) << "only the focused element's container switches";
    Element* focused = GetFocusedElement();
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(FindTabContainerAncestor(focused), nullptr) << "the focus moves into the container";

    // With every other page collapsed, the search comes back to the selected one.
    window->FindTab(u"L0")->SetCollapsed(true);
    window->FindTab(u"L3")->SetCollapsed(true);
    window->events.clear();
    EXPECT_TRUE(window->SwitchTab(false));
    EXPECT_EQ(left->GetSelectedIndex(), 1);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(TabsTest, RemovingAPageKeepsTheSelectionOnTheSamePage) {
    LoadPage();
    // Selects the last page, L3, and discards its events so that only the removals are checked.
    left->SelectTab(3);
    TakeEvents();
    // Removing an earlier page: the index moves down with the page, and no event is raised.
    std::unique_ptr<Element> removed(left->RemoveTab(1));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(std::u16string(removed->GetId()), u"L1");
    EXPECT_EQ(left->GetSelectedIndex(), 2);
    EXPECT_EQ(std::u16string(left->GetTab(2)->GetId()), u"L3");
    EXPECT_EQ(left->GetTabButtons()->GetChildCount(), 3);
    EXPECT_TRUE(ButtonOf(left, 2)->GetSelected());
    EXPECT_TRUE(TakeEvents().empty());
    // A later page: nothing changes.
    removed.reset(left->RemoveTab(0));
    // L0 L2 L3 become L2 L3, and the selected L3 now sits at index 1.
    EXPECT_EQ(left->GetSelectedIndex(), 1);
    EXPECT_TRUE(TakeEvents().empty());
    // The selected last page: the selection moves to the page now last.
    removed.reset(left->RemoveTab(1));
    EXPECT_EQ(left->GetSelectedIndex(), 0);
    // L3 goes, leaving L2 alone at index 0. Only the new selection is reported; there is no
    // deselection of the removed page.
    EXPECT_EQ(TakeEvents(), (Names{u"selected L2"}));
    removed.reset(left->RemoveTab(0));
    // With no pages left the index is -1, and removing from the empty container returns null.
    EXPECT_EQ(left->GetSelectedIndex(), -1);
    EXPECT_EQ(left->RemoveTab(0), nullptr);
    EXPECT_EQ(left->GetTabCount(), 0);
}

// The container's texts are registered again in each run of the framework: a code kept from an
// earlier run would name a text that went with it.
TEST_F(TabsTest, ItsResultTextsHoldInEveryRunOfTheFramework) {
    // Run 0 checks the texts as first registered. Run 1 checks them after the framework has been
    // shut down and started again, with another text registered ahead of the container's own.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        {
            // Standalone elements on the stack: each AddChild is refused, so neither child is
            // taken over.
            TabContainer tabs;
            Container other;
            EXPECT_EQ(std::u16string(GetSuiResultMessage(tabs.AddChild(&other))),
                      u"'TabContainer' elements can only have 'Tab' children.");
            Tab page;
            EXPECT_EQ(std::u16string(GetSuiResultMessage(tabs.AddChild(&page))),
                      u"The 'Template' property must be set on the 'TabContainer' element before adding 'Tab' elements.");
        }
        // The window goes first, then the cached font handles, before SuiUninitialize. A new
        // window is made at the end so that TearDown and the next run find one.
        window.reset();
        FontCache::DestroyAllHandles();
        SuiUninitialize();
        ASSERT_TRUE(SuiInitialize(false));
        ASSERT_TRUE(RegisterSuiElements());
        // Another text takes the first registered code of the new run.
        RegisterSuiResultMessage(u"A text of the new run");
        window = std::make_unique<TabWindow>();
    }
}

TEST_F(TabsTest, BadMarkupFailsWithItsMessageAndLeavesNothingBehind) {
    // self.sui names itself, outer.sui and inner.sui name each other, broken.sui holds an unknown
    // element, and nobuttons.sui has a TabContent but no TabButtons.
    PutFile("self.sui", "<TabContainer Template='self.sui'/>");
    PutFile("outer.sui", "<VerticalPanel><TabContainer Template='inner.sui'/></VerticalPanel>");
    PutFile("inner.sui", "<VerticalPanel Id='TabContent'><TabContainer Template='outer.sui'/></VerticalPanel>");
    PutFile("broken.sui", "<VerticalPanel><Nothing/></VerticalPanel>");
    PutFile("nobuttons.sui", "<OverlapPanel Id='TabContent'/>");
    struct Case {
        const char* name;
        const WCHAR* markup;
        const char16_t* error;  // a part of the parser's message
    } cases[] = {
        {"tab before the template", u"<TabContainer><Tab/></TabContainer>",
         u"The 'Template' property must be set on the 'TabContainer' element before adding 'Tab' elements."},
        {"not a tab", u"<TabContainer Template='tabs.sui'><Container/></TabContainer>",
         u"'TabContainer' elements can only have 'Tab' children."},
        {"missing template", u"<TabContainer Template='none.sui'><Tab/></TabContainer>",
         u"The resource could not be loaded."},
        {"broken template", u"<TabContainer Template='broken.sui'><Tab/></TabContainer>",
         u"The resource could not be loaded."},
        {"empty template", u"<TabContainer Template=''/>", u"is not a valid value"},
        {"template naming itself", u"<Container><?Sui-Include ResourceId='self.sui'?></Container>",
         u"The resource could not be loaded."},
        {"templates naming each other", u"<TabContainer Template='outer.sui'/>", u"The resource could not be loaded."},
    };
    // Counted before the cases, so any element left by a failed parse shows as a difference at the
    // end.
    const int live = Element::GetLiveCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostwin::ClearDebugOutput();
        // Each case gets a fresh host and parser. A failed ParseText returns null, its message
        // must contain the expected part, and the host must get no content.
        Container host;
        ElementParser parser;
        EXPECT_EQ(parser.ParseText(c.markup, &host), nullptr);
        EXPECT_NE(std::u16string(parser.GetErrorText()).find(c.error), std::u16string::npos) << suitest::Utf8(parser.GetErrorText());
        EXPECT_EQ(host.GetContent(), nullptr);
    }
    EXPECT_EQ(Element::GetLiveCount(), live) << "nothing of a failed read stays";

    // The refused self-reference says why on the trace.
    hostwin::ClearDebugOutput();
    TabContainer lone;
    // Setting the template directly is refused with a nonzero result. The nesting message shows
    // the self-reference was stopped by the include depth limit.
    EXPECT_EQ(lone.SetProperty(u"Template", u"self.sui"), 9);
    EXPECT_NE(hostwin::DebugOutputText().find("Includes are nested too deeply."), std::string::npos) << hostwin::DebugOutputText();
    // The template failed to load, so adding a page now reports that failure rather than a missing
    // template.
    Tab page;
    EXPECT_EQ(std::u16string(GetSuiResultMessage(lone.AddChild(&page))),
              u"The template resource specified by the 'Template' property on the 'TabContainer' element failed to load.");

    // Without "TabButtons" every open page shows and nothing is selected.
    ASSERT_TRUE(window->LoadContentFromText(uR"(<TabContainer Id="Bare" Template="nobuttons.sui">
        <Tab Id="A"/><Tab Id="B"/></TabContainer>)"));
    TabContainer* bare = window->FindTabContainer(u"Bare");
    ASSERT_NE(bare, nullptr);
    // -1 means no page is selected.
    EXPECT_EQ(bare->GetSelectedIndex(), -1);
    EXPECT_EQ(Shown(bare), "A B ");
    Tab notAButton;
    EXPECT_EQ(bare->AddTabButton(&notAButton), 7) << "no \"TabButtons\" to add to";
}

}  // namespace
