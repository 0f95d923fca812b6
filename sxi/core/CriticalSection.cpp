#include "sxi/core/CriticalSection.h"

namespace Sxi {

CriticalSection::CriticalSection() { InitializeCriticalSection(&section_); }

CriticalSection::~CriticalSection() { DeleteCriticalSection(&section_); }

void CriticalSection::Enter() { EnterCriticalSection(&section_); }

bool CriticalSection::TryEnter() { return TryEnterCriticalSection(&section_) != FALSE; }

void CriticalSection::Leave() { LeaveCriticalSection(&section_); }

bool CriticalSection::IsHeldByCurrentThread() const {
    // Only the owner itself writes OwningThread while it holds the lock, so the owner reads its
    // own id here; any other thread reads a different id (or 0).
    return __atomic_load_n(&section_.OwningThread, __ATOMIC_RELAXED) == GetCurrentThreadId();
}

}  // namespace Sxi
