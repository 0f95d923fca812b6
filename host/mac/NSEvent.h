#pragma once
// NSEvent: the mouse, wheel, key and tracking events that the application hands to its windows
// and views.
// Kept from the platform: the event types and modifier masks by their numbers (Command is 1 << 20);
// mouse events carry their point in the window's base coordinates (y-up, origin at the bottom-left
// of the window's frame), the click count (a second press of the same button within the
// double-click time and a few points of the first counts 2, and so on) and the button number; key
// events carry the Mac key code, the characters typed and those without modifiers (Return "\r",
// Tab "\t", Escape, the arrows and other special keys as the private-use function-key characters)
// and whether the key repeats (pressed again without being released); wheel events carry a line
// delta (one notch: 1, positive away from the user); entered and exited events carry the
// tracking-rectangle tag and its user data; mouseLocation is the pointer in screen coordinates.
// Events are autoreleased and retain their window.
// Not kept: pressure, tablets, gestures, key equivalents, event monitors, dead keys.
#include "host/mac/types.h"

#include "host/mac/CFDate.h"
#include "host/mac/CFString.h"
#include "host/mac/NSGeometry.h"

class NSWindow;

enum NSEventType : NSUInteger {
    NSLeftMouseDown = 1,
    NSLeftMouseUp = 2,
    NSRightMouseDown = 3,
    NSRightMouseUp = 4,
    NSMouseMoved = 5,
    NSLeftMouseDragged = 6,
    NSRightMouseDragged = 7,
    NSMouseEntered = 8,
    NSMouseExited = 9,
    NSKeyDown = 10,
    NSKeyUp = 11,
    NSFlagsChanged = 12,
    NSScrollWheel = 22,
    NSOtherMouseDown = 25,
    NSOtherMouseUp = 26,
    NSOtherMouseDragged = 27,
};

enum : NSUInteger {
    NSAlphaShiftKeyMask = 1u << 16,
    NSShiftKeyMask = 1u << 17,
    NSControlKeyMask = 1u << 18,
    NSAlternateKeyMask = 1u << 19,
    NSCommandKeyMask = 1u << 20,
    NSNumericPadKeyMask = 1u << 21,
    NSFunctionKeyMask = 1u << 23,
    NSDeviceIndependentModifierFlagsMask = 0xffff0000u,
};

// The characters of special keys.
enum : UniChar {
    NSUpArrowFunctionKey = 0xF700,
    NSDownArrowFunctionKey = 0xF701,
    NSLeftArrowFunctionKey = 0xF702,
    NSRightArrowFunctionKey = 0xF703,
    NSF1FunctionKey = 0xF704,
    NSDeleteFunctionKey = 0xF728,
    NSHomeFunctionKey = 0xF729,
    NSEndFunctionKey = 0xF72B,
    NSPageUpFunctionKey = 0xF72C,
    NSPageDownFunctionKey = 0xF72D,
};

using NSTrackingRectTag = NSInteger;

class NSEvent : public NSObject {
public:
    // +mouseEventWithType:location:modifierFlags:timestamp:windowNumber:context:eventNumber:
    // clickCount:pressure: (the window itself for its number). Wheel events are made here too,
    // with their line delta.
    static NSEvent* mouseEventWithType(NSEventType type, NSPoint location, NSUInteger flags, CFTimeInterval timestamp,
                                       NSWindow* window, NSInteger clickCount, CGFloat deltaY = 0);
    static NSEvent* keyEventWithType(NSEventType type, NSPoint location, NSUInteger flags, CFTimeInterval timestamp,
                                     NSWindow* window, CFStringRef characters, CFStringRef charactersIgnoringModifiers,
                                     bool isARepeat, unsigned short keyCode);
    static NSEvent* enterExitEventWithType(NSEventType type, NSPoint location, NSUInteger flags, CFTimeInterval timestamp,
                                           NSWindow* window, NSTrackingRectTag trackingNumber, void* userData);
    // The pointer now, in screen coordinates.
    static NSPoint mouseLocation();

    NSEventType type() const { return type_; }
    NSPoint locationInWindow() const { return location_; }
    NSUInteger modifierFlags() const { return flags_; }
    CFTimeInterval timestamp() const { return timestamp_; }
    NSWindow* window() const { return window_; }
    NSInteger clickCount() const { return clickCount_; }
    // 0 left, 1 right, 2 the others.
    NSInteger buttonNumber() const;
    CGFloat deltaX() const { return 0; }
    CGFloat deltaY() const { return deltaY_; }
    CFStringRef characters() const { return characters_; }
    CFStringRef charactersIgnoringModifiers() const { return charactersIgnoringModifiers_; }
    bool isARepeat() const { return repeat_; }
    unsigned short keyCode() const { return keyCode_; }
    NSTrackingRectTag trackingNumber() const { return trackingNumber_; }
    void* userData() const { return userData_; }

private:
    NSEvent(NSEventType type, NSPoint location, NSUInteger flags, CFTimeInterval timestamp, NSWindow* window);
    ~NSEvent() override;

    NSEventType type_;
    NSPoint location_;
    NSUInteger flags_;
    CFTimeInterval timestamp_;
    NSWindow* window_;  // retained
    NSInteger clickCount_ = 0;
    CGFloat deltaY_ = 0;
    CFStringRef characters_ = nullptr;  // retained
    CFStringRef charactersIgnoringModifiers_ = nullptr;
    bool repeat_ = false;
    unsigned short keyCode_ = 0;
    NSTrackingRectTag trackingNumber_ = 0;
    void* userData_ = nullptr;
};
