// NSScreen from the machine's display, in y-up screen coordinates, and the rectangle functions.
#include <gtest/gtest.h>

#include "host/mac/NSGeometry.h"
#include "host/mac/NSScreen.h"

#include "host/mac/ScreenCoordinates.h"
#include "tests/host/mac/MacTest.h"

namespace {

using MacScreen = mactest::MacTest;

void ExpectRect(const NSRect& rect, CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    EXPECT_TRUE(NSEqualRects(rect, NSMakeRect(x, y, width, height)))
        << rect.origin.x << ", " << rect.origin.y << ", " << rect.size.width << " x " << rect.size.height;
}

TEST_F(MacScreen, ScreensAreYUpFromThePrimaryMonitorsBottomLeftAndFollowTheDisplay) {
    sim::Display& display = machine->State<sim::Display>();
    display.Change([](sim::DisplaySettings& settings) {
        // A second monitor right of the primary one, reaching 200 pixels above it.
        settings.monitors.push_back({{1280, -200, 2304, 568}, {1280, -200, 2304, 568}});
    });
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSArray* screens = NSScreen::screens();
    ASSERT_EQ(screens->count(), 2u);
    auto* primary = static_cast<NSScreen*>(screens->objectAtIndex(0));
    auto* second = static_cast<NSScreen*>(screens->objectAtIndex(1));
    ExpectRect(primary->frame(), 0, 0, 1280, 800);
    ExpectRect(primary->visibleFrame(), 0, 40, 1280, 760);  // the 40-pixel bar along the bottom
    ExpectRect(second->frame(), 1280, 232, 1024, 768);
    ExpectRect(NSScreen::mainScreen()->frame(), 0, 0, 1280, 800);
    EXPECT_EQ(primary->BitsPerPixel(), 32);
    EXPECT_EQ(hostmac::DisplayRectFromScreen(display.Settings(), second->frame()),
              (sim::DisplayRect{1280, -200, 2304, 568}))
        << "and back to the display's top-down rectangle";

    display.Change([](sim::DisplaySettings& settings) {
        settings.monitors = {{{0, 0, 1024, 768}, {0, 30, 1024, 768}}};
    });
    ASSERT_EQ(NSScreen::screens()->count(), 1u);
    ExpectRect(NSScreen::mainScreen()->visibleFrame(), 0, 0, 1024, 738);  // a bar along the top
    pool->drain();
}

TEST(MacGeometry, RectangleFunctionsKeepTheirEdgeRules) {
    const NSRect r = NSMakeRect(10, 20, 30, 40);
    struct {
        NSPoint point;
        bool in, inFlipped;
    } points[] = {
        {{10, 20}, true, false},   // the lower-left corner is inside unflipped
        {{10, 60}, false, true},   // the upper edge is inside flipped
        {{39.5, 59.5}, true, true},
        {{40, 30}, false, false},  // the right edge is never inside
    };
    for (const auto& p : points) {
        EXPECT_EQ(NSPointInRect(p.point, r), p.in) << p.point.x << ", " << p.point.y;
        EXPECT_EQ(NSMouseInRect(p.point, r, true), p.inFlipped) << p.point.x << ", " << p.point.y;
    }
    ExpectRect(NSIntersectionRect(r, NSMakeRect(30, 50, 100, 100)), 30, 50, 10, 10);
    ExpectRect(NSIntersectionRect(r, NSMakeRect(40, 20, 5, 5)), 0, 0, 0, 0);  // touching is no overlap
    ExpectRect(NSUnionRect(r, NSMakeRect(0, 0, 5, 5)), 0, 0, 40, 60);
    ExpectRect(NSUnionRect(NSMakeRect(-100, -100, 0, 10), r), 10, 20, 30, 40);  // an empty one does not count
    EXPECT_TRUE(NSIsEmptyRect(NSMakeRect(0, 0, -5, 10)));
    EXPECT_TRUE(NSContainsRect(r, NSInsetRect(r, 1, 1)));
    EXPECT_FALSE(NSContainsRect(r, NSOffsetRect(r, 1, 0)));
}

}  // namespace
