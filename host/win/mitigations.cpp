// Process mitigations of the Windows stand-in.
#include "host/win/mitigations.h"

#include <mutex>

#include "host/win/inject.h"

namespace hostwin {

namespace {

// One per simulated machine, fetched through the machine's state table; the mutex guards every
// read and write of the values.
struct MitigationsState {
    std::mutex mutex;
    ProcessMitigations values;
};

MitigationsState& CurrentMitigations() { return sim::Machine::Current().State<MitigationsState>(); }

}  // namespace

ProcessMitigations ProcessMitigationState() {
    MitigationsState& state = CurrentMitigations();
    std::lock_guard lock(state.mutex);
    // Returns a copy, so the caller never holds the lock.
    return state.values;
}

}  // namespace hostwin

BOOL SetProcessDEPPolicy(DWORD flags) {
    if (hostwin::Injected("SetProcessDEPPolicy")) return FALSE;
    // Rejects unknown bits, and the ATL-thunk flag alone without the enable flag; the enable flag
    // alone or both together pass.
    if (flags & ~(PROCESS_DEP_ENABLE | PROCESS_DEP_DISABLE_ATL_THUNK_EMULATION) ||
        flags == PROCESS_DEP_DISABLE_ATL_THUNK_EMULATION) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    hostwin::MitigationsState& state = hostwin::CurrentMitigations();
    std::lock_guard lock(state.mutex);
    // Once DEP is on, every later call fails, so it cannot be turned off; while off, flags of zero
    // succeed and are recorded.
    if (state.values.depEnabled) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    state.values.depEnabled = (flags & PROCESS_DEP_ENABLE) != 0;
    state.values.depFlags = flags;
    return TRUE;
}

BOOL HeapSetInformation(HANDLE, HEAP_INFORMATION_CLASS informationClass, void* information, SIZE_T length) {
    if (hostwin::Injected("HeapSetInformation")) return FALSE;
    // Accepts only this class with no buffer and zero length; the heap handle is ignored and the
    // setting cannot be cleared.
    if (informationClass != HeapEnableTerminationOnCorruption || information || length) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    hostwin::MitigationsState& state = hostwin::CurrentMitigations();
    std::lock_guard lock(state.mutex);
    state.values.terminateOnHeapCorruption = true;
    return TRUE;
}
