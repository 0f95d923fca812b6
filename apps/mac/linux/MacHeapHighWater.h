#pragma once
// The most heap the program held at the end of a pass of the main thread's run loop (as a run
// returns, and before it sleeps): the allocator's bytes in use, after the pass's autorelease pool
// was emptied. Unlike the resident peak, it counts only what the program holds, not what the
// allocator keeps for reuse (a sanitizer's allocator never gives freed memory back) or how the
// system counts pages, so two runs on any machine compare by what their passes kept.
// Test only (SETUPMAC_PEAK_HEAP=1): reading the allocator's totals walks its arenas, a cost a run
// that does not compare its heap should not pay at every pass.
#include <cstddef>

#include "host/mac/CFRunLoop.h"

namespace setupmac {

bool MacHeapHighWaterRequested();

class MacHeapHighWater {
public:
    MacHeapHighWater() = default;
    ~MacHeapHighWater();
    MacHeapHighWater(const MacHeapHighWater&) = delete;
    MacHeapHighWater& operator=(const MacHeapHighWater&) = delete;

    // Watches the calling (main) thread's run loop until End.
    void Begin();
    void End();
    size_t HighestKb() const { return highest_ / 1024; }

private:
    void Sample();

    CFRunLoopObserverRef observer_ = nullptr;
    size_t highest_ = 0;
};

}  // namespace setupmac
