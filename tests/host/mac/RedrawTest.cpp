// Drawing only what is marked: after any change, the pixels must be those drawing the whole window
// gives. Focus rings (drawn outside their views, over what is around them) and views on parts of
// pixels are where drawing a part could leave something behind.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/mac/NSApplication.h"
#include "host/mac/NSBezierPath.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSView.h"
#include "host/mac/NSWindow.h"
#include "host/raster/Surface.h"
#include "tests/host/mac/MacTest.h"

namespace {

// A view filled with its colour that takes the focus and then draws a focus ring around itself,
// as the framework's views do.
class RedrawFill : public NSView {
public:
    RedrawFill(NSRect frame, const NSColor* colour) : NSView(frame), colour_(colour) {}
    bool acceptsFirstResponder() override { return true; }
    void drawRect(NSRect) override {
        colour_->setFill();
        NSRectFill(bounds());
        if (!window() || window()->firstResponder() != this) return;
        NSGraphicsContext::saveGraphicsState();
        NSSetFocusRingStyle(NSFocusRingOnly);
        NSBezierPath::bezierPathWithRect(bounds())->fill();
        NSGraphicsContext::restoreGraphicsState();
    }

private:
    const NSColor* colour_;
};

class MacRedraw : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        NSApplication::sharedApplication();
        window = NSWindow::initWithContentRect(NSMakeRect(0, 600, 120, 80), NSBorderlessWindowMask, NSBackingStoreBuffered, true);
        window->orderFront();
    }
    void TearDown() override { window->release(); }

    // A focusable view inside a holder of its own size (as an element's content view sits in its
    // border view): its ring lies outside both.
    RedrawFill* AddHeld(NSRect frame, const NSColor* colour) {
        auto* holder = new NSView(frame);
        auto* view = new RedrawFill(NSMakeRect(0, 0, frame.size.width, frame.size.height), colour);
        holder->addSubview(view);
        window->contentView()->addSubview(holder);
        view->release();
        holder->release();
        return view;
    }
    std::vector<uint8_t> Pixels() const {
        auto surface = window->Surface();
        return std::vector<uint8_t>(surface->Memory(), surface->Memory() + surface->Stride() * surface->height());
    }
    // Draws what is marked (on the run loop's next turn); the number of pixels that differ from
    // drawing the whole window then.
    int DifferFromWholeWindow() {
        NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        const std::vector<uint8_t> marked = Pixels();
        window->display();
        const std::vector<uint8_t> whole = Pixels();
        int differ = 0;
        for (size_t at = 0; at + 4 <= whole.size(); at += 4) differ += std::memcmp(&marked[at], &whole[at], 4) != 0;
        return differ;
    }

    NSWindow* window = nullptr;
};

TEST_F(MacRedraw, FocusRingsComeAndGoWithTheFocusAndFollowAMovingView) {
    RedrawFill* left = AddHeld(NSMakeRect(10, 30, 30, 20), NSColor::whiteColor());
    RedrawFill* right = AddHeld(NSMakeRect(70, 30, 30, 20), NSColor::whiteColor());
    window->display();
    const uint32_t background = window->Surface()->PixelAt(55, 40);

    ASSERT_TRUE(window->makeFirstResponder(left));
    EXPECT_EQ(DifferFromWholeWindow(), 0) << "the ring shows around the newly focused view";
    EXPECT_NE(window->Surface()->PixelAt(41, 40), background);
    ASSERT_TRUE(window->makeFirstResponder(right));
    EXPECT_EQ(DifferFromWholeWindow(), 0) << "the ring leaves the view that lost the focus";
    EXPECT_EQ(window->Surface()->PixelAt(41, 40), background);

    right->superview()->setFrame(NSMakeRect(60, 10, 30, 20));
    right->superview()->setNeedsDisplay(true);  // where it goes, as the mover marks it
    EXPECT_EQ(DifferFromWholeWindow(), 0) << "where the focused view was, its ring included, is drawn again";
}

TEST_F(MacRedraw, AFocusRingIsDrawnWholeAndUnderTheViewsAfterIt) {
    RedrawFill* focused = AddHeld(NSMakeRect(10, 30, 30, 20), NSColor::whiteColor());
    // Drawn after the focused view, over the bottom of its ring.
    auto* after = new RedrawFill(NSMakeRect(5, 20, 40, 9), NSColor::blueColor());
    window->contentView()->addSubview(after);
    after->release();
    ASSERT_TRUE(window->makeFirstResponder(focused));
    window->display();

    focused->setNeedsDisplay(true);
    EXPECT_EQ(DifferFromWholeWindow(), 0) << "the view drawn again within its bounds";
    after->setNeedsDisplayInRect(NSMakeRect(0, 7, 40, 2));
    EXPECT_EQ(DifferFromWholeWindow(), 0) << "a mark across the ring draws the ring and what lies over it";
    window->contentView()->setNeedsDisplayInRect(NSMakeRect(41, 35, 2, 2));
    EXPECT_EQ(DifferFromWholeWindow(), 0) << "a mark on the ring's side alone";
}

TEST_F(MacRedraw, AViewOnPartsOfPixelsLeavesNothingBehindWhenItGoes) {
    auto* part = new RedrawFill(NSMakeRect(10.5, 30.25, 20.3, 10.6), NSColor::blueColor());
    window->contentView()->addSubview(part);
    part->release();
    window->display();
    part->setHidden(true);
    EXPECT_EQ(DifferFromWholeWindow(), 0) << "its edges' pixels, which it covered in part, are drawn whole";
    part->setFrame(NSMakeRect(50.7, 20.5, 20.3, 10.6));
    part->setHidden(false);
    EXPECT_EQ(DifferFromWholeWindow(), 0);
}

}  // namespace
