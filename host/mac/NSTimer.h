#pragma once
// NSTimer: a timer on the calling thread's run loop (CFRunLoop), on the machine's clock.
// Kept from the platform: scheduledTimerWithTimeInterval (the block form) adds the timer to the
// current run loop in the default modes, first firing after the interval; a repeating timer fires
// every interval until invalidated, a one-shot timer invalidates itself after firing; the run loop
// retains a scheduled timer (the timer answered is autoreleased); invalidate takes it off the run
// loop; an interval of 0 or less is taken as 0.1 ms.
// Not kept: target-action timers, user info, tolerance, timers made without scheduling.
#include "host/mac/types.h"

#include <functional>

#include "host/mac/CFRunLoop.h"

class NSTimer : public NSObject {
public:
    using Block = std::function<void(NSTimer* timer)>;
    static NSTimer* scheduledTimerWithTimeInterval(CFTimeInterval seconds, bool repeats, Block block);
    void invalidate();
    bool isValid() const;
    CFTimeInterval timeInterval() const { return repeats_ ? interval_ : 0; }

private:
    NSTimer(CFTimeInterval interval, bool repeats, Block block)
        : interval_(interval), repeats_(repeats), block_(std::move(block)) {}
    ~NSTimer() override;
    static void Fire(CFRunLoopTimerRef timer, void* info);

    CFTimeInterval interval_;
    bool repeats_;
    Block block_;
    CFRunLoopTimerRef timer_ = nullptr;
    bool held_ = false;  // scheduled and not invalidated: the timer keeps itself
};
