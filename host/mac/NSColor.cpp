/*
 * Makes colours in two ways. Colours built by colorWithCalibratedRed have clamped components and
 * an empty name, and are autoreleased. Each named or system colour is built once, the first time
 * its accessor runs, stored in a function-local static and marked constant through MakeNamed.
 * isEqual and hash look only at the four components, so a made colour can equal a named one.
 */
#include "host/mac/NSColor.h"

#include <algorithm>
#include <functional>

namespace {

// Pins a component into 0..1. For example, 1.2 becomes 1 and -0.3 becomes 0. NaN is not handled
// here.
CGFloat Clamp(CGFloat value) { return std::clamp(value, 0.0, 1.0); }

}  // namespace

// Only the accessors below call this, and each does so once because its result sits in a static.
// The components are stored as given, without Clamp.
const NSColor* NSColor::MakeNamed(const char* name, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    auto* color = new NSColor(name, red, green, blue, alpha);
    color->NSObject::MakeConstant();
    return color;
}

NSColor* NSColor::colorWithCalibratedRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    // Components are clamped before they are stored, so isEqual compares the clamped values. For
    // example, colorWithCalibratedRed(2, 0, 0, 1) equals redColor().
    return static_cast<NSColor*>((new NSColor("", Clamp(red), Clamp(green), Clamp(blue), Clamp(alpha)))->autorelease());
}

bool NSColor::isEqual(const NSObject* other) const {
    auto* color = dynamic_cast<const NSColor*>(other);
    // This is an exact floating-point comparison. A colour made with 0.333333 does not equal
    // darkGrayColor, whose components are 1.0 / 3.
    return color && color->red_ == red_ && color->green_ == green_ && color->blue_ == blue_ && color->alpha_ == alpha_;
}

CFHashCode NSColor::hash() const {
    std::hash<double> h;
    // Each component's hash is shifted by a different amount, so swapped components usually hash
    // differently. Equal components still give equal hashes, which keeps hash consistent with
    // isEqual.
    return static_cast<CFHashCode>(h(red_) ^ (h(green_) << 1) ^ (h(blue_) << 2) ^ (h(alpha_) << 3));
}

// Defines an accessor whose static is initialised once, even with concurrent first calls under
// C++11. The const_cast is there because the accessors return a non-const pointer. The name comes
// from the selector, as in "redColor".
#define SXI_NSCOLOR_CONSTANT(selector, r, g, b, a)                                    \
    NSColor* NSColor::selector() {                                                    \
        static const NSColor* color = MakeNamed(#selector, r, g, b, a);            \
        return const_cast<NSColor*>(color);                                           \
    }

// The components are given as written and all lie within 0..1, since MakeNamed does not clamp.
SXI_NSCOLOR_CONSTANT(blackColor, 0, 0, 0, 1)
SXI_NSCOLOR_CONSTANT(blueColor, 0, 0, 1, 1)
SXI_NSCOLOR_CONSTANT(brownColor, 0.6, 0.4, 0.2, 1)
SXI_NSCOLOR_CONSTANT(clearColor, 0, 0, 0, 0)
SXI_NSCOLOR_CONSTANT(cyanColor, 0, 1, 1, 1)
SXI_NSCOLOR_CONSTANT(darkGrayColor, 1.0 / 3, 1.0 / 3, 1.0 / 3, 1)
SXI_NSCOLOR_CONSTANT(grayColor, 0.5, 0.5, 0.5, 1)
SXI_NSCOLOR_CONSTANT(greenColor, 0, 1, 0, 1)
SXI_NSCOLOR_CONSTANT(lightGrayColor, 2.0 / 3, 2.0 / 3, 2.0 / 3, 1)
SXI_NSCOLOR_CONSTANT(magentaColor, 1, 0, 1, 1)
SXI_NSCOLOR_CONSTANT(orangeColor, 1, 0.5, 0, 1)
SXI_NSCOLOR_CONSTANT(purpleColor, 0.5, 0, 0.5, 1)
SXI_NSCOLOR_CONSTANT(redColor, 1, 0, 0, 1)
SXI_NSCOLOR_CONSTANT(whiteColor, 1, 1, 1, 1)
SXI_NSCOLOR_CONSTANT(yellowColor, 1, 1, 0, 1)

// The system colours of the Aqua appearance.
SXI_NSCOLOR_CONSTANT(controlColor, 0.909804, 0.909804, 0.909804, 1)
SXI_NSCOLOR_CONSTANT(controlBackgroundColor, 1, 1, 1, 1)
SXI_NSCOLOR_CONSTANT(controlTextColor, 0, 0, 0, 1)
SXI_NSCOLOR_CONSTANT(controlShadowColor, 0.501961, 0.501961, 0.501961, 1)
SXI_NSCOLOR_CONSTANT(controlDarkShadowColor, 0, 0, 0, 1)
SXI_NSCOLOR_CONSTANT(controlHighlightColor, 0.85098, 0.85098, 0.85098, 1)
SXI_NSCOLOR_CONSTANT(controlLightHighlightColor, 1, 1, 1, 1)
SXI_NSCOLOR_CONSTANT(disabledControlTextColor, 0.5, 0.5, 0.5, 1)
SXI_NSCOLOR_CONSTANT(highlightColor, 1, 1, 1, 1)
SXI_NSCOLOR_CONSTANT(knobColor, 0.403922, 0.403922, 0.403922, 1)
SXI_NSCOLOR_CONSTANT(scrollBarColor, 0.666667, 0.666667, 0.666667, 1)
SXI_NSCOLOR_CONSTANT(selectedControlColor, 0.709804, 0.835294, 1, 1)
SXI_NSCOLOR_CONSTANT(selectedControlTextColor, 0, 0, 0, 1)
SXI_NSCOLOR_CONSTANT(selectedTextBackgroundColor, 0.709804, 0.835294, 1, 1)
SXI_NSCOLOR_CONSTANT(selectedTextColor, 0, 0, 0, 1)
SXI_NSCOLOR_CONSTANT(shadowColor, 0, 0, 0, 1)
SXI_NSCOLOR_CONSTANT(textBackgroundColor, 1, 1, 1, 1)
SXI_NSCOLOR_CONSTANT(textColor, 0, 0, 0, 1)
SXI_NSCOLOR_CONSTANT(windowBackgroundColor, 0.929412, 0.929412, 0.929412, 1)
SXI_NSCOLOR_CONSTANT(windowFrameColor, 0.666667, 0.666667, 0.666667, 1)
SXI_NSCOLOR_CONSTANT(windowFrameTextColor, 0, 0, 0, 1)
SXI_NSCOLOR_CONSTANT(headerColor, 0.901961, 0.901961, 0.901961, 1)
SXI_NSCOLOR_CONSTANT(gridColor, 0.8, 0.8, 0.8, 1)
SXI_NSCOLOR_CONSTANT(keyboardFocusIndicatorColor, 0.247059, 0.501961, 0.8, 1)

#undef SXI_NSCOLOR_CONSTANT
