#include "host/mac/NSApplication.h"

#include "host/mac/NSThread.h"
#include "host/mac/world.h"

// The application of one machine, released with it.
struct SharedApplication {
    NSApplication* application = new NSApplication;
    ~SharedApplication() { application->release(); }
};

NSApplication* NSApplication::sharedApplication() {
    NSApplication* application = hostmac::CurrentMachine().State<SharedApplication>().application;
    if (NSThread::isMainThread()) hostmac::AttachRunLoopPerforms();
    return application;
}

void NSApplication::run() {
    if (!NSThread::isMainThread()) hostmac::Crash("NSApplication run off the main thread");
    running_ = true;
    stopRequested_ = false;
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    while (!stopRequested_) loop->runModeBeforeDate(NSDefaultRunLoopMode, 1e10);
    running_ = false;
}

void NSApplication::stop() { stopRequested_ = true; }
