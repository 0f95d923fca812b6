// The Windows half of Sxi::CriticalSection: the system's critical section.
#include "sxi/core/CriticalSection.h"

#include "host/win/sync.h"

namespace Sxi {

struct CriticalSection::Record {
    CRITICAL_SECTION section;
};

CriticalSection::CriticalSection() : record_(new Record) { InitializeCriticalSection(&record_->section); }

CriticalSection::~CriticalSection() {
    DeleteCriticalSection(&record_->section);
    delete record_;
}

void CriticalSection::Enter() { EnterCriticalSection(&record_->section); }

bool CriticalSection::TryEnter() { return TryEnterCriticalSection(&record_->section) != FALSE; }

void CriticalSection::Leave() { LeaveCriticalSection(&record_->section); }

bool CriticalSection::IsHeldByCurrentThread() const {
    // Only the owner itself writes OwningThread while it holds the lock, so the owner reads its
    // own id here; any other thread reads a different id (or 0).
    return __atomic_load_n(&record_->section.OwningThread, __ATOMIC_RELAXED) == GetCurrentThreadId();
}

}  // namespace Sxi
