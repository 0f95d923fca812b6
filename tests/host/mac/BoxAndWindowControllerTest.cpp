// NSBox keeps its title and border, and NSWindowController holds its window and hears the
// pointer's moves while its window is key, wherever the pointer is.
#include <gtest/gtest.h>

#include <vector>

#include "host/mac/NSBox.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSWindowController.h"
#include "tests/host/mac/ControlsFixture.h"

namespace mactest {
namespace {

struct MoveWatcher : NSWindowController {
    explicit MoveWatcher(NSWindow* window) : NSWindowController(window) {}
    std::vector<NSPoint> moves;
    void mouseMoved(NSEvent* event) override { moves.push_back(event->locationInWindow()); }
};

using MacBoxAndWindowController = ControlWindowTest;

TEST_F(MacBoxAndWindowController, ABoxKeepsItsTitleAndBorder) {
    auto* box = new NSBox(NSMakeRect(0, 0, 50, 40));
    EXPECT_EQ(box->TitleText(), u"Title");
    EXPECT_EQ(box->borderType(), NSBezelBorder);
    box->setTitle(CFSTR("Text"));
    box->setBorderType(NSLineBorder);
    EXPECT_EQ(static_cast<const NSString*>(box->title())->Units(), u"Text");
    EXPECT_EQ(box->borderType(), NSLineBorder);
    box->release();
}

TEST_F(MacBoxAndWindowController, TheKeyWindowsControllerHearsMovesOverOtherWindows) {
    MakeKeyWindow();  // display x 100..299, y 200..299
    NSWindow* other = NSWindow::initWithContentRect(NSMakeRect(400, 500, 100, 100), NSTitledWindowMask, NSBackingStoreBuffered, true);
    other->setReleasedWhenClosed(false);
    auto* watcher = new MoveWatcher(other);
    other->release();
    EXPECT_EQ(other->nextResponder(), watcher);
    watcher->showWindow(nullptr);
    other->setAcceptsMouseMovedEvents(true);
    input().MoveTo(150, 250);  // over the first window
    Drain();
    ASSERT_EQ(watcher->moves.size(), 1u);
    // In the key window's own coordinates: far left of it.
    EXPECT_LT(watcher->moves[0].x, -240);
    watcher->close();
    EXPECT_FALSE(other->isVisible());
    watcher->release();
}

}  // namespace
}  // namespace mactest
