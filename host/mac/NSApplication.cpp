#include "host/mac/NSApplication.h"

#include "host/mac/NSEvent.h"
#include "host/mac/NSThread.h"
#include "host/mac/NSWindow.h"
#include "host/mac/WindowServer.h"
#include "host/mac/world.h"

// The application of one machine, released with it.
struct SharedApplication {
    NSApplication* application = new NSApplication;
    ~SharedApplication() { application->release(); }
};

NSApplication* NSApplication::sharedApplication() {
    NSApplication* application = hostmac::CurrentMachine().State<SharedApplication>().application;
    if (NSThread::isMainThread()) {
        hostmac::AttachRunLoopPerforms();
        hostmac::AttachInputRouting();
    }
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

NSWindow* NSApplication::keyWindow() const { return hostmac::KeyWindow(); }
NSWindow* NSApplication::mainWindow() const { return hostmac::MainWindow(); }
std::vector<NSWindow*> NSApplication::windows() const { return hostmac::OrderedWindows(); }

void NSApplication::sendEvent(NSEvent* event) {
    if (event && event->window()) event->window()->sendEvent(event);
}
