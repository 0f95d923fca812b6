// NSScrollView: tiling the clip view and scrollers, scrolling a flipped or unflipped document,
// the scrollers' values and the wheel.
#include <gtest/gtest.h>

#include "host/mac/NSScrollView.h"

#include <string>

#include "host/mac/NSApplication.h"
#include "host/mac/NSEvent.h"
#include "tests/host/mac/MacTest.h"

namespace {

// Prints a frame as "x,y wxh" with %g, so whole numbers compare as plain text such as "1,1
// 100x50".
std::string ScrollRectText(NSRect r) {
    char text[96];
    snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

// The flip is chosen per instance, so one loop can run the same checks on a flipped and an
// unflipped document.
class FlippableDocument : public NSView {
public:
    FlippableDocument(NSRect frame, bool flipped) : NSView(frame), flipped_(flipped) {}
    bool isFlipped() const override { return flipped_; }

private:
    bool flipped_;
};

using MacScrollView = mactest::MacTest;

// The bezel takes 1 on each side, so 102 x 52 leaves 100 x 50 at (1, 1); a 200-tall document then
// needs the 15-wide scroller, leaving 85 and placing it at x 1 + 85 = 86, with a knob of 50 / 200
// = 0.25.
TEST_F(MacScrollView, TilesScrollersInsideTheBorderAndAutohidesThemWhileTheDocumentFits) {
    NSApplication::sharedApplication();
    auto* scroll = new NSScrollView(NSMakeRect(0, 0, 102, 52));
    scroll->setBorderType(NSBezelBorder);
    scroll->setHasVerticalScroller(true);
    scroll->setAutohidesScrollers(true);
    auto* document = new FlippableDocument(NSMakeRect(0, 0, 100, 40), true);
    scroll->setDocumentView(document);
    EXPECT_EQ(ScrollRectText(scroll->contentView()->frame()), "1,1 100x50") << "the document fits: no scroller";
    EXPECT_EQ(scroll->verticalScroller()->superview(), nullptr);
    document->setFrameSize(NSMakeSize(85, 200));
    EXPECT_EQ(ScrollRectText(scroll->contentView()->frame()), "1,1 85x50") << "a taller document brings the scroller";
    EXPECT_EQ(ScrollRectText(scroll->verticalScroller()->frame()), "86,1 15x50");
    EXPECT_DOUBLE_EQ(scroll->verticalScroller()->knobProportion(), 0.25);
    // At 300 tall the 200-tall document fits again, so the scroller hides and the clip view gets
    // the whole 100 width back.
    scroll->setFrameSize(NSMakeSize(102, 302));
    EXPECT_EQ(ScrollRectText(scroll->contentView()->frame()), "1,1 100x300") << "resizing tiles again";
    scroll->release();
    document->release();
}

TEST_F(MacScrollView, ScrollingStaysInsideTheDocumentAndTheValueCountsFromTheTop) {
    NSApplication::sharedApplication();
    for (bool flipped : {true, false}) {
        SCOPED_TRACE(flipped ? "flipped" : "unflipped");
        // 115 wide is the 100-wide document plus the 15-wide scroller, with no border.
        auto* scroll = new NSScrollView(NSMakeRect(0, 0, 115, 100));
        scroll->setHasVerticalScroller(true);
        auto* document = new FlippableDocument(NSMakeRect(0, 0, 100, 300), flipped);
        scroll->setDocumentView(document);
        EXPECT_EQ(ScrollRectText(scroll->documentVisibleRect()), "0,0 100x100") << "the document's origin shows first";
        // The value counts from the top, so the origin shown first gives 0 for a flipped document
        // and 1 for an unflipped one, whose origin is its bottom.
        EXPECT_DOUBLE_EQ(scroll->verticalScroller()->doubleValue(), flipped ? 0 : 1);
        // In a 300-tall document with 100 showing, y 500 is held at 300 - 100 = 200; x 50 goes to
        // 0, as the document is no wider than the view.
        scroll->contentView()->scrollToPoint(NSMakePoint(50, 500));
        EXPECT_EQ(ScrollRectText(scroll->documentVisibleRect()), "0,200 100x100") << "kept inside the document";
        EXPECT_DOUBLE_EQ(scroll->verticalScroller()->doubleValue(), flipped ? 1 : 0);
        // The document point y 250 lands at 250 - 200 = 50 in the clip view, whose bounds origin
        // is the visible part's origin.
        NSPoint inClip = scroll->contentView()->convertPointFromView(NSMakePoint(0, 250), document);
        EXPECT_EQ(inClip.y, 50) << "the document's own coordinates are kept";
        // A wheel delta of 3 moves the flipped view up 30 points, 200 to 170; the unflipped one
        // already shows its top at 200 and stays there.
        scroll->scrollWheel(NSEvent::mouseEventWithType(NSScrollWheel, NSMakePoint(0, 0), 0, 0, nullptr, 0, 3));
        EXPECT_EQ(NSMinY(scroll->documentVisibleRect()), flipped ? 170 : 200) << "a notch away shows more of the top";
        scroll->release();
        document->release();
    }
    EXPECT_FALSE(NSScrollView::hasScrollerStyles()) << "Mac OS X 10.6 has no scroller styles";
    // Raising the machine's minor version to 7 is enough to turn scroller styles on.
    machine->os.minor = 7;
    EXPECT_TRUE(NSScrollView::hasScrollerStyles());
}

}  // namespace
