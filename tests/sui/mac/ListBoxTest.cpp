// The list box: row sizes and the rows shown, clicks (three reports a click, the double click
// after them), Command-click, arrow keys, drags past the last row, a disabled list, and the
// application's own SelectedIndex.
#include <gtest/gtest.h>

#include <string>

#include "sui/mac/lib/elements/SUIListBox.h"
#include "sui/mac/lib/views/SNTextView.h"
#include "sui/mac/lib/views/SUIListBoxView.h"
#include "host/mac/NSAttributedString.h"
#include "host/mac/NSColor.h"
#include "sui/mac/lib/views/SUIScrollView.h"
#include "host/mac/WindowServer.h"
#include "tests/sui/mac/ControlsFixture.h"

namespace suimaccontrols {
namespace {

// Spliced into an item's tag so it has no padding on any side; its size then comes only from its
// Min and Max bounds, which is what lets the first test predict row sizes exactly.
constexpr const char* kFlat = " PaddingTop='0' PaddingBottom='0' PaddingLeft='0' PaddingRight='0' ";

// Pins both sizes by giving equal Min and Max values. For example, Item(60, 18) yields
// MinWidth='60' MaxWidth='60' MinHeight='18' MaxHeight='18', plus the zero padding.
std::string Item(int width, int height) {
    return std::string("<ListBoxItem") + kFlat + "MinWidth='" + std::to_string(width) + "' MaxWidth='" + std::to_string(width) +
           "' MinHeight='" + std::to_string(height) + "' MaxHeight='" + std::to_string(height) + "'/>";
}

// Adds list-box helpers to ControlsTest. They find elements by id in the shown window and send
// simulated input through Input().
class MacListBox : public ControlsTest {
protected:
    // Gives null for an unknown id or for an element that is not a list box, since dynamic_cast
    // yields null on a type mismatch. Tests that go on to use the list assert on it first.
    SUIListBox* List(const char16_t* id) { return dynamic_cast<SUIListBox*>(Find(id)); }
    // Display pixels of row `row` (its middle) of the list.
    std::pair<int, int> Row(SUIListBox* list, double row) {
        SUIListBoxView* view = list->listBoxView();
        // AtView takes fractions of the view, so the row is turned into one. For row 2 with
        // 18-pixel rows in a 90-pixel view, (2 + 0.5) * 18 / 90 = 0.5, the middle of the third
        // row. A fractional row such as 5.3 lands below the rows when the view is taller than its
        // items.
        double fy = (row + 0.5) * view->itemHeight() / view->bounds().size.height;
        return AtView(view, 0.5, fy);
    }
    // Settles after the click so the list has handled every event before the caller checks
    // selection or reports. `pause` goes to Click unchanged, and only the double-click step passes
    // 0.
    void ClickRow(SUIListBox* list, int row, bool command = false, uint64_t pause = 501) {
        auto [x, y] = Row(list, row);
        // Command goes down before the click and up after it, so the modifier is held while the
        // click's events are handled.
        if (command) Input().KeyDown(kKeyCommand);
        Input().Click(x, y, sim::MouseButton::Left, pause);
        if (command) Input().KeyUp(kKeyCommand);
        Settle();
    }
    // Five text-only items, used where the row size should come from the default item layout
    // rather than from Item.
    std::string Five() {
        std::string items;
        for (const char* name : {"One", "Two", "Three", "Four", "Five"}) items += std::string("<ListBoxItem>") + name + "</ListBoxItem>";
        return items;
    }
};

// Each row is as large as the largest item. 'sized' has widths 60, 100 and 80, so its rows are 100
// by 18. The rows shown follow the item count, capped by MaxItemsVisible or raised by
// MinItemsVisible.
TEST_F(MacListBox, RowsTakeTheLargestItemAndTheBoxShowsItsRows) {
    Show("<VerticalPanel><ListBox Id='sized'>" + Item(60, 18) + Item(100, 18) + Item(80, 18) +
         "</ListBox><ListBox Id='bare'><ListBoxItem" + kFlat + "/><ListBoxItem" + kFlat + "/></ListBox>"
         "<ListBox Id='three' MaxItemsVisible='3'>" + Item(50, 10) + Item(50, 10) + Item(50, 10) + Item(50, 10) + Item(50, 10) +
         "</ListBox><ListBox Id='four' MinItemsVisible='4'>" + Item(50, 10) + Item(50, 10) + "</ListBox></VerticalPanel>");
    // 'three' holds five 10-pixel items but shows 3 rows (30 pixels). 'four' holds two items yet
    // makes room for 4 rows (40 pixels).
    struct {
        const char16_t* id;
        double width, height;  // of a row
        int rows;              // shown
    } cases[] = {{u"sized", 100, 18, 3}, {u"bare", 80, 20, 2}, {u"three", 50, 10, 3}, {u"four", 50, 10, 4}};
    for (const auto& c : cases) {
        SUIListBox* list = List(c.id);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->itemSize().width, c.width) << Utf8(c.id);
        EXPECT_EQ(list->itemSize().height, c.height) << Utf8(c.id);
        // The content height is rows shown times row height; for 'sized', with no limit, 3 * 18 =
        // 54.
        EXPECT_EQ(list->scrollView()->contentSize().height, c.rows * c.height) << Utf8(c.id) << ": rows shown";
        EXPECT_EQ(list->listBoxView()->itemHeight(), c.height);
    }
}

// A single click selects and highlights the row and gives three controlHit reports. A second click
// right after it adds one controlDoubleClicked after its own three hits.
TEST_F(MacListBox, ClicksReportThriceAndDoubleClicksAfterThem) {
    Show("<VerticalPanel><ListBox Id='list' BackgroundColor='#FFFFFF' ItemSeparatorColor='#C0C0C0'>" + Five() + "</ListBox></VerticalPanel>");
    SUIListBox* list = List(u"list");
    ClickRow(list, 2);
    EXPECT_EQ(list->intValueForProperty(u"SelectedIndex"), 2);
    EXPECT_EQ(controls.reports, std::vector<std::string>(3, "controlHit: list"));
    // The child's existence is checked before the cast, so a missing child fails the expectation
    // instead of being dereferenced.
    EXPECT_TRUE(list->childAtIndex(2) && static_cast<SUIBaseElement*>(list->childAtIndex(2))->highlighted());
    // Draws the window so the screen surface holds current pixels before one is sampled.
    window->display();
    // Samples at 0.9 of the view's width, at the middle of row 2 in the list view's coordinates.
    auto [x, y] = AtView(list->listBoxView(), 0.9, (2.5 * list->listBoxView()->itemHeight()) / list->listBoxView()->bounds().size.height);
    auto screen = hostmac::ScreenSurface();
    ASSERT_TRUE(screen);
    // Masking keeps only the low 24 bits, so the pixel's top byte does not affect the comparison.
    EXPECT_EQ(screen->PixelAt(x, y) & 0xFFFFFF, 0xB5D5FFu) << "the selected row is filled with the highlight colour";

    // Cleared so the next expectation counts only the second click's reports.
    controls.reports.clear();
    ClickRow(list, 2, false, 0);  // within the double-click time of the click before
    std::vector<std::string> expected(3, "controlHit: list");
    expected.push_back("controlDoubleClicked: list");
    EXPECT_EQ(controls.reports, expected);

    controls.reports.clear();
    // Row 2 is still selected when row 4 is Command-clicked.
    ClickRow(list, 4, true);
    EXPECT_EQ(list->intValueForProperty(u"SelectedIndex"), 2) << "Command-click on another row changes nothing";
    ClickRow(list, 2, true);
    EXPECT_EQ(list->intValueForProperty(u"SelectedIndex"), -1) << "Command-click on the selected row clears it";
}

// Three rows are shown, so moving the selection to the fourth row forces a scroll. The pixel is
// then sampled at that row's middle in the list view's own coordinates, so it must still be filled
// after scrolling.
TEST_F(MacListBox, TheSelectedRowIsFilledAfterScrolling) {
    Show("<VerticalPanel><ListBox Id='list' MaxItemsVisible='3' BackgroundColor='#FFFFFF'><ListBoxItem>1</ListBoxItem>"
         "<ListBoxItem>6</ListBoxItem><ListBoxItem>11</ListBoxItem><ListBoxItem>13</ListBoxItem></ListBox></VerticalPanel>");
    SUIListBox* list = List(u"list");
    ClickRow(list, 2);
    // Down moves the selection from the clicked row 2 to row 3, the last of the four items.
    Key(kKeyDown);
    ASSERT_EQ(list->intValueForProperty(u"SelectedIndex"), 3);
    window->display();
    SUIListBoxView* view = list->listBoxView();
    auto [x, y] = AtView(view, 0.95, (3.5 * view->itemHeight()) / view->bounds().size.height);
    EXPECT_EQ(hostmac::ScreenSurface()->PixelAt(x, y) & 0xFFFFFF, 0xB5D5FFu);
}

TEST_F(MacListBox, ArrowsMoveTheSelectionWithinTheRows) {
    Show("<VerticalPanel><ListBox Id='list'>" + Five() + "</ListBox><ListBox Id='other'>" + Five() + "</ListBox></VerticalPanel>");
    SUIListBox* list = List(u"list");
    // Keys reach only the focused list, so focus is set and settled before the first key.
    list->setFocus();
    Settle();
    // Starting from no selection: Down selects row 0 and Down again row 1. Up returns to 0, and Up
    // on row 0 stays at 0.
    struct {
        int key;
        int selected;
    } steps[] = {{kKeyDown, 0}, {kKeyDown, 1}, {kKeyUp, 0}, {kKeyUp, 0}};
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(list->intValueForProperty(u"SelectedIndex"), s.selected);
    }
    // The second list has no selection yet, so Up starts the selection at the bottom.
    SUIListBox* other = List(u"other");
    other->setFocus();
    Settle();
    Key(kKeyUp);
    EXPECT_EQ(other->intValueForProperty(u"SelectedIndex"), 4) << "Up with no selection takes the last row";
    // Cleared so that only the report of Down on the last row is counted.
    controls.reports.clear();
    Key(kKeyDown);
    EXPECT_EQ(other->intValueForProperty(u"SelectedIndex"), 4);
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"controlHit: other"})) << "the last row stays and still reports";
}

TEST_F(MacListBox, DragsBelowTheLastRowSelectTheLastRow) {
    // MinItemsVisible='6' with five items leaves a row's height of empty space below the last
    // item, giving the drag a place to end where there is no item.
    Show("<VerticalPanel><ListBox Id='list' MinItemsVisible='6'>" + Five() + "</ListBox></VerticalPanel>");
    SUIListBox* list = List(u"list");
    auto [x0, y0] = Row(list, 0);
    auto [x1, y1] = Row(list, 5.3);  // the empty space under the rows
    // The pointer moves to row 0 first and only then is the button pressed, so the press starts on
    // a row.
    Input().MoveTo(x0, y0, 501);
    Input().ButtonDown();
    Input().MoveTo(x1, y1);
    Input().ButtonUp();
    Settle();
    EXPECT_EQ(list->intValueForProperty(u"SelectedIndex"), 4);
    // This loop also passes when there are no reports at all; it checks only that nothing but
    // controlHit was reported.
    for (const std::string& report : controls.reports) EXPECT_EQ(report, "controlHit: list");
    // y = 1000 is far below the five rows, yet the hit test still maps it to the last index, 4.
    EXPECT_EQ(list->listBoxView()->itemUnderPoint(NSMakePoint(1, 1000)), 4);
    // With the item count at zero, even a point inside where the first row was gives -1.
    list->listBoxView()->setItemCount(0);
    EXPECT_EQ(list->listBoxView()->itemUnderPoint(NSMakePoint(1, 1)), -1) << "no hit without rows";
}

TEST_F(MacListBox, ACollapsedItemHasNoRowAndRowsClicksAndSelectionCountTheSame) {
    Show("<VerticalPanel><ListBox Id='list' MaxItemsVisible='10'><ListBoxItem>One</ListBoxItem>"
         "<ListBoxItem Collapsed='true'>Gone</ListBoxItem><ListBoxItem>Two</ListBoxItem><ListBoxItem>Three</ListBoxItem>"
         "</ListBox></VerticalPanel>");
    SUIListBox* list = List(u"list");
    // The row height is read from the view, so the expectations do not depend on the font's size.
    const double row = list->listBoxView()->itemHeight();
    EXPECT_EQ(list->itemCount(), 3);
    EXPECT_EQ(list->scrollView()->contentSize().height, 3 * row) << "three rows shown, no blank one";
    EXPECT_EQ(list->listBoxView()->bounds().size.height, 3 * row);
    // childAtIndex still counts the collapsed child, so index 3 is "Three" while its row is 2.
    auto* three = static_cast<SUIBaseElement*>(list->childAtIndex(3));
    EXPECT_EQ(three->elementRect().origin.y, 2 * row) << "the last item sits in the last row";

    ClickRow(list, 2);
    // SelectedIndex counts rows shown, not children: it is 2 here while the highlighted child is
    // at index 3.
    EXPECT_EQ(list->intValueForProperty(u"SelectedIndex"), 2);
    EXPECT_TRUE(three->highlighted()) << "the click on the last row selects the last item shown";
    EXPECT_FALSE(static_cast<SUIBaseElement*>(list->childAtIndex(2))->highlighted());
    EXPECT_FALSE(static_cast<SUIBaseElement*>(list->childAtIndex(1))->highlighted());
}

TEST_F(MacListBox, ASelectedItemShowsItsHighlightedTextAtOnce) {
    Show("<VerticalPanel><ListBox Id='list'>" + Five() + "</ListBox></VerticalPanel>");
    SUIListBox* list = List(u"list");
    auto* two = static_cast<SUIListBoxItem*>(list->childAtIndex(1));
    // Reads the foreground colour of the item text's first character. It is re-read on each call,
    // so it sees the storage as it is after each selection change.
    auto colour = [two] {
        return SUIAs<NSColor>(two->textView()->textStorage()->attributesAtIndex(0, nullptr)->objectForKey(NSForegroundColorAttributeName));
    };
    ASSERT_NE(colour(), nullptr);
    EXPECT_FALSE(colour()->isEqual(NSColor::whiteColor()));
    // The selection is given as a string value, the form a markup attribute takes.
    list->setValueForProperty(u"1", u"SelectedIndex");
    ASSERT_NE(colour(), nullptr);
    EXPECT_TRUE(colour()->isEqual(NSColor::whiteColor())) << "the item's view is refreshed with its highlight, no layout pass needed";
    list->setValueForProperty(u"3", u"SelectedIndex");
    EXPECT_FALSE(colour()->isEqual(NSColor::whiteColor()));
}

TEST_F(MacListBox, DisabledListsIgnoreTheMouseAndTheApplicationSelectsQuietly) {
    Show("<VerticalPanel><ListBox Id='off' Disabled='true'>" + Five() + "</ListBox><ListBox Id='list' MaxItemsVisible='2'>" +
         Five() + "</ListBox></VerticalPanel>");
    // A mouse click on the disabled list gives no reports, and the list also refuses focus.
    ClickRow(List(u"off"), 1);
    EXPECT_TRUE(controls.reports.empty());
    EXPECT_FALSE(List(u"off")->isFocusable());

    SUIListBox* list = List(u"list");
    // Setting SelectedIndex from the application selects and highlights row 4 without any
    // controlHit report.
    list->setValueForProperty(u"4", u"SelectedIndex");
    EXPECT_EQ(list->listBoxView()->selectedIndex(), 4);
    EXPECT_TRUE(static_cast<SUIBaseElement*>(list->childAtIndex(4))->highlighted());
    EXPECT_FALSE(static_cast<SUIBaseElement*>(list->childAtIndex(0))->highlighted());
    // With MaxItemsVisible='2', row 4 starts out of view. A visible rect whose bottom reaches the
    // row's bottom shows that the list scrolled to it.
    NSRect visible = list->scrollView()->documentVisibleRect();
    EXPECT_GE(NSMaxY(visible), NSMaxY(list->listBoxView()->itemFrame(4))) << "scrolled into view";
    // Relayout runs another layout pass; the check after it catches a pass that would reset the
    // scroll position.
    Relayout();
    visible = list->scrollView()->documentVisibleRect();
    EXPECT_GE(NSMaxY(visible), NSMaxY(list->listBoxView()->itemFrame(4))) << "and kept there by the next layout pass";
    EXPECT_TRUE(controls.reports.empty());

    // Index 9 lies past the five rows. The value stands until the next update, after which reading
    // it gives -1.
    list->setValueForProperty(u"9", u"SelectedIndex");
    Relayout();
    EXPECT_EQ(list->intValueForProperty(u"SelectedIndex"), -1) << "past the end: none at the next update";
}

}  // namespace
}  // namespace suimaccontrols
