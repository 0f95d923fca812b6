// Waitable timers, due on the simulated machine's clock.
#include <algorithm>

#include "host/sim/Machine.h"
#include "host/win/kernel.h"
#include "host/win/sync.h"

namespace hostwin {

namespace {

// A waitable timer inside a SyncDomain. SetWaitableTimer and CancelWaitableTimer change its fields
// while holding the domain's mutex.
class TimerObject : public Waitable {
public:
    TimerObject(std::shared_ptr<SyncDomain> domain, bool manualReset)
        : Waitable(std::move(domain)), manualReset(manualReset) {}

    // Expiry is noticed only when this is asked: once nowMs reaches dueMs the signal latches. A
    // periodic timer then jumps to the first boundary after now, skipping missed periods (due 100,
    // period 30, now 165: 100 + (65/30 + 1)·30 = 190), and a one-shot timer disarms.
    bool SignalledLocked(DWORD, uint64_t nowMs) override {
        if (armed && nowMs >= dueMs) {
            signalled = true;
            if (periodMs > 0)
                dueMs += ((nowMs - dueMs) / periodMs + 1) * periodMs;
            else
                armed = false;
        }
        return signalled;
    }
    // An auto-reset timer clears its signal when a waiter takes it, so each expiry releases one
    // waiter; a manual-reset timer stays signalled until SetWaitableTimer clears it.
    bool AcquireLocked(DWORD, uint64_t) override {
        if (!manualReset) signalled = false;
        return false;
    }
    // A disarmed timer reports kNever, meaning it has no moment at which it will become signalled.
    uint64_t DueLocked() const override { return armed ? dueMs : kNever; }

    const bool manualReset;
    bool signalled = false;
    bool armed = false;
    uint64_t dueMs = 0;
    uint64_t periodMs = 0;
};

BOOL TimersFailBool(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Rounds up so a timer never fires before the requested delay; for example, 15,000 ticks becomes 2
// ms.
uint64_t CeilDiv(uint64_t value, uint64_t by) { return (value + by - 1) / by; }

}  // namespace

}  // namespace hostwin

using namespace hostwin;

HANDLE CreateWaitableTimerW(LPSECURITY_ATTRIBUTES, BOOL manualReset, LPCWSTR name) {
    if (auto error = sim::Machine::Current().failures().Take("CreateWaitableTimerW")) {
        SetLastError(*error);
        return nullptr;
    }
    // A null or empty name makes an unnamed timer.
    if (name && *name) {
        // Named timers are not needed by anything we run.
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto domain = Domain();
    TouchDomain(domain);
    HANDLE handle = InsertHandle(std::make_shared<TimerObject>(domain, manualReset != FALSE));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL SetWaitableTimer(HANDLE handle, const LARGE_INTEGER* dueTime, LONG period, PTIMERAPCROUTINE completion,
                      LPVOID, BOOL) {
    sim::Machine& machine = sim::Machine::Current();
    if (auto error = machine.failures().Take("SetWaitableTimer")) return TimersFailBool(*error);
    auto timer = LookupHandleAs<TimerObject>(handle);
    if (!timer) return TimersFailBool(ERROR_INVALID_HANDLE);
    if (!dueTime || period < 0) return TimersFailBool(ERROR_INVALID_PARAMETER);
    if (completion) return TimersFailBool(ERROR_NOT_SUPPORTED);

    sim::Clock& clock = machine.clock();
    uint64_t delayMs = 0;
    // A negative due time is relative, in 100 ns units. Negating QuadPart + 1 and then adding 1
    // avoids negating the most negative value directly. For example, −25,000 becomes 25,000 ticks,
    // which rounds up to 3 ms.
    if (dueTime->QuadPart < 0) {
        delayMs = CeilDiv(static_cast<uint64_t>(-(dueTime->QuadPart + 1)) + 1, 10000);
    } else {
        // A positive due time is an absolute UTC FILETIME; one already in the past leaves the
        // delay at 0, so the timer is due at once.
        auto now = static_cast<int64_t>(clock.UtcFileTime());
        if (dueTime->QuadPart > now) delayMs = CeilDiv(static_cast<uint64_t>(dueTime->QuadPart - now), 10000);
    }
    // The fields are reset together under the domain mutex, and NotifyLocked is called while it is
    // still held, so a waiter never sees a half-set timer.
    std::lock_guard lock(timer->domain()->mutex);
    // Setting the timer again clears any earlier signal that no waiter has taken.
    timer->signalled = false;
    timer->armed = true;
    timer->dueMs = clock.TickCountMs() + delayMs;
    timer->periodMs = static_cast<uint64_t>(period);
    timer->domain()->NotifyLocked();
    return TRUE;
}

BOOL CancelWaitableTimer(HANDLE handle) {
    auto timer = LookupHandleAs<TimerObject>(handle);
    if (!timer) return TimersFailBool(ERROR_INVALID_HANDLE);
    std::lock_guard lock(timer->domain()->mutex);
    // Only disarms: a signal already latched stays, and the domain is not notified.
    timer->armed = false;
    return TRUE;
}
