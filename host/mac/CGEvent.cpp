/*
 * Gives event sources and events their state and lets posting record them on the current machine.
 * An event copies its source's state, or -2 with no source, and keeps a type and a location.
 * Posting appends a record to a per-machine log under its mutex. For a mouse-moved event it then
 * moves the machine's input-stream cursor to the location, rounded to whole units.
 */
#include "host/mac/CGEvent.h"

#include <cmath>
#include <mutex>

#include "host/mac/world.h"
#include "host/sim/InputStream.h"

class CGEventSource : public NSObject {
public:
    explicit CGEventSource(int32_t state) : state(state) {}
    int32_t state;
};

class CGEvent : public NSObject {
public:
    CGEvent(int32_t sourceState, CGEventType type, CGPoint location) : sourceState(sourceState), type(type), location(location) {}
    int32_t sourceState;
    CGEventType type;
    CGPoint location;
};

namespace {

struct PostedEventLog {
    std::mutex mutex;
    std::vector<hostmac::PostedEvent> events;
};

CGPoint EventPointerNow() {
    sim::CursorPoint at = hostmac::CurrentMachine().State<sim::InputStream>().Cursor();
    return NSMakePoint(at.x, at.y);
}

}  // namespace

CGEventSourceRef CGEventSourceCreate(CGEventSourceStateID state) {
    if (hostmac::Injected("CGEventSourceCreate")) return nullptr;
    return new CGEventSource(state);
}

CGEventRef CGEventCreate(CGEventSourceRef source) {
    // The event takes the input stream's cursor as it is at creation, not at posting.
    return new CGEvent(source ? source->state : -2, kCGEventNull, EventPointerNow());
}

CGEventRef CGEventCreateMouseEvent(CGEventSourceRef source, CGEventType type, CGPoint location, CGMouseButton) {
    return new CGEvent(source ? source->state : -2, type, location);
}

// A null event answers the origin and kCGEventNull.
CGPoint CGEventGetLocation(CGEventRef event) { return event ? event->location : NSMakePoint(0, 0); }
CGEventType CGEventGetType(CGEventRef event) { return event ? event->type : kCGEventNull; }

void CGEventPost(CGEventTapLocation tap, CGEventRef event) {
    if (!event) return;
    {
        PostedEventLog& log = hostmac::CurrentMachine().State<PostedEventLog>();
        std::lock_guard lock(log.mutex);
        log.events.push_back({tap, event->type, event->location, event->sourceState});
    }
    // The log entry is made first. std::lround rounds halves away from zero, so an x of 10.5 moves
    // the cursor to 11.
    if (event->type == kCGEventMouseMoved)
        hostmac::CurrentMachine().State<sim::InputStream>().MoveTo(static_cast<int32_t>(std::lround(event->location.x)),
                                                                   static_cast<int32_t>(std::lround(event->location.y)));
}

std::vector<hostmac::PostedEvent> hostmac::PostedEvents() {
    PostedEventLog& log = CurrentMachine().State<PostedEventLog>();
    std::lock_guard lock(log.mutex);
    return log.events;
}
