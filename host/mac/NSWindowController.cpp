/*
 * Holds one retained window and acts as its next responder, and changes both ties together
 * whenever the window is set or cleared.
 */
#include "host/mac/NSWindowController.h"

#include "host/mac/NSWindow.h"

NSWindowController::NSWindowController(NSWindow* window) { setWindow(window); }

NSWindowController::~NSWindowController() { setWindow(nullptr); }

void NSWindowController::setWindow(NSWindow* window) {
    if (window == window_) return;
    if (window) window->retain();
    if (window_) {
        // Only clears the responder link if nothing else has taken it over.
        if (window_->nextResponder() == this) window_->setNextResponder(nullptr);
        window_->release();
    }
    window_ = window;
    if (window_) window_->setNextResponder(this);
}

void NSWindowController::showWindow(NSObject*) {
    if (window_) window_->makeKeyAndOrderFront();
}

void NSWindowController::close() {
    if (window_) window_->close();
}
