#pragma once
// NSPanel: an auxiliary window (inspectors, sheets, prompts).
// Kept from the platform: a panel is a window that may float above the normal level
// (setFloatingPanel: the floating level, and back to the normal one), that may become key only when
// a view needs the keys (becomesKeyOnlyIfNeeded), and that is not released when closed; whether it
// works while another window runs modally is its own (worksWhenModal).
// Not kept: hiding on deactivation, utility and HUD styles.
#include "host/mac/types.h"

#include "host/mac/NSWindow.h"

class NSPanel : public NSWindow {
public:
    // [[NSPanel alloc] initWithContentRect:styleMask:backing:defer:]: one reference, the caller's;
    // nil when the "NSWindow" switch is armed. Subclasses are made with new.
    static NSPanel* initWithContentRect(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, bool defer);
    NSPanel(NSRect contentRect, NSUInteger styleMask, NSBackingStoreType backing, bool defer);

    bool isFloatingPanel() const { return level() == NSFloatingWindowLevel; }
    void setFloatingPanel(bool floating) { setLevel(floating ? NSFloatingWindowLevel : NSNormalWindowLevel); }
    bool becomesKeyOnlyIfNeeded() const { return keyOnlyIfNeeded_; }
    void setBecomesKeyOnlyIfNeeded(bool flag) { keyOnlyIfNeeded_ = flag; }
    bool worksWhenModal() const { return worksWhenModal_; }
    void setWorksWhenModal(bool flag) { worksWhenModal_ = flag; }

private:
    bool keyOnlyIfNeeded_ = false;
    bool worksWhenModal_ = false;
};
