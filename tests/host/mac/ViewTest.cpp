// NSView: the view tree, coordinates with flipped views, drawing on the next run-loop turn, hit
// testing and frame notifications.
#include <gtest/gtest.h>

#include "host/mac/NSView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/mac/NSApplication.h"
#include "host/mac/NSNotificationCenter.h"
#include "tests/host/mac/MacTest.h"

namespace {

using MacView = mactest::MacTest;

// Coordinates are truncated to int and written as "x,y WxH", so expectations compare plain
// strings.
std::string ViewText(const NSRect& r) {
    auto n = [](CGFloat v) { return std::to_string(static_cast<int>(v)); };
    return n(r.origin.x) + "," + n(r.origin.y) + " " + n(r.size.width) + "x" + n(r.size.height);
}
std::string ViewText(const NSPoint& p) { return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)); }

// A view that notes each drawRect: as "name:x,y WxH".
class ViewRecorder : public NSView {
public:
    // The log is held by reference, so it must outlive the view; each test declares it before
    // creating any views.
    ViewRecorder(const char* name, NSRect frame, std::vector<std::string>& log, bool flipped = false)
        : NSView(frame), name_(name), log_(log), flipped_(flipped) {}
    bool isFlipped() const override { return flipped_; }
    // The dirty rectangle arrives in the view's own coordinates; corner logs 0,0 10x10 although it
    // sits at 90,90 in root.
    void drawRect(NSRect dirty) override { log_.push_back(name_ + ":" + ViewText(dirty)); }

private:
    std::string name_;
    std::vector<std::string>& log_;
    bool flipped_;
};

// Drawing marked with setNeedsDisplay happens during this turn of the run loop, not during the
// call that marks it.
void Turn(CFStringRef mode = NSDefaultRunLoopMode) { NSRunLoop::currentRunLoop()->runModeBeforeDate(mode, 0); }

TEST_F(MacView, ConversionsGoThroughFlippedAndUnflippedViews) {
    std::vector<std::string> log;
    auto* root = new ViewRecorder("root", NSMakeRect(0, 0, 200, 100), log);
    auto* plain = new ViewRecorder("plain", NSMakeRect(10, 20, 50, 40), log);
    auto* flipped = new ViewRecorder("flipped", NSMakeRect(100, 10, 80, 60), log, true);
    auto* inner = new ViewRecorder("inner", NSMakeRect(5, 5, 20, 10), log);  // 5 below the flipped view's top
    root->addSubview(plain);
    root->addSubview(flipped);
    flipped->addSubview(inner);
    struct {
        const NSView* from;
        NSPoint point;
        const NSView* to;
        std::string expected;
    } cases[] = {
        {plain, {0, 0}, root, "10,20"},
        {flipped, {0, 0}, root, "100,70"},  // a flipped view's origin is its top-left corner
        {inner, {0, 0}, root, "105,55"},    // an unflipped view in a flipped one
        {inner, {0, 0}, nullptr, "105,55"},  // nil: the top view's outside coordinates
        {plain, {0, 0}, inner, "-95,-35"},
        {root, {105, 55}, flipped, "5,15"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ViewText(c.from->convertPointToView(c.point, c.to)), c.expected);
        if (c.to) EXPECT_EQ(ViewText(c.to->convertPointFromView(c.point, c.from)), c.expected);
    }
    EXPECT_EQ(ViewText(inner->convertRectToView(inner->bounds(), root)), "105,55 20x10");
    // The rectangle spans y 55..65 in root; its top at 65 is 70 - 65 = 5 below flipped's top.
    EXPECT_EQ(ViewText(root->convertRectToView(NSMakeRect(105, 55, 20, 10), flipped)), "5,5 20x10")
        << "a rectangle in a flipped view keeps its top-left origin";
    // Every view was created by this test, so each needs its own release.
    root->release();
    plain->release();
    flipped->release();
    inner->release();
}

TEST_F(MacView, DrawingComesOnTheNextTurnOncePerTurnForWhatIsMarkedAndVisible) {
    NSApplication::sharedApplication();
    std::vector<std::string> log;
    auto* root = new ViewRecorder("root", NSMakeRect(0, 0, 100, 100), log);
    auto* child = new ViewRecorder("child", NSMakeRect(10, 10, 20, 20), log);
    // Only the 10x10 part inside root's 100x100 bounds is visible.
    auto* corner = new ViewRecorder("corner", NSMakeRect(90, 90, 20, 20), log);  // sticks out of the root
    root->addSubview(child);
    root->addSubview(corner);
    root->setNeedsDisplay(true);
    EXPECT_TRUE(log.empty()) << "nothing is drawn inside the call";
    Turn();
    EXPECT_EQ(log, (std::vector<std::string>{"root:0,0 100x100", "child:0,0 20x20", "corner:0,0 10x10"}))
        << "the superview first, then what it covered, clipped to what is visible";
    EXPECT_EQ(ViewText(corner->visibleRect()), "0,0 10x10");

    log.clear();
    child->setNeedsDisplayInRect(NSMakeRect(0, 0, 5, 5));
    child->setNeedsDisplayInRect(NSMakeRect(10, 10, 5, 5));
    // Root's mark (0,0 12x12) merges with child's first mark, which is 10,10 5x5 in root, into 0,0
    // 15x15. Child's second mark maps to 20,20 in root and stays separate.
    root->setNeedsDisplayInRect(NSMakeRect(0, 0, 12, 12));
    Turn(NSModalPanelRunLoopMode);  // drawing goes on inside a modal loop
    // Sorting leaves out the order between views, which this step does not check.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"child:0,0 5x5", "child:10,10 5x5", "root:0,0 15x15", "root:20,20 5x5"}))
        << "marks of one turn are drawn once, those that overlap as one and those apart each alone; a view "
           "that is not opaque from what lies behind it";
    Turn();
    EXPECT_EQ(log.size(), 4u) << "nothing is left marked";

    log.clear();
    child->setHidden(true);
    child->setNeedsDisplay(true);
    Turn();
    // Root redraws the hidden child's frame, 10,10 20x20, because that is what now shows there.
    EXPECT_EQ(log, (std::vector<std::string>{"root:10,10 20x20"})) << "a hidden view is not drawn; its place is";
    EXPECT_TRUE(NSIsEmptyRect(child->visibleRect()));
    log.clear();
    child->setHidden(false);
    // Unhiding marks the view again without any setNeedsDisplay call.
    Turn();
    EXPECT_EQ(log, (std::vector<std::string>{"root:10,10 20x20", "child:0,0 20x20"}));

    log.clear();
    root->setFrameSize(NSMakeSize(0, 0));
    root->setNeedsDisplay(true);
    Turn();
    EXPECT_TRUE(log.empty()) << "an empty view draws nothing";
    root->release();
    child->release();
    corner->release();
}

TEST_F(MacView, SubviewsAreRetainedMovedAndHitInFrontFirst) {
    NSApplication::sharedApplication();
    std::vector<std::string> log;
    auto* left = new ViewRecorder("left", NSMakeRect(0, 0, 100, 100), log);
    auto* right = new ViewRecorder("right", NSMakeRect(0, 0, 100, 100), log, true);
    auto* back = new ViewRecorder("back", NSMakeRect(10, 10, 50, 50), log);
    auto* front = new ViewRecorder("front", NSMakeRect(20, 20, 50, 50), log);
    left->addSubview(back);
    left->addSubview(front);
    // This turn clears any pending drawing, so the count of 2 is this test's reference plus the
    // superview's.
    Turn();
    EXPECT_EQ(back->retainCount(), 2);
    EXPECT_EQ(back->nextResponder(), left);
    // Point 30,30 lies in both back (10..60) and front (20..70); the one added later wins.
    EXPECT_EQ(left->hitTest(NSMakePoint(30, 30)), front) << "the last subview is in front";
    EXPECT_EQ(left->hitTest(NSMakePoint(15, 15)), back);
    EXPECT_EQ(left->hitTest(NSMakePoint(5, 5)), left);
    // A 100-wide frame covers x from 0 up to, but not including, 100.
    EXPECT_EQ(left->hitTest(NSMakePoint(100, 50)), nullptr) << "the right edge is outside";
    front->setHidden(true);
    EXPECT_EQ(left->hitTest(NSMakePoint(30, 30)), back) << "hidden views are not hit";

    // Adding back to another view removes it from left first.
    right->addSubview(back);
    EXPECT_EQ(back->superview(), right);
    EXPECT_EQ(left->subviews(), (std::vector<NSView*>{front}));
    EXPECT_EQ(back->retainCount(), 3) << "one reference of the tree, one of the drawing turn to come";
    // right is 100 high, so y 85 counted from the bottom is 15 from the top, inside back's frame
    // of 10..60 measured from the top.
    EXPECT_EQ(right->hitTest(NSMakePoint(15, 85)), back) << "in a flipped view frames are measured from the top";
    Turn();
    EXPECT_EQ(back->retainCount(), 2);
    back->removeFromSuperview();
    Turn();
    // After removal and another turn, only the test's own reference remains.
    EXPECT_EQ(back->retainCount(), 1);
    EXPECT_EQ(back->superview(), nullptr);
    EXPECT_EQ(back->nextResponder(), nullptr);
    left->release();  // with its subviews
    right->release();
    back->release();
    front->release();
}

TEST_F(MacView, AFrameChangePostsItsNotificationWhenAskedTo) {
    auto* view = new NSView(NSMakeRect(0, 0, 10, 10));
    int posted = 0;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The observer counts only notifications whose object is this view; the view itself is also
    // the observer token removed at the end.
    center->addObserver(view, [&](NSNotification* n) { posted += n->object() == view; }, NSViewFrameDidChangeNotification,
                        view);
    // Posting is off by default, so even a real change posts nothing.
    view->setFrame(NSMakeRect(1, 1, 10, 10));
    EXPECT_EQ(posted, 0);
    view->setPostsFrameChangedNotifications(true);
    view->setFrameOrigin(NSMakePoint(1, 1));
    EXPECT_EQ(posted, 0) << "an unchanged frame posts nothing";
    view->setFrameSize(NSMakeSize(20, 20));
    EXPECT_EQ(posted, 1);
    center->removeObserver(view);
    view->release();
}

// A view that takes the keyboard focus, as the framework's controls do.
class Focusable : public NSView {
public:
    using NSView::NSView;
    bool acceptsFirstResponder() override { return true; }
};

TEST_F(MacView, TheKeyViewLoopSkipsWhatCannotBecomeKeyAndForgetsViewsThatGo) {
    auto* a = new Focusable(NSMakeRect(0, 0, 10, 10));
    auto* b = new Focusable(NSMakeRect(0, 0, 10, 10));
    auto* plain = new NSView(NSMakeRect(0, 0, 10, 10));  // refuses first responder
    auto* c = new Focusable(NSMakeRect(0, 0, 10, 10));
    // The four links form a cycle a → b → plain → c → a.
    a->setNextKeyView(b);
    b->setNextKeyView(plain);
    plain->setNextKeyView(c);
    c->setNextKeyView(a);
    // setNextKeyView also sets the reverse link, so b's previous key view is a.
    EXPECT_EQ(b->previousKeyView(), a);
    EXPECT_EQ(b->nextValidKeyView(), c) << "a view that refuses focus is passed over";
    EXPECT_EQ(c->previousValidKeyView(), b);
    b->setHidden(true);
    EXPECT_EQ(a->nextValidKeyView(), c) << "and a hidden one";
    EXPECT_EQ(c->previousValidKeyView(), a);
    c->setHidden(true);
    // With b and c hidden and plain refusing focus, the search goes all the way round the loop.
    EXPECT_EQ(a->nextValidKeyView(), a) << "round the loop back to itself";
    a->setHidden(true);
    EXPECT_EQ(a->nextValidKeyView(), nullptr) << "a loop without a valid view ends";

    c->release();
    // c's release drops its last reference; plain's forward link and a's backward link to c are
    // cleared.
    EXPECT_EQ(plain->nextKeyView(), nullptr) << "a view that goes leaves no link to it";
    EXPECT_EQ(a->previousKeyView(), nullptr);
    a->setToolTip(CFSTR("Tip"));
    EXPECT_TRUE(CFEqual(a->toolTip(), CFSTR("Tip")));
    // Passing nullptr clears the tip, so toolTip returns null again.
    a->setToolTip(nullptr);
    EXPECT_EQ(a->toolTip(), nullptr);
    a->release();
    b->release();
    plain->release();
}

}  // namespace
