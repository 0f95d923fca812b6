// DropDown: where its pop-up opens (below, above, at the top of the work area) and that it never
// takes activation, the slide on the machine's clock, the keys (disabled items skipped,
// type-ahead, Escape and Enter), the removal mend and a pop-up whose window cannot be made.
#include "sui/win/elements/DropDown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/InputStream.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "host/win/user.screen.h"
#include "sui/win/core/Window.h"
#include "sui/win/core/WindowHelpers.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"

namespace {

// Counts the selection-change events the drop-down raises, so the tests can check how often a
// change was reported.
class DropWindow : public Window {
public:
    bool OnDropDownSelectionChanged(Element*) override {
        ++changes;
        return true;
    }
    int changes = 0;
};

// Six items with Charlie (index 2) disabled. "foxtrot" and "Fig" differ in case, which the
// type-ahead test relies on, and the Button after the list gives the window a second element.
constexpr const WCHAR* kDropMarkup = uR"(<VerticalPanel><DropDown Id="Drop">
    <DropDownItem Text="Alpha"/><DropDownItem Text="Bravo"/><DropDownItem Text="Charlie" Disabled="true"/>
    <DropDownItem Text="Delta"/><DropDownItem Text="foxtrot"/><DropDownItem Text="Fig"/></DropDown>
    <Button Id="Other" Text="Other"/></VerticalPanel>)";

class DropDownTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        // The machine's clock is put under manual control, so the slide's duration shows up as
        // elapsed ticks.
        machine->clock().UseManual(true);
    }
    // Each call makes a fresh window and replaces the previous one. It places the window at x, y
    // with a 300 by 120 size, so the box's screen position decides where the pop-up fits. Focus
    // goes to the drop-down so the key calls reach it.
    void Open(int x, int y) {
        window = std::make_unique<DropWindow>();
        ASSERT_TRUE(window->LoadContentFromText(kDropMarkup));
        window->Create(nullptr, false, true);
        SetWindowPos(window->GetHwnd(), nullptr, x, y, 300, 120, SWP_NOZORDER);
        hostwin::PumpInput();
        drop = window->FindDropDown(u"Drop");
        ASSERT_NE(drop, nullptr);
        drop->SetFocus();
    }
    void TearDown() override {
        // Ends any window still up before releasing it.
        if (window) window->EndWithResult(2);
        window.reset();
        ElementsTest::TearDown();
    }
    // Gives an all-zero rectangle when there is no pop-up.
    RECT PopupRect() {
        RECT r{};
        if (drop->GetPopup()) GetWindowRect(drop->GetPopup()->GetHwnd(), &r);
        return r;
    }
    // Calls the element's key handler directly with no modifiers, without going through the
    // message queue.
    void Key(UINT key) { drop->OnKeyDown(key, ModifierKeys{}, drop); }
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }

    std::unique_ptr<DropWindow> window;
    DropDown* drop = nullptr;
};

TEST_F(DropDownTest, ThePopupOpensBelowOrAboveWithoutTakingActivation) {
    Open(100, 100);
    const Rect box = drop->GetScreenBorderRect();
    const Rect center = box;
    // The click goes through the simulated input stream at the box's centre, and pumping delivers
    // both the press and the release.
    Input().Click((center.left + center.right) / 2, (center.top + center.bottom) / 2);
    hostwin::PumpInput();
    ASSERT_TRUE(drop->IsListOpen()) << "a click on the box opens it; the release over the box keeps it open";
    RECT below = PopupRect();
    // The pop-up opens flush under the box, left edges aligned.
    EXPECT_EQ(below.top, box.bottom);
    EXPECT_EQ(below.left, box.left);
    EXPECT_GE(below.right - below.left, box.Width()) << "at least as wide as the box";
    EXPECT_EQ(GetForegroundWindow(), window->GetHwnd()) << "the window holding the drop-down stays active";
    const DWORD style = static_cast<DWORD>(GetWindowLongW(drop->GetPopup()->GetHwnd(), GWL_EXSTYLE));
    // Masking with both styles and comparing to both requires each of them to be set.
    EXPECT_EQ(style & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    EXPECT_TRUE(hostwin::WriteScreenPng(testing::TempDir() + "dropdown-below.png"));
    Key(VK_ESCAPE);
    EXPECT_FALSE(drop->IsListOpen());
    window->EndWithResult(2);

    // Near the bottom of the work area (760) the list opens above the box.
    Open(100, 700);
    // With the window at y 700 there is no room below before the work area's bottom, so F4 opens
    // the list above and the pop-up's bottom meets the box's top.
    const Rect low = drop->GetScreenBorderRect();
    Key(VK_F4);
    ASSERT_TRUE(drop->IsListOpen());
    RECT above = PopupRect();
    EXPECT_EQ(above.bottom, low.top);
    EXPECT_TRUE(hostwin::WriteScreenPng(testing::TempDir() + "dropdown-above.png"));
    drop->OnSysKeyDown(VK_DOWN, ModifierKeys{4}, drop);
    EXPECT_FALSE(drop->IsListOpen()) << "Alt+Down closes it again";
}

TEST_F(DropDownTest, TheListSlidesOpenOnTheMachinesClockUnlessItFitsNeitherWay) {
    Open(100, 100);
    uint64_t start = machine->clock().TickCountMs();
    drop->OpenList();
    // Opening with the menu animation on advances the manual clock by exactly 100 ms. With the
    // flag off, the same open takes 0 ms.
    EXPECT_EQ(machine->clock().TickCountMs() - start, 100u) << "ten steps of 10 ms";
    drop->CloseList();
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.flags["menuAnimation"] = false; });
    start = machine->clock().TickCountMs();
    drop->OpenList();
    EXPECT_EQ(machine->clock().TickCountMs() - start, 0u);
    drop->CloseList();
    window->EndWithResult(2);

    // A work area too small both ways: the top of the work area, without the slide.
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) {
        s.flags["menuAnimation"] = true;
        // The work area is 90 pixels tall, so a box in a window at y 20 has no room for the list
        // below or above. The pop-up is pinned at the work area's top (0), and the slide is
        // skipped.
        s.monitors[0].work = sim::DisplayRect{0, 0, 1280, 90};
    });
    Open(100, 20);
    start = machine->clock().TickCountMs();
    drop->OpenList();
    ASSERT_TRUE(drop->IsListOpen());
    EXPECT_EQ(PopupRect().top, 0);
    EXPECT_EQ(machine->clock().TickCountMs() - start, 0u);
}

TEST_F(DropDownTest, ThePlacementFollowsTheWorkAreaOfTheMonitorHoldingTheBox) {
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) {
        // A second monitor sits to the right of the primary. Its work area ends at 560 while the
        // monitor itself ends at 600.
        s.monitors.push_back(sim::Monitor{{1280, 0, 2304, 600}, {1280, 0, 2304, 560}});
    });
    // Low on the second monitor: below would fit the primary work area, not this one.
    Open(1400, 480);
    const Rect box = drop->GetScreenBorderRect();
    Key(VK_F4);
    ASSERT_TRUE(drop->IsListOpen());
    const RECT popup = PopupRect();
    // This checks the premise: below the box the list would pass 560, the second work area's
    // bottom, so only that monitor's work area can make the list open above.
    ASSERT_GT(box.bottom + (popup.bottom - popup.top), 560);
    EXPECT_EQ(popup.bottom, box.top) << "above the box";
    EXPECT_EQ(popup.left, box.left);
}

TEST_F(DropDownTest, KeysSkipDisabledItemsAndTypeAheadCycles) {
    Open(100, 100);
    // Trace of the selection: nothing, then Down gives 0 (Alpha). Down gives 1. Down skips the
    // disabled 2 and gives 3. Up skips 2 back to 1. End gives 5 and Home gives 0. Each of the six
    // keys changes the selection, hence six events.
    Key(VK_DOWN);
    EXPECT_EQ(drop->GetSelectedIndex(), 0) << "from nothing, the first selectable item";
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(drop->GetSelectedIndex(), 3) << "Charlie is disabled";
    Key(VK_UP);
    EXPECT_EQ(drop->GetSelectedIndex(), 1);
    Key(VK_END);
    EXPECT_EQ(drop->GetSelectedIndex(), 5);
    Key(VK_HOME);
    EXPECT_EQ(drop->GetSelectedIndex(), 0);
    EXPECT_EQ(window->changes, 6);
    std::vector<int> picked;
    // Type-ahead starting from 0: 'f' finds foxtrot (4). 'F' searches after the selection and
    // finds Fig (5). 'f' wraps to foxtrot (4). 'c' matches only the disabled Charlie, so the
    // selection stays at 4. 'd' finds Delta (3).
    for (WCHAR c : {u'f', u'F', u'f', u'c', u'd'}) {
        drop->OnChar(c, drop);
        picked.push_back(drop->GetSelectedIndex());
    }
    EXPECT_EQ(picked, (std::vector<int>{4, 5, 4, 4, 3})) << "case-blind, after the selection, disabled skipped";
    SuiString value;
    // The accessible value is the selected item's text.
    drop->GetAccessibleValue(value);
    EXPECT_EQ(suitest::U16Text(value), u"Delta");
    EXPECT_EQ(drop->GetAccessibleRole(), 46);
}

TEST_F(DropDownTest, EscapeClosesWithoutAChangeAndEnterCommitsTheHighlight) {
    Open(100, 100);
    drop->SelectIndex(1);
    // The count is reset so that only events from the open list are counted.
    window->changes = 0;
    Key(VK_F4);
    ASSERT_TRUE(drop->IsListOpen());
    EXPECT_TRUE(drop->WantsEscapeKey(ModifierKeys{}));
    // The pointer over the fourth row highlights it.
    RECT popup = PopupRect();
    // The pop-up's height less one pixel of border at top and bottom is split over the six rows.
    // The point lies mid-row in the fourth row (index 3), past the top border.
    const int rowHeight = (popup.bottom - popup.top - 2) / 6;
    const POINT overDelta{popup.left + 10, popup.top + 1 + 3 * rowHeight + rowHeight / 2};
    // Tracking the pointer only highlights a row; it does not select it.
    EXPECT_TRUE(drop->TrackPoint(overDelta));
    EXPECT_EQ(drop->GetHighlightIndex(), 3) << "rows of shown items: Alpha, Bravo, Charlie, Delta...";
    Key(VK_ESCAPE);
    EXPECT_FALSE(drop->IsListOpen());
    // Escape drops the highlight: Bravo stays selected and no event is raised.
    EXPECT_EQ(drop->GetSelectedIndex(), 1);
    EXPECT_EQ(window->changes, 0);
    Key(VK_F4);
    // One pixel lower is still inside row 3. Enter then makes the highlight the selection, with
    // one event.
    drop->TrackPoint(POINT{overDelta.x, overDelta.y + 1});
    Key(VK_RETURN);
    EXPECT_FALSE(drop->IsListOpen());
    EXPECT_EQ(drop->GetSelectedIndex(), 3);
    EXPECT_EQ(window->changes, 1);
}

TEST_F(DropDownTest, RemovalKeepsTheSelectedItemAndPopupFailureLeavesTheBoxWorking) {
    Open(100, 100);
    // Trace: foxtrot is selected at 4. Removing Bravo (1) shifts it to 3 with no event, because
    // the same item stays selected. Removing index 3 takes foxtrot itself, which clears the
    // selection and raises one event.
    drop->SelectIndex(4);
    window->changes = 0;
    // RemoveItem hands the item back to the caller, who deletes it.
    delete drop->RemoveItem(1);
    EXPECT_EQ(drop->GetSelectedIndex(), 3);
    EXPECT_EQ(std::u16string(drop->GetSelectedItem()->GetText()), u"foxtrot");
    EXPECT_EQ(window->changes, 0);
    delete drop->RemoveItem(3);
    EXPECT_EQ(drop->GetSelectedItem(), nullptr);
    EXPECT_EQ(window->changes, 1) << "removing the selected item tells once";

    // The live window-handle count is taken first, so the failed open can be shown to leave no
    // half-made window behind.
    const int windows = WindowHandle::GetLiveCount();
    // Only the first pop-up window creation after this fails, as the later successful F4 shows.
    machine->failures().Fail("CreateWindowExW", ERROR_NOT_ENOUGH_MEMORY, 1);
    Key(VK_F4);
    EXPECT_FALSE(drop->IsListOpen());
    EXPECT_EQ(WindowHandle::GetLiveCount(), windows);
    Key(VK_END);
    EXPECT_EQ(std::u16string(drop->GetSelectedItem()->GetText()), u"Fig") << "the keys still work";
    Key(VK_F4);
    EXPECT_TRUE(drop->IsListOpen()) << "the next try succeeds";
    EXPECT_EQ(window->GetSelectedDropDownItemById(u"Drop"), drop->GetSelectedItem());
    // The drop-down refuses a transparent border colour, returning 4 where accepted values return
    // 0.
    EXPECT_EQ(drop->SetProperty(u"BorderColor", u"Transparent"), 4);
    Element* text = LookupElementFactory(u"Text")();
    // AddChild refuses a child that is not a DropDownItem, and the Text stays the test's to
    // delete.
    EXPECT_EQ(std::u16string(GetSuiResultMessage(drop->AddChild(text))), u"'DropDown' elements can only have 'DropDownItem' children.");
    delete text;
}

// Selecting by item takes only the box's own items: an item of no list changes nothing (no event),
// no item clears the selection.
TEST_F(DropDownTest, SelectingByItemTakesOnlyItsOwnItems) {
    Open(100, 100);
    drop->SetSelectedItem(static_cast<DropDownItem*>(drop->GetChild(3)));
    EXPECT_EQ(drop->GetSelectedIndex(), 3);
    window->changes = 0;
    // This item belongs to no list, so SetSelectedItem ignores it and raises no event. It is
    // deleted afterwards because nothing took it.
    Element* stray = LookupElementFactory(u"DropDownItem")();
    drop->SetSelectedItem(static_cast<DropDownItem*>(stray));
    delete stray;
    EXPECT_EQ(drop->GetSelectedIndex(), 3) << "an item of no list";
    EXPECT_EQ(window->changes, 0);
    // Null clears the selection to -1 and raises one event.
    drop->SetSelectedItem(nullptr);
    EXPECT_EQ(drop->GetSelectedIndex(), -1) << "no item";
    EXPECT_EQ(window->changes, 1);
}

TEST_F(DropDownTest, AnEmptyDropDownMeasuresOneLineAndDoesNotOpen) {
    window = std::make_unique<DropWindow>();
    ASSERT_TRUE(window->LoadContentFromText(u"<VerticalPanel><DropDown Id=\"Drop\"/></VerticalPanel>"));
    window->Create(nullptr, false, true);
    hostwin::PumpInput();
    drop = window->FindDropDown(u"Drop");
    ASSERT_NE(drop, nullptr);
    EXPECT_GT(drop->GetDesiredSize().height, 0);
    EXPECT_GT(drop->GetMaxItemSize().width, 0) << "eight average characters";
    // With no items, OpenList leaves the list closed.
    drop->OpenList();
    EXPECT_FALSE(drop->IsListOpen());
}

// A screen reader names the list by the label before it (its access-key mark dropped); a list with
// only other elements before it has no name.
TEST_F(DropDownTest, TheLabelBeforeItNamesIt) {
    window = std::make_unique<DropWindow>();
    // The markup's "&amp;" gives a Text of "&Language", and the name drops that mark. The Button
    // between the Text and the list does not block the name. "Alone" has no Text before it in its
    // own panel.
    ASSERT_TRUE(window->LoadContentFromText(uR"(<VerticalPanel>
        <Text Text="&amp;Language"/><Button Id="Go" Text="Go"/><DropDown Id="Labelled"/>
        <VerticalPanel><DropDown Id="Alone"/></VerticalPanel></VerticalPanel>)"));
    SuiString name;
    window->FindDropDown(u"Labelled")->GetAccessibleName(name);
    EXPECT_EQ(suitest::U16Text(name), u"Language");
    window->FindDropDown(u"Alone")->GetAccessibleName(name);
    EXPECT_EQ(suitest::U16Text(name), u"");
}

}  // namespace
