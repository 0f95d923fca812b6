#pragma once
// NSProgressIndicator: a bar that shows a value between a minimum and a maximum, or that sweeps
// while the work has no measure (indeterminate).
// Kept from the platform: minimum 0, maximum 100, value 0 and indeterminate at first; the value is
// kept as given and drawn clamped to the range (the fill never leaves the bar); startAnimation and
// stopAnimation say whether an indeterminate bar moves; the bar style 0 and the spinning style 1.
// Not kept: the Aqua artwork (a grey track and a blue fill here), the spinning drawing (a spinning
// indicator draws its track only), threaded animation, control tints and sizes.
#include "host/mac/types.h"

#include "host/mac/NSView.h"

enum NSProgressIndicatorStyle : NSUInteger { NSProgressIndicatorBarStyle = 0, NSProgressIndicatorSpinningStyle = 1 };

class NSProgressIndicator : public NSView {
public:
    explicit NSProgressIndicator(NSRect frame) : NSView(frame) {}

    double minValue() const { return min_; }
    void setMinValue(double value);
    double maxValue() const { return max_; }
    void setMaxValue(double value);
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    void incrementBy(double delta) { setDoubleValue(value_ + delta); }
    bool isIndeterminate() const { return indeterminate_; }
    void setIndeterminate(bool indeterminate);
    NSProgressIndicatorStyle style() const { return style_; }
    void setStyle(NSProgressIndicatorStyle style);
    void startAnimation(NSObject* sender);
    void stopAnimation(NSObject* sender);
    void setUsesThreadedAnimation(bool threaded) { (void)threaded; }
    bool IsAnimating() const { return animating_; }
    // The filled width of a determinate bar within its bounds.
    CGFloat FillWidth() const;
    void drawRect(NSRect dirtyRect) override;

private:
    double min_ = 0, max_ = 100, value_ = 0;
    bool indeterminate_ = true;
    bool animating_ = false;
    NSProgressIndicatorStyle style_ = NSProgressIndicatorBarStyle;
};
