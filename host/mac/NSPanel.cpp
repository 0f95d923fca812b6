/*
 * Makes panels, which are windows that stay alive when closed, and answers nil when a failure is
 * injected for NSWindow.
 */
#include "host/mac/NSPanel.h"

#include "host/mac/world.h"

NSPanel* NSPanel::initWithContentRect(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, bool defer) {
    if (hostmac::Injected("NSWindow")) return nullptr;
    return new NSPanel(contentRect, styleMask, backing, defer);
}

NSPanel::NSPanel(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, bool defer)
    : NSWindow(contentRect, styleMask, backing, defer) {
    setReleasedWhenClosed(false);
}
