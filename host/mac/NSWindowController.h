#pragma once
// NSWindowController: the controller of one window. Kept from the platform: the controller holds
// its window (retained) and is the window's next responder, so the events the window's responders
// pass on (mouse moves among them) reach it; showWindow makes the window key and brings it to the
// front; close closes it.
// Not kept: nib loading, documents, window frame autosaving, cascading.
#include "host/mac/NSResponder.h"

class NSWindow;

class NSWindowController : public NSResponder {
public:
    // [[NSWindowController alloc] initWithWindow:]: one reference, the caller's.
    explicit NSWindowController(NSWindow* window);
    NSWindow* window() const { return window_; }
    void setWindow(NSWindow* window);
    void showWindow(NSObject* sender);
    void close();

protected:
    ~NSWindowController() override;

private:
    NSWindow* window_ = nullptr;  // retained
};
