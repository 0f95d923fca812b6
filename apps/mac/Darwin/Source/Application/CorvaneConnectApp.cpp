/*
 * Forwards Cocoa's launch and quit events to the running MacSetup, and does nothing when no setup
 * is running.
 */
#include "apps/mac/Darwin/Source/Application/CorvaneConnectApp.h"

#include "apps/mac/Darwin/Source/Application/MacSetup.h"

void CorvaneConnectApp::applicationDidFinishLaunching(NSObject*) {
    MacSetup* setup = MacSetup::Running();
    if (!setup) return;
    setup->Initialize();
    setup->Start();
}

NSApplicationTerminateReply CorvaneConnectApp::applicationShouldTerminate(NSObject*) {
    MacSetup* setup = MacSetup::Running();
    if (!setup) return NSTerminateNow;
    // A setup that refuses to close cancels the quit, and the application stays open.
    return setup->HandleSetupClose() ? NSTerminateNow : NSTerminateCancel;
}

void CorvaneConnectApp::applicationWillTerminate(NSObject*) {
    MacSetup* setup = MacSetup::Running();
    if (!setup) return;
    setup->SetBooleanProperty("BackButtonEnabled", false);
    setup->SetBooleanProperty("NextButtonEnabled", false);
    setup->SetBooleanProperty("CancelButtonEnabled", false);
    delete setup;
}
