/*
 * Makes autoreleased events of three shapes through one shared constructor, and answers the
 * pointer position and the button of a mouse event. Each factory fills only the fields its kind
 * uses and leaves the rest at their defaults. The constructor retains the window, and the
 * destructor releases it along with the two character strings, which only keyEventWithType
 * retains. mouseLocation reads the machine's cursor and display settings and converts them through
 * ScreenPointFromDisplay.
 */
#include "host/mac/NSEvent.h"

#include "host/mac/NSWindow.h"
#include "host/mac/ScreenCoordinates.h"
#include "host/mac/world.h"
#include "host/sim/InputStream.h"

NSEvent::NSEvent(NSEventType type, NSPoint location, NSUInteger flags, CFTimeInterval timestamp, NSWindow* window)
    : type_(type), location_(location), flags_(flags), timestamp_(timestamp), window_(window) {
    // A null window is allowed; the destructor checks again before releasing.
    if (window_) window_->retain();
}

NSEvent::~NSEvent() {
    if (window_) window_->release();
    if (characters_) characters_->release();
    if (charactersIgnoringModifiers_) charactersIgnoringModifiers_->release();
}

NSEvent* NSEvent::mouseEventWithType(NSEventType type, NSPoint location, NSUInteger flags, CFTimeInterval timestamp,
                                     NSWindow* window, NSInteger clickCount, CGFloat deltaY) {
    auto* event = new NSEvent(type, location, flags, timestamp, window);
    event->clickCount_ = clickCount;
    event->deltaY_ = deltaY;
    return static_cast<NSEvent*>(event->autorelease());
}

NSEvent* NSEvent::keyEventWithType(NSEventType type, NSPoint location, NSUInteger flags, CFTimeInterval timestamp,
                                   NSWindow* window, CFStringRef characters, CFStringRef charactersIgnoringModifiers,
                                   bool isARepeat, unsigned short keyCode) {
    auto* event = new NSEvent(type, location, flags, timestamp, window);
    // Each string is retained before it is stored, so the event's hold outlasts the caller's; a
    // null string stays null.
    if (characters) characters->retain();
    if (charactersIgnoringModifiers) charactersIgnoringModifiers->retain();
    event->characters_ = characters;
    event->charactersIgnoringModifiers_ = charactersIgnoringModifiers;
    event->repeat_ = isARepeat;
    event->keyCode_ = keyCode;
    return static_cast<NSEvent*>(event->autorelease());
}

NSEvent* NSEvent::enterExitEventWithType(NSEventType type, NSPoint location, NSUInteger flags, CFTimeInterval timestamp,
                                         NSWindow* window, NSTrackingRectTag trackingNumber, void* userData) {
    auto* event = new NSEvent(type, location, flags, timestamp, window);
    event->trackingNumber_ = trackingNumber;
    event->userData_ = userData;
    return static_cast<NSEvent*>(event->autorelease());
}

NSPoint NSEvent::mouseLocation() {
    sim::Machine& machine = hostmac::CurrentMachine();
    // The cursor comes in display terms; the display settings decide the conversion to screen
    // coordinates below.
    sim::CursorPoint at = machine.State<sim::InputStream>().Cursor();
    sim::DisplaySettings display = machine.State<sim::Display>().Settings();
    return hostmac::ScreenPointFromDisplay(display, at.x, at.y);
}

NSInteger NSEvent::buttonNumber() const {
    switch (type_) {
    case NSLeftMouseDown:
    case NSLeftMouseUp:
    case NSLeftMouseDragged: return 0;
    case NSRightMouseDown:
    case NSRightMouseUp:
    case NSRightMouseDragged: return 1;
    // Every other type, including key, wheel and tracking events, answers 2.
    default: return 2;
    }
}
