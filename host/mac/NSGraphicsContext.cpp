/*
 * Keeps the calling thread's current drawing context in a thread-local slot that holds one
 * reference, and passes saves, restores and colour settings on to that context's CoreGraphics
 * context. The class-level save and restore do nothing while the thread has no current context,
 * and so do NSColor's setFill and setStroke.
 */
#include "host/mac/NSGraphicsContext.h"

#include "host/mac/NSColor.h"

namespace {

// Released when the thread ends, like the platform's per-thread context.
struct CurrentGraphicsContext {
    NSGraphicsContext* context = nullptr;
    ~CurrentGraphicsContext() {
        if (context) context->release();
    }
};
thread_local CurrentGraphicsContext currentGraphicsContext;

}  // namespace

// The context takes its own reference to the port and releases it in the destructor, so the port
// outlives the caller's hold on it.
NSGraphicsContext::NSGraphicsContext(CGContextRef port, bool flipped) : port_(CGContextRetain(port)), flipped_(flipped) {}

NSGraphicsContext::~NSGraphicsContext() { CGContextRelease(port_); }

NSGraphicsContext* NSGraphicsContext::graphicsContextWithGraphicsPort(CGContextRef port, bool flipped) {
    if (!port) return nullptr;
    return static_cast<NSGraphicsContext*>((new NSGraphicsContext(port, flipped))->autorelease());
}

NSGraphicsContext* NSGraphicsContext::currentContext() { return currentGraphicsContext.context; }

void NSGraphicsContext::setCurrentContext(NSGraphicsContext* context) {
    // Retain comes before release so that setting the current context again as itself cannot free
    // it between the two calls.
    if (context) context->retain();
    if (currentGraphicsContext.context) currentGraphicsContext.context->release();
    currentGraphicsContext.context = context;
}

void NSGraphicsContext::saveGraphicsState() {
    if (NSGraphicsContext* context = currentContext()) CGContextSaveGState(context->port_);
}

void NSGraphicsContext::restoreGraphicsState() {
    if (NSGraphicsContext* context = currentContext()) CGContextRestoreGState(context->port_);
}

void NSColor::setFill() const {
    if (NSGraphicsContext* context = NSGraphicsContext::currentContext())
        CGContextSetRGBFillColor(context->graphicsPort(), red_, green_, blue_, alpha_);
}

void NSColor::setStroke() const {
    if (NSGraphicsContext* context = NSGraphicsContext::currentContext())
        CGContextSetRGBStrokeColor(context->graphicsPort(), red_, green_, blue_, alpha_);
}

void NSColor::set() const {
    setFill();
    setStroke();
}
