// Scrolling a rectangle into view, a scroll view's frame for a content size, and the focus ring's
// redrawing around a view.
#include <gtest/gtest.h>

#include "host/mac/NSScrollView.h"

#include <string>

#include "tests/host/mac/ControlsFixture.h"

namespace {

// A 100 x 200 document that reports itself flipped, so y grows downward from its top; the cases
// below read it as ten 20-point rows, row n spanning y = 20n to 20n + 20.
class ScrollRows : public NSView {
public:
    ScrollRows() : NSView(NSMakeRect(0, 0, 100, 200)) {}
    bool isFlipped() const override { return true; }
};

using MacScrollToVisible = mactest::ControlWindowTest;

TEST_F(MacScrollToVisible, TheLeastScrollShowsARowAndTheFrameFitsTheContent) {
    // The flags are horizontal then vertical scroller: the vertical scroller adds 15 to the width
    // and the bezel 1 on each side, so 100 x 60 gives 100 + 15 + 2 = 117 by 60 + 2 = 62; below, a
    // horizontal scroller with no border adds 15 to the height instead, giving 100 x 75.
    NSSize frame = NSScrollView::frameSizeForContentSize(NSMakeSize(100, 60), false, true, NSBezelBorder);
    EXPECT_EQ(frame.width, 117);
    EXPECT_EQ(frame.height, 62);
    NSSize plain = NSScrollView::frameSizeForContentSize(NSMakeSize(100, 60), true, false, NSNoBorder);
    EXPECT_EQ(plain.width, 100);
    EXPECT_EQ(plain.height, 75);

    // Built at exactly that frame size, so the content size read back just after is the 100 x 60
    // that was asked for.
    auto* scroll = new NSScrollView(NSMakeRect(0, 0, frame.width, frame.height));
    scroll->setBorderType(NSBezelBorder);
    scroll->setHasVerticalScroller(true);
    auto* rows = new ScrollRows;  // ten rows of 20 points, flipped
    scroll->setDocumentView(rows);
    // The document is still used after this release, so the scroll view's reference is what keeps
    // it alive.
    rows->release();
    EXPECT_EQ(scroll->contentSize().width, 100);
    EXPECT_EQ(scroll->contentSize().height, 60);
    struct Case {
        NSRect rect;
        bool scrolls;
        CGFloat top;  // the visible part's top after it
    };
    // The cases run in order and each starts where the one before left the view: 0 to 60 shows;
    // row 4 (80 to 100) moves the top to 100 - 60 = 40; row 3 (60 to 80) already lies in 40 to
    // 100; row 1 moves the top up to 20; the last row gives 200 - 60 = 140; a 100-tall rect cannot
    // fit in 60, so its top wins: 0.
    const Case cases[] = {
        {NSMakeRect(0, 0, 100, 20), false, 0},     // row 0 shows already
        {NSMakeRect(0, 80, 100, 20), true, 40},    // row 4: its bottom at the bottom edge
        {NSMakeRect(0, 60, 100, 20), false, 40},   // row 3 shows
        {NSMakeRect(0, 20, 100, 20), true, 20},    // row 1: its top at the top edge
        {NSMakeRect(0, 180, 100, 20), true, 140},  // the last row
        {NSMakeRect(0, 0, 100, 100), true, 0},     // taller than the view: its top
    };
    for (const Case& c : cases) {
        // Called on the document, which finds its enclosing scroll view; the result tells whether
        // the visible part moved.
        EXPECT_EQ(rows->scrollRectToVisible(c.rect), c.scrolls) << c.rect.origin.y;
        EXPECT_EQ(scroll->documentVisibleRect().origin.y, c.top) << c.rect.origin.y;
    }
    // The scroll view itself sits in no scroll view, so there is nothing to move and the call
    // returns false.
    EXPECT_FALSE(scroll->scrollRectToVisible(NSMakeRect(0, 0, 5, 5))) << "nothing encloses the scroll view";
    scroll->release();
}

TEST_F(MacScrollToVisible, TheFocusRingIsRedrawnAroundTheViewInItsSuperview) {
    MakeKeyWindow();
    auto* view = new NSView(NSMakeRect(20, 20, 50, 30));
    window->contentView()->addSubview(view);
    view->release();
    // Displaying first clears every pending redraw, so the flags checked next come only from the
    // focus-ring call.
    window->display();
    ASSERT_FALSE(window->contentView()->needsDisplay());
    view->setKeyboardFocusRingNeedsDisplayInRect(view->bounds());
    EXPECT_TRUE(view->needsDisplay());
    EXPECT_TRUE(window->contentView()->needsDisplay()) << "the ring lies outside the view";
}

}  // namespace

namespace {

// %g drops trailing zeros, so (20, 10, 100, 50) prints as "20,10 100x50" and the cases can compare
// plain text.
std::string AutoresizeFrameText(NSRect r) {
    char text[96];
    snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

// The superview grows by 100 x 50 and each flexible part takes a share: with both x margins
// flexible, margins 20 and 80 split 100 as 20 and 80, so x goes 20 to 40; a flexible bottom margin
// alone takes all 50, y 10 to 60; with autoresizing off nothing moves.
TEST_F(MacScrollToVisible, SubviewsFollowTheirSuperviewBySharingTheChangeAmongTheirFlexibleParts) {
    struct Case {
        NSUInteger mask;
        bool autoresizes;
        const char* frame;  // of (20, 10, 100, 50) after its 200 x 100 superview became 300 x 150
    };
    const Case cases[] = {
        {NSViewNotSizable, true, "20,10 100x50"},
        {NSViewWidthSizable, true, "20,10 200x50"},
        {NSViewWidthSizable | NSViewHeightSizable, true, "20,10 200x100"},
        {NSViewMinXMargin, true, "120,10 100x50"},
        {NSViewMinXMargin | NSViewMaxXMargin, true, "40,10 100x50"},  // margins 20 and 80 share 100
        {NSViewWidthSizable | NSViewMaxYMargin, true, "20,10 200x50"},
        {NSViewMinYMargin, true, "20,60 100x50"},
        {NSViewWidthSizable, false, "20,10 100x50"},
    };
    for (const Case& c : cases) {
        auto* outer = new NSView(NSMakeRect(0, 0, 200, 100));
        outer->setAutoresizesSubviews(c.autoresizes);
        auto* inner = new NSView(NSMakeRect(20, 10, 100, 50));
        inner->setAutoresizingMask(c.mask);
        outer->addSubview(inner);
        inner->release();
        // Resizing the superview is what resizes its subviews, by their masks, during this call.
        outer->setFrameSize(NSMakeSize(300, 150));
        EXPECT_EQ(AutoresizeFrameText(inner->frame()), c.frame) << c.mask;
        outer->release();
    }
}

}  // namespace
