/*
 * Maps Multiprocessing Services semaphore calls onto the current machine's semaphore table. A
 * semaphore ID is the table's 32-bit number carried in the pointer, and IdOf recovers it. The
 * table's integer results, 0 or errno-style codes, are translated into MP status codes.
 */
#include "host/mac/Multiprocessing.h"

#include <cerrno>
#include <cstdint>

#include "host/mac/world.h"
#include "host/sim/MacSemaphores.h"

namespace {

sim::MacSemaphores& Semaphores() { return hostmac::CurrentMachine().State<sim::MacSemaphores>(); }
// Truncating to 32 bits undoes the widening done in MPCreateSemaphore.
uint32_t IdOf(MPSemaphoreID semaphore) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(semaphore)); }

}  // namespace

OSStatus MPCreateSemaphore(MPSemaphoreCount maximum, MPSemaphoreCount initial, MPSemaphoreID* semaphore) {
    if (auto status = hostmac::InjectedStatus("MPCreateSemaphore")) return *status;
    // A maximum of 0, or an initial count above the maximum (for example 3 of 2), answers paramErr
    // before the table is touched.
    if (!semaphore || maximum == 0 || initial > maximum) return paramErr;
    uint32_t id = Semaphores().CreateCounting(static_cast<uint32_t>(maximum), static_cast<uint32_t>(initial));
    *semaphore = reinterpret_cast<MPSemaphoreID>(static_cast<uintptr_t>(id));
    return noErr;
}

OSStatus MPDeleteSemaphore(MPSemaphoreID semaphore) {
    // Any nonzero result from the table becomes kMPInvalidIDErr.
    return Semaphores().Delete(IdOf(semaphore)) ? kMPInvalidIDErr : noErr;
}

OSStatus MPSignalSemaphore(MPSemaphoreID semaphore) {
    // The table answers 0 on success and ERANGE at the maximum. Any other result is treated as an
    // invalid ID.
    switch (Semaphores().Signal(IdOf(semaphore))) {
    case 0: return noErr;
    case ERANGE: return kMPInsufficientResourcesErr;
    default: return kMPInvalidIDErr;
    }
}

OSStatus MPWaitOnSemaphore(MPSemaphoreID semaphore, Duration timeout) {
    // kDurationForever waits without limit. A negative duration counts as 0, so it tries once and
    // does not wait; any other value is passed on unchanged.
    uint64_t limit = timeout == kDurationForever ? sim::Clock::kInfinite
                                                 : static_cast<uint64_t>(timeout < 0 ? 0 : timeout);
    switch (Semaphores().Wait(IdOf(semaphore), limit)) {
    case 0: return noErr;
    case ETIMEDOUT: return kMPTimeoutErr;
    // Any result other than 0 or ETIMEDOUT is reported as deleted.
    default: return kMPDeletedErr;
    }
}
