/*
 * Draws a progress indicator as a grey track, plus a fill for a determinate bar whose width
 * FillWidth works out. Each setter stores its value as given and marks the view for redisplay;
 * starting or stopping animation only sets a flag that drawing does not read.
 */
#include "host/mac/NSProgressIndicator.h"

#include <algorithm>
#include <cmath>

#include "host/mac/CGContext.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSGraphicsContext.h"

void NSProgressIndicator::setMinValue(double value) {
    min_ = value;
    setNeedsDisplay(true);
}

void NSProgressIndicator::setMaxValue(double value) {
    max_ = value;
    setNeedsDisplay(true);
}

void NSProgressIndicator::setDoubleValue(double value) {
    value_ = value;
    setNeedsDisplay(true);
}

void NSProgressIndicator::setIndeterminate(bool indeterminate) {
    indeterminate_ = indeterminate;
    setNeedsDisplay(true);
}

void NSProgressIndicator::setStyle(NSProgressIndicatorStyle style) {
    style_ = style;
    setNeedsDisplay(true);
}

void NSProgressIndicator::startAnimation(NSObject* sender) {
    (void)sender;
    animating_ = true;
    setNeedsDisplay(true);
}

void NSProgressIndicator::stopAnimation(NSObject* sender) {
    (void)sender;
    animating_ = false;
    setNeedsDisplay(true);
}

CGFloat NSProgressIndicator::FillWidth() const {
    // There is no fill when the indicator is indeterminate, when the range is empty or inverted,
    // or when the value is NaN. The negated test also catches NaN bounds.
    if (indeterminate_ || !(max_ > min_) || std::isnan(value_)) return 0;
    double share = std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0);
    // Example on a bar 150 wide with range 0..100: value 30 gives floor(45) = 45; value 120 clamps
    // to the full 150.
    return std::floor(bounds().size.width * share);
}

void NSProgressIndicator::drawRect(NSRect dirtyRect) {
    (void)dirtyRect;
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (!context) return;
    CGContextRef port = context->graphicsPort();
    NSColor::controlShadowColor()->setFill();
    CGContextFillRect(port, bounds());
    // Spinning and indeterminate indicators draw only their track.
    if (style_ != NSProgressIndicatorBarStyle || indeterminate_) return;
    NSColor::selectedControlColor()->setFill();
    CGContextFillRect(port, NSMakeRect(0, 0, FillWidth(), bounds().size.height));
}
