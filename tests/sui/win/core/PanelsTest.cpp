/*
 * Checks the panel elements Container, OverlapPanel and PopupContentHolder, plus two item
 * elements, for layout, child ownership, host windows, hit testing, painting and property tables.
 * Each case gives heap-allocated children to a parent that takes them over. It calls Measure
 * before Arrange and then reads the bounds that result. The local Sized element asks for a fixed
 * size, so alignment and padding can be checked in exact pixels. Painting goes onto a small 24-bit
 * canvas preset to a marker colour, so pixels left unpainted can be told apart from painted ones.
 */
#include "sui/win/core/Panels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sui/win/core/ItemElements.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/core/SuiTestSupport.h"
#include "tests/support/DibCanvas.h"

namespace {

using suitest::U16Text;
using PanelsTest = suitest::FrameworkTest;

// An element that wants a fixed size.
class Sized : public Element {
public:
    // Keeps a fixed wanted size; Measure ignores the available size it is offered.
    Sized(int width, int height) : width_(width), height_(height) {}
    void Measure(Size) override {
        // When MeasureCollapsed reports true, the method returns without setting a desired size of
        // its own.
        if (MeasureCollapsed()) return;
        // The fixed size still passes through ConstrainDesiredSize, so Element's own constraints
        // can change what is reported.
        SetDesiredSize(ConstrainDesiredSize(Size{width_, height_}));
    }

private:
    int width_, height_;
};

// Each row places a 31-pixel-wide child in a 100-pixel box. Right-to-left mirrors a position about
// the box: Center's 34..65 becomes 100-65 = 35 to 100-34 = 66, and Left's 0..31 becomes 69..100.
TEST_F(PanelsTest, ContainerAlignsMirrorsAndFills) {
    struct Case {
        const char16_t* horizontal;
        bool rightToLeft;
        bool fill;
        int32_t left, right;
    } cases[] = {
        {u"Left", false, false, 0, 31},
        {u"Center", false, false, 34, 65},  // (100 - 31) / 2 = 34
        {u"Right", false, false, 69, 100},
        {u"Center", true, false, 35, 66},   // mirrored inside 0..100
        {u"Left", true, false, 69, 100},    // Left is the start side
        {u"Right", false, true, 0, 100},    // a filling child takes the whole width
    };
    for (const Case& c : cases) {
        // A fresh container per row keeps alignment and direction from one row out of the next.
        Container container;
        Element* child = new Sized(31, 10);
        // AddChild returns 0 on success, and the container then owns the heap child.
        ASSERT_EQ(container.AddChild(child), 0);
        container.SetProperty(u"HorizontalAlignment", c.horizontal);
        if (c.rightToLeft) container.SetProperty(u"LayoutDirection", u"RightToLeft");
        // The last row sets Right alignment but expects 0..100, so the child's fill overrides the
        // container's alignment.
        if (c.fill) child->SetProperty(u"FillHorizontal", u"true");
        // Measure must come first so the child has a desired size for Arrange to place.
        container.Measure(Size{100, 50});
        container.Arrange(Rect{0, 0, 100, 50});
        EXPECT_EQ(child->GetBounds().left, c.left) << suitest::Utf8(c.horizontal);
        EXPECT_EQ(child->GetBounds().right, c.right) << suitest::Utf8(c.horizontal);
    }
}

// Paddings add to the desired size: width 20 + 5 = 25, height 10 + 4 + 6 = 20.
TEST_F(PanelsTest, InnerPaddingsAndVerticalPlacement) {
    Container container;
    Element* child = new Sized(20, 10);
    ASSERT_EQ(container.AddChild(child), 0);
    container.SetProperty(u"InnerPaddingLeft", u"5");
    container.SetProperty(u"InnerPaddingTop", u"4");
    container.SetProperty(u"InnerPaddingBottom", u"6");
    container.SetProperty(u"VerticalAlignment", u"Bottom");
    container.Measure(Size{100, 100});
    EXPECT_EQ(container.GetDesiredSize(), (Size{25, 20}));
    // The inner area of 10,10,110,60 is 15..110 by 14..54. Bottom alignment puts the 10-tall child
    // at 44..54.
    container.Arrange(Rect{10, 10, 110, 60});
    EXPECT_EQ(child->GetBounds(), (Rect{15, 44, 35, 54}));
    // FillVertical stretches the child over the whole padded height, 14..54.
    child->SetProperty(u"FillVertical", u"true");
    container.Arrange(Rect{10, 10, 110, 60});
    EXPECT_EQ(child->GetBounds(), (Rect{15, 14, 35, 54}));
    // A collapsed child gets an empty rectangle at the aligned point: (15+110)/2 = 62 and
    // (14+54)/2 = 34.
    child->SetCollapsed(true);
    container.SetProperty(u"HorizontalAlignment", u"Center");
    container.SetProperty(u"VerticalAlignment", u"Center");
    container.Arrange(Rect{10, 10, 110, 60});
    EXPECT_EQ(child->GetBounds(), (Rect{62, 34, 62, 34})) << "an empty rectangle at the aligned position";
}

// The desired size is the largest child in each direction plus paddings: 50 + 3 = 53 and 40 + 2 =
// 42. The collapsed 500x500 child does not count.
TEST_F(PanelsTest, OverlapPanelDesiresTheLargestChild) {
    OverlapPanel panel;
    panel.AddChild(new Sized(50, 10));
    panel.AddChild(new Sized(20, 40));
    Element* collapsed = new Sized(500, 500);
    panel.AddChild(collapsed);
    collapsed->SetCollapsed(true);
    panel.SetProperty(u"InnerPaddingRight", u"3");
    panel.SetProperty(u"PaddingTop", u"2");
    panel.Measure(Size{1000, 1000});
    EXPECT_EQ(panel.GetDesiredSize(), (Size{53, 42}));
    // Each child keeps its own size at the top left, moved down by PaddingTop. InnerPaddingRight
    // moves nothing here.
    panel.Arrange(Rect{0, 0, 53, 42});
    EXPECT_EQ(panel.GetChild(0)->GetBounds(), (Rect{0, 2, 50, 12}));
    EXPECT_EQ(panel.GetChild(1)->GetBounds(), (Rect{0, 2, 20, 42}));
}

// A Container holds one child. The second AddChild gets result 7 and leaves the element with its
// caller.
TEST_F(PanelsTest, SingleAndMultipleChildren) {
    Container container;
    Element* first = new Element;
    // A stack element is used only where the add is refused, so no parent ever deletes it.
    Element second;
    ASSERT_EQ(container.AddChild(first), 0);
    EXPECT_EQ(container.AddChild(&second), 7);
    EXPECT_EQ(second.GetParent(), nullptr) << "the child stays with the caller";
    // Index 1 is past the single child, so RemoveChild returns null and removes nothing.
    EXPECT_EQ(container.RemoveChild(1), nullptr);
    EXPECT_EQ(container.GetContent(), first);
    EXPECT_EQ(container.GetChildCount(), 1);

    OverlapPanel panel;
    Element* a = new Element;
    Element* b = new Element;
    Element* c = new Element;
    panel.AddChild(a);
    panel.AddChild(b);
    // Inserting at 0 puts c in front. An index of -7 appends, which leaves the order c, a, b and
    // the new element.
    ASSERT_EQ(panel.InsertChild(c, 0), 0);
    EXPECT_EQ(panel.GetChild(0), c);
    ASSERT_EQ(panel.InsertChild(new Element, -7), 0);
    EXPECT_EQ(panel.GetChildCount(), 4) << "a bad index appends";
    // Index 1 is now a. Removing it clears its parent and hands ownership back to the caller, who
    // deletes it.
    Element* taken = panel.RemoveChild(1);
    EXPECT_EQ(taken, a);
    EXPECT_EQ(taken->GetParent(), nullptr);
    EXPECT_EQ(panel.RemoveChild(9), nullptr);
    delete taken;
    // The live count is read after `taken` is deleted, so DeleteAllChildren must destroy exactly
    // the three children that remain.
    int live = Element::GetLiveCount();
    panel.DeleteAllChildren();
    EXPECT_EQ(Element::GetLiveCount(), live - 3);
}

// A descendant reports the HWND of the window it lives in, through the panel between them, and
// loses it once it is removed.
TEST_F(PanelsTest, ChildrenShareTheHostWindow) {
    suitest::HiddenWindow window;
    // After AddChild the window owns the panel, and the panel then owns `child`.
    auto* panel = new OverlapPanel;
    ASSERT_EQ(window.AddChild(panel), 0);
    Element* child = new Element;
    panel->AddChild(child);
    EXPECT_NE(window.GetHwnd(), nullptr);
    EXPECT_EQ(child->GetHostHwnd(), window.GetHwnd());
    Element* removed = panel->RemoveChild(0);
    EXPECT_EQ(removed->GetHostHwnd(), nullptr);
    delete removed;
    Container other;
    // A WindowBase refuses to become a child, and its result code has a registered message.
    EXPECT_EQ(other.AddChild(&window), WindowBase::NotAChildResult());
    EXPECT_EQ(std::u16string(GetSuiResultMessage(WindowBase::NotAChildResult())),
              u"'WindowBase' elements cannot be children of other elements.");
}

// Both 10x10 children sit at the top left, so they overlap at 5,5.
TEST_F(PanelsTest, HitTestingAndInvisibilityToTheMouse) {
    OverlapPanel panel;
    Element* child = new Sized(10, 10);
    panel.AddChild(child);
    Element* top = new Sized(10, 10);
    panel.AddChild(top);
    panel.Measure(Size{100, 100});
    panel.Arrange(Rect{0, 0, 100, 100});
    EXPECT_EQ(panel.HitTest(POINT{5, 5}), top) << "later children are above earlier ones";
    EXPECT_EQ(panel.HitTest(POINT{50, 50}), &panel);
    // IsInvisibleToMouse makes only the panel's own area miss; hits on its children still get
    // through.
    panel.SetProperty(u"IsInvisibleToMouse", u"true");
    EXPECT_EQ(panel.HitTest(POINT{50, 50}), nullptr) << "the mouse passes through the background";
    EXPECT_EQ(panel.HitTest(POINT{5, 5}), top) << "but not through a child";
    // A point outside the arranged bounds hits nothing at all.
    EXPECT_EQ(panel.HitTest(POINT{200, 5}), nullptr);
}

TEST_F(PanelsTest, PaintingDecisions) {
    // Painted into a 24-bit section filled with a marker colour that no step paints.
    constexpr uint32_t kMarker = 0x123456;
    testing_support::DibCanvas canvas(40, 30, 24);
    // Writes the same three bytes into every pixel, which Pixel reads back as kMarker, so each
    // later step starts from a known state.
    auto reset = [&] {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) std::memcpy(canvas.At(x, y), "\x56\x34\x12", 3);
    };
    reset();
    OverlapPanel panel;
    // Arrange alone gives the panel its 30x20 bounds, so 29,19 is its last pixel and 30,20 lies
    // outside it.
    panel.Arrange(Rect{0, 0, 30, 20});
    panel.Paint(canvas.dc(), nullptr, 0);
    EXPECT_EQ(canvas.Pixel(5, 5), kMarker) << "transparent colours draw nothing";
    EXPECT_EQ(canvas.Pixel(0, 0), kMarker);
    // A black border paints only the edge pixels. The interior point 5,5 keeps the marker.
    panel.SetProperty(u"BorderColor", u"Black");
    panel.Paint(canvas.dc(), nullptr, 0);
    EXPECT_EQ(canvas.Pixel(0, 0), 0u) << "the frame";
    EXPECT_EQ(canvas.Pixel(29, 19), 0u);
    EXPECT_EQ(canvas.Pixel(30, 20), kMarker);
    EXPECT_EQ(canvas.Pixel(5, 5), kMarker) << "only the frame";
    panel.SetProperty(u"BackgroundColor", u"#0000FF");
    panel.Paint(canvas.dc(), nullptr, 0);
    EXPECT_EQ(canvas.Pixel(1, 1), 0x0000FFu) << "the fill leaves the border's pixel";
    EXPECT_EQ(canvas.Pixel(0, 1), 0u);
    // A vertical gradient runs from BackgroundColor at the top to BackgroundGradientColor at the
    // bottom, inside the border.
    panel.SetProperty(u"BackgroundGradient", u"Vertical");
    panel.SetProperty(u"BackgroundGradientColor", u"White");
    panel.Paint(canvas.dc(), nullptr, 0);
    EXPECT_EQ(canvas.Pixel(5, 1), 0x0000FFu) << "from the background colour at the top";
    EXPECT_EQ(canvas.Pixel(5, 18), 0xFFFFFFu) << "to the gradient colour at the bottom";
    // The canvas is reset first, so that pixels left by the square frame cannot hide the rounded
    // one.
    reset();
    panel.SetProperty(u"RoundedCorners", u"true");
    panel.Paint(canvas.dc(), nullptr, 0);
    EXPECT_EQ(canvas.Pixel(0, 0), kMarker) << "instead of the square frame: the corner stays";
    EXPECT_EQ(canvas.Pixel(10, 0), 0u);
    EXPECT_EQ(canvas.Pixel(10, 10), 0x0000FFu) << "a rounded frame fills with the background only";
    reset();
    // A clip rectangle that does not meet the panel suppresses all painting. With visibility off,
    // the panel also paints nothing.
    Rect away{100, 100, 110, 110};
    panel.Paint(canvas.dc(), &away, 0);
    EXPECT_EQ(canvas.Pixel(10, 0), kMarker) << "the clip misses the panel";
    panel.SetVisible(false);
    panel.Paint(canvas.dc(), nullptr, 0);
    EXPECT_EQ(canvas.Pixel(10, 0), kMarker);
}

// `popup` lives on the stack. When the holder is destroyed at the end of the block, it has to
// release `popup` rather than delete it.
TEST_F(PanelsTest, PopupContentHolderGivesItsContentBack) {
    Container popup;
    {
        PopupContentHolder holder;
        EXPECT_TRUE(holder.GetHideContentsFromOutsideSearchers());
        EXPECT_TRUE(holder.GetFillHorizontal() && holder.GetFillVertical());
        ASSERT_EQ(holder.AddChild(&popup), 0);
        OverlapPanel root;
        Element* hidden = new Element;
        hidden->SetProperty(u"Id", u"Deep");
        popup.AddChild(hidden);
        // The holder hides its contents only from searchers outside it; its own FindElementWithId
        // still reaches the nested element.
        EXPECT_EQ(holder.FindElementWithId(u"Deep"), hidden);
    }
    EXPECT_EQ(popup.GetParent(), nullptr) << "taken out, not deleted";
    OverlapPanel root;
    auto* holder = new PopupContentHolder;
    holder->SetProperty(u"Id", u"Holder");
    root.AddChild(holder);
    // FindPopupContentHolder finds the holder among the root's children by its Id.
    EXPECT_EQ(root.FindPopupContentHolder(u"Holder"), holder);
}

// The two item types differ in their default PaddingLeft, 2 and 0. DropDownItem also has
// IconTextPadding 4 and a Text property.
TEST_F(PanelsTest, ItemElements) {
    ListBoxItem listItem;
    DropDownItem dropItem;
    SuiString value;
    ASSERT_TRUE(listItem.GetProperty(u"PaddingLeft", value));
    EXPECT_EQ(U16Text(value), u"2");
    ASSERT_TRUE(dropItem.GetProperty(u"PaddingLeft", value));
    EXPECT_EQ(U16Text(value), u"0");
    ASSERT_TRUE(dropItem.GetProperty(u"IconTextPadding", value));
    EXPECT_EQ(U16Text(value), u"4");
    EXPECT_EQ(dropItem.SetProperty(u"Text", u"Choice"), 0);
    EXPECT_EQ(std::u16string(dropItem.GetText()), u"Choice");
    EXPECT_TRUE(dropItem.IsAccessibleObject());
    NameList names;
    EXPECT_EQ(listItem.EnumeratePropertyNames(names), 31);
    EXPECT_EQ(std::u16string(names.Get(0)), u"Text");
    NameList panelNames;
    OverlapPanel panel;
    // OverlapPanel lists its own 12 names first, then Element's 28.
    EXPECT_EQ(panel.EnumeratePropertyNames(panelNames), 40) << "12 of its own before Element's 28";
    // A name found in neither table gets result 3. A known name with an unknown value gets 4.
    EXPECT_EQ(panel.SetProperty(u"Bogus", u"1"), 3) << "both tables searched";
    EXPECT_EQ(panel.SetProperty(u"BackgroundGradient", u"Diagonal"), 4);
}

}  // namespace
