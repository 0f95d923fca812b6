/*
 * Converts rectangles and points between the display's y-down pixel coordinates and the Mac's y-up
 * screen coordinates by flipping around the primary monitor's height, and builds NSScreen objects
 * from the current machine's display settings. screens and mainScreen read the settings again on
 * every call, so their answers follow display changes. ScreenMaker is the friend that reaches
 * NSScreen's private constructor.
 */
#include "host/mac/NSScreen.h"

#include <cmath>

#include "host/mac/ScreenCoordinates.h"
#include "host/mac/world.h"

namespace hostmac {

namespace {

// The first monitor's height is the axis of every flip. With no monitor it is 0, so a flip then
// only negates y.
CGFloat PrimaryHeight(const sim::DisplaySettings& display) {
    return display.monitors.empty() ? 0 : display.monitors.front().bounds.Height();
}

}  // namespace

NSRect ScreenRectFromDisplay(const sim::DisplaySettings& display, const sim::DisplayRect& rect) {
    // Example: with a primary monitor 1080 high, a rectangle whose bottom edge is at 1040 gets a
    // y-up origin of 40.
    return NSMakeRect(rect.left, PrimaryHeight(display) - rect.bottom, rect.Width(), rect.Height());
}

sim::DisplayRect DisplayRectFromScreen(const sim::DisplaySettings& display, const NSRect& rect) {
    CGFloat height = PrimaryHeight(display);
    // lround rounds each edge to the nearest integer, with halves going away from zero.
    auto edge = [](CGFloat value) { return static_cast<int32_t>(std::lround(value)); };
    // This is the inverse of ScreenRectFromDisplay: the display's top comes from the screen
    // rectangle's maximum y.
    return {edge(NSMinX(rect)), edge(height - NSMaxY(rect)), edge(NSMaxX(rect)), edge(height - NSMinY(rect))};
}

NSPoint ScreenPointFromDisplay(const sim::DisplaySettings& display, int32_t x, int32_t y) {
    // Points at the pixel's centre. Pixel (10, 0) on a primary monitor 1080 high gives (10.5,
    // 1079.5).
    return NSMakePoint(x + 0.5, PrimaryHeight(display) - y - 0.5);
}

sim::CursorPoint DisplayPointFromScreen(const sim::DisplaySettings& display, NSPoint point) {
    // Flooring finds the pixel that contains the point, so (10.5, 1079.5) maps back to (10, 0).
    return {static_cast<int32_t>(std::floor(point.x)), static_cast<int32_t>(std::floor(PrimaryHeight(display) - point.y))};
}

}  // namespace hostmac

struct ScreenMaker {
    static NSScreen* Make(const sim::DisplaySettings& display, const sim::Monitor& monitor) {
        auto* screen = new NSScreen(hostmac::ScreenRectFromDisplay(display, monitor.bounds),
                                    hostmac::ScreenRectFromDisplay(display, monitor.work), display.bitsPerPixel);
        return static_cast<NSScreen*>(screen->autorelease());
    }
};

NSArray* NSScreen::screens() {
    sim::DisplaySettings display = hostmac::CurrentMachine().State<sim::Display>().Settings();
    NSMutableArray* screens = NSMutableArray::array();
    for (const sim::Monitor& monitor : display.monitors) screens->addObject(ScreenMaker::Make(display, monitor));
    return screens;
}

NSScreen* NSScreen::mainScreen() {
    sim::DisplaySettings display = hostmac::CurrentMachine().State<sim::Display>().Settings();
    // With no monitors this returns nil, while screens returns an empty array.
    if (display.monitors.empty()) return nullptr;
    return ScreenMaker::Make(display, display.monitors.front());
}
