#pragma once
// NSApplication: the one application object of a program, on its main thread.
// Kept from the platform: sharedApplication answers the same object each time (one per program,
// here per machine) and makes the calling thread the main thread when no thread is yet; run turns
// the main run loop in the default mode until stop is called (from a call the loop runs), and
// isRunning tells whether it does; the main thread's run loop delivers the performs of other
// threads (NSRunLoop.h) from the first use of the application on.
// Not kept: events, menus, windows lists, activation, termination and the delegate (they come with
// the event and window stand-ins).
#include "host/mac/types.h"

#include "host/mac/NSRunLoop.h"

class NSApplication : public NSObject {
public:
    static NSApplication* sharedApplication();
    void run();
    void stop();
    bool isRunning() const { return running_; }

private:
    NSApplication() = default;
    ~NSApplication() override = default;
    friend struct SharedApplication;

    bool running_ = false;
    bool stopRequested_ = false;
};
