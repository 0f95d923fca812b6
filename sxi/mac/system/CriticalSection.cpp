// The Mac half of Sxi::CriticalSection: the library's recursive Sxi::Mutex with its owner's
// identity (for the lock-order checks).
#include "sxi/core/CriticalSection.h"

#include <atomic>
#include <thread>

#include "sxi/mac/system/Mutex.h"

namespace Sxi {

struct CriticalSection::Record {
    Mutex mutex;
    std::atomic<std::thread::id> owner{};
    int depth = 0;  // written by the owner only
};

CriticalSection::CriticalSection() : record_(new Record) {}

CriticalSection::~CriticalSection() { delete record_; }

void CriticalSection::Enter() {
    record_->mutex.Lock();
    record_->owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++record_->depth;
}

bool CriticalSection::TryEnter() {
    if (!record_->mutex.TryLock()) return false;
    record_->owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++record_->depth;
    return true;
}

void CriticalSection::Leave() {
    if (--record_->depth == 0) record_->owner.store(std::thread::id(), std::memory_order_relaxed);
    record_->mutex.Unlock();
}

bool CriticalSection::IsHeldByCurrentThread() const {
    // Only the owner writes its own id while it holds the lock, so the owner reads its id here;
    // any other thread reads a different id (or none).
    return record_->owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

}  // namespace Sxi
