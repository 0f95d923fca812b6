// Check boxes and radio buttons in a shown window: one event per user action and none from the
// properties, radio groups across the tree, arrow keys that wrap inside one group, and the marks.
#include "sui/win/elements/ToggleButtons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Display.h"
#include "host/sim/InputStream.h"
#include "host/win/user.focus.h"
#include "host/win/user.input.h"
#include "host/win/user.position.h"
#include "sui/win/elements/StackPanels.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using testing_support::DibCanvas;
using Names = std::vector<std::u16string>;

// Records check box changes as "changed Id" and radio selections as "selected Id", in order of
// arrival.
class EventWindow : public suitest::HiddenWindow {
public:
    EventWindow() : HiddenWindow(POINT{100, 100}, Size{300, 200}) {}
    bool OnCheckBoxChanged(Element* source) override {
        events.push_back(u"changed " + std::u16string(source->GetId()));
        return true;
    }
    bool OnRadioButtonSelected(Element* source) override {
        events.push_back(u"selected " + std::u16string(source->GetId()));
        return true;
    }
    Names events;
};

class ToggleButtonsTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        machine->clock().UseManual();
        window = std::make_unique<EventWindow>();
        // One panel holds the check box, then A1 A2 B1 A3 B2; each button's group is the first
        // letter of its Id.
        auto* panel = new VerticalPanel;
        ASSERT_EQ(window->AddChild(panel), 0);
        check = static_cast<CheckBox*>(Add(panel, u"CheckBox", u"Check", nullptr));
        // Two groups side by side, A's buttons split by B's.
        for (const WCHAR* id : {u"A1", u"A2", u"B1", u"A3", u"B2"}) {
            // The Id's first letter and a terminator.
            const WCHAR group[2] = {id[0], 0};
            radios.push_back(static_cast<RadioButton*>(Add(panel, u"RadioButton", id, group)));
        }
        // Laid out and shown without activation, so that screen rectangles exist for the clicks.
        window->LayOut(Size{300, 200});
        ShowWindow(window->GetHwnd(), SW_SHOWNA);
        window->ClearRecords();
    }
    void TearDown() override {
        window.reset();
        ElementsTest::TearDown();
    }
    Element* Add(Element* panel, const WCHAR* type, const WCHAR* id, const WCHAR* group) {
        // Created by type name through the element factory. Id and Text both take the id, so
        // captions match Ids. The caller's static_cast relies on the type named here.
        Element* element = LookupElementFactory(type)();
        element->SetProperty(u"Id", id);
        element->SetProperty(u"Text", id);
        if (group) EXPECT_EQ(element->SetProperty(u"RadioGroupId", group), 0);
        EXPECT_EQ(panel->AddChild(element), 0);
        return element;
    }
    RadioButton* Radio(const WCHAR* id) { return window->FindElementAs<RadioButton>(id); }
    std::string SelectedOnes() {
        std::string out;
        // Walks in panel order, so the result lists names in the order A1 A2 B1 A3 B2.
        for (RadioButton* r : radios)
            if (r->GetSelected()) out += suitest::Utf8(r->GetId()) + " ";
        return out;
    }
    Names TakeEvents() {
        Names taken;
        taken.swap(window->events);
        return taken;
    }
    // Calls OnKeyDown directly with no modifiers, skipping the input queue; the element is its own
    // source.
    void Key(Element* target, UINT key) { target->OnKeyDown(key, ModifierKeys{}, target); }
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }

    std::unique_ptr<EventWindow> window;
    CheckBox* check = nullptr;
    std::vector<RadioButton*> radios;
};

TEST_F(ToggleButtonsTest, ACheckBoxTogglesOncePerActionAndItsPropertyRaisesNothing) {
    Rect r = check->GetScreenBorderRect();
    // The click goes through the simulated input at the check box's centre, and PumpInput delivers
    // it.
    Input().Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    hostwin::PumpInput();
    EXPECT_TRUE(check->GetChecked());
    EXPECT_EQ(TakeEvents(), (Names{u"changed Check"}));
    EXPECT_EQ(check->GetAccessibleState() & 0x10, 0x10) << "checked";

    // Space down, then up, is one action: one toggle back to unchecked and one event.
    Key(check, VK_SPACE);
    check->OnKeyUp(VK_SPACE, ModifierKeys{}, check);
    EXPECT_FALSE(check->GetChecked());
    EXPECT_EQ(TakeEvents(), (Names{u"changed Check"}));

    EXPECT_EQ(check->SetProperty(u"Checked", u"true"), 0);
    EXPECT_TRUE(check->GetChecked());
    // A text that is not a boolean is refused with a nonzero result.
    EXPECT_EQ(check->SetProperty(u"Checked", u"yes"), 4);
    EXPECT_TRUE(check->GetChecked()) << "bad text leaves the value";
    check->SetDisabled(true);
    check->Click();
    EXPECT_TRUE(check->GetChecked());
    EXPECT_TRUE(TakeEvents().empty()) << "neither the property nor a disabled box raises the event";
}

TEST_F(ToggleButtonsTest, SelectingClearsOnlyItsOwnGroupAndTabStopsFollowTheSelection) {
    // SetSelected raises nothing, so only the two clicks show below. B2 stays selected because its
    // group differs.
    Radio(u"B2")->SetSelected(true);
    Radio(u"A1")->Click();
    Radio(u"A3")->Click();
    EXPECT_EQ(SelectedOnes(), "A3 B2 ");
    EXPECT_EQ(TakeEvents(), (Names{u"selected A1", u"selected A3"}));
    Radio(u"A3")->Click();
    EXPECT_EQ(TakeEvents(), (Names{u"selected A3"})) << "a selected button clicked again still tells";
    // Within group A, only the selected A3 is a tab stop.
    EXPECT_FALSE(Radio(u"A1")->IsTabStop());
    EXPECT_TRUE(Radio(u"A3")->IsTabStop());

    Radio(u"A1")->SetDisabled(true);
    EXPECT_EQ(Radio(u"A1")->SetProperty(u"Selected", u"true"), 0);
    EXPECT_EQ(SelectedOnes(), "A1 B2 ") << "the property clears the group too, disabled or not";
    EXPECT_TRUE(TakeEvents().empty());

    // Buttons without a group id are one group of their own, across the whole tree.
    for (RadioButton* r : radios) r->SetRadioGroupId(u"");
    Radio(u"B1")->SetSelected(true);
    EXPECT_EQ(SelectedOnes(), "B1 ");
}

TEST_F(ToggleButtonsTest, ArrowsWrapInsideTheGroupAndSkipWhatCannotInteract) {
    Radio(u"B1")->SetSelected(true);
    // SetFocus on A3 selects it while B1 stays selected, the two being in different groups.
    Radio(u"A3")->SetFocus();
    EXPECT_EQ(SelectedOnes(), "B1 A3 ") << "the focus arriving by keyboard selects";
    TakeEvents();
    // Group A in panel order is A1 A2 A3; B1 between them is not part of it.
    Key(Radio(u"A3"), VK_DOWN);
    EXPECT_TRUE(Radio(u"A1")->IsFocused()) << "from the last of the group to the first";
    EXPECT_EQ(SelectedOnes(), "A1 B1 ");
    Radio(u"A2")->SetDisabled(true);
    Key(Radio(u"A1"), VK_RIGHT);
    EXPECT_TRUE(Radio(u"A3")->IsFocused()) << "the disabled A2 is skipped";
    Key(Radio(u"A3"), VK_UP);
    EXPECT_TRUE(Radio(u"A1")->IsFocused());
    Key(Radio(u"A1"), VK_LEFT);
    EXPECT_TRUE(Radio(u"A3")->IsFocused()) << "from the first back round to the last";
    // Each arrow move selects its target and raises one event, four in all.
    EXPECT_EQ(TakeEvents(), (Names{u"selected A1", u"selected A3", u"selected A1", u"selected A3"}));
    EXPECT_EQ(SelectedOnes(), "B1 A3 ") << "group B keeps its selection";

    // A2 is left as the only enabled button of group A.
    Radio(u"A3")->SetDisabled(true);
    Radio(u"A1")->SetDisabled(true);
    Radio(u"A2")->SetDisabled(false);
    Radio(u"A2")->SetFocus();
    TakeEvents();
    Key(Radio(u"A2"), VK_DOWN);
    EXPECT_TRUE(Radio(u"A2")->IsFocused()) << "alone in its group: the key is taken, nothing moves";
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(ToggleButtonsTest, AMousePressSelectsOnceAtTheRelease) {
    RadioButton* a2 = Radio(u"A2");
    Rect r = a2->GetScreenBorderRect();
    // Moving and pressing separately lets the state between press and release be checked.
    Input().MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Input().ButtonDown();
    hostwin::PumpInput();
    EXPECT_TRUE(a2->IsFocused());
    EXPECT_FALSE(a2->GetSelected()) << "the focus came with the press, the selection waits";
    Input().ButtonUp();
    hostwin::PumpInput();
    EXPECT_TRUE(a2->GetSelected());
    EXPECT_EQ(TakeEvents(), (Names{u"selected A2"}));
    EXPECT_EQ(a2->GetAccessibleState() & 0x10, 0x10);
    EXPECT_EQ(a2->GetAccessibleRole(), 45);
    EXPECT_EQ(check->GetAccessibleRole(), 44);
}

TEST_F(ToggleButtonsTest, MarksFromAStripTheStyleOrTheClassicFrame) {
    // Hides the focus rectangle so that the pixels checked come from the mark.
    check->SetProperty(u"HideFocusRect", u"true");
    // The first column of the canvas holds the mark's left edge.
    auto leftColumnHas = [&](uint32_t colour) {
        check->Arrange(Rect{0, 0, 80, 40});
        DibCanvas canvas(80, 40, 24);
        check->Paint(canvas.dc(), nullptr, 0);
        for (int y = 0; y < 40; ++y)
            if ((canvas.Pixel(0, y) & 0xFFFFFF) == colour) return true;
        return false;
    };
    EXPECT_TRUE(leftColumnHas(testing_support::SystemPixel(COLOR_BTNSHADOW))) << "the classic sunken box";
    machine->State<sim::Display>().Change([](sim::DisplaySettings& s) { s.visualStyles = true; });
    EXPECT_TRUE(leftColumnHas(0x1C5180)) << "the style's blue box";

    // The 200-pixel skin read as eight 25-pixel slices: the middle of slice 0 is red, of slice 3
    // (hot, checked) blue, of slice 6 (disabled) yellow.
    PutFile("marks.png", elementtest::ReadImage("button-skin.png"));
    ASSERT_EQ(check->SetProperty(u"CheckMarkImageId", u"marks.png"), 0);
    check->Measure(Size{300, 100});
    // The desired height of 30 is the mark's, as it is taller than the text line.
    EXPECT_EQ(check->GetDesiredSize().height, 30) << "the mark's height when it is the taller";
    auto markMiddle = [&] {
        check->Arrange(Rect{0, 0, 80, 40});
        DibCanvas canvas(80, 40, 24);
        check->Paint(canvas.dc(), nullptr, 0);
        // The centre of a 25-wide, 30-high mark drawn from the left edge.
        return canvas.Pixel(12, 15) & 0xFFFFFF;
    };
    EXPECT_EQ(markMiddle(), 0xC80000u);
    check->SetChecked(true);
    // Checked and hot picks slice 3.
    check->OnMouseEnter();
    EXPECT_EQ(markMiddle(), 0x0000C8u);
    // Disabled picks slice 6, though the box is still checked and hot.
    check->SetDisabled(true);
    EXPECT_EQ(markMiddle(), 0xC8C800u);
}

TEST_F(ToggleButtonsTest, ByIdOperationsReachOnlyTheirClassesAndRaiseNothing) {
    // The Find methods return null when the Id names an element of another class.
    EXPECT_EQ(window->FindCheckBox(u"Check"), check);
    EXPECT_EQ(window->FindCheckBox(u"A1"), nullptr) << "a radio button is no check box";
    EXPECT_EQ(window->FindRadioButton(u"Check"), nullptr);
    EXPECT_EQ(window->FindHyperLink(u"Check"), nullptr);

    EXPECT_EQ(window->SetCheckedById(u"Check", true), 0);
    EXPECT_TRUE(window->GetCheckedById(u"Check"));
    // Returns 0 for the radio button, yet the button gains no Checked.
    EXPECT_EQ(window->SetCheckedById(u"A1", true), 0);
    EXPECT_FALSE(window->GetCheckedById(u"A1")) << "a radio button has no Checked";
    EXPECT_EQ(window->SetSelectedById(u"A2", true), 0);
    // A1 and A2 share group A, so selecting A1 clears A2; group B has no selection.
    EXPECT_EQ(window->SetSelectedById(u"A1", true), 0);
    EXPECT_EQ(SelectedOnes(), "A1 ");
    EXPECT_TRUE(window->GetSelectedById(u"A1"));
    EXPECT_FALSE(window->GetSelectedById(u"Nowhere"));
    EXPECT_TRUE(TakeEvents().empty());

    // Captions by Id: every button's text is its ButtonBase text.
    EXPECT_EQ(window->SetTextById(u"A2", u"&Second"), 0);
    // The text is stored as given, ampersand included.
    EXPECT_EQ(std::u16string(Radio(u"A2")->GetText()), u"&Second");
}

}  // namespace
