// The Windows half of Sxi::Semaphore: an unnamed semaphore object of the system.
#include "sxi/core/Semaphore.h"

#include "host/win/handles.h"
#include "host/win/sync.h"
#include "sxi/win/system/Conversions.h"

namespace Sxi {

struct Semaphore::Record {
    HANDLE handle;
};

HANDLE PlatformAccess::SemaphoreHandle(const Semaphore& semaphore) {
    return semaphore.record_ ? semaphore.record_->handle : nullptr;
}

// Clamping examples: (5, 0) becomes initial 1, max 1; (-2, 3) becomes initial 0, max 3.
Semaphore::Semaphore(int initialCount, int maximumCount) {
    if (maximumCount <= 0) maximumCount = 1;
    if (initialCount > maximumCount) initialCount = maximumCount;
    if (initialCount < 0) initialCount = 0;
    // A failed creation leaves record_ null, so Release and Wait report false for any positive
    // count.
    if (HANDLE handle = CreateSemaphoreW(nullptr, initialCount, maximumCount, nullptr)) record_ = new Record{handle};
}

Semaphore::~Semaphore() {
    if (!record_) return;
    CloseHandle(record_->handle);
    delete record_;
}

bool Semaphore::Release(int count) {
    bool all = true;
    // One unit per call; a failure does not stop the loop, but the result stays false. A count of
    // 0 or less returns true.
    for (int i = 0; i < count; ++i) all = record_ && ReleaseSemaphore(record_->handle, 1, nullptr) && all;
    return all;
}

bool Semaphore::Wait(int count) {
    bool all = true;
    for (int i = 0; i < count; ++i)
        all = record_ && WaitForSingleObject(record_->handle, INFINITE) == WAIT_OBJECT_0 && all;
    return all;
}

}  // namespace Sxi
