#pragma once
// Sxi::CriticalSection: the library's in-process lock, over the platform's own (Windows: the
// system's critical section). It is re-entrant for the thread that holds it (each Enter needs its
// Leave), made and released with its owner, and not copyable. Sxi::ScopedLock enters one for the
// length of a scope.
namespace Sxi {

class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    // True when the lock was free or already held by this thread (then it must be left as usual).
    bool TryEnter();
    void Leave();
    // Whether the calling thread holds the lock (for checks of lock order).
    bool IsHeldByCurrentThread() const;

private:
    // The platform half's lock, defined in its CriticalSection.cpp.
    struct Record;

    Record* record_;
};

class ScopedLock {
public:
    explicit ScopedLock(CriticalSection& lock) : lock_(lock) { lock_.Enter(); }
    ~ScopedLock() { lock_.Leave(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection& lock_;
};

}  // namespace Sxi
