// ListBox: a 20-row list in a 5-row box driven as a person would (clicks, wheel, keys through the
// scripted user and the input stream), activation once per double click or Enter, the mends for
// removal before the selection and items of no height, type-ahead and the item rules.
#include "sui/win/elements/ListBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/InputStream.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "sui/win/core/Window.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tools/scripted-user/ScriptedUser.h"

namespace {

// A window that counts the list's two notifications; each handler returns true.
class ListWindow : public Window {
public:
    bool OnListBoxSelectionChanged(Element*) override {
        ++selectionEvents;
        return true;
    }
    bool OnListBoxItemActivated(Element*) override {
        ++activations;
        return true;
    }
    int selectionEvents = 0;
    int activations = 0;
};

// Builds count items labelled "Item 0" to "Item n-1". The digits are ASCII, so widening them char
// by char gives the UTF-16 text.
std::u16string ItemsMarkup(int count) {
    std::u16string markup;
    for (int i = 0; i < count; ++i) {
        const std::string digits = std::to_string(i);
        markup += u"<ListBoxItem Text=\"Item " + std::u16string(digits.begin(), digits.end()) + u"\"/>";
    }
    return markup;
}

class ListBoxTest : public elementtest::ElementsTest {
protected:
    // Each call creates a fresh window, so callers that open again must first end and reset the
    // previous one.
    void Open(const std::u16string& listAttributes, const std::u16string& items) {
        window = std::make_unique<ListWindow>();
        // A button with Id 'Other' follows the list, so the page holds a second element besides
        // the list.
        const std::u16string markup = u"<VerticalPanel><ListBox Id=\"List\" " + listAttributes + u">" + items +
                                      u"</ListBox><Button Id=\"Other\" Text=\"Other\"/></VerticalPanel>";
        ASSERT_TRUE(window->LoadContentFromText(markup.c_str()));
        window->Create(nullptr, false, true);
        // Pumping input after Create lets the window settle before the test drives it.
        hostwin::PumpInput();
        list = window->FindListBox(u"List");
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        // The window is ended with result 2 before it is destroyed; the tests that reopen in a
        // loop do the same before each new Open.
        if (window) window->EndWithResult(2);
        window.reset();
        ElementsTest::TearDown();
    }
    // This is the simulated machine's input stream, used for raw pointer moves and clicks that
    // bypass the scripted user.
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }
    POINT ScreenPointOf(Element* element, int dx, int dy) {
        Rect r = element->GetScreenBorderRect();
        return POINT{r.left + dx, r.top + dy};
    }
    // Items are the list's children in order, so an item's index is its child index.
    Element* Item(int index) { return list->GetChild(index); }

    std::unique_ptr<ListWindow> window;
    ListBox* list = nullptr;
};

TEST_F(ListBoxTest, TwentyRowsInAFiveRowBoxScrollWithTheSelection) {
    Open(u"MinItemsVisible=\"5\" MaxItemsVisible=\"5\"", ItemsMarkup(20));
    // This is the height of one row. Scroll positions below are in pixels, so they are multiples
    // of it.
    const int32_t row = list->GetItemSize().height;
    ASSERT_GT(row, 0);
    // The height is five rows plus 2 pixels; with a 20-pixel row that would be 102.
    EXPECT_EQ(list->GetBounds().Height(), 5 * row + 2);
    EXPECT_TRUE(list->ScrollBar().IsShown());

    // The scripted user is built with zero delay, so each action runs as soon as the input is
    // pumped.
    scripted::ScriptedUser user(*machine, 0, std::chrono::milliseconds(0));
    std::optional<scripted::Accessible> root = user.WindowObject(window->GetHwnd());
    ASSERT_TRUE(root);
    // The row is found by its accessible name, "Item 2".
    std::optional<scripted::Accessible> third = user.Find(*root, u"Item 2", 34);
    ASSERT_TRUE(third) << user.LastError();
    ASSERT_TRUE(user.Click(*third)) << user.LastError();
    hostwin::PumpInput();
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    // The click moves the selection from none to 2, which raises exactly one event and also
    // focuses the list.
    EXPECT_EQ(window->selectionEvents, 1);
    EXPECT_TRUE(list->IsFocused());

    auto press = [&](int key) {
        user.Press(key);
        hostwin::PumpInput();
    };
    // Three Downs take the selection from 2 to 5. Rows 0 to 4 are shown, so row 5 scrolls the list
    // by exactly one row height.
    press(VK_DOWN);
    press(VK_DOWN);
    press(VK_DOWN);
    EXPECT_EQ(list->GetSelectedIndex(), 5);
    EXPECT_EQ(list->ScrollBar().GetPosition(), row) << "the sixth row scrolled just into view";
    // Page Down moves by the shown rows less one: 5 - 1 = 4, so the selection goes from 5 to 9.
    press(VK_NEXT);
    EXPECT_EQ(list->GetSelectedIndex(), 9) << "a page is the rows shown less one";
    press(VK_END);
    EXPECT_EQ(list->GetSelectedIndex(), 19);
    EXPECT_EQ(list->ScrollBar().GetPosition(), list->ScrollBar().GetMaximum());
    // Page Up from 19 moves by 4 as well, landing on 15.
    press(VK_PRIOR);
    EXPECT_EQ(list->GetSelectedIndex(), 15);
    press(VK_HOME);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(list->ScrollBar().GetPosition(), 0);
    press(VK_UP);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    // The count is 1 click + 3 Downs + Page Down, End, Page Up and Home = 8; the Up at row 0 adds
    // none.
    EXPECT_EQ(window->selectionEvents, 8) << "one event per change, none for a move that changes nothing";

    // The point 10,10 inside the list's border rect. The pointer is moved there first so the wheel
    // messages below are aimed at the list.
    const POINT middle = ScreenPointOf(list, 10, 10);
    Input().MoveTo(middle.x, middle.y);
    hostwin::PumpInput();
    // The wheel as the message loop hands it to the window (SuiIsDialogMessage).
    window->HandleMouseWheel(-240, middle);
    EXPECT_EQ(list->ScrollBar().GetPosition(), 2 * row) << "one row per notch";
    // 100 is less than the 120 of one notch, so the position stays at two rows.
    window->HandleMouseWheel(-100, middle);
    EXPECT_EQ(list->ScrollBar().GetPosition(), 2 * row) << "a partial notch does nothing";

    // A click on a scrolled row finds the row shown there.
    Input().Click(middle.x, middle.y);
    hostwin::PumpInput();
    EXPECT_EQ(list->GetSelectedIndex(), 2);
}

TEST_F(ListBoxTest, AClickOnTheBarNeverChangesTheSelection) {
    Open(u"MinItemsVisible=\"5\" MaxItemsVisible=\"5\"", ItemsMarkup(20));
    // Selecting in code raises its own event before the count is taken, so `before` already
    // includes it.
    list->SelectIndex(1);
    const int before = window->selectionEvents;
    const Rect bar = list->ScrollBar().GetRect();
    POINT origin{0, 0};
    list->ClientToScreen(origin);
    // The point is the bar's horizontal middle, 3 pixels above a square of SM_CXVSCROLL from the
    // bar's bottom. That places it on the track just above the bottom arrow, so the click pages
    // the list instead of pressing the arrow.
    const POINT onTrack{origin.x + (bar.left + bar.right) / 2, origin.y + bar.bottom - GetSystemMetrics(SM_CXVSCROLL) - 3};
    Input().Click(onTrack.x, onTrack.y);
    hostwin::PumpInput();
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(window->selectionEvents, before);
    EXPECT_GT(list->ScrollBar().GetPosition(), 0) << "the track paged instead";
}

TEST_F(ListBoxTest, DoubleClickAndEnterActivateOnce) {
    // Six items in a five-row box, so item 1 is shown without scrolling.
    Open(u"MinItemsVisible=\"5\" MaxItemsVisible=\"5\"", ItemsMarkup(6));
    const POINT point = ScreenPointOf(Item(1), 5, 3);
    // Two clicks at the same point, pumped together, make a double click. The first click selects
    // item 1 and the pair activates it once.
    Input().Click(point.x, point.y);
    Input().Click(point.x, point.y);
    hostwin::PumpInput();
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(window->activations, 1);
    // The list claims Enter only while an item is selected.
    EXPECT_TRUE(list->WantsEnterKey(ModifierKeys{}));
    // Enter activates the selected item a second time.
    list->OnKeyDown(VK_RETURN, ModifierKeys{}, list);
    EXPECT_EQ(window->activations, 2);
    list->ClearSelection();
    EXPECT_FALSE(list->WantsEnterKey(ModifierKeys{})) << "Enter goes to the default button without a selection";
    EXPECT_TRUE(list->OnKeyDown(VK_RETURN, ModifierKeys{}, list)) << "not handled";
    EXPECT_EQ(window->activations, 2);
}

TEST_F(ListBoxTest, RemovalAndZeroHeightMends) {
    // Each case gives the index selected before, the index removed, the index expected afterwards,
    // the events raised by the removal, and the expected text of the selection.
    struct Case {
        const char* what;
        int selected;
        int removed;
        int selectedAfter;
        int eventsAfter;
        std::u16string selectedText;
    };
    // Removing before the selection shifts its index down but keeps the same item, with no event.
    // Removing the selected item, including the last one, clears the selection with one event.
    // Removing after it changes nothing.
    const Case cases[] = {
        {"an item before the selection", 5, 2, 4, 0, u"Item 5"},
        {"the selected item", 5, 5, -1, 1, u""},
        {"an item after the selection", 5, 7, 5, 0, u"Item 5"},
        {"the last item while it is selected", 9, 9, -1, 1, u""},
    };
    for (const Case& c : cases) {
        Open(u"", ItemsMarkup(10));
        list->SelectIndex(c.selected);
        // The count is reset after SelectIndex, so only events caused by the removal are counted.
        window->selectionEvents = 0;
        // RemoveItem hands the detached item back, and the caller deletes it.
        delete list->RemoveItem(c.removed);
        EXPECT_EQ(list->GetSelectedIndex(), c.selectedAfter) << c.what;
        EXPECT_EQ(window->selectionEvents, c.eventsAfter) << c.what;
        ListBoxItem* selected = list->GetSelectedItem();
        EXPECT_EQ(selected ? std::u16string(selected->GetText()) : u"", c.selectedText) << c.what;
        // Each case ends its window before the next Open replaces it.
        window->EndWithResult(2);
        window.reset();
    }
    // Inserting before the selection keeps the same item selected, without an event.
    Open(u"", ItemsMarkup(10));
    list->SelectIndex(5);
    window->selectionEvents = 0;
    // The factory makes an item with no parent, and the list takes it on insert.
    auto* added = static_cast<ListBoxItem*>(LookupElementFactory(u"ListBoxItem")());
    added->SetText(u"New");
    ASSERT_TRUE(list->InsertItemAt(added, 0));
    // The index moves from 5 to 6 so it stays on "Item 5".
    EXPECT_EQ(list->GetSelectedIndex(), 6);
    EXPECT_EQ(std::u16string(list->GetSelectedItem()->GetText()), u"Item 5");
    EXPECT_EQ(window->selectionEvents, 0);
    window->EndWithResult(2);
    window.reset();
    // Items that measure no height count as a text line high, so the room divides into rows.
    Open(u"MinItemsVisible=\"3\"", uR"(<ListBoxItem MaxHeight="0" PaddingTop="0" PaddingBottom="0"/>
        <ListBoxItem MaxHeight="0" PaddingTop="0" PaddingBottom="0"/>)");
    // A row taller than 4 pixels shows that a fallback height was used instead of 0.
    EXPECT_GT(list->GetItemSize().height, 4);
    EXPECT_EQ(list->GetBounds().Height(), 3 * list->GetItemSize().height + 2);
}

TEST_F(ListBoxTest, TypeAheadCyclesThroughSelectableItemsByTheirFirstLetter) {
    // The items are Apple 0, banana 1, apricot 2 (disabled) and Avocado 3.
    Open(u"", uR"(<ListBoxItem Text="Apple"/><ListBoxItem Text="banana"/><ListBoxItem Text="apricot" Disabled="true"/>
                  <ListBoxItem Text="Avocado"/>)");
    std::vector<int> picked;
    // Each 'a' moves to the next selectable item whose text starts with that letter, ignoring
    // case. Disabled apricot is skipped, giving 0, then 3, then a wrap back to 0. 'B' finds
    // lowercase banana, and 'z' matches nothing, so the selection stays at 1.
    for (int i = 0; i < 3; ++i) {
        list->OnChar(u'a', list);
        picked.push_back(list->GetSelectedIndex());
    }
    list->OnChar(u'B', list);
    picked.push_back(list->GetSelectedIndex());
    list->OnChar(u'z', list);
    picked.push_back(list->GetSelectedIndex());
    EXPECT_EQ(picked, (std::vector<int>{0, 3, 0, 1, 1}));
    // Item 1 (banana) is the one selected at this point.
    Item(1)->SetDisabled(true);
    EXPECT_EQ(list->GetSelectedIndex(), -1) << "disabling the selected item clears the selection";
}

TEST_F(ListBoxTest, PropertiesAndTheItemRules) {
    Open(u"", ItemsMarkup(2));
    // Zero, a word and a negative count are each refused with 4. Transparent is refused for the
    // border, while the separator accepts a hex colour.
    EXPECT_EQ(list->SetProperty(u"MinItemsVisible", u"0"), 4);
    EXPECT_EQ(list->SetProperty(u"MinItemsVisible", u"many"), 4);
    EXPECT_EQ(list->SetProperty(u"MaxItemsVisible", u"-2"), 4);
    EXPECT_EQ(list->SetProperty(u"BorderColor", u"Transparent"), 4);
    EXPECT_EQ(list->SetProperty(u"ItemSeparatorColor", u"#808080"), 0);
    Element* button = LookupElementFactory(u"Button")();
    // The result code carries a message that states the children rule.
    const int refused = list->AddChild(button);
    EXPECT_EQ(std::u16string(GetSuiResultMessage(refused)), u"'ListBox' elements can only have 'ListBoxItem' children.");
    delete button;
    Container holder;
    Element* item = LookupElementFactory(u"ListBoxItem")();
    // The rule also holds from the item's side: a plain Container refuses a ListBoxItem.
    const int wrongParent = holder.AddChild(item);
    EXPECT_EQ(std::u16string(GetSuiResultMessage(wrongParent)), u"'ListBoxItem' elements can only be children of 'ListBox' elements.");
    delete item;
    Window other;
    // A DropDownItem outside its list fails the same way when the markup is parsed.
    EXPECT_FALSE(other.LoadContentFromText(u"<Container><DropDownItem Text=\"x\"/></Container>")) << "an item outside its list";
    // Nothing is selected yet, so the lookup by the list's Id gives null.
    EXPECT_EQ(window->GetSelectedListBoxItemById(u"List"), nullptr);
    list->SelectIndex(1);
    EXPECT_EQ(window->GetSelectedListBoxItemById(u"List"), list->GetChild(1));
    // An Id that matches nothing still returns 0.
    EXPECT_EQ(window->SetTextById(u"Nothing", u"x"), 0);
    list->GetChild(1)->SetId(u"Second");
    // Setting the text by the item's own Id renames it. The change shows through the selected item
    // and through the list's accessible value.
    EXPECT_EQ(window->SetTextById(u"Second", u"Renamed"), 0);
    EXPECT_EQ(std::u16string(list->GetSelectedItem()->GetText()), u"Renamed");
    SuiString value;
    list->GetAccessibleValue(value);
    EXPECT_EQ(suitest::U16Text(value), u"Renamed");
}

// Selecting by item takes only the list's own items: an item of no list changes nothing (no event),
// no item clears the selection.
TEST_F(ListBoxTest, SelectingByItemTakesOnlyItsOwnItems) {
    Open(u"", ItemsMarkup(3));
    // This selects the list's own third child.
    list->SetSelectedItem(static_cast<ListBoxItem*>(Item(2)));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    window->selectionEvents = 0;
    Element* stray = LookupElementFactory(u"ListBoxItem")();
    // The stray item belongs to no list: the selection stays at 2 and no event fires. It is
    // deleted right after because the list did not take it.
    list->SetSelectedItem(static_cast<ListBoxItem*>(stray));
    delete stray;
    EXPECT_EQ(list->GetSelectedIndex(), 2) << "an item of no list";
    EXPECT_EQ(window->selectionEvents, 0);
    // Passing null clears the selection and raises one event.
    list->SetSelectedItem(nullptr);
    EXPECT_EQ(list->GetSelectedIndex(), -1) << "no item";
    EXPECT_EQ(window->selectionEvents, 1);
}

// A parent may place the list anywhere in the pixel range: at either end, left to right and right to
// left, the bar and the rows stay inside the list's frame.
TEST_F(ListBoxTest, PlacedAtEitherEndOfThePixelRangeTheBarAndRowsStayInside) {
    Open(u"", ItemsMarkup(20));
    // The places are a 10-wide strip at the far left, a 10-wide strip at the far right, a 5-high
    // strip at the far top, and the whole pixel range.
    const Rect places[] = {
        Rect{-kMaxPixels, 0, -kMaxPixels + 10, 100},
        Rect{kMaxPixels - 10, 0, kMaxPixels, 100},
        Rect{0, -kMaxPixels, 200, -kMaxPixels + 5},
        Rect{-kMaxPixels, -kMaxPixels, kMaxPixels, kMaxPixels},
    };
    HDC dc = GetDC(window->GetHwnd());
    for (const char16_t* direction : {u"LeftToRight", u"RightToLeft"}) {
        ASSERT_EQ(list->SetProperty(u"LayoutDirection", direction), 0);
        for (const Rect& place : places) {
            SCOPED_TRACE(suitest::Utf8(direction) + " at " + std::to_string(place.left) + ", " + std::to_string(place.top));
            // Arrange is called directly with each rect, with no layout pass, and then the bar is
            // checked to stay within the rect horizontally and every row to stay within
            // ±kMaxPixels.
            list->Arrange(place);
            const Rect bar = list->ScrollBar().GetRect();
            EXPECT_LE(bar.left, bar.right);
            EXPECT_GE(bar.left, place.left);
            EXPECT_LE(bar.right, place.right);
            for (int i = 0; i < list->GetChildCount(); ++i) {
                const Rect row = Item(i)->GetBounds();
                EXPECT_LE(row.left, row.right);
                EXPECT_LE(row.right, kMaxPixels);
                EXPECT_GE(row.left, -kMaxPixels);
            }
            // Paint and a hit test at the rect's corner then run with those extreme bounds; they
            // only need to return.
            list->Paint(dc, nullptr, 0);
            list->HitTest(POINT{place.left, place.top});
        }
    }
    ReleaseDC(window->GetHwnd(), dc);
}

}  // namespace
