// Modal sessions and sheets: a nested run loop in the modal panel mode for one window, and windows
// attached to others as their sheets.
#include "host/mac/NSApplication.h"

#include <algorithm>

#include "host/mac/NSWindow.h"
#include "host/mac/world.h"

namespace {

// Presses and keys refused on one machine.
struct RefusedInput {
    int count = 0;
};

}  // namespace

NSInteger NSApplication::runModalForWindow(NSWindow* window) {
    if (!window) return NSRunAbortedResponse;
    window->retain();
    modal_.push_back(ModalSession{window});
    size_t depth = modal_.size();
    if (!window->isVisible()) window->orderFront();
    window->makeKeyWindow();
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    {
        hostmac::ScopedRunLoopMode session(NSModalPanelRunLoopMode);
        while (!modal_[depth - 1].stopped) loop->runModeBeforeDate(NSModalPanelRunLoopMode, 1e10);
    }
    NSInteger code = modal_[depth - 1].code;
    modal_.erase(modal_.begin() + static_cast<std::ptrdiff_t>(depth - 1));
    window->release();
    return code;
}

void NSApplication::stopModalWithCode(NSInteger code) {
    // The innermost session still running ends; its loop notices on its next turn.
    for (auto it = modal_.rbegin(); it != modal_.rend(); ++it) {
        if (it->stopped) continue;
        it->stopped = true;
        it->code = code;
        // A timer's firing does not end a run: stop it, so the session's loop looks at once.
        CFRunLoopStop(CFRunLoopGetCurrent());
        return;
    }
}

void NSApplication::stopModal() { stopModalWithCode(NSRunStoppedResponse); }
void NSApplication::abortModal() { stopModalWithCode(NSRunAbortedResponse); }

namespace hostmac {

bool AcceptsInput(NSWindow* window) {
    if (!window) return true;
    // A window with a sheet takes nothing until the sheet ends.
    if (NSWindow* sheet = window->attachedSheet(); sheet && sheet->isVisible()) return false;
    NSWindow* modal = NSApplication::sharedApplication()->modalWindow();
    return !modal || modal == window;
}

void NoteRefusedEvent() { ++CurrentMachine().State<RefusedInput>().count; }
int RefusedEvents() { return CurrentMachine().State<RefusedInput>().count; }

}  // namespace hostmac
