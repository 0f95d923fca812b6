#include "sxi/win/system/Semaphore.h"

#include "host/win/handles.h"
#include "host/win/sync.h"

namespace Sxi {

Semaphore::Semaphore(int initialCount, int maximumCount) {
    if (maximumCount <= 0) maximumCount = 1;
    if (initialCount > maximumCount) initialCount = maximumCount;
    if (initialCount < 0) initialCount = 0;
    handle_ = CreateSemaphoreW(nullptr, initialCount, maximumCount, nullptr);
}

Semaphore::~Semaphore() {
    if (handle_) CloseHandle(handle_);
}

bool Semaphore::Release(int count) {
    bool all = true;
    for (int i = 0; i < count; ++i) all = ReleaseSemaphore(handle_, 1, nullptr) && all;
    return all;
}

bool Semaphore::Wait(int count) {
    bool all = true;
    for (int i = 0; i < count; ++i) all = WaitForSingleObject(handle_, INFINITE) == WAIT_OBJECT_0 && all;
    return all;
}

}  // namespace Sxi
