#pragma once
// Sxi::Semaphore: one unnamed counting semaphore of the system, closed with the object.
namespace Sxi {

class Semaphore {
public:
    // A maximum of 0 or less becomes 1; the initial count is brought into 0..maximum.
    Semaphore(int initialCount, int maximumCount);
    virtual ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds one unit, or n units one at a time (nothing for n of 0 or less); false when the system
    // refused a unit (the maximum was reached).
    bool Release() { return Release(1); }
    bool Release(int count);
    // Waits without limit for one unit, or for n units one at a time.
    bool Wait() { return Wait(1); }
    bool Wait(int count);

    // No system semaphore could be made.
    bool IsNull() const { return record_ == nullptr; }

private:
    friend struct PlatformAccess;
    // The platform half's semaphore, defined in its Semaphore.cpp.
    struct Record;

    Record* record_ = nullptr;
};

}  // namespace Sxi
