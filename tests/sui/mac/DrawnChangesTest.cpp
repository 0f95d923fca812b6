// Every change that alters what an element shows is drawn: after the change, the run loop's turns
// and the pass the host was asked for (only the parts that changed, as the wizard lays out), the
// window's pixels are those of a whole layout and drawing of the same tree. Each class's looks:
// Disabled, texts, checked marks, Visible, Collapsed, opacity, focus, a selection, a binding's new
// result; under a host that counts the changes of its names (bindings evaluated again only after
// one) and under one that does not.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/mac/NSRunLoop.h"
#include "tests/sui/mac/ControlsFixture.h"
#include "tools/scripted-user/WholeDrawingCheck.h"

namespace suimaccontrols {
namespace {

// One element of each class that draws, in a window wide enough for all.
constexpr const char* kDrawnPage =
    "<VerticalPanel Id='page' BackgroundColor='#F0F0F0' PaddingBetweenChildren='4'>"
    "<HorizontalPanel Id='buttons' PaddingBetweenChildren='6'>"
    "<Button Id='back'>Back</Button><Button Id='next' Disabled='true'>Next</Button>"
    "<Button Id='bound' Disabled='~Locked'>Bound</Button></HorizontalPanel>"
    "<CheckBox Id='accept'>I accept</CheckBox>"
    "<HorizontalPanel><RadioButton Id='one' RadioGroupId='g' Checked='true'>One</RadioButton>"
    "<RadioButton Id='two' RadioGroupId='g'>Two</RadioButton></HorizontalPanel>"
    "<VerticalPanel Id='box' BorderColor='#404040' BackgroundColor='#FFFFFF'>"
    "<Text Id='heading' TextColor='#000000' DisabledTextColor='#A0A0A0'>A heading</Text>"
    "<HyperLink Id='link' Target='more'>More</HyperLink></VerticalPanel>"
    "<Edit Id='name' MinWidth='120' Text='Fernweh'/>"
    "<HorizontalPanel PaddingBetweenChildren='6'><Image Id='picture' ImageId='picture.png'/>"
    "<ProgressBar Id='bar' ProgressImageId='bar.png' MinWidth='100' MaxWidth='100'/>"
    "<ColoredBlock Id='block' MinWidth='20' MaxWidth='20' MinHeight='10' MaxHeight='10'/></HorizontalPanel>"
    "<ListBox Id='list' BackgroundColor='#FFFFFF'><ListBoxItem>North</ListBoxItem><ListBoxItem>South</ListBoxItem>"
    "</ListBox>"
    "<DropDown Id='choice'><DropDownItem>Home</DropDownItem><DropDownItem>Work</DropDownItem></DropDown>"
    "<VerticalPanel Id='later' Collapsed='true'>"
    "<ProgressBar ProgressImageId='bar.png' MinWidth='100' MaxWidth='100' Progress='40'/></VerticalPanel>"
    "</VerticalPanel>";

class DrawnChanges : public ControlsTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        controls.counting = GetParam();
        window->setFrame(NSMakeRect(0, 100, 420, 520), true);
        Picture("button.png", StripPng({0xFF6090C0, 0xFF70A0D0, 0xFF5080B0, 0xFFC8C8C8, 0xFF3070E0}, 60, 22));
        std::vector<uint32_t> marks;
        for (uint32_t i = 0; i < 8; ++i) marks.push_back(0xFF000000 | (i * 0x200020));
        Picture("checkbox.png", StripPng(marks, 16, 16));
        Picture("radiobutton.png", StripPng(marks, 16, 16));
        Picture("picture.png", StripPng({0xFFC04020}, 24, 24));
        Picture("bar.png", StripPng({0xFFD0D0D0, 0xFF20A040}, 50, 12));
        controls.SetName(u"Locked", suimactest::Text(u"true"));
    }
    // The turns after a change: what it deferred (a refresh, the focus), the pass the host was
    // asked for (the changed parts when an element asked, else the whole tree), the drawing.
    void Pass() {
        Turns();
        const int asked = controls.layoutPasses - passesSeen, byElements = controls.elementLayouts - elementLayoutsSeen;
        passesSeen = controls.layoutPasses;
        elementLayoutsSeen = controls.elementLayouts;
        if (asked > byElements || (asked > 0 && !shown->updateStaleLayout())) shown->updateLayoutAll();
        Turns();
    }
    void Turns() {
        for (int i = 0; i < 3; ++i) {
            machine->clock().Advance(1);
            NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        }
    }
    void Set(const char16_t* id, const char16_t* name, const char16_t* text) {
        SUIBaseElement* element = Find(id);
        ASSERT_NE(element, nullptr) << Utf8(id);
        element->setValueForProperty(text, name);
    }
    int elementLayoutsSeen = 0;
};

TEST_P(DrawnChanges, EveryChangeOfALookDrawsAsAWholeLayoutAndDrawingWould) {
    ASSERT_NE(Show(kDrawnPage), nullptr);
    passesSeen = controls.layoutPasses;
    elementLayoutsSeen = controls.elementLayouts;
    Pass();
    ASSERT_FALSE(scripted::CompareWithWholeDrawing(window, shown.get()).has_value()) << "as shown";
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        // The button handles Disabled on the spot (no layout): its caption and face draw from it.
        {"Button enabled", [&] { Set(u"next", u"Disabled", u"false"); }},
        {"Button disabled", [&] { Set(u"back", u"Disabled", u"true"); }},
        {"Button caption", [&] { Set(u"back", u"Text", u"Go back"); }},
        {"Button default", [&] { Set(u"next", u"IsDefaultButton", u"true"); }},
        {"Button focused", [&] { Find(u"next")->setFocus(); }},
        {"Button hidden", [&] { Set(u"back", u"Visible", u"false"); }},
        {"Button shown", [&] { Set(u"back", u"Visible", u"true"); }},
        {"a binding's new result disables a button", [&] {
             controls.SetName(u"Locked", suimactest::Text(u"false"));
             controls.scheduleElementLayout();
         }},
        {"a binding's new result read before the pass (as focusing the button reads it)", [&] {
             controls.SetName(u"Locked", suimactest::Text(u"true"));
             EXPECT_TRUE(Find(u"bound")->boolValueForProperty(u"Disabled"));
             controls.scheduleElementLayout();
         }},
        {"CheckBox checked", [&] { Set(u"accept", u"Checked", u"true"); }},
        {"CheckBox disabled", [&] { Set(u"accept", u"Disabled", u"true"); }},
        {"RadioButton selected", [&] { Set(u"two", u"Checked", u"true"); }},
        {"Text changed", [&] { Set(u"heading", u"Text", u"Another heading, longer"); }},
        {"a panel disabled greys its text and link", [&] { Set(u"box", u"Disabled", u"true"); }},
        {"HyperLink enabled again", [&] { Set(u"box", u"Disabled", u"false"); }},
        {"HyperLink disabled", [&] { Set(u"link", u"Disabled", u"true"); }},
        {"Edit text", [&] { Set(u"name", u"Text", u"Sternweh"); }},
        {"Edit disabled", [&] { Set(u"name", u"Disabled", u"true"); }},
        {"Image opacity", [&] { Set(u"picture", u"Opacity", u"96"); }},
        {"Image disabled", [&] { Set(u"picture", u"Disabled", u"true"); }},
        {"ProgressBar step", [&] { Set(u"bar", u"Progress", u"60"); }},
        {"ColoredBlock colour", [&] { Set(u"block", u"BackgroundColor", u"#2040C0"); }},
        {"ListBox selection", [&] { Set(u"list", u"SelectedIndex", u"1"); }},
        {"DropDown selection", [&] { Set(u"choice", u"SelectedIndex", u"1"); }},
        {"DropDown disabled", [&] { Set(u"choice", u"Disabled", u"true"); }},
        {"panel collapsed", [&] { Set(u"box", u"Collapsed", u"true"); }},
        {"panel expanded", [&] { Set(u"box", u"Collapsed", u"false"); }},
        // Its fill's width follows the bar's, which its first layout gives.
        {"ProgressBar laid out for the first time", [&] { Set(u"later", u"Collapsed", u"false"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Pass();
        const auto difference = scripted::CompareWithWholeDrawing(window, shown.get());
        EXPECT_FALSE(difference.has_value()) << scripted::DescribeDrawingDifference(*difference);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, DrawnChanges, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Counting" : "NotCounting"; });

}  // namespace
}  // namespace suimaccontrols
