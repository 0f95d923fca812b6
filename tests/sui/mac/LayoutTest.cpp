// The two-pass layout of Mac elements and the stacking panels: sizes within limits and paddings,
// alignment, right-to-left placement, fill flags, collapsed children and the layout cache.
#include <gtest/gtest.h>

#include <string>

#include "sui/mac/lib/elements/SUIPanel.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace {

// Checks the sizes and rectangles that the layout passes give to elements and the stacking panels.
// The fixture loads markup through the shared MacSuiTest base into an element tree. Each test then
// runs either the measuring pass alone (updateElementSizeWithMax) or a whole-tree run
// (updateLayoutAll). It compares rectangles as text, so a failure shows the whole rectangle. Some
// tests subclass a panel and change values inside arrangeChildrenInRect, after the children were
// measured, to show which values a run actually uses.
std::string LayoutRectText(NSRect r) {
    char text[96];
    // %g drops trailing zeros, so a rectangle reads like "0,0 100x20" and the expected strings
    // stay short.
    snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

class MacLayout : public suimactest::MacSuiTest {
protected:
    // Loads the markup as the file Page.sui through the base fixture and returns its root for the
    // layout calls.
    SUIBaseElement* Root(const std::string& markup) {
        auto* root = static_cast<SUIBaseElement*>(Load("Page.sui", markup));
        EXPECT_NE(root, nullptr);
        return root;
    }
    // Looks up an element by its Id anywhere under root; the result is cast to SUIBaseElement for
    // the layout accessors.
    SUIBaseElement* Find(SUIBaseElement* root, const char16_t* id) { return static_cast<SUIBaseElement*>(root->findElementWithId(id)); }
};

// Each case gives the size offered to the root, then the expected element and border rectangles.
// The element rectangle includes the paddings, and the border rectangle sits inside them. With a
// padding of 5 on each side, the minimum of 100x20 gives an element of 110x30 with its border at
// 5,5. An offer of 50 cuts the minimum width to 50 while the height keeps its 20. A parent's
// MaxWidth of 80 wins over its child's MinWidth of 120.
TEST_F(MacLayout, MinimumMaximumAndPaddingSizeTheElement) {
    struct {
        const char* markup;
        NSSize offered;
        const char* element;
        const char* border;
    } cases[] = {
        {"<OverlapPanel MinWidth='100' MinHeight='20'/>", {FLT_MAX, FLT_MAX}, "0,0 100x20", "0,0 100x20"},
        {"<OverlapPanel MinWidth='100' MinHeight='20' PaddingLeft='5' PaddingRight='5' PaddingTop='5' PaddingBottom='5'/>",
         {FLT_MAX, FLT_MAX}, "0,0 110x30", "5,5 100x20"},
        {"<OverlapPanel MinWidth='100' MinHeight='20'/>", {50, 50}, "0,0 50x20", "0,0 50x20"},  // the minimum gives way
        {"<HorizontalPanel MaxWidth='80'><OverlapPanel MinWidth='120'/></HorizontalPanel>", {FLT_MAX, FLT_MAX}, "0,0 80x0",
         "0,0 80x0"},
        {"<VerticalPanel InnerPaddingLeft='3' InnerPaddingTop='4'/>", {FLT_MAX, FLT_MAX}, "0,0 3x4", "0,0 3x4"},  // paddings alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        SUIBaseElement* root = Root(c.markup);
        // Only the measuring pass runs, with the offered size as its limit; FLT_MAX leaves the
        // element free to take its minimum.
        root->updateElementSizeWithMax(c.offered);
        EXPECT_EQ(LayoutRectText(root->elementRect()), c.element);
        EXPECT_EQ(LayoutRectText(root->borderRect()), c.border);
    }
}

// The alignment values are 0 for left or top, 1 for centre and 2 for right or bottom. Centring 10
// in 25 gives 7.5, kept as 7, and right alignment gives 25 - 10 = 15. Vertically, top alignment in
// a height of 40 puts the child at 40 - 10 = 30, and centring in 41 gives 15.5, kept as 15.
TEST_F(MacLayout, AlignmentRoundsAsTheFrameworkDoes) {
    struct {
        bool horizontal;
        int value;
        NSRect child, parent;
        CGFloat expected;
    } cases[] = {
        {true, 1, {{0, 0}, {10, 10}}, {{0, 0}, {25, 10}}, 7},   // Center
        {true, 2, {{0, 0}, {10, 10}}, {{0, 0}, {25, 10}}, 15},  // Right
        {true, 0, {{0, 0}, {10, 10}}, {{0.5, 0}, {25, 10}}, 1},  // Left rounds up
        {false, 0, {{0, 0}, {10, 10}}, {{0, 0}, {100, 40}}, 30},  // Top: y grows upwards
        {false, 2, {{0, 0}, {10, 10}}, {{0, 0}, {100, 40}}, 0},   // Bottom
        {false, 1, {{0, 0}, {10, 10}}, {{0, 0}, {100, 41}}, 15},  // Center rounds down
    };
    for (const auto& c : cases) {
        // The static helpers take the child and parent rectangles directly, and only the
        // coordinate on the aligned axis is checked.
        NSRect r = c.horizontal ? SUIBaseElement::applyHorizontalAlignment(c.value, c.child, c.parent)
                                : SUIBaseElement::applyVerticalAlignment(c.value, c.child, c.parent);
        EXPECT_EQ(c.horizontal ? r.origin.x : r.origin.y, c.expected) << c.horizontal << " " << c.value;
    }
}

// The row's 300 leaves 200 beyond the children's 100, and each of the two filling children takes
// half. So a runs from 0 to 140, the gap of 10 follows, and b runs from 150 to 300. a is 10 high
// in a row of 20, so with y growing upwards it sits at y 10; b fills vertically and starts at 0.
TEST_F(MacLayout, RowsShareSpareWidthAmongFillingChildrenAndMirrorRightToLeft) {
    SUIBaseElement* root = Root(
        "<HorizontalPanel Id='row' MinWidth='300' PaddingBetweenChildren='10'>"
        "<OverlapPanel Id='a' MinWidth='40' MinHeight='10' FillHorizontal='true'/>"
        "<OverlapPanel Id='b' MinWidth='50' MinHeight='20' FillHorizontal='true' FillVertical='true'/>"
        "<OverlapPanel Id='gone' MinWidth='70' Collapsed='true'/>"
        "</HorizontalPanel>");
    root->updateLayoutAll();
    EXPECT_EQ(LayoutRectText(root->elementRect()), "0,0 300x20");
    // 40 + 10 + 50 = 100 wide: each filling child grows by 100; the row keeps its gap after each.
    EXPECT_EQ(LayoutRectText(Find(root, u"a")->elementRect()), "0,10 140x10") << "aligned to the top";
    EXPECT_EQ(LayoutRectText(Find(root, u"b")->elementRect()), "150,0 150x20");
    EXPECT_EQ(LayoutRectText(Find(root, u"gone")->elementRect()), "0,0 0x0") << "a collapsed child is not measured";

    // setValueForProperty takes the value first and the property name second. Mirrored, a's 140
    // end at the right edge, 300 - 140 = 160, and b starts at 0.
    root->setValueForProperty(u"RightToLeft", u"LayoutDirection");
    root->updateLayoutAll();
    EXPECT_EQ(LayoutRectText(Find(root, u"a")->elementRect()), "160,10 140x10") << "the first child at the right edge";
    EXPECT_EQ(LayoutRectText(Find(root, u"b")->elementRect()), "0,0 150x20");

    auto* panel = static_cast<SUIBaseElement*>(Root("<OverlapPanel MinWidth='200' LayoutDirection='RightToLeft'><OverlapPanel/></OverlapPanel>"));
    panel->updateLayoutAll();
    auto* child = static_cast<SUIBaseElement*>(panel->childAtIndex(0));
    // The frame is given in left-to-right terms and mirrored against the panel's border width: 200
    // - 10 - 50 = 140.
    panel->placeChildWithFrame(child, NSMakeRect(10, 0, 50, 5), true);
    EXPECT_EQ(child->elementRect().origin.x, 140) << "mirrored inside a border width of 200";
}

// Only the two children that are not collapsed count, giving a block 10 + 10 high and 60 wide.
// Centred in 100, the block spans y 40 to 60, so wide, the first child, sits at the top at y 50,
// and narrow sits below it at y 40. Each child is also centred on its own width: (100 - 60) / 2 =
// 20 and (100 - 20) / 2 = 40.
TEST_F(MacLayout, ColumnsCentreEachChildAndCollapsedSubtreesAreNotArranged) {
    SUIBaseElement* root = Root(
        "<VerticalPanel MinWidth='100' MinHeight='100' HorizontalAlignment='Center' VerticalAlignment='Center'>"
        "<OverlapPanel Id='wide' MinWidth='60' MinHeight='10'/>"
        "<OverlapPanel Id='narrow' MinWidth='20' MinHeight='10' Visible='false'/>"
        "<VerticalPanel Id='folded' Collapsed='true'><OverlapPanel Id='inner' MinWidth='5' MinHeight='5'/></VerticalPanel>"
        "</VerticalPanel>");
    root->updateLayoutAll();
    EXPECT_EQ(LayoutRectText(Find(root, u"wide")->elementRect()), "20,50 60x10") << "the block of 60 x 20, centred";
    EXPECT_EQ(LayoutRectText(Find(root, u"narrow")->elementRect()), "40,40 20x10") << "an invisible child keeps its place";
    EXPECT_EQ(LayoutRectText(Find(root, u"inner")->elementRect()), "0,0 0x0");
    EXPECT_EQ(Find(root, u"inner")->borderView(), nullptr) << "no views under a collapsed panel";
    // Expanding alone is not enough: a new run is needed before the inner element gets its views
    // and rectangle.
    Find(root, u"folded")->setValueForProperty(u"false", u"Collapsed");
    root->updateLayoutAll();
    EXPECT_NE(Find(root, u"inner")->borderView(), nullptr) << "views come when the panel is expanded and laid out";
    EXPECT_EQ(LayoutRectText(Find(root, u"inner")->elementRect()), "0,0 5x5");
}

// Probe writes a cache entry while it arranges, inside the run that updateLayoutAll starts, and
// reads it back at once to show that the entry exists then. After the run the same key reads null,
// and a write made outside any run is not kept either.
TEST_F(MacLayout, TheLayoutCacheHoldsOnlyDuringAWholeTreeRun) {
    struct Probe : SUIVerticalPanel {
        bool sawCache = false;
        void arrangeChildrenInRect(NSRect rect) override {
            // kCFBooleanTrue is a const object; the const_cast only fits the setter's parameter
            // type.
            setCachedLayoutObject(const_cast<CFBooleanObject*>(kCFBooleanTrue), CFSTR("probe"));
            sawCache = cachedLayoutObject(CFSTR("probe")) == kCFBooleanTrue;
            SUIVerticalPanel::arrangeChildrenInRect(rect);
        }
    };
    // Probe is made with new and given up with release(), the reference counting the elements use.
    auto* probe = new Probe;
    probe->updateLayoutAll();
    EXPECT_TRUE(probe->sawCache);
    EXPECT_EQ(probe->cachedLayoutObject(CFSTR("probe")), nullptr) << "emptied at the end of the run";
    probe->setCachedLayoutObject(const_cast<CFBooleanObject*>(kCFBooleanTrue), CFSTR("probe"));
    EXPECT_EQ(probe->cachedLayoutObject(CFSTR("probe")), nullptr) << "nothing is kept outside a run";
    probe->release();

    SUIBaseElement* scroll = Root("<ScrollPanel><OverlapPanel/></ScrollPanel>");
    // The markup already gave the scroll panel its one child, so adding a second one gives a
    // non-zero result.
    EXPECT_NE(scroll->addChild(Make(u"OverlapPanel")), 0) << "a scroll panel holds one child";
}

TEST_F(MacLayout, APaddingChangedDuringARunCountsAtOnce) {
    // Paddings are read once per run; a change in the middle of the run (here while the parent
    // arranges, after the child was measured) is what the child's rectangles use from then on.
    struct Changer : SUIVerticalPanel {
        void arrangeChildrenInRect(NSRect rect) override {
            // This runs after the child was measured with no padding and before it is placed, so
            // the change falls between the two passes.
            static_cast<SUIBaseElement*>(childAtIndex(0))->setValueForProperty(u"7", u"PaddingLeft");
            SUIVerticalPanel::arrangeChildrenInRect(rect);
        }
    };
    auto* changer = new Changer;
    SUIBaseElement* block = Make(u"OverlapPanel");  // empty: no size of its own
    block->setValueForProperty(u"20", u"MinWidth");
    changer->addChild(block);
    changer->updateLayoutAll();
    // The child was measured 20 wide; placed with a left padding of 7, its border starts at 7 and
    // keeps 20 - 7 = 13.
    EXPECT_EQ(LayoutRectText(block->borderRect()), "7,0 13x0") << "measured without it, placed with it";
    changer->release();
}

// PaddingTop is bound to the value Pad, so each run reads the latest value. The block has no
// height of its own, so its element height is the padding alone. Its border stays at y 0, since
// with y growing upwards the top padding lies above it. The values 3, 8 and 0 check growing,
// shrinking and going back to none.
TEST_F(MacLayout, APaddingBoundToAValueFollowsItFromRunToRun) {
    SUIBaseElement* root = Root("<VerticalPanel><OverlapPanel Id='b' MinWidth='20' PaddingTop='~Pad'/></VerticalPanel>");
    SUIBaseElement* block = Find(root, u"b");
    const int pads[] = {3, 8, 0};
    for (int pad : pads) {
        SCOPED_TRACE(pad);
        std::string digits = std::to_string(pad);
        // The ASCII digits are widened one by one into UTF-16 for the binding's text.
        root->setValueForBinding(suimactest::Text(std::u16string(digits.begin(), digits.end()).c_str()), u"Pad");
        root->updateLayoutAll();
        EXPECT_EQ(block->borderRect().origin.y, 0);
        EXPECT_EQ(block->elementRect().size.height, pad);
    }
}


TEST_F(MacLayout, PanelValuesChangedDuringARunOrBoundCountAtOnce) {
    // The gap, alignment and fill flags are read once per run too: a change while the panel
    // arranges, and a bound value from run to run, are what the placement uses.
    struct Changer : SUIHorizontalPanel {
        // Sets the row's gap to 5 and the second child's FillVertical after both children were
        // measured; the base arrangement then places them.
        void arrangeChildrenInRect(NSRect rect) override {
            setValueForProperty(u"5", u"PaddingBetweenChildren");
            static_cast<SUIBaseElement*>(childAtIndex(1))->setValueForProperty(u"true", u"FillVertical");
            SUIHorizontalPanel::arrangeChildrenInRect(rect);
        }
    };
    auto* changer = new Changer;
    SUIBaseElement* tall = Make(u"OverlapPanel");
    tall->setValueForProperty(u"10", u"MinWidth");
    tall->setValueForProperty(u"10", u"MinHeight");
    SUIBaseElement* flat = Make(u"OverlapPanel");
    flat->setValueForProperty(u"10", u"MinWidth");
    changer->addChild(tall);
    changer->addChild(flat);
    changer->updateLayoutAll();
    // tall takes 0 to 10, the new gap of 5 puts flat at 15, and filling vertically gives it the
    // row's height of 10.
    EXPECT_EQ(LayoutRectText(flat->elementRect()), "15,0 10x10") << "the new gap and fill flag place the child";
    changer->release();

    SUIBaseElement* root = Root(
        "<HorizontalPanel PaddingBetweenChildren='~Gap'><OverlapPanel MinWidth='10' MinHeight='10'/>"
        "<OverlapPanel Id='b' MinWidth='10' FillVertical='~Fill'/></HorizontalPanel>");
    SUIBaseElement* b = Find(root, u"b");
    struct {
        const char16_t* gap;
        const char16_t* fill;
        const char* rect;
    } runs[] = {{u"3", u"false", "13,10 10x0"}, {u"8", u"true", "18,0 10x10"}, {u"0", u"false", "10,10 10x0"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.rect);
        root->setValueForBinding(suimactest::Text(run.gap), u"Gap");
        root->setValueForBinding(suimactest::Text(run.fill), u"Fill");
        root->updateLayoutAll();
        EXPECT_EQ(LayoutRectText(b->elementRect()), run.rect);
    }
}

}  // namespace
