// NSTimer on the run loop and the machine's clock.
#include <gtest/gtest.h>

#include "host/mac/NSTimer.h"

#include <vector>
#include "tests/host/mac/MacTest.h"

namespace {

using MacTimer = mactest::MacTest;

TEST_F(MacTimer, RepeatingTimersFireEachIntervalUntilInvalidatedAndOneShotsOnce) {
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);  // the thread's run loop lives on
    long before = hostmac::LiveObjects();
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    int repeats = 0, once = 0;
    NSTimer* repeating = NSTimer::scheduledTimerWithTimeInterval(0.25, true, [&](NSTimer* timer) {
        if (++repeats == 3) timer->invalidate();
    });
    NSTimer::scheduledTimerWithTimeInterval(0.1, false, [&](NSTimer*) { ++once; });
    EXPECT_TRUE(repeating->isValid());
    EXPECT_EQ(repeating->timeInterval(), 0.25);
    // One pass over what is due after each step of the clock.
    std::vector<int> seen;
    for (int step = 0; step < 8; ++step) {
        machine->clock().Advance(125);
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
        seen.push_back(repeats * 10 + once);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 11, 11, 21, 21, 31, 31, 31}))
        << "the one-shot once at 0.1 s; the repeating one at 0.25, 0.5 and 0.75 s, then invalidated";
    EXPECT_FALSE(repeating->isValid());
    pool->drain();
    EXPECT_EQ(hostmac::LiveObjects(), before) << "an invalidated timer is released";
}

}  // namespace
