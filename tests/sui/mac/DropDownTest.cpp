// The drop-down: items from the visible children (equal texts kept), SelectedIndex among them,
// choices made with the keyboard through the pop-up menu, out-of-range indices, and a drop-down in
// a disabled panel, and an open menu that gets its keys while a bar sweeps.
#include <gtest/gtest.h>

#include <string>

#include "host/mac/NSColor.h"
#include "host/mac/NSTimer.h"
#include "sui/mac/lib/elements/SUIDropDown.h"
#include "sui/mac/lib/elements/SUIProgressBar.h"
#include "sui/mac/lib/views/SNPopUpButton.h"
#include "tests/sui/mac/ControlsFixture.h"

namespace suimaccontrols {
namespace {

// Helpers over the controls fixture: Drop finds a drop-down by id, Titles reads what its pop-up
// button lists, and Choose makes a choice the way a user would, so each test checks the pop-up and
// the element together.
class MacDropDown : public ControlsTest {
protected:
    // The dynamic_cast gives null when the id names an element that is no drop-down.
    SUIDropDown* Drop(const char16_t* id) { return dynamic_cast<SUIDropDown*>(Find(id)); }
    std::vector<std::string> Titles(SUIDropDown* drop) {
        std::vector<std::string> titles;
        // Titles come from the pop-up's menu in menu order, so a test sees the choices the pop-up
        // offers rather than the markup's children.
        for (NSMenuItem* item : drop->popupButton()->itemArray()) titles.push_back(static_cast<const NSString*>(item->title())->UTF8String());
        return titles;
    }
    // Opens the pop-up from the keyboard, moves down `steps` items from the selected one and chooses.
    void Choose(SUIDropDown* drop, int steps) {
        // The focus comes first so that Space reaches the pop-up; settling lets the focus change
        // finish before any key is sent.
        drop->setFocus();
        Settle();
        // With steps 0, Return chooses the item that is already selected, which is how the first
        // test checks that a repeated choice sends no report.
        Input().Key(kKeySpace);
        for (int i = 0; i < steps; ++i) Input().Key(kKeyDown);
        Input().Key(kKeyReturn);
        Settle();
    }
};

TEST_F(MacDropDown, VisibleItemsAreTheChoicesAndAChangedChoiceReports) {
    // The first item is hidden, so the pop-up holds B and C only, and SelectedIndex 0 counts among
    // those and selects B. The third item takes its text from the Text attribute, not from
    // content.
    Show("<VerticalPanel><DropDown Id='net' SelectedIndex='0' BorderColor='#FF0000'>"
         "<DropDownItem Visible='false'>A</DropDownItem><DropDownItem>B</DropDownItem><DropDownItem Text='C'/>"
         "</DropDown></VerticalPanel>");
    SUIDropDown* drop = Drop(u"net");
    EXPECT_EQ(Titles(drop), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(drop->popupButton()->indexOfSelectedItem(), 0);
    auto* border = dynamic_cast<NSColor*>(drop->valueForProperty(u"BorderColor", false));
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->alphaComponent(), 0) << "a markup border colour is replaced by clear";

    // One step down from B chooses C: SelectedIndex becomes 1 and exactly one controlHit is
    // reported.
    Choose(drop, 1);
    EXPECT_EQ(drop->intValueForProperty(u"SelectedIndex"), 1);
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"controlHit: net"}));
    Choose(drop, 0);
    EXPECT_EQ(controls.reports.size(), 1u) << "choosing the selected item sends nothing";
}

TEST_F(MacDropDown, EqualTextsStayApartAndIndicesOutOfRangeSelectNothing) {
    Show("<VerticalPanel><DropDown Id='net'><DropDownItem>Home</DropDownItem><DropDownItem>Home</DropDownItem>"
         "<DropDownItem>Work</DropDownItem></DropDown></VerticalPanel>");
    SUIDropDown* drop = Drop(u"net");
    EXPECT_EQ(Titles(drop), (std::vector<std::string>{"Home", "Home", "Work"}));
    struct {
        const char16_t* value;
        int selected;
    } cases[] = {{u"2", 2}, {u"7", -1}, {u"1", 1}, {u"-1", -1}, {u"-5", -1}};
    for (const auto& c : cases) {
        drop->setValueForProperty(c.value, u"SelectedIndex");
        EXPECT_EQ(drop->popupButton()->indexOfSelectedItem(), c.selected) << Utf8(c.value);
        Relayout();
        EXPECT_EQ(drop->popupButton()->indexOfSelectedItem(), c.selected) << Utf8(c.value) << " after a layout pass";
    }
    // Starting on the second Home (index 1), one step down reaches Work at index 2.
    drop->setValueForProperty(u"1", u"SelectedIndex");
    Choose(drop, 1);
    EXPECT_EQ(drop->intValueForProperty(u"SelectedIndex"), 2) << "the duplicate did not shift the later item";
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"controlHit: net"}));
}

TEST_F(MacDropDown, AnIndexThatIsNoNumberSelectsNothing) {
    Show("<VerticalPanel><DropDown Id='net' SelectedIndex='abc'><DropDownItem>One</DropDownItem></DropDown>"
         "<ListBox Id='list' SelectedIndex='x'><ListBoxItem>One</ListBoxItem></ListBox></VerticalPanel>");
    // Neither the drop-down nor the list box falls back to a first item when the index text is not
    // a number.
    EXPECT_EQ(Drop(u"net")->popupButton()->indexOfSelectedItem(), -1);
    EXPECT_EQ(Find(u"list")->intValueForProperty(u"SelectedIndex"), -1);
    EXPECT_FALSE(seen.problems.empty()) << "the reader tells of the bad values";
}

TEST_F(MacDropDown, ADropDownInADisabledPanelCannotBeOpenedOrFocused) {
    Show("<VerticalPanel Disabled='true'><DropDown Id='net'><DropDownItem>One</DropDownItem><DropDownItem>Two</DropDownItem>"
         "</DropDown></VerticalPanel>");
    SUIDropDown* drop = Drop(u"net");
    EXPECT_FALSE(drop->isFocusable());
    EXPECT_FALSE(drop->popupButton()->isEnabled());
    // A click and keys on the disabled drop-down report nothing, and with no SelectedIndex in the
    // markup it stays at -1.
    Click(drop);
    Input().Key(kKeyDown);
    Input().Key(kKeyReturn);
    Settle();
    EXPECT_TRUE(controls.reports.empty());
    EXPECT_EQ(drop->intValueForProperty(u"SelectedIndex"), -1);
}

TEST_F(MacDropDown, AnOpenMenuGetsItsKeysWhileABarSweepsOnTheSameWindow) {
    Picture("bar.png", StripPng({0xFF808080, 0xFF00A000}, 100, 12));
    Show("<VerticalPanel><ProgressBar Id='bar' ProgressImageId='bar.png' ProgressRange='0' MinWidth='200' MaxWidth='200'/>"
         "<DropDown Id='net' SelectedIndex='0'><DropDownItem>One</DropDownItem><DropDownItem>Two</DropDownItem>"
         "<DropDownItem>Three</DropDownItem></DropDown></VerticalPanel>");
    auto* bar = static_cast<SUIProgressBar*>(Find(u"bar"));
    // The assert guards the premise: without a running bar there would be no frames competing with
    // the menu.
    ASSERT_TRUE(bar->animationRunning());
    // Frames as slow as the sweep: each one takes its whole interval, so a timer is due at every
    // look of the menu's tracking loop (until the cap, which only keeps a starved loop finite).
    int frames = 0;
    // The timer repeats every 0.05 s and moves the test clock 50 at each firing; after 99 firings
    // it stops advancing the clock but keeps counting.
    NSTimer* slow = NSTimer::scheduledTimerWithTimeInterval(0.05, true, [&](NSTimer*) {
        if (++frames < 100) machine->clock().Advance(50);
    });
    SUIDropDown* drop = Drop(u"net");
    drop->setFocus();
    Settle();
    Input().Key(kKeySpace);
    Input().Key(kKeyDown, 60);  // the bar sweeps while the menu is open
    Input().Key(kKeyDown);
    Input().Key(kKeyReturn);
    Settle();
    // The timer is stopped before the checks so it cannot keep firing during them.
    slow->invalidate();
    // Two steps down from One reach Three, index 2.
    EXPECT_EQ(drop->intValueForProperty(u"SelectedIndex"), 2);
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"controlHit: net"}));
    EXPECT_LT(frames, 20) << "the keys came between the frames, not after the sweep let go";
    EXPECT_GT(bar->animationFrame(), 0) << "the bar swept meanwhile";
}

}  // namespace
}  // namespace suimaccontrols
