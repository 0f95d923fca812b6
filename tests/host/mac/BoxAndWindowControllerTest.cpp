// NSBox keeps its title and border, NSWindowController holds its window and hears the pointer's
// moves while its window is key, wherever the pointer is, and a sheet stays attached to its window
// from beginSheet to endSheet.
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

TEST_F(MacBoxAndWindowController, ASheetIsAttachedToItsWindowUntilItEnds) {
    MakeKeyWindow();  // content 200 x 100 at (100, 500)
    NSWindow* sheet = NSWindow::initWithContentRect(NSMakeRect(0, 0, 100, 40), 0, NSBackingStoreBuffered, true);
    sheet->setReleasedWhenClosed(false);
    NSApplication::sharedApplication()->beginSheet(sheet, window);
    EXPECT_EQ(window->attachedSheet(), sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->frame().origin.x, 150) << "centred";
    EXPECT_EQ(NSMaxY(sheet->frame()), 600) << "at the top of the content";
    NSApplication::sharedApplication()->endSheet(sheet);
    EXPECT_EQ(window->attachedSheet(), nullptr);
    EXPECT_FALSE(sheet->isVisible());
    sheet->release();
}

}  // namespace
}  // namespace mactest
