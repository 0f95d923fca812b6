#pragma once
// Quartz event services: synthetic input events posted into the system's event stream.
// Kept from the platform: an event source of a state (the combined session state); CGEventCreate
// with no source answers an event at the pointer's current location (CGEventGetLocation, y down
// from the top-left of the primary display); CGEventCreateMouseEvent makes a mouse event of a type
// at a point; CGEventPost at the HID tap moves the pointer to a mouse-moved event's location (the
// machine's input stream gets the move, so the windows see it as the user's).
// The stand-in records every posted event on the machine (hostmac::PostedEvents).
// Not kept: keyboard events, taps, event fields and flags.
// Failure switch: "CGEventSourceCreate" answers NULL.
#include "host/mac/types.h"

#include <vector>

#include "host/mac/CFBase.h"
#include "host/mac/NSGeometry.h"

class CGEventSource;
class CGEvent;
using CGEventSourceRef = CGEventSource*;
using CGEventRef = CGEvent*;
using CGPoint = NSPoint;

enum CGEventSourceStateID : int32_t {
    kCGEventSourceStatePrivate = -1,
    kCGEventSourceStateCombinedSessionState = 0,
    kCGEventSourceStateHIDSystemState = 1,
};
enum CGEventType : uint32_t {
    kCGEventNull = 0,
    kCGEventLeftMouseDown = 1,
    kCGEventLeftMouseUp = 2,
    kCGEventMouseMoved = 5,
};
enum CGMouseButton : uint32_t { kCGMouseButtonLeft = 0, kCGMouseButtonRight = 1, kCGMouseButtonCenter = 2 };
enum CGEventTapLocation : uint32_t { kCGHIDEventTap = 0, kCGSessionEventTap = 1, kCGAnnotatedSessionEventTap = 2 };

// The Create rule: one reference each, released with CFRelease.
CGEventSourceRef CGEventSourceCreate(CGEventSourceStateID state);
CGEventRef CGEventCreate(CGEventSourceRef source);
CGEventRef CGEventCreateMouseEvent(CGEventSourceRef source, CGEventType type, CGPoint location, CGMouseButton button);
CGPoint CGEventGetLocation(CGEventRef event);
CGEventType CGEventGetType(CGEventRef event);
void CGEventPost(CGEventTapLocation tap, CGEventRef event);

namespace hostmac {

struct PostedEvent {
    CGEventTapLocation tap;
    CGEventType type;
    CGPoint location;
    int32_t sourceState;  // the source's state, or -2 without a source
};
// The events posted on the current machine, in order.
std::vector<PostedEvent> PostedEvents();

}  // namespace hostmac
