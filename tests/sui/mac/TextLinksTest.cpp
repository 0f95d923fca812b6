// The text view's link machinery in a window: the rectangles of tracked character ranges report
// the pointer's entry and exit and a click with the character under it to the event target, and
// set their cursor; setting new ranges drops the former ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/NSApplication.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSWindow.h"
#include "host/sim/Display.h"
#include "host/sim/InputStream.h"
#include "sui/mac/lib/elements/SUIText.h"
#include "sui/mac/lib/elements/SUITextAttributes.h"
#include "tests/sui/mac/MacSuiTest.h"

namespace {

struct LinkLog : SNTextEventTarget {
    std::vector<std::string> events;
    void mouseUpWithCharacterIndex(NSEvent*, NSUInteger index) override { events.push_back("up " + std::to_string(index)); }
    void mouseEnteredWithCharacterIndex(NSEvent*, NSUInteger index) override {
        events.push_back("entered " + std::to_string(index));
    }
    void mouseExited(NSEvent*) override { events.push_back("exited"); }
};

class MacTextLinks : public suimactest::MacSuiTest {
protected:
    void SetUp() override {
        MacSuiTest::SetUp();
        sim::DisplaySettings display = machine->State<sim::Display>().Settings();
        display.fontMode = sim::FontMode::Fixed;
        machine->State<sim::Display>().SetSettings(display);
        NSApplication::sharedApplication();
    }
    sim::InputStream& input() { return machine->State<sim::InputStream>(); }
    void Drain() {
        for (int i = 0; i < 200 && input().Pending() > 0; ++i) NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
        NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    }
};

TEST_F(MacTextLinks, TrackedRangesReportCharactersAndSetTheirCursor) {
    // The window's content spans x 100..299 and y 200..299 of the screen; the view fills it.
    NSWindow* window = NSWindow::initWithContentRect(NSMakeRect(100, 500, 200, 100), NSTitledWindowMask, NSBackingStoreBuffered, true);
    window->setReleasedWhenClosed(false);
    auto* view = new SNTextView(NSMakeRect(0, 0, 200, 100));
    window->contentView()->addSubview(view);
    window->makeKeyAndOrderFront();
    auto* text = dynamic_cast<SUIText*>(static_cast<SUIBaseElement*>(Load("Link.sui", "<Text FontSize='9'>ab cd ef</Text>")));
    ASSERT_NE(text, nullptr);
    view->setAttributedString(SUIAttributedTextOf(text));
    LinkLog log;
    view->setEventTarget(&log);
    view->setTrackRanges({{NSMakeRange(3, 2), NSCursor::pointingHandCursor()}});  // "cd": x 18..29, y 0..11

    input().MoveTo(110, 205);  // over "a": no link
    input().MoveTo(120, 205);  // over "c"
    Drain();
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::pointingHandCursor());
    input().Click(127, 205);  // over "d"
    input().MoveTo(150, 250);
    Drain();
    EXPECT_EQ(log.events, (std::vector<std::string>{"entered 3", "up 4", "exited"}));
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());

    // New ranges replace the old: "ef" only.
    log.events.clear();
    view->setTrackRanges({{NSMakeRange(6, 2), NSCursor::pointingHandCursor()}});
    input().MoveTo(120, 205);
    input().MoveTo(138, 205);
    Drain();
    EXPECT_EQ(log.events, (std::vector<std::string>{"entered 6"}));

    view->setEventTarget(nullptr);
    view->removeFromSuperview();
    view->release();
    window->release();
}

}  // namespace
