// The Mac half of Sxi::CriticalSection: a recursive in-process lock with its owner's identity.
// (The library's own recursive mutex, Sxi::Mutex, takes its place once it exists.)
#include "sxi/core/CriticalSection.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace Sxi {

struct CriticalSection::Record {
    std::recursive_mutex mutex;
    std::atomic<std::thread::id> owner{};
    int depth = 0;  // written by the owner only
};

CriticalSection::CriticalSection() : record_(new Record) {}

CriticalSection::~CriticalSection() { delete record_; }

void CriticalSection::Enter() {
    record_->mutex.lock();
    record_->owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++record_->depth;
}

bool CriticalSection::TryEnter() {
    if (!record_->mutex.try_lock()) return false;
    record_->owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++record_->depth;
    return true;
}

void CriticalSection::Leave() {
    if (--record_->depth == 0) record_->owner.store(std::thread::id(), std::memory_order_relaxed);
    record_->mutex.unlock();
}

bool CriticalSection::IsHeldByCurrentThread() const {
    // Only the owner writes its own id while it holds the lock, so the owner reads its id here;
    // any other thread reads a different id (or none).
    return record_->owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

}  // namespace Sxi
