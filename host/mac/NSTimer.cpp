#include "host/mac/NSTimer.h"

#include "host/mac/NSRunLoop.h"

NSTimer* NSTimer::scheduledTimerWithTimeInterval(CFTimeInterval seconds, bool repeats, Block block) {
    if (seconds <= 0) seconds = 0.0001;
    auto* made = new NSTimer(seconds, repeats, std::move(block));
    // While scheduled the timer keeps itself (the platform's run loop retains it): its one
    // reference from new is that hold; the caller gets an autoreleased one.
    made->retain();
    made->held_ = true;
    CFRunLoopTimerContext context{0, made, nullptr, nullptr, nullptr};
    made->timer_ = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + seconds, repeats ? seconds : 0, 0,
                                        0, &Fire, &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), made->timer_, kCFRunLoopCommonModes);
    return static_cast<NSTimer*>(made->autorelease());
}

NSTimer::~NSTimer() {
    if (timer_) CFRelease(timer_);
}

void NSTimer::Fire(CFRunLoopTimerRef, void* info) {
    auto* timer = static_cast<NSTimer*>(info);
    timer->retain();
    if (timer->block_) hostmac::RunCallout([timer] { timer->block_(timer); });
    if (!timer->repeats_) timer->invalidate();
    timer->release();
}

void NSTimer::invalidate() {
    if (!held_) return;
    held_ = false;
    // A one-shot timer's run-loop timer may have ended already.
    if (timer_ && CFRunLoopTimerIsValid(timer_)) CFRunLoopTimerInvalidate(timer_);
    release();  // the hold of the schedule
}

bool NSTimer::isValid() const { return held_; }
