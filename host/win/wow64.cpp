/*
 * Keeps a per-thread flag of whether Wow64 file-system redirection is off. Disable saves the old
 * flag into the caller's slot and sets it, Revert restores whatever was saved, and
 * Wow64RedirectionDisabled reads it.
 */
#include "host/win/wow64.h"

#include "host/sim/Machine.h"
#include "host/win/inject.h"

namespace {
thread_local bool redirectionDisabled = false;

bool RunsUnderWow64() {
    const sim::Machine& machine = sim::Machine::Current();
    return machine.os.is64Bit && machine.process.is32Bit;
}
}  // namespace

BOOL Wow64DisableWow64FsRedirection(PVOID* oldValue) {
    if (!oldValue) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hostwin::Injected("Wow64DisableWow64FsRedirection")) return FALSE;
    if (!RunsUnderWow64()) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    *oldValue = reinterpret_cast<PVOID>(static_cast<uintptr_t>(redirectionDisabled));
    redirectionDisabled = true;
    return TRUE;
}

BOOL Wow64RevertWow64FsRedirection(PVOID oldValue) {
    if (hostwin::Injected("Wow64RevertWow64FsRedirection")) return FALSE;
    if (!RunsUnderWow64()) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    redirectionDisabled = reinterpret_cast<uintptr_t>(oldValue) != 0;
    return TRUE;
}

namespace hostwin {
bool Wow64RedirectionDisabled() { return redirectionDisabled; }
}  // namespace hostwin
