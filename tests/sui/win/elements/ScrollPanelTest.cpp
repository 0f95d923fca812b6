// ScrollPanel in a shown window: bars only for content that does not fit, the wheel and the keys,
// a focused element brought into view, and repaints of content scrolled out of view dropped.
#include "sui/win/elements/ScrollPanel.h"

#include <gtest/gtest.h>

#include "host/sim/InputStream.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "tests/sui/win/core/HiddenWindow.h"
#include "tests/sui/win/elements/ElementsTestSupport.h"

namespace {

// Each test gets a fresh hidden window at (100, 100) with a 200 × 100 client area. `bar` holds the
// system's vertical bar width, so the expected rectangles follow that metric rather than a fixed
// number.
class ScrollPanelTest : public elementtest::ElementsTest {
protected:
    void SetUp() override {
        ElementsTest::SetUp();
        bar = GetSystemMetrics(SM_CXVSCROLL);
        window = std::make_unique<suitest::HiddenWindow>(POINT{100, 100}, Size{200, 100});
    }
    void TearDown() override {
        // The window is released before the base fixture's teardown runs.
        window.reset();
        ElementsTest::TearDown();
    }
    // Six buttons of 150 × 40 in a column inside the panel.
    ScrollPanel* LoadColumn(const char16_t* panelAttributes = u"") {
        // Six buttons fixed at 40 high make the content 240 high in a 100-high viewport, so the
        // vertical maximum is 240 - 100 = 140.
        std::u16string markup = u"<ScrollPanel Id=\"Panel\" " + std::u16string(panelAttributes) + u"><VerticalPanel>";
        for (int i = 0; i < 6; ++i)
            markup += u"<Button Id=\"B" + std::u16string(1, static_cast<char16_t>(u'0' + i)) +
                      u"\" Text=\"x\" MinWidth=\"150\" MaxWidth=\"150\" MinHeight=\"40\" MaxHeight=\"40\"/>";
        markup += u"</VerticalPanel></ScrollPanel>";
        EXPECT_TRUE(window->LoadContentFromText(markup.c_str()));
        // The window is laid out at its own client size, so the panel's viewport starts as 200 ×
        // 100.
        window->LayOut(Size{200, 100});
        // SW_SHOWNA shows the window without activating it.
        ShowWindow(window->GetHwnd(), SW_SHOWNA);
        // Records from loading and showing are cleared, so the repaint test sees only the
        // invalidations it causes.
        window->ClearRecords();
        return window->FindElementAs<ScrollPanel>(u"Panel");
    }
    sim::InputStream& Input() { return machine->State<sim::InputStream>(); }

    int32_t bar = 0;
    std::unique_ptr<suitest::HiddenWindow> window;
};

// A 50 × 30 container fits in 200 × 100, so neither bar is shown.
TEST_F(ScrollPanelTest, SmallContentGetsNoBarsAndIsStretchedToTheViewport) {
    ASSERT_TRUE(window->LoadContentFromText(u"<ScrollPanel Id=\"Panel\"><Container MinWidth=\"50\" MinHeight=\"30\"/></ScrollPanel>"));
    window->LayOut(Size{200, 100});
    auto* panel = window->FindElementAs<ScrollPanel>(u"Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->HorizontalEngine().IsShown());
    EXPECT_FALSE(panel->VerticalEngine().IsShown());
    EXPECT_EQ(panel->Viewport(), (Rect{0, 0, 200, 100}));
    // The content is measured in its own frame, starting at (0, 0), and is stretched to the whole
    // viewport.
    EXPECT_EQ(panel->GetChild(0)->GetBounds(), (Rect{0, 0, 200, 100})) << "in the content's own frame";
    // An unknown ScrollBars value is refused with 4.
    EXPECT_EQ(panel->SetProperty(u"ScrollBars", u"Sideways"), 4);
}

TEST_F(ScrollPanelTest, TallContentScrollsByWheelAndKeys) {
    ScrollPanel* panel = LoadColumn();
    ASSERT_NE(panel, nullptr);
    ScrollBarEngine& vertical = panel->VerticalEngine();
    EXPECT_TRUE(vertical.IsShown());
    // This holds only while the system bar is narrower than 50 pixels.
    EXPECT_FALSE(panel->HorizontalEngine().IsShown()) << "150 wide still fits beside the bar";
    EXPECT_EQ(panel->Viewport(), (Rect{0, 0, 200 - bar, 100}));
    EXPECT_EQ(vertical.GetMaximum(), 140);

    // The wheel as the message loop hands it to the window (SuiIsDialogMessage).
    window->HandleMouseWheel(-120, POINT{150, 150});
    // WHEEL_DELTA is 120, so -120 is one notch.
    EXPECT_EQ(vertical.GetPosition(), 15) << "one notch towards the user scrolls 15 pixels down";
    window->HandleMouseWheel(-60, POINT{150, 150});
    EXPECT_EQ(vertical.GetPosition(), 15) << "half a notch scrolls nothing";

    // Keys reach the panel with no modifiers, and the panel itself is passed as the element the
    // key is for.
    auto key = [&](UINT vk) { panel->OnKeyDown(vk, ModifierKeys{}, panel); };
    key(VK_END);
    EXPECT_EQ(vertical.GetPosition(), 140);
    key(VK_HOME);
    EXPECT_EQ(vertical.GetPosition(), 0);
    // Home and End jump to 0 and to the maximum, 140. One line down from 0 is 15.
    key(VK_DOWN);
    EXPECT_EQ(vertical.GetPosition(), 15);
    key(VK_NEXT);
    // The page step is 15 → 115, a move of 100, which equals the viewport height.
    EXPECT_EQ(vertical.GetPosition(), 115);

    // The content moved: a point on the screen finds the button now shown there.
    EXPECT_EQ(window->HitTestContent(POINT{10, 10}), window->FindElementWithId(u"B3")) << "115 + 10 lies in the fourth button";
    POINT origin{0, 0};
    // The expected value is the window's screen top, 100, less the scroll offset of 115.
    window->FindElementWithId(u"B3")->ClientToScreen(origin);
    EXPECT_EQ(origin.y, 100 - 115) << "screen conversion goes through the scroll offset";
}

TEST_F(ScrollPanelTest, FocusingAHiddenElementScrollsItIntoView) {
    ScrollPanel* panel = LoadColumn();
    // B0 spans 0–40, which is already inside the viewport 0–100, so nothing scrolls.
    window->FindElementWithId(u"B0")->SetFocus();
    EXPECT_EQ(panel->VerticalEngine().GetPosition(), 0);
    // B4 spans 160–200 and lies below the view. The panel scrolls the least it must: 200 - 100 =
    // 100.
    window->FindElementWithId(u"B4")->SetFocus();
    EXPECT_EQ(panel->VerticalEngine().GetPosition(), 100) << "its bottom (200) meets the viewport's bottom";
    // B1 spans 40–80 and lies above the view 100–200, so its top, 40, becomes the position.
    window->FindElementWithId(u"B1")->SetFocus();
    EXPECT_EQ(panel->VerticalEngine().GetPosition(), 40) << "its top meets the viewport's top";
    // Three focus moves from B1 pass B2 and B3 and end on B4. B4's bottom, 200, again needs a
    // position of 100.
    window->MoveFocus(false);
    window->MoveFocus(false);
    window->MoveFocus(false);
    EXPECT_EQ(GetFocusedElement(), window->FindElementWithId(u"B4"));
    EXPECT_EQ(panel->VerticalEngine().GetPosition(), 100) << "tabbing brings the next one in";
}

TEST_F(ScrollPanelTest, RepaintsOfContentScrolledOutOfViewAreDropped) {
    LoadColumn();
    // At position 0, B5 spans 200–240, which is wholly outside the 0–100 view, so no invalidation
    // is recorded.
    window->FindElementWithId(u"B5")->Invalidate(nullptr);
    EXPECT_TRUE(window->invalidated.empty());
    window->FindElementWithId(u"B1")->Invalidate(nullptr);
    // B1 is visible, so its own rectangle is recorded in window coordinates: the scroll offset is
    // 0 and the panel sits at the origin.
    ASSERT_EQ(window->invalidated.size(), 1u);
    EXPECT_EQ(window->invalidated[0], (Rect{0, 40, 150, 80}));
}

TEST_F(ScrollPanelTest, OnlyTheAllowedBarsAppearAndRightToLeftPutsTheVerticalBarLeft) {
    // Only the horizontal bar is allowed. The 150-wide content still fits, so no bar shows at all.
    ScrollPanel* panel = LoadColumn(u"ScrollBars=\"Horizontal\" LayoutDirection=\"RightToLeft\"");
    EXPECT_FALSE(panel->VerticalEngine().IsShown()) << "the extra height is cut off";
    EXPECT_FALSE(panel->HorizontalEngine().IsShown());
    ASSERT_EQ(panel->SetProperty(u"ScrollBars", u"Both"), 0);
    // The panel is laid out again before the bars are checked.
    window->LayOut(Size{200, 100});
    EXPECT_TRUE(panel->VerticalEngine().IsShown());
    // Right to left, the vertical bar takes the left strip, and the viewport runs from `bar` to
    // 200.
    EXPECT_EQ(panel->VerticalEngine().GetRect(), (Rect{0, 0, bar, 100}));
    EXPECT_EQ(panel->Viewport(), (Rect{bar, 0, 200, 100}));
    // Content that is 200 - bar wide, placed at x = bar, ends at the viewport's right edge, 200.
    EXPECT_EQ(panel->ContentOffset().x, bar) << "the content's right edge meets the viewport's";
}

// Bars beside a padding as wide as a length can be, right to left: the panel's content area lies
// at the far right edge of the pixel range, and every bar and the viewport must stay inside it.
TEST_F(ScrollPanelTest, RightToLeftBarsBesideAHugePaddingStayInsideTheContentArea) {
    // The padding is the largest 32-bit value, so any sum that reaches past the area's edge would
    // overflow.
    ASSERT_TRUE(window->LoadContentFromText(
        u"<ScrollPanel Id=\"Panel\" LayoutDirection=\"RightToLeft\" PaddingRight=\"@2147483647\">"
        u"<Container MinWidth=\"50\" MinHeight=\"500\"/></ScrollPanel>"));
    window->LayOut(Size{200, 100});
    auto* panel = window->FindElementAs<ScrollPanel>(u"Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->VerticalEngine().IsShown()) << "500 high in 100";
    const Rect area = panel->ContentArea();
    EXPECT_EQ(area.left, kMaxPixels) << "the padding, on the left when right to left, pushes the area to the end";
    // Each of the viewport, the vertical bar and the horizontal bar must lie within the area and
    // must not be inverted.
    for (const Rect& inner : {panel->Viewport(), panel->VerticalEngine().GetRect(), panel->HorizontalEngine().GetRect()}) {
        EXPECT_GE(inner.left, area.left);
        EXPECT_LE(inner.right, area.right);
        EXPECT_LE(inner.left, inner.right);
    }
    const POINT offset = panel->ContentOffset();
    EXPECT_LE(offset.x, kMaxPixels);
    // Painting with these extreme rectangles has no check of its own. It must simply complete.
    HDC dc = GetDC(window->GetHwnd());
    panel->Paint(dc, nullptr, 0);
    ReleaseDC(window->GetHwnd(), dc);
}

}  // namespace
