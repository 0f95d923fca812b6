// The Mac half of Sxi::Semaphore: a Multiprocessing Services semaphore.
#include "sxi/core/Semaphore.h"

#include "host/mac/Multiprocessing.h"

namespace Sxi {

struct Semaphore::Record {
    MPSemaphoreID id;
};

// The counts are clamped first: a maximum of zero or less becomes 1, and the initial count is held
// within 0 to the maximum, so (5, 0) gives maximum 1 starting at 1. When creation fails no Record
// is made.
Semaphore::Semaphore(int initialCount, int maximumCount) {
    if (maximumCount <= 0) maximumCount = 1;
    if (initialCount > maximumCount) initialCount = maximumCount;
    if (initialCount < 0) initialCount = 0;
    MPSemaphoreID id = nullptr;
    if (MPCreateSemaphore(static_cast<MPSemaphoreCount>(maximumCount), static_cast<MPSemaphoreCount>(initialCount),
                          &id) == noErr)
        record_ = new Record{id};
}

Semaphore::~Semaphore() {
    if (!record_) return;
    MPDeleteSemaphore(record_->id);
    delete record_;
}

bool Semaphore::Release(int count) {
    bool all = true;
    // Each signal is attempted even after one fails, while all stays false from the first failure;
    // a count of zero or less gives true.
    for (int i = 0; i < count; ++i) all = record_ && MPSignalSemaphore(record_->id) == noErr && all;
    return all;
}

bool Semaphore::Wait(int count) {
    bool all = true;
    // Waits for one unit at a time with no timeout, so Wait(3) returns only after three units are
    // taken.
    for (int i = 0; i < count; ++i) all = record_ && MPWaitOnSemaphore(record_->id, kDurationForever) == noErr && all;
    return all;
}

}  // namespace Sxi
