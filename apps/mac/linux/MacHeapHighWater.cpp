#include "apps/mac/linux/MacHeapHighWater.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Defined by the sanitizers' runtimes only; weak, so that a build without one links.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace setupmac {
namespace {

// The allocator's bytes in use now: the sanitizer's allocator when one runs, else malloc's.
size_t BytesInUse() {
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

bool MacHeapHighWaterRequested() {
    const char* text = std::getenv("SETUPMAC_PEAK_HEAP");
    return text && std::strcmp(text, "1") == 0;
}

MacHeapHighWater::~MacHeapHighWater() { End(); }

void MacHeapHighWater::Begin() {
    if (observer_) return;
    CFRunLoopObserverContext context{0, this, nullptr, nullptr, nullptr};
    CFRunLoopObserverRef made = CFRunLoopObserverCreate(
        kCFAllocatorDefault, kCFRunLoopBeforeWaiting | kCFRunLoopExit, true, 0,
        [](CFRunLoopObserverRef, CFRunLoopActivity, void* info) { static_cast<MacHeapHighWater*>(info)->Sample(); }, &context);
    if (!made) return;
    CFRunLoopAddObserver(CFRunLoopGetCurrent(), made, kCFRunLoopCommonModes);
    observer_ = made;
    Sample();
}

void MacHeapHighWater::End() {
    if (!observer_) return;
    CFRunLoopObserverInvalidate(observer_);
    CFRelease(observer_);
    observer_ = nullptr;
}

void MacHeapHighWater::Sample() { highest_ = std::max(highest_, BytesInUse()); }

}  // namespace setupmac
