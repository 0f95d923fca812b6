// Check boxes and radio buttons: the eight-frame mark strip and the picture of each state, clicks
// on the mark, the mark's place in both layout directions, and radio groups within one tree.
#include <gtest/gtest.h>

#include <string>

#include "host/mac/NSSet.h"
#include "sui/mac/lib/elements/SUIComplexButton.h"
#include "tests/sui/mac/ControlsFixture.h"

namespace suimaccontrols {
namespace {

// Each test starts with checkbox.png and radiobutton.png, both made of the same eight 16 x 16
// frames; the tests expect check boxes and radio buttons to cut their state pictures from these.
class MacCheckRadio : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        std::vector<uint32_t> frames;
        // Multiples of 0x20 for i from 0 to 7 give each frame a different colour.
        for (uint32_t i = 0; i < 8; ++i) frames.push_back(0xFF000000 | (i * 0x20));
        Picture("checkbox.png", StripPng(frames, 16, 16));
        Picture("radiobutton.png", StripPng(frames, 16, 16));
    }
    SUIComplexButton* Mark(const char16_t* id) { return dynamic_cast<SUIComplexButton*>(Find(id)); }
    // Which cut picture the mark's cell shows, -1 none.
    int Shown(SUIComplexButton* mark) {
        // Compares the cell's image pointer with each cut picture; -1 also covers a mark with no
        // pictures, where the loop never runs.
        for (int i = 0; i < mark->pictureCount(); ++i)
            if (mark->button()->image() == mark->picture(i)) return i;
        return -1;
    }
};

// Frames become 18 x 18 pictures. Off shows 0, checked 1, Selected draws 1 without checking,
// disabled off 6, and checked inside a disabled panel 7. A disabled cell is neither enabled nor
// focusable. A missing strip gives no pictures and exactly one "imageURL is nil" failure.
TEST_F(MacCheckRadio, StripFramesBecomePicturesOfEachState) {
    Show("<VerticalPanel>"
         "<CheckBox Id='plain'>Plain</CheckBox>"
         "<CheckBox Id='on' Checked='true'>On</CheckBox>"
         "<CheckBox Id='shown' Selected='true'>Shown</CheckBox>"
         "<CheckBox Id='offDisabled' Disabled='true'>Off</CheckBox>"
         "<VerticalPanel Disabled='true'><CheckBox Id='onInside' Checked='true'>Inside</CheckBox>"
         "<RadioButton Id='radioInside'>Radio</RadioButton></VerticalPanel>"
         "<CheckBox Id='none' BackgroundImageId='missing.png'>No strip</CheckBox>"
         "</VerticalPanel>");
    SUIComplexButton* plain = Mark(u"plain");
    ASSERT_EQ(plain->pictureCount(), 8);
    EXPECT_EQ(plain->picture(0)->size().width, 18) << "16 x 16 frames with a one-pixel margin";
    EXPECT_EQ(plain->picture(7)->size().height, 18);
    struct {
        const char16_t* id;
        int picture;
        bool cellEnabled;
    } cases[] = {{u"plain", 0, true}, {u"on", 1, true}, {u"shown", 1, true}, {u"offDisabled", 6, false},
                 {u"onInside", 7, false}, {u"radioInside", 6, false}};
    for (const auto& c : cases) {
        SUIComplexButton* mark = Mark(c.id);
        ASSERT_NE(mark, nullptr) << Utf8(c.id);
        EXPECT_EQ(Shown(mark), c.picture) << Utf8(c.id);
        EXPECT_EQ(mark->button()->isEnabled(), c.cellEnabled) << Utf8(c.id);
        EXPECT_EQ(mark->isFocusable(), c.cellEnabled) << Utf8(c.id);
    }
    EXPECT_FALSE(Mark(u"shown")->boolValueForProperty(u"Checked")) << "Selected only draws a check box checked";
    EXPECT_EQ(Mark(u"shown")->button()->state(), NSOffState);
    // The host's imageByName returns null for a name missing from its table, so missing.png yields
    // no URL.
    EXPECT_EQ(Mark(u"none")->pictureCount(), 0);
    EXPECT_EQ(std::count(handler->failures.begin(), handler->failures.end(), "imageURL is nil"), 1);
}

// Each click on the mark's matrix toggles Checked, switches the picture and reports; a change made
// through setValueForProperty updates the cell at once without a report.
TEST_F(MacCheckRadio, ClicksOnACheckBoxToggleCheckedAndReport) {
    Show("<VerticalPanel><CheckBox Id='box'>Remember me</CheckBox></VerticalPanel>");
    SUIComplexButton* box = Mark(u"box");
    ClickView(box->matrix());
    EXPECT_TRUE(box->boolValueForProperty(u"Checked"));
    EXPECT_EQ(Shown(box), 1);
    ClickView(box->matrix());
    EXPECT_FALSE(box->boolValueForProperty(u"Checked"));
    EXPECT_EQ(Shown(box), 0);
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"controlHit: box", "controlHit: box"}));
    box->setValueForProperty(u"true", u"Checked");
    EXPECT_EQ(box->button()->state(), NSOnState) << "set by the application: the cell follows at once";
    EXPECT_EQ(controls.reports.size(), 2u) << "no report for the application's own change";
}

// FillHorizontal in a 200-wide panel makes the element wider than its content, so the edge checks
// are meaningful: the mark's top meets the layout's top, and it sits at the left with the text
// after it, or mirrored for RightToLeft.
TEST_F(MacCheckRadio, MarkSitsAtTheTopOnTheLeadingSide) {
    Show("<VerticalPanel MinWidth='200'><CheckBox Id='ltr' FillHorizontal='true'>Left</CheckBox>"
         "<CheckBox Id='rtl' FillHorizontal='true' LayoutDirection='RightToLeft'>Right</CheckBox></VerticalPanel>");
    for (const char16_t* id : {u"ltr", u"rtl"}) {
        SUIComplexButton* mark = Mark(id);
        NSRect layout = mark->layoutRect(), matrix = mark->matrix()->frame();
        // The first child is taken as the label's element, whose rectangle must clear the mark.
        auto* text = static_cast<SUIBaseElement*>(mark->childAtIndex(0));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(NSMaxY(matrix), NSMaxY(layout)) << Utf8(id) << ": at the top";
        if (std::u16string(id) == u"ltr") {
            EXPECT_EQ(matrix.origin.x, layout.origin.x);
            EXPECT_GE(text->elementRect().origin.x, NSMaxX(matrix));
        } else {
            EXPECT_EQ(NSMaxX(matrix), NSMaxX(layout));
            EXPECT_LE(NSMaxX(text->elementRect()), matrix.origin.x);
        }
    }
}

// Buttons with no RadioGroupId share the empty group name, a, b, c and h, four in all, including h
// inside a pane; x is alone in "other". Selecting one clears the others in its group, even a
// collapsed pane's button, whether the change comes from a click or from the application.
TEST_F(MacCheckRadio, RadioGroupsClearTheOtherMembersOfTheirTreeOnly) {
    SUIBaseElement* root = Show("<VerticalPanel>"
                                "<RadioButton Id='a' Selected='true'>A</RadioButton><RadioButton Id='b'>B</RadioButton>"
                                "<RadioButton Id='c' Checked='true'>C</RadioButton>"
                                "<RadioButton Id='x' RadioGroupId='other' Selected='true'>X</RadioButton>"
                                "<VerticalPanel Id='pane'><RadioButton Id='h' Selected='true'>H</RadioButton></VerticalPanel>"
                                "</VerticalPanel>");
    auto* a = dynamic_cast<SUIRadioButton*>(Mark(u"a"));
    auto* b = dynamic_cast<SUIRadioButton*>(Mark(u"b"));
    auto* c = dynamic_cast<SUIRadioButton*>(Mark(u"c"));
    auto* h = dynamic_cast<SUIRadioButton*>(Mark(u"h"));
    // Each button joined its group's set in the root's radio groups when its view was made.
    auto members = [&](const char16_t* group) {
        SUIRef<NSString> name = SUIRef<NSString>::Adopt(NSString::Make(group));
        auto* set = dynamic_cast<NSSet*>(root->radioGroups()->objectForKey(name.get()));
        // A group name that was never registered has no set, and counts as 0.
        return set ? set->count() : 0u;
    };
    EXPECT_EQ(members(u""), 4u);
    EXPECT_EQ(members(u"other"), 1u);
    EXPECT_TRUE(a->boolValueForProperty(u"Checked")) << "Checked reads Selected on a radio button";
    EXPECT_TRUE(c->boolValueForProperty(u"Selected")) << "and markup's Checked stands for Selected";

    // Collapsing the pane and laying out again hides h, which still belongs to the group, as the
    // check below shows.
    Find(u"pane")->setValueForProperty(u"true", u"Collapsed");
    Relayout();
    ClickView(b->matrix());
    EXPECT_TRUE(b->boolValueForProperty(u"Selected"));
    EXPECT_FALSE(a->boolValueForProperty(u"Selected"));
    EXPECT_FALSE(c->boolValueForProperty(u"Checked"));
    EXPECT_FALSE(h->boolValueForProperty(u"Selected")) << "a hidden pane's button is still a member";
    EXPECT_TRUE(Mark(u"x")->boolValueForProperty(u"Selected")) << "another group";
    EXPECT_EQ(a->button()->state(), NSOffState);
    ClickView(b->matrix());
    // Clicking an already selected radio button leaves it selected but still reports.
    EXPECT_EQ(controls.reports, (std::vector<std::string>{"controlHit: b", "controlHit: b"})) << "a click on the selected one reports again";

    c->setValueForProperty(u"true", u"Checked");
    EXPECT_FALSE(b->boolValueForProperty(u"Selected")) << "the application's change clears the group too";
    EXPECT_EQ(Shown(b), 0);

    // A second tree with the same (empty) group name does not touch the first.
    Place("Other.sui", "<VerticalPanel><RadioButton Id='o'>O</RadioButton></VerticalPanel>");
    // A second parser with the same host builds an independent tree whose empty-named group is its
    // own.
    SUIRef<SUIParserImp> other = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&controls));
    CFURLRef url = suimactest::MakeFileUrl(PathOf("Other.sui"));
    SUIRef<SUIBaseElement> otherRoot(static_cast<SUIBaseElement*>(other->loadFile(url)));
    CFRelease(url);
    ASSERT_TRUE(otherRoot);
    otherRoot->updateLayoutAll();
    otherRoot->findElementWithId(u"o")->setValueForProperty(u"true", u"Selected");
    // Selecting o in the other tree leaves c, selected in the first tree, as it was.
    EXPECT_TRUE(c->boolValueForProperty(u"Selected"));

    // A member whose screen left the tree stays in its set but is the tree's no longer.
    SUIRef<SUIBaseElement> kept(c);
    // c is read after its removal through the reference taken just above.
    root->removeChild(c);
    a->setValueForProperty(u"true", u"Selected");
    EXPECT_TRUE(c->boolValueForProperty(u"Selected"));
    EXPECT_EQ(members(u""), 4u);
    // For a, groupMembers lists only the other buttons still in the tree, in tree order: b and h,
    // but not c.
    EXPECT_EQ(a->groupMembers(), (std::vector<SUIRadioButton*>{b, h}));
}

}  // namespace
}  // namespace suimaccontrols
