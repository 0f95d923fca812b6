#pragma once
// NSRunLoop: run-loop modes over each thread's CFRunLoop, and the performs that run on a run loop
// (NSObject's performSelectorOnMainThread and performSelector:afterDelay:).
// Kept from the platform: a thread runs its run loop in one mode at a time (runModeBeforeDate,
// nested runs in other modes, the default mode when the CFRunLoop runs on its own); a perform is
// delivered only while its thread runs in one of the perform's modes (kCFRunLoopCommonModes
// standing for the default, modal-panel and event-tracking modes) and waits in any other mode;
// performs are delivered in the order they became due; performSelectorOnMainThread from the main
// thread with waitUntilDone runs the call at once, otherwise the call is queued for the main
// thread's run loop (which is woken) and, with waitUntilDone, the caller waits until it has run;
// performSelectorAfterDelay queues the call on the calling thread's run loop once the delay has
// passed on the machine's clock; cancelPreviousPerformRequestsWithTarget drops the calling thread's
// queued and delayed performs of a target; the target (and so what the call works on) is retained
// until the perform has run or was cancelled.
// Not kept: other custom modes than the three named ones, run-loop observers, ports; selectors
// (the call is a function).
#include "host/mac/types.h"

#include <functional>
#include <vector>

#include "host/mac/CFRunLoop.h"

extern const CFStringRef NSDefaultRunLoopMode;        // the same mode as kCFRunLoopDefaultMode
extern const CFStringRef NSRunLoopCommonModes;        // the same as kCFRunLoopCommonModes
extern const CFStringRef NSModalPanelRunLoopMode;
extern const CFStringRef NSEventTrackingRunLoopMode;

class NSRunLoop : public NSObject {
public:
    using Modes = std::vector<CFStringRef>;

    static NSRunLoop* currentRunLoop();
    // Runs the thread's run loop in `mode` until a source was handled or `seconds` passed on the
    // machine's clock (timers fire meanwhile and do not end the run); a time of 0 or less makes one
    // pass over everything due. False when the run loop had nothing to wait for.
    bool runModeBeforeDate(CFStringRef mode, CFTimeInterval seconds);
    // The mode of the calling thread's innermost runModeBeforeDate; the default mode outside one.
    static CFStringRef currentMode();

private:
    NSRunLoop() { MakeConstant(); }
};

void performSelectorOnMainThread(const NSObject* target, std::function<void()> call, bool waitUntilDone,
                                 const NSRunLoop::Modes& modes = {kCFRunLoopCommonModes});
void performSelectorAfterDelay(const NSObject* target, std::function<void()> call, CFTimeInterval delay,
                               const NSRunLoop::Modes& modes = {kCFRunLoopDefaultMode});
void cancelPreviousPerformRequestsWithTarget(const NSObject* target);

namespace hostmac {

// How the stand-in ends the program's process from inside the application (NSApplication's
// terminate): thrown past every frame of the program to its process entry, which ends with
// `status`. Raised inside a run-loop callout of the stand-in (performs, timers, input), it is held
// while CFRunLoop returns (the loop is stopped, and further callouts of the thread do nothing) and
// raised again by the thread's innermost runModeBeforeDate.
struct ProcessExit {
    int status = 0;
};
// Runs a callout of the stand-in as above.
void RunCallout(const std::function<void()>& callout);
// A ProcessExit is held for the calling thread.
bool ExitPending();

// A loop of runs in one mode (a modal session): the thread counts as in that mode between the runs
// too, so that performs of the outer mode wait quietly until the session ends.
class ScopedRunLoopMode {
public:
    explicit ScopedRunLoopMode(CFStringRef mode);
    ~ScopedRunLoopMode();
    ScopedRunLoopMode(const ScopedRunLoopMode&) = delete;
    ScopedRunLoopMode& operator=(const ScopedRunLoopMode&) = delete;
};

// The calling thread's run loop starts delivering its performs (NSApplication and NSRunLoop do this
// on first use); performs posted to a thread before that wait for it.
void AttachRunLoopPerforms();

}  // namespace hostmac
