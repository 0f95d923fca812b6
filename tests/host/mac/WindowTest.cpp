// NSWindow and NSEvent: frames and the title bar, ordering and the key window, first responders
// and the key-view loop, closing, and the machine's input routed to windows and views.
#include <gtest/gtest.h>

#include "host/mac/NSWindow.h"

#include <string>
#include <vector>

#include "host/mac/NSApplication.h"
#include "host/mac/NSCursor.h"
#include "host/mac/NSNotificationCenter.h"
#include "host/mac/NSView.h"
#include "host/mac/WindowServer.h"
#include "host/raster/Surface.h"
#include "host/sim/InputStream.h"
#include "tests/host/mac/MacTest.h"

namespace {

// %g prints whole values without decimals and halves as .5, giving texts such as "100,500 200x122"
// or "10.5,5.5".
std::string WindowPointText(NSPoint p) {
    char text[64];
    snprintf(text, sizeof text, "%g,%g", p.x, p.y);
    return text;
}
std::string WindowRectText(NSRect r) {
    char text[96];
    snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

// A view that takes the focus when asked and notes each event it gets.
class EventRecorder : public NSView {
public:
    // By default the view is flipped, so its points count down from its top, and accepts the
    // focus.
    EventRecorder(const char* name, NSRect frame, std::vector<std::string>& log, bool flipped = true, bool focusable = true)
        : NSView(frame), name_(name), log_(log), flipped_(flipped), focusable_(focusable) {}
    bool isFlipped() const override { return flipped_; }
    bool acceptsFirstResponder() override { return focusable_; }
    // Always accepts and logs, so the log shows each time the window hands over the focus.
    bool becomeFirstResponder() override {
        log_.push_back(name_ + " focus");
        return true;
    }
    // The click count separates single from double clicks in the log.
    void mouseDown(NSEvent* e) override { Note("down", e, " clicks " + std::to_string(e->clickCount())); }
    void mouseDragged(NSEvent* e) override { Note("dragged", e); }
    void mouseUp(NSEvent* e) override { Note("up", e); }
    void rightMouseDown(NSEvent* e) override { Note("right", e); }
    void scrollWheel(NSEvent* e) override { Note("wheel", e, " " + WindowPointText({e->deltaX(), e->deltaY()})); }
    void keyDown(NSEvent* e) override {
        if (e->keyCode() == 48) {  // Tab goes on to the window
            // Passing Tab to NSView::keyDown lets it reach the window, which the key-view loop
            // test needs; logging it here would keep the focus in place.
            NSView::keyDown(e);
            return;
        }
        // Characters are logged as UTF-8, so non-ASCII keys appear as their bytes in the expected
        // strings.
        std::string chars = hostmac::Utf8(e->characters());
        log_.push_back(name_ + " key " + std::to_string(e->keyCode()) + " '" + chars + "' flags " +
                       std::to_string(e->modifierFlags()) + (e->isARepeat() ? " repeat" : ""));
    }
    void mouseEntered(NSEvent* e) override { log_.push_back(name_ + " entered " + std::to_string(e->trackingNumber())); }
    void mouseExited(NSEvent* e) override { log_.push_back(name_ + " exited " + std::to_string(e->trackingNumber())); }

private:
    void Note(const char* what, NSEvent* e, const std::string& more = "") {
        // A null view converts from the window, so the logged point is in this view's own
        // coordinates, flipped or not.
        log_.push_back(name_ + " " + what + " " + WindowPointText(convertPointFromView(e->locationInWindow(), nullptr)) + more);
    }
    std::string name_;
    std::vector<std::string>& log_;
    bool flipped_, focusable_;
};

class MacWindow : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        NSApplication::sharedApplication();
    }
    sim::InputStream& input() { return machine->State<sim::InputStream>(); }
    // Turns the main run loop until the input stream is empty and what it set off has run.
    void Drain() {
        // At most 200 turns, so a stream that never empties cannot hang the test; the last turn
        // runs what the final event set off.
        for (int i = 0; i < 200 && input().Pending() > 0; ++i) NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    }
    // A titled window whose content is 200 x 100 at (100, 500) of the 1280 x 800 screen: on the
    // display its content spans x 100..299 and y 200..299.
    NSWindow* MakeWindow(NSUInteger style = NSTitledWindowMask | NSClosableWindowMask) {
        // The screen's y grows upward: content from y 500 to 600 of an 800-point screen starts 800
        // - 600 = 200 rows from the display's top.
        NSWindow* window = NSWindow::initWithContentRect(NSMakeRect(100, 500, 200, 100), style, NSBackingStoreBuffered, true);
        // Closing then keeps the window alive, so each test releases it itself.
        window->setReleasedWhenClosed(false);
        return window;
    }
};

TEST_F(MacWindow, FrameHoldsTheTitleBarAndTheContentViewFollowsTheContentSize) {
    NSWindow* window = MakeWindow();
    // 122 = 100 of content plus the 22-point title bar, which sits above the content, so the
    // frame's origin is the content's.
    EXPECT_EQ(WindowRectText(window->frame()), "100,500 200x122");
    EXPECT_EQ(WindowRectText(window->contentView()->frame()), "0,0 200x100");
    // Borderless windows have no bar, so frame and content are the same.
    EXPECT_EQ(WindowRectText(NSWindow::frameRectForContentRect(NSMakeRect(0, 0, 10, 10), NSBorderlessWindowMask)), "0,0 10x10");

    std::vector<std::string> heard;
    auto* center = NSNotificationCenter::defaultCenter();
    center->addObserver(window, [&](NSNotification* n) { heard.push_back(hostmac::Utf8(n->name())); },
                        NSWindowDidResizeNotification, window);
    center->addObserver(window, [&](NSNotification* n) { heard.push_back(hostmac::Utf8(n->name())); },
                        NSWindowDidMoveNotification, window);
    window->setContentSize(NSMakeSize(300, 50));
    // The top stays at 622: 500 + 122 before, 550 + 72 after the shrink.
    EXPECT_EQ(WindowRectText(window->frame()), "100,550 300x72") << "the top-left corner stays";
    EXPECT_EQ(WindowRectText(window->contentView()->frame()), "0,0 300x50");
    // Resize is posted before move.
    EXPECT_EQ(heard, (std::vector<std::string>{"NSWindowDidResizeNotification", "NSWindowDidMoveNotification"}));
    ASSERT_TRUE(window->Surface());
    // The surface matches the frame, title bar included: 300 x 72.
    EXPECT_EQ(window->Surface()->width(), 300);
    EXPECT_EQ(window->Surface()->height(), 72);

    // A negative height leaves the window with no area.
    window->setFrame(NSMakeRect(0, 0, 0, -5), true);
    EXPECT_FALSE(window->Surface()) << "a window without area keeps no pixels";
    window->display();  // draws nothing, and does not crash
    // With no surface there is nothing to write, so no file is made.
    EXPECT_FALSE(hostmac::WriteWindowPng(window, ::testing::TempDir() + "/none.png"));
    center->removeObserver(window);
    window->release();

    machine->failures().Fail("NSWindow", 1, 1);
    // With a failure set for NSWindow, initWithContentRect returns null instead of a window.
    EXPECT_EQ(NSWindow::initWithContentRect(NSMakeRect(0, 0, 10, 10), 1, NSBackingStoreBuffered, true), nullptr);
}

TEST_F(MacWindow, TheTitleBarShowsTheButtonsTheStyleAsksForAboveTheContent) {
    NSWindow* window = MakeWindow(NSTitledWindowMask | NSClosableWindowMask | NSResizableWindowMask);
    window->orderFront();
    auto surface = window->Surface();
    ASSERT_TRUE(surface);
    auto pixel = [&](int x, int y) { return surface->PixelAt(x, y) & 0xFFFFFF; };
    // Surface row 0 is the top of the title bar; the buttons sit 20 pixels apart on row 11, the
    // close button at x 14.
    EXPECT_EQ(pixel(14, 11), 0xFF5E57u) << "the close button";
    EXPECT_EQ(pixel(34, 11), 0xDEDEDEu) << "no minimize button";
    EXPECT_EQ(pixel(54, 11), 0x29C940u) << "the zoom button of a resizable window";
    // Row 21 is the last of the bar's 22 rows.
    EXPECT_EQ(pixel(150, 21), 0x999999u) << "the title bar's lower edge";
    EXPECT_NE(pixel(150, 22), 0x999999u) << "the content begins below it";
    window->release();
}

TEST_F(MacWindow, KeyWindowFollowsOrderingAndFirstRespondersAskTheResponders) {
    std::vector<std::string> log;
    NSWindow* back = MakeWindow();
    NSWindow* front = MakeWindow();
    NSWindow* panel = MakeWindow(NSBorderlessWindowMask);
    back->makeKeyAndOrderFront();
    front->makeKeyAndOrderFront();
    panel->orderFront();
    panel->makeKeyWindow();
    EXPECT_TRUE(front->isKeyWindow()) << "a borderless window cannot become key";
    // windows() lists front to back, so ordering the panel in after front puts it first.
    EXPECT_EQ(NSApplication::sharedApplication()->windows(), (std::vector<NSWindow*>{panel, front, back}));
    back->setLevel(NSFloatingWindowLevel);
    // A floating level puts back above the others whatever order they came in.
    EXPECT_EQ(NSApplication::sharedApplication()->windows(), (std::vector<NSWindow*>{back, panel, front}));
    front->orderOut();
    // Panel is above back's level no more, and as a borderless window it cannot be key, so back
    // becomes key.
    EXPECT_TRUE(back->isKeyWindow()) << "the front-most window that can be key takes over";
    EXPECT_EQ(NSApplication::sharedApplication()->keyWindow(), back);

    auto* a = new EventRecorder("a", NSMakeRect(0, 0, 50, 20), log);
    auto* still = new EventRecorder("still", NSMakeRect(0, 30, 50, 20), log, true, false);
    back->contentView()->addSubview(a);
    back->contentView()->addSubview(still);
    // Before any view takes it, the window is its own first responder.
    EXPECT_EQ(back->firstResponder(), back);
    EXPECT_FALSE(back->makeFirstResponder(still)) << "a view that does not accept stays out";
    EXPECT_EQ(back->firstResponder(), back);
    EXPECT_TRUE(back->makeFirstResponder(a));
    EXPECT_EQ(back->firstResponder(), a);
    a->removeFromSuperview();
    EXPECT_EQ(back->firstResponder(), back) << "a view that leaves the window stops being its first responder";
    EXPECT_TRUE(back->makeFirstResponder(nullptr));
    for (NSView* view : {static_cast<NSView*>(a), static_cast<NSView*>(still)}) view->release();
    for (NSWindow* window : {back, front, panel}) window->release();
    // Releasing every window leaves no key window behind.
    EXPECT_EQ(hostmac::KeyWindow(), nullptr) << "a window that goes is key no more";
}

TEST_F(MacWindow, ClicksDragsWheelAndKeysReachTheirViews) {
    std::vector<std::string> log;
    NSWindow* window = MakeWindow();
    auto* left = new EventRecorder("left", NSMakeRect(0, 0, 100, 100), log);
    auto* plain = new EventRecorder("plain", NSMakeRect(100, 0, 100, 100), log, false, false);
    window->contentView()->addSubview(left);
    window->contentView()->addSubview(plain);
    window->makeKeyAndOrderFront();

    // Screen 110,205 minus the content's top-left at 100,200 is 10,5; the view logs the pixel's
    // centre, 10.5,5.5.
    input().Click(110, 205);  // 10 right of the content's left edge, 5 below its top
    Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"left focus", "left down 10.5,5.5 clicks 1", "left up 10.5,5.5"}))
        << "a click on a view that accepts first responder makes it the first responder first";
    log.clear();
    // Counted as 2 clicks together with the click at 282.
    input().Click(110, 205);
    input().Click(110, 205, sim::MouseButton::Left, 600);  // too late for a triple click
    Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"left down 10.5,5.5 clicks 2", "left up 10.5,5.5", "left down 10.5,5.5 clicks 1",
                                             "left up 10.5,5.5"}));

    log.clear();
    // Content point 110.5,90.5 lies in plain, which starts at x 100 and is not flipped: 10.5
    // across and 100 - 90.5 = 9.5 up.
    input().MoveTo(210, 290);
    input().ButtonDown();
    // Content 50.5,95.5 is left of plain: x 50.5 - 100 = -49.5, y 100 - 95.5 = 4.5.
    input().MoveTo(150, 295);
    // Content -49.5,-99.5 gives x -149.5 and y 100 + 99.5 = 199.5.
    input().MoveTo(50, 100);  // out of the window
    input().ButtonUp();
    input().Wheel(-240);
    Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"plain down 10.5,9.5 clicks 1", "plain dragged -49.5,4.5",
                                             "plain dragged -149.5,199.5", "plain up -149.5,199.5"}))
        << "drags and the release go to the view that took the press, wherever the pointer is; "
           "the wheel outside a window goes nowhere";
    // Plain refuses the focus, so its press left left as first responder.
    EXPECT_EQ(window->firstResponder(), left) << "a view that refuses the focus leaves it where it was";

    log.clear();
    input().MoveTo(150, 250);
    // Over left at 50.5,50.5, a wheel of -240 reports deltaY -2.
    input().Wheel(-240);
    // The Command flag is 1 << 20 (1048576) in the expected log, Shift's is 1 << 17 (131072).
    input().KeyDown(0x5B);  // Command
    input().Key(0x0D);
    input().KeyUp(0x5B);
    input().KeyDown(0x41);
    // A second key-down without a key-up arrives as a repeat.
    input().KeyDown(0x41);
    input().KeyUp(0x41);
    input().KeyDown(0x10);
    input().Key(0x41);
    input().KeyUp(0x10);
    input().Key(0x26);
    // Typed text arrives with key code 0 and only its characters.
    input().Type(u"\u00e9");
    Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"left wheel 50.5,50.5 0,-2", "left key 36 '\r' flags 1048576",
                                             "left key 0 'a' flags 0", "left key 0 'a' flags 0 repeat",
                                             "left key 0 'A' flags 131072", "left key 126 '\xEF\x9C\x80' flags 0",
                                             "left key 0 '\xC3\xA9' flags 0"}))
        << "keys go to the first responder with Mac codes, characters and flags";
    left->release();
    plain->release();
    window->release();
}

TEST_F(MacWindow, TabWalksTheKeyViewLoopByPositionAndShiftTabBack) {
    std::vector<std::string> log;
    NSWindow* window = MakeWindow();
    auto* second = new EventRecorder("second", NSMakeRect(60, 0, 50, 20), log);
    auto* first = new EventRecorder("first", NSMakeRect(0, 0, 50, 20), log);
    auto* third = new EventRecorder("third", NSMakeRect(0, 40, 50, 20), log);
    auto* hidden = new EventRecorder("hidden", NSMakeRect(0, 70, 50, 20), log);
    for (NSView* view : {static_cast<NSView*>(second), static_cast<NSView*>(first), static_cast<NSView*>(third),
                         static_cast<NSView*>(hidden)})
        window->contentView()->addSubview(view);
    hidden->setHidden(true);
    // Content is unflipped, so third at y 40 is above first and second at y 0: the loop runs
    // third, first, second, then back to third, and Shift-Tab from third goes back to second.
    window->recalculateKeyViewLoop();
    window->makeKeyAndOrderFront();
    // The first Tab, from the window itself, lands on the top-most view.
    for (int i = 0; i < 4; ++i) input().Key(0x09);
    input().KeyDown(0x10);
    input().Key(0x09);
    input().KeyUp(0x10);
    Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"third focus", "first focus", "second focus", "third focus", "second focus"}))
        << "top to bottom, left to right, hidden views skipped, round the loop";
    for (NSView* view : {static_cast<NSView*>(second), static_cast<NSView*>(first), static_cast<NSView*>(third),
                         static_cast<NSView*>(hidden)})
        view->release();
    window->release();
}

TEST_F(MacWindow, TrackingRectanglesReportEachCrossingOnceAndCursorRectanglesSetTheCursor) {
    std::vector<std::string> log;
    class CursorView : public NSView {
    public:
        using NSView::NSView;
        // The pointing hand covers the whole view.
        void resetCursorRects() override { addCursorRect(bounds(), NSCursor::pointingHandCursor()); }
    };
    NSWindow* window = MakeWindow();
    auto* owner = new EventRecorder("owner", NSMakeRect(0, 0, 100, 100), log);
    auto* hand = new CursorView(NSMakeRect(150, 0, 50, 100));
    window->contentView()->addSubview(owner);
    window->contentView()->addSubview(hand);
    window->orderFront();
    // The rectangle at 10,10 of flipped owner spans screen x 110..129 and y 210..229.
    NSTrackingRectTag tag = owner->addTrackingRect(NSMakeRect(10, 10, 20, 20), owner, nullptr, false);
    EXPECT_NE(tag, 0);
    input().MoveTo(105, 205);  // not yet inside
    input().MoveTo(115, 215);
    input().MoveTo(120, 220);  // still inside: nothing new
    // Content x 160 lies in hand, at 150..199, so the cursor becomes the pointing hand.
    input().MoveTo(260, 250);
    Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"owner entered " + std::to_string(tag), "owner exited " + std::to_string(tag)}));
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::pointingHandCursor());
    // Content x 20 is back over owner, which sets no cursor rectangle, so the arrow returns.
    input().MoveTo(120, 250);
    Drain();
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());

    log.clear();
    owner->removeTrackingRect(tag);
    input().MoveTo(115, 215);
    Drain();
    EXPECT_TRUE(log.empty()) << "a removed rectangle reports nothing";
    owner->release();
    hand->release();
    window->release();
}

TEST_F(MacWindow, CloseAsksTheDelegateAndTheTitleBarButtonClosesTheWindow) {
    // Counts each question and refuses until answer is set.
    struct Refuser : NSWindowDelegate {
        int asked = 0;
        bool answer = false;
        bool windowShouldClose(NSWindow*) override {
            ++asked;
            return answer;
        }
    } delegate;
    NSWindow* window = MakeWindow();
    window->setDelegate(&delegate);
    int closing = 0;
    NSNotificationCenter::defaultCenter()->addObserver(window, [&](NSNotification*) { ++closing; },
                                                       NSWindowWillCloseNotification, window);
    window->makeKeyAndOrderFront();
    // Refused: the window stays visible.
    window->performClose();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(delegate.asked, 1);
    delegate.answer = true;
    // The frame's top is 178 on the display, 200 - 22; x 114 is 100 + 14, the close button's
    // column.
    input().Click(114, 189);  // the close button, 11 rows below the frame's top at 178
    Drain();
    EXPECT_EQ(delegate.asked, 2);
    EXPECT_FALSE(window->isVisible());
    // Will-close is posted once, for the close that went through.
    EXPECT_EQ(closing, 1);
    // Only the test's own reference is left, since closing released nothing.
    EXPECT_EQ(window->retainCount(), 1) << "not released when closed";
    EXPECT_EQ(hostmac::KeyWindow(), nullptr);

    NSWindow* plain = MakeWindow(NSTitledWindowMask);
    plain->setDelegate(&delegate);
    plain->performClose();
    // Without a close button the delegate is not even asked.
    EXPECT_EQ(delegate.asked, 2) << "a window without a close button is not closed";
    // The observer is removed while the window still exists.
    NSNotificationCenter::defaultCenter()->removeObserver(window);
    window->release();
    plain->release();
}

}  // namespace
