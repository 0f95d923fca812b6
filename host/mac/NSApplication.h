#pragma once
// NSApplication: the one application object of a program, on its main thread.
// Kept from the platform: sharedApplication answers the same object each time (one per program,
// here per machine) and makes the calling thread the main thread when no thread is yet; run turns
// the main run loop in the default mode until stop is called (from a call the loop runs), and
// isRunning tells whether it does; the main thread's run loop delivers the performs of other
// threads (NSRunLoop.h) and the machine's input as events (WindowServer.h) from the first use of
// the application on; keyWindow and mainWindow answer the key and main windows, windows the
// visible ones front first; sendEvent hands an event to its window; beginSheet shows a sheet at the
// top centre of a window's content and attaches it to that window (attachedSheet), endSheet hides
// and detaches it.
// Not kept: sheet modality and animation, menus, activation, termination, the delegate, nextEventMatchingMask.
#include "host/mac/types.h"

#include "host/mac/NSRunLoop.h"

#include <vector>

class NSEvent;
class NSWindow;

class NSApplication : public NSObject {
public:
    static NSApplication* sharedApplication();
    void run();
    void stop();
    bool isRunning() const { return running_; }
    NSWindow* keyWindow() const;
    NSWindow* mainWindow() const;
    std::vector<NSWindow*> windows() const;
    void sendEvent(NSEvent* event);
    void beginSheet(NSWindow* sheet, NSWindow* window);
    void endSheet(NSWindow* sheet);

private:
    NSApplication() = default;
    ~NSApplication() override = default;
    friend struct SharedApplication;

    bool running_ = false;
    bool stopRequested_ = false;
};
