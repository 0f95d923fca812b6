#pragma once
// NSGraphicsContext: the drawing destination of the calling thread, over a CoreGraphics context.
// Kept from the platform: each thread has a current context (nil at first); views draw with their
// window's context made current, its CTM set to the view's coordinates (flipped views included)
// and its clip to the part being drawn; saveGraphicsState and restoreGraphicsState save and
// restore the current context's graphics state; the antialiasing switch is part of that state.
// Not kept: printing and PDF contexts, compositing operations, image interpolation, focus stacks
// other than the current context.
#include "host/mac/types.h"

#include "host/mac/CGContext.h"

class NSGraphicsContext : public NSObject {
public:
    // A context over a CoreGraphics context (retained); autoreleased.
    static NSGraphicsContext* graphicsContextWithGraphicsPort(CGContextRef port, bool flipped);
    static NSGraphicsContext* currentContext();
    // Retains the new context and releases the former one of the thread.
    static void setCurrentContext(NSGraphicsContext* context);
    static void saveGraphicsState();
    static void restoreGraphicsState();

    CGContextRef graphicsPort() const { return port_; }
    bool isFlipped() const { return flipped_; }
    void setShouldAntialias(bool antialias) { CGContextSetShouldAntialias(port_, antialias); }
    void flushGraphics() {}

    // One reference, the caller's.
    NSGraphicsContext(CGContextRef port, bool flipped);

protected:
    ~NSGraphicsContext() override;

private:
    CGContextRef port_;
    bool flipped_;
};
