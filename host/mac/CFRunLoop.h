#pragma once
// CFRunLoop: each thread's run loop with its sources (version 0) and timers, on the machine's
// clock.
// Kept from the platform: CFRunLoopGetCurrent makes the calling thread's run loop on first use (it
// goes with the thread); CFRunLoopRunInMode answers kCFRunLoopRunFinished when the mode has no
// source and no timer, kCFRunLoopRunStopped after CFRunLoopStop (also one made before the run),
// kCFRunLoopRunTimedOut when the time passes (a time of 0 or less makes one pass over what is
// pending), and with returnAfterSourceHandled kCFRunLoopRunHandledSource after the first source
// performed (a timer is no source: timers fire while the run goes on, each pass firing the timers
// due and then performing the signalled sources); a signalled source is performed once, in the order
// of the sources' order numbers, and a sleeping run loop notices a signal only when woken
// (CFRunLoopWakeUp); timers fire on the machine's clock once their fire date has come (a repeating
// timer moves on by whole intervals, a one-shot timer is invalidated); adding a source calls its
// schedule function, removing or invalidating it its cancel function; the run loop retains what is
// added to it.
// Observers: the activities kCFRunLoopBeforeWaiting, once each time the run loop is about to
// sleep (never in a pass of a time of 0 or less, nor while something is due), and kCFRunLoopExit,
// as each run returns (a run on a loop with nothing to serve too), reported to the valid observers
// of the loop in their order; a non-repeating observer is invalidated after its call; what an
// observer makes due (a timer, a signalled source, a perform) wakes the loop at once.
// The stand-in's own rule: a source left signalled when a run returned after another goes first in
// the next pass, so that one signalled at every pass (a redraw that asks for the next) cannot keep
// the others, the input among them, waiting for ever.
// Autorelease pools: a run loop makes none of its own, so what a callout autoreleases goes to the
// thread's innermost pool (a secondary thread that runs its loop wraps the runs in its own pools).
// On the main thread the application kit wraps each pass in a pool (on the platform with observers
// of the run loop; here hostmac::WrapPassesInPool, which NSApplication calls): every run of that
// loop, nested ones included, makes a pool as it begins, drains it and makes another after each
// pass that fired a timer or performed a source, and drains it as it returns. An exception out of a
// callout leaves the run's pool to the outer pool's drain, as a pool block does.
// Not kept: version 1 (port) sources, the observers' other activities (entry, timers, sources,
// after waiting), modes other than the default one (kCFRunLoopCommonModes stands for it),
// the main thread's run loop from other threads.
// Failure switch: "CFRunLoopObserverCreate" makes CFRunLoopObserverCreate answer NULL.
#include "host/mac/types.h"

#include "host/mac/CFDate.h"
#include "host/mac/CFString.h"

class CFRunLoop;
class CFRunLoopSource;
class CFRunLoopTimer;
class CFRunLoopObserver;
using CFRunLoopRef = CFRunLoop*;
using CFRunLoopSourceRef = CFRunLoopSource*;
using CFRunLoopTimerRef = CFRunLoopTimer*;
using CFRunLoopObserverRef = CFRunLoopObserver*;

extern const CFStringRef kCFRunLoopDefaultMode;
extern const CFStringRef kCFRunLoopCommonModes;

enum : SInt32 {
    kCFRunLoopRunFinished = 1,
    kCFRunLoopRunStopped = 2,
    kCFRunLoopRunTimedOut = 3,
    kCFRunLoopRunHandledSource = 4,
};

struct CFRunLoopSourceContext {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
    Boolean (*equal)(const void* a, const void* b);
    CFHashCode (*hash)(const void* info);
    void (*schedule)(void* info, CFRunLoopRef runLoop, CFStringRef mode);
    void (*cancel)(void* info, CFRunLoopRef runLoop, CFStringRef mode);
    void (*perform)(void* info);
};

struct CFRunLoopTimerContext {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
};

using CFRunLoopTimerCallBack = void (*)(CFRunLoopTimerRef timer, void* info);

using CFRunLoopActivity = CFOptionFlags;
enum : CFOptionFlags { kCFRunLoopBeforeWaiting = 1u << 5, kCFRunLoopExit = 1u << 7 };

struct CFRunLoopObserverContext {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
};

using CFRunLoopObserverCallBack = void (*)(CFRunLoopObserverRef observer, CFRunLoopActivity activity, void* info);

CFRunLoopRef CFRunLoopGetCurrent();
SInt32 CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
void CFRunLoopRun();
void CFRunLoopStop(CFRunLoopRef runLoop);
void CFRunLoopWakeUp(CFRunLoopRef runLoop);
void CFRunLoopAddSource(CFRunLoopRef runLoop, CFRunLoopSourceRef source, CFStringRef mode);
void CFRunLoopRemoveSource(CFRunLoopRef runLoop, CFRunLoopSourceRef source, CFStringRef mode);
Boolean CFRunLoopContainsSource(CFRunLoopRef runLoop, CFRunLoopSourceRef source, CFStringRef mode);
void CFRunLoopAddTimer(CFRunLoopRef runLoop, CFRunLoopTimerRef timer, CFStringRef mode);
void CFRunLoopRemoveTimer(CFRunLoopRef runLoop, CFRunLoopTimerRef timer, CFStringRef mode);
CFTypeID CFRunLoopGetTypeID();

CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef allocator, CFIndex order, CFRunLoopSourceContext* context);
void CFRunLoopSourceSignal(CFRunLoopSourceRef source);
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);
CFTypeID CFRunLoopSourceGetTypeID();

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);
CFTypeID CFRunLoopTimerGetTypeID();

CFRunLoopObserverRef CFRunLoopObserverCreate(CFAllocatorRef allocator, CFOptionFlags activities, Boolean repeats, CFIndex order,
                                             CFRunLoopObserverCallBack callout, CFRunLoopObserverContext* context);
void CFRunLoopAddObserver(CFRunLoopRef runLoop, CFRunLoopObserverRef observer, CFStringRef mode);
void CFRunLoopRemoveObserver(CFRunLoopRef runLoop, CFRunLoopObserverRef observer, CFStringRef mode);
void CFRunLoopObserverInvalidate(CFRunLoopObserverRef observer);
Boolean CFRunLoopObserverIsValid(CFRunLoopObserverRef observer);

namespace hostmac {
// What the application kit's run-loop observers do: each pass of `loop` (the main thread's) runs in
// an autorelease pool of its own, for the running machine (a later machine on the same thread
// starts without).
void WrapPassesInPool(CFRunLoopRef loop);
}  // namespace hostmac
