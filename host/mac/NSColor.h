#pragma once
// NSColor: colours in the calibrated RGB space, AppKit's named colours and the system's colours.
// Kept from the platform: colorWithCalibratedRed:green:blue:alpha: (components clamped to 0..1,
// autoreleased); the named colours (blackColor ... yellowColor) with AppKit's components; the
// system colours that the framework names, as constants with the components of Mac OS X 10.6's
// Aqua appearance; the component readings; isEqual compares the components.
// Not kept: colour spaces other than calibrated RGB (device and generic colours are calibrated
// here), patterns, catalog lookups, changes of the appearance.
#include "host/mac/types.h"

#include <string>

#include "host/mac/NSValue.h"

class NSColor : public NSObject {
public:
    static NSColor* colorWithCalibratedRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);

    static NSColor* blackColor();
    static NSColor* blueColor();
    static NSColor* brownColor();
    static NSColor* clearColor();
    static NSColor* cyanColor();
    static NSColor* darkGrayColor();
    static NSColor* grayColor();
    static NSColor* greenColor();
    static NSColor* lightGrayColor();
    static NSColor* magentaColor();
    static NSColor* orangeColor();
    static NSColor* purpleColor();
    static NSColor* redColor();
    static NSColor* whiteColor();
    static NSColor* yellowColor();

    static NSColor* controlColor();
    static NSColor* controlBackgroundColor();
    static NSColor* controlTextColor();
    static NSColor* controlShadowColor();
    static NSColor* controlDarkShadowColor();
    static NSColor* controlHighlightColor();
    static NSColor* controlLightHighlightColor();
    static NSColor* disabledControlTextColor();
    static NSColor* highlightColor();
    static NSColor* knobColor();
    static NSColor* scrollBarColor();
    static NSColor* selectedControlColor();
    static NSColor* selectedControlTextColor();
    static NSColor* selectedTextBackgroundColor();
    static NSColor* selectedTextColor();
    static NSColor* shadowColor();
    static NSColor* textBackgroundColor();
    static NSColor* textColor();
    static NSColor* windowBackgroundColor();
    static NSColor* windowFrameColor();
    static NSColor* windowFrameTextColor();
    static NSColor* headerColor();
    static NSColor* gridColor();
    static NSColor* keyboardFocusIndicatorColor();

    CGFloat redComponent() const { return red_; }
    CGFloat greenComponent() const { return green_; }
    CGFloat blueComponent() const { return blue_; }
    CGFloat alphaComponent() const { return alpha_; }
    bool isEqual(const NSObject* other) const override;
    // The fill and stroke colour (set) or one of them of the current graphics context; nothing
    // without one.
    void set() const;
    void setFill() const;
    void setStroke() const;
    CFHashCode hash() const override;

    // The stand-in's name of a named or system colour ("redColor"), empty for made ones.
    const std::string& Name() const { return name_; }
    static const NSColor* MakeNamed(const char* name, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);

private:
    NSColor(std::string name, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
        : name_(std::move(name)), red_(red), green_(green), blue_(blue), alpha_(alpha) {}
    std::string name_;
    CGFloat red_, green_, blue_, alpha_;
};
