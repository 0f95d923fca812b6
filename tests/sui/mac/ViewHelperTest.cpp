// SUIViewHelper and SNView: the outline and its radius, drawing again over itself, the cursor
// rectangle, and the background, border and focus ring drawn in a window.
#include <gtest/gtest.h>

#include "sui/mac/lib/views/SNView.h"

#include "host/mac/NSApplication.h"
#include "host/mac/NSWindow.h"
#include "host/mac/WindowServer.h"
#include "host/raster/Surface.h"
#include "host/sim/InputStream.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace {

using MacViewHelper = suimactest::MacSuiTest;

// The radius of a rounded outline: the start (the top edge's middle) to the first tangent point.
CGFloat OutlineRadius(NSBezierPath* path, NSRect outline) {
    NSPoint points[3];
    EXPECT_EQ(path->elementAtIndex(1, points), NSLineToBezierPathElement);
    return points[0].x - NSMinX(outline);
}

TEST_F(MacViewHelper, OutlineIsTheInsetBoundsWithCornersOfAtMostFive) {
    struct {
        NSSize size;
        bool rounded;
        CGFloat radius;  // -1: a plain rectangle
    } cases[] = {
        {{20, 8}, true, 2.5},     // half of the inset height 5
        {{100, 100}, true, 5},
        {{100, 100}, false, -1},
    };
    for (const auto& c : cases) {
        auto* view = new SNView(NSMakeRect(0, 0, c.size.width, c.size.height));
        view->viewHelper()->setRoundedCorners(c.rounded);
        NSBezierPath* path = view->viewHelper()->borderPath();
        ASSERT_NE(path, nullptr);
        NSRect outline = NSMakeRect(1.5, 1.5, c.size.width - 3, c.size.height - 3);
        EXPECT_TRUE(NSEqualRects(path->bounds(), outline));
        if (c.radius >= 0) {
            EXPECT_DOUBLE_EQ(OutlineRadius(path, outline), c.radius);
        } else {
            EXPECT_EQ(path->elementCount(), 5) << "four corners and the close";
        }
        view->release();
    }
    auto* empty = new SNView(NSMakeRect(0, 0, 0, 0));
    EXPECT_EQ(empty->viewHelper()->borderPath(), nullptr) << "a view without area has no outline";
    empty->release();
}

TEST_F(MacViewHelper, TheOutlineIsKeptUntilTheFrameOrTheRoundingChanges) {
    auto* view = new SNView(NSMakeRect(0, 0, 50, 50));
    SUIViewHelper* helper = view->viewHelper();
    NSBezierPath* first = helper->borderPath();
    helper->setRoundedCorners(false);
    EXPECT_EQ(helper->borderPath(), first) << "the same rounding again keeps the outline";
    view->setFrameSize(NSMakeSize(60, 50));
    NSBezierPath* resized = helper->borderPath();
    EXPECT_NE(resized, first);
    EXPECT_EQ(NSWidth(resized->bounds()), 57);
    helper->setRoundedCorners(true);
    EXPECT_NE(helper->borderPath(), resized);
    view->release();
}

TEST_F(MacViewHelper, NeverOpaqueSoThatDrawingAgainLeavesTheEdgesAsTheyWere) {
    // The background fills the outline, a pixel and a half inside the bounds: were the view opaque,
    // what lies behind it would not be drawn first, and each drawing would blend its half-covered
    // edge pixels over the last.
    NSApplication::sharedApplication();
    NSWindow* window = NSWindow::initWithContentRect(NSMakeRect(0, 700, 60, 40), NSBorderlessWindowMask,
                                                     NSBackingStoreBuffered, true);
    for (bool rounded : {false, true}) {
        auto* view = new SNView(NSMakeRect(10, 10, 30, 20));
        view->viewHelper()->setBackgroundColor(NSColor::blueColor());
        view->viewHelper()->setRoundedCorners(rounded);
        EXPECT_FALSE(view->isOpaque());
        window->contentView()->addSubview(view);
        window->display();
        auto surface = window->Surface();
        const uint32_t edge = surface->PixelAt(11, 20);  // the outline starts half-way into column 11
        EXPECT_NE(edge, surface->PixelAt(5, 20));
        EXPECT_NE(edge, surface->PixelAt(20, 20));
        for (int again = 0; again < 3; ++again) {
            view->setNeedsDisplay(true);
            window->displayIfNeeded();
        }
        EXPECT_EQ(surface->PixelAt(11, 20), edge) << (rounded ? "rounded" : "square");
        view->removeFromSuperview();
        view->release();
    }
    window->release();
}

TEST_F(MacViewHelper, DrawsBackgroundBorderAndFocusRingAndSetsItsCursor) {
    NSApplication::sharedApplication();
    NSWindow* window = NSWindow::initWithContentRect(NSMakeRect(0, 700, 100, 50), NSBorderlessWindowMask,
                                                     NSBackingStoreBuffered, true);
    auto* plain = new SNView(NSMakeRect(10, 10, 20, 10));
    auto* pointing = new SNView(NSMakeRect(50, 10, 20, 10));
    plain->viewHelper()->setBackgroundColor(NSColor::redColor());
    plain->viewHelper()->setBorderColor(NSColor::blackColor());
    pointing->viewHelper()->setMouseOverCursor(NSCursor::pointingHandCursor());
    window->contentView()->addSubview(plain);
    window->contentView()->addSubview(pointing);
    window->orderFront();
    auto surface = window->Surface();
    // The view spans columns 10..29 and rows 30..39 of the 50-row window.
    uint32_t background = surface->PixelAt(5, 35);
    EXPECT_EQ(surface->PixelAt(10, 35), background) << "a 1.5-pixel margin: the outer column stays";
    EXPECT_EQ(surface->PixelAt(11, 35), 0xFF000000u) << "the border on pixel centres";
    EXPECT_EQ(surface->PixelAt(12, 35), 0xFFFF0000u);
    EXPECT_EQ(surface->PixelAt(28, 31), 0xFF000000u);

    auto& input = machine->State<sim::InputStream>();
    input.MoveTo(15, 85);  // over the plain view: no cursor of its own, no rectangle
    hostmac::RouteQueuedInput();
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());
    input.MoveTo(55, 85);
    hostmac::RouteQueuedInput();
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::pointingHandCursor());

    EXPECT_EQ(surface->PixelAt(20, 19), background);
    window->makeFirstResponder(nullptr);
    struct FocusView : SNView {
        using SNView::SNView;
        bool acceptsFirstResponder() override { return true; }
    };
    // The focus proxy fills its border view, as every element's content view does.
    auto* border = new SNView(NSMakeRect(10, 30, 20, 10));
    auto* focused = new FocusView(NSMakeRect(0, 0, 20, 10));
    window->contentView()->addSubview(border);
    border->addSubview(focused);
    border->release();
    EXPECT_TRUE(window->makeFirstResponder(focused));
    window->display();
    EXPECT_NE(surface->PixelAt(20, 8), surface->PixelAt(5, 5)) << "the focus ring shows around the focused view";
    EXPECT_EQ(surface->PixelAt(20, 15), surface->PixelAt(5, 15)) << "and nothing inside it";
    for (NSView* view : {static_cast<NSView*>(plain), static_cast<NSView*>(pointing), static_cast<NSView*>(focused)}) view->release();
    window->release();
}

}  // namespace

#include "sui/mac/lib/views/SUIScrollView.h"

namespace {

TEST_F(MacViewHelper, TheScrollViewCarriesAHelperAndNoFocusRing) {
    machine->os.minor = 7;  // a system with scroller styles
    auto* scroll = new SUIScrollView(NSMakeRect(0, 0, 50, 50));
    scroll->setScrollerStyle(NSScrollerStyleOverlay);
    scroll->release();
    scroll = new SUIScrollView(NSMakeRect(0, 0, 50, 50));
    EXPECT_EQ(scroll->focusRingType(), NSFocusRingTypeNone);
    EXPECT_EQ(scroll->scrollerStyle(), NSScrollerStyleLegacy);
    ASSERT_NE(scroll->viewHelper(), nullptr);
    scroll->viewHelper()->setBackgroundColor(NSColor::whiteColor());
    EXPECT_FALSE(scroll->isOpaque()) << "the scroll view answers its own opacity, not the helper's";
    scroll->release();
}

}  // namespace
