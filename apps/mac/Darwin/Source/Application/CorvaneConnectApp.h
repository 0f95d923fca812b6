#pragma once
// The application's delegate: starts the wizard once Cocoa has finished launching and turns every
// request to quit into the engine's close handling; the last window closed ends the program.
#include "host/mac/NSApplication.h"

class CorvaneConnectApp : public NSObject, public NSApplicationDelegate {
public:
    // One reference, the caller's.
    static CorvaneConnectApp* Make() { return new CorvaneConnectApp; }

    // MacSetup::Initialize, then the engine's Start.
    void applicationDidFinishLaunching(NSObject* notification) override;
    // The engine's close handling: now when it accepts, cancel otherwise.
    NSApplicationTerminateReply applicationShouldTerminate(NSObject* sender) override;
    // The navigation buttons off, then the application object goes.
    void applicationWillTerminate(NSObject* notification) override;
    bool applicationShouldTerminateAfterLastWindowClosed(NSObject*) override { return true; }

protected:
    CorvaneConnectApp() = default;
    ~CorvaneConnectApp() override = default;
};
