// The element inspector over a shown tree: natural ordering of row names, choosing ancestors and
// children by their rows, editing a property in place, "Display All", following the main window
// (move, resize, close), and inspect mode outlining the element under the pointer, following it
// into a registered sheet, while hidden and collapsed elements are never hit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/ScreenCoordinates.h"
#include "host/sim/Display.h"
#include "sui/mac/lib/util/NSStringNumericalSorting.h"
#include "sui/mac/lib/views/SUIInspector.h"
#include "tests/sui/mac/ControlsFixture.h"

namespace suimaccontrols {
namespace {

// Key() sends this code after the typed value; the edit test then finds the element's Visible
// property changed, so the test relies on this key to commit the in-place edit.
constexpr int kInspectorVkReturn = 0x0D;

// Each case checks only the sign of the comparison. Digit runs compare by value ("2" before "10",
// "a02" equal to "a2"). Letters compare without case ("Visible" equals "visible"). A string sorts
// after its own prefix ("a2b" after "a2"), and the empty string sorts before any other. In "x100"
// against "x99y", 100 beats 99 before the trailing y is reached.
TEST(MacNumericalSorting, DigitsCompareByValueAndLettersIgnoreCase) {
    struct {
        const char16_t *left, *right;
        int sign;
    } cases[] = {
        {u"2 - Text", u"10 - Text", -1}, {u"10 - Text", u"9 - Text", 1}, {u"abc", u"ABD", -1}, {u"Visible", u"visible", 0},
        {u"a02", u"a2", 0},              {u"a2b", u"a2", 1},              {u"", u"a", -1},      {u"x100", u"x99y", 1},
    };
    for (const auto& c : cases) {
        int result = SUICompareNatural(c.left, c.right);
        // (result > 0) - (result < 0) folds any magnitude to -1, 0 or 1, so the test holds for
        // whatever size of difference the comparison returns.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << Utf8(c.left) << " vs " << Utf8(c.right);
    }
}

// The tree is top > mid > page. Page holds twelve children, c1 to c12, so the children table's row
// numbers reach two digits and natural ordering shows. c11 wraps an invisible panel and c12 is
// collapsed; each of these has a child, for the hit tests that must skip them.
constexpr char kInspectedPage[] =
    "<HorizontalPanel Id='top'><VerticalPanel Id='mid'><VerticalPanel Id='page' PaddingBetweenChildren='2'>"
    "<OverlapPanel Id='c1' MinWidth='40' MinHeight='8'/><OverlapPanel Id='c2' MinWidth='40' MinHeight='8'/>"
    "<OverlapPanel Id='c3' MinWidth='40' MinHeight='8'/><OverlapPanel Id='c4' MinWidth='40' MinHeight='8'/>"
    "<OverlapPanel Id='c5' MinWidth='40' MinHeight='8'/><OverlapPanel Id='c6' MinWidth='40' MinHeight='8'/>"
    "<OverlapPanel Id='c7' MinWidth='40' MinHeight='8'/><OverlapPanel Id='c8' MinWidth='40' MinHeight='8'/>"
    "<OverlapPanel Id='c9' MinWidth='40' MinHeight='8'/><OverlapPanel Id='c10' MinWidth='40' MinHeight='8'/>"
    "<OverlapPanel Id='c11' MinWidth='40' MinHeight='8'><OverlapPanel Id='hidden' MinWidth='20' MinHeight='8' Visible='false'>"
    "<OverlapPanel Id='underHidden' MinWidth='20' MinHeight='8'/></OverlapPanel></OverlapPanel>"
    "<VerticalPanel Id='c12' Collapsed='true'><OverlapPanel Id='underCollapsed' MinWidth='20' MinHeight='8'/></VerticalPanel>"
    "</VerticalPanel></VerticalPanel></HorizontalPanel>";

class MacInspector : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        sim::DisplaySettings display = machine->State<sim::Display>().Settings();
        display.fontMode = sim::FontMode::Fixed;
        machine->State<sim::Display>().SetSettings(display);
        // The docking test closes the main window. Without this, closing would release it, and the
        // inspector and TearDown would be left holding a freed window.
        window->setReleasedWhenClosed(false);
        ASSERT_NE(Show(kInspectedPage), nullptr);
        // The inspector is made only after Show succeeds, since it is handed the root Show
        // produced. If the assertion fails, SetUp returns early and the inspector stays null.
        inspector = SUIInspector::initWithSUI(shown.get(), window);
    }
    void TearDown() override {
        if (inspector) {
            // The root is detached before closing so the inspector no longer refers to the tree.
            // The fixture's own TearDown then disposes of the tree last.
            inspector->setSUI(nullptr);
            inspector->close();
            inspector->release();
        }
        ControlsTest::TearDown();
    }
    // The display point near the left of a rectangle of a view of the inspector's window.
    std::pair<int, int> AtInspector(NSView* view, NSRect rect, bool centre = false) {
        // A nullptr target converts to the window's base coordinates. The window frame origin then
        // turns that into screen coordinates, which DisplayRectFromScreen maps onto the simulated
        // display. For a display rect at left 100 and width 40, x is 110, or 120 when centred; y
        // is always the middle row.
        NSRect inWindow = view->convertRectToView(rect, nullptr);
        NSWindow* own = view->window();
        NSRect onScreen = NSOffsetRect(inWindow, own->frame().origin.x, own->frame().origin.y);
        sim::DisplayRect r = hostmac::DisplayRectFromScreen(machine->State<sim::Display>().Settings(), onScreen);
        return {centre ? r.left + r.Width() / 2 : r.left + 10, r.top + r.Height() / 2};
    }
    // The display point in a cell of an inspector table, scrolled into view.
    std::pair<int, int> AtCell(SUIInspector::Section section, NSInteger column, NSInteger row) {
        NSTableView* table = inspector->table(section);
        NSRect cell = table->frameOfCellAtColumn(column, row);
        // The cell is scrolled into view before its point is taken, so a click on a late row such
        // as row 9 lands on the cell and not outside the table's visible part.
        table->scrollRectToVisible(cell);
        return AtInspector(table, cell);
    }
    void ClickInspector(NSView* view) {
        auto [x, y] = AtInspector(view, view->bounds(), true);
        // Settle lets the run loop deliver the click before the test reads the inspector's state.
        Input().Click(x, y, sim::MouseButton::Left, 501);
        Settle();
    }
    void ClickCell(SUIInspector::Section section, NSInteger column, NSInteger row, int clicks = 1) {
        auto [x, y] = AtCell(section, column, row);
        // Only the first click carries 501; the rest pass 0. With clicks = 2, this pair is what
        // opens the editing field in the properties table.
        for (int i = 0; i < clicks; ++i) Input().Click(x, y, sim::MouseButton::Left, i == 0 ? 501 : 0);
        Settle();
    }
    // The search is linear over the section's row names. It returns the first matching index, or
    // -1 when the name is absent, which callers assert against.
    NSInteger RowOf(SUIInspector::Section section, const std::u16string& name) {
        std::vector<std::u16string> names = inspector->rowNames(section);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<NSInteger>(i);
        return -1;
    }
    SUIInspector* inspector = nullptr;
};

TEST_F(MacInspector, RowsChooseChildrenAndAncestorsAndAnEditSetsTheProperty) {
    inspector->setInspectedElement(Find(u"page"));
    std::vector<std::u16string> names = inspector->rowNames(SUIInspector::kChildren);
    // All twelve children are listed, including the collapsed c12. Rows read "N - Type", with N
    // counted from 1, so row index 9 is "10 - OverlapPanel".
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names[1], u"2 - OverlapPanel");
    EXPECT_EQ(names[9], u"10 - OverlapPanel") << "natural order: 10 after 9";
    EXPECT_EQ(names[11], u"12 - VerticalPanel");
    EXPECT_EQ(inspector->headerText(SUIInspector::kIdentifiers), u"(VerticalPanel) page");
    // Clicking column 0 of row 9 makes c10 the inspected element and rebuilds every table for it.
    ClickCell(SUIInspector::kChildren, 0, 9);
    ASSERT_EQ(inspector->inspectedElement(), Find(u"c10"));
    EXPECT_EQ(inspector->table(SUIInspector::kChildren)->selectedRow(), -1) << "the selection goes at once";
    // Ancestors are listed nearest first: page (the parent), then mid, then top.
    EXPECT_EQ(inspector->rowNames(SUIInspector::kIdentifiers),
              (std::vector<std::u16string>{u"1 - VerticalPanel", u"2 - VerticalPanel", u"3 - HorizontalPanel"}));
    EXPECT_EQ(inspector->data(SUIInspector::kIdentifiers).at(u"2 - VerticalPanel"), u"mid");
    EXPECT_EQ(inspector->data(SUIInspector::kCoordinates).count(u"Content Local"), 1u);

    // Visible edited in place to false: the element disappears.
    NSInteger visible = RowOf(SUIInspector::kProperties, u"Visible");
    ASSERT_GE(visible, 0);
    // The double click goes to column 1, the value column, of the Visible row.
    ClickCell(SUIInspector::kProperties, 1, visible, 2);
    ASSERT_NE(inspector->table(SUIInspector::kProperties)->EditingField(), nullptr);
    Type(u"false");
    Key(kInspectorVkReturn);
    EXPECT_FALSE(Find(u"c10")->boolValueForProperty(u"Visible"));
    // The property changes at once, but the view shows as hidden only after a relayout.
    Relayout();
    EXPECT_TRUE(Find(u"c10")->outermostView()->isHidden());
    EXPECT_EQ(inspector->data(SUIInspector::kProperties).at(u"Visible"), u"false");

    // The third ancestor row is the great-grandparent; the first, the parent.
    ClickCell(SUIInspector::kIdentifiers, 0, 2);
    EXPECT_EQ(inspector->inspectedElement(), Find(u"top"));
    inspector->setInspectedElement(Find(u"c3"));
    ClickCell(SUIInspector::kIdentifiers, 0, 0);
    EXPECT_EQ(inspector->inspectedElement(), Find(u"page"));
}

TEST_F(MacInspector, DisplayAllListsEveryPropertyAndOnlyResolvedOnesHaveValues) {
    inspector->setInspectedElement(Find(u"c2"));
    // Before Display All, the table shows one row per property that has a resolved value.
    size_t resolved = inspector->data(SUIInspector::kProperties).size();
    ASSERT_GT(resolved, 0u);
    EXPECT_EQ(inspector->table(SUIInspector::kProperties)->numberOfRows(), static_cast<NSInteger>(resolved));
    ClickInspector(inspector->showAllButton());
    NSTableView* table = inspector->table(SUIInspector::kProperties);
    // Display All lists 187 property names, running from AcceleratorTableId to WordWrap.
    ASSERT_EQ(table->numberOfRows(), 187);
    EXPECT_EQ(table->CellText(0, 0), u"AcceleratorTableId");
    EXPECT_EQ(table->CellText(0, 186), u"WordWrap");
    const auto& data = inspector->data(SUIInspector::kProperties);
    size_t listed = 0;
    // A row's value cell holds the resolved value when there is one and is empty otherwise. The
    // loop counts the rows with a value, so every resolved property must appear exactly once.
    for (NSInteger row = 0; row < 187; ++row) {
        auto found = data.find(table->CellText(0, row));
        listed += found != data.end();
        EXPECT_EQ(table->CellText(1, row), found == data.end() ? u"" : found->second) << row;
    }
    EXPECT_EQ(listed, resolved) << "every resolved property is among them";
    // A second click on the button toggles back to the resolved rows only.
    ClickInspector(inspector->showAllButton());
    EXPECT_EQ(table->numberOfRows(), static_cast<NSInteger>(resolved));
}

TEST_F(MacInspector, TheInspectorDocksToTheRightAndFollowsTheMainWindow) {
    // The inspector counts as docked when its left edge meets the main window's right edge and it
    // shares the main window's bottom and height.
    auto docked = [&] {
        NSRect main = window->frame(), own = inspector->window()->frame();
        return own.origin.x == NSMaxX(main) && own.origin.y == main.origin.y && own.size.height == main.size.height;
    };
    EXPECT_TRUE(docked());
    window->setFrameOrigin(NSMakePoint(40, 150));
    EXPECT_TRUE(docked()) << "moved";
    NSRect bigger = window->frame();
    bigger.size.height += 80;
    window->setFrame(bigger, true);
    EXPECT_TRUE(docked()) << "resized";
    window->close();
    // Closing the main window hides the inspector but does not end it; TearDown still closes and
    // releases it.
    EXPECT_FALSE(inspector->window()->isVisible());
}

TEST_F(MacInspector, InspectModeOutlinesTheElementUnderThePointerAndSkipsHiddenOnes) {
    // The same call switches inspect mode on and off. The window title and the button's state
    // follow the mode.
    inspector->toggleInspecting(nullptr);
    EXPECT_TRUE(inspector->isInspecting());
    EXPECT_EQ(static_cast<const NSString*>(inspector->window()->title())->Units(), u"Inspecting Under Cursor");
    EXPECT_EQ(inspector->inspectButton()->state(), NSOnState);

    SUIBaseElement* c3 = Find(u"c3");
    auto [x, y] = At(c3);
    Input().MoveTo(x, y);
    Settle();
    ASSERT_EQ(inspector->inspectedElement(), c3);
    NSBox* box = inspector->fakeBorder();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(box->TitleText(), u"OverlapPanel");
    NSRect view = c3->view()->convertRectToView(c3->view()->bounds(), nullptr);
    // In window coordinates, the outline extends the view by 3 on the left and at the bottom, 4 on
    // the right, and 14 on top. For a view at 10,20 of size 40x8, that gives 7,17 of size 47x25.
    NSRect expected = NSMakeRect(view.origin.x - 3, view.origin.y - 3, view.size.width + 7, view.size.height + 17);
    EXPECT_TRUE(NSEqualRects(box->convertRectToView(box->bounds(), nullptr), expected));

    // Over a hidden panel: its visible parent is inspected, never the panel or what it holds.
    auto [hx, hy] = At(Find(u"hidden"));
    Input().MoveTo(hx, hy);
    Settle();
    // The point lies inside the invisible panel, so the hit goes to c11, its nearest visible
    // ancestor.
    EXPECT_EQ(inspector->inspectedElement(), Find(u"c11"));
    EXPECT_EQ(inspector->findTopMostElementIn(Find(u"c12"), NSMakePoint(0, 0)), nullptr) << "a collapsed panel is never hit";

    // Toggling again leaves inspect mode. The element last hit, c11, stays inspected even when the
    // pointer returns to c3.
    inspector->toggleInspecting(nullptr);
    EXPECT_EQ(static_cast<const NSString*>(inspector->window()->title())->Units(), u"Observing element");
    Input().MoveTo(x, y);
    Settle();
    EXPECT_EQ(inspector->inspectedElement(), Find(u"c11")) << "observing does not follow the pointer";
}

TEST_F(MacInspector, InspectModeFollowsThePointerIntoARegisteredSheet) {
    Place("Sheet.sui", "<VerticalPanel Id='sheetRoot'><OverlapPanel Id='inSheet' MinWidth='80' MinHeight='30'/></VerticalPanel>");
    CFURLRef url = suimactest::MakeFileUrl(PathOf("Sheet.sui"));
    SUIRef<SUIBaseElement> sheetRoot(static_cast<SUIBaseElement*>(parser->loadFile(url)));
    CFRelease(url);
    ASSERT_TRUE(sheetRoot);
    sheetRoot->updateLayoutAll();
    NSSize size = sheetRoot->elementSize();
    // The sheet's window is sized to the root's measured size. The root's view is installed in it,
    // told it is installed, and laid out again.
    NSWindow* sheet = NSWindow::initWithContentRect(NSMakeRect(0, 0, size.width, size.height), 0, NSBackingStoreBuffered, true);
    sheet->setReleasedWhenClosed(false);
    sheet->contentView()->addSubview(sheetRoot->view());
    sheetRoot->viewWillBeInstalled();
    sheetRoot->updateLayoutAll();
    // Registering the root lets inspect mode search the sheet; attachedRoot then switches to
    // whichever root lies under the pointer.
    SUIInspector::addSUI(sheetRoot.get());
    NSApplication::sharedApplication()->beginSheet(sheet, window);
    inspector->toggleInspecting(nullptr);

    auto* inSheet = static_cast<SUIBaseElement*>(sheetRoot->findElementWithId(u"inSheet"));
    ASSERT_NE(inSheet, nullptr);
    auto [sx, sy] = AtInspector(inSheet->view(), inSheet->view()->bounds(), true);
    Input().MoveTo(sx, sy);
    Settle();
    EXPECT_EQ(inspector->attachedRoot(), sheetRoot.get());
    EXPECT_EQ(inspector->inspectedElement(), inSheet);
    EXPECT_EQ(inspector->fakeBorder()->window(), sheet) << "the outline lies in the sheet";

    // The sheet gone, the main root is searched again.
    NSApplication::sharedApplication()->endSheet(sheet);
    auto [x, y] = At(Find(u"c1"));
    Input().MoveTo(x, y);
    Settle();
    EXPECT_EQ(inspector->attachedRoot(), shown.get());
    EXPECT_EQ(inspector->inspectedElement(), Find(u"c1"));
    EXPECT_EQ(inspector->fakeBorder()->window(), window);

    // Removing the sheet's root must leave the registry empty. Its view is then taken out, and the
    // sheet, which is not released on closing, is released here.
    SUIInspector::removeSUI(sheetRoot.get());
    EXPECT_TRUE(SUIInspector::suiEnumerator().empty());
    sheetRoot->removeViewFromParent();
    sheet->release();
}

}  // namespace
}  // namespace suimaccontrols
