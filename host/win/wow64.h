#pragma once
// File-system redirection of a 32-bit program on 64-bit Windows, switched per thread. The
// simulated disk has a single system folder, so the switch only records the thread's state for
// the stand-ins that start system programs.
#include "host/win/types.h"

// Fails with ERROR_INVALID_FUNCTION when the program does not run under Wow64.
BOOL Wow64DisableWow64FsRedirection(PVOID* oldValue);
BOOL Wow64RevertWow64FsRedirection(PVOID oldValue);

namespace hostwin {
// Whether the calling thread has switched the redirection off.
bool Wow64RedirectionDisabled();
}  // namespace hostwin
