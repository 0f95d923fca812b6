#pragma once
// AllowSetForegroundWindow of the Windows stand-in: a program that may bring its own windows to
// the front lends that right to another process (the one it just started, or the running instance
// it wakes), which then may raise its window.
//
// Kept from the platform: ASFW_ANY lends the right to every process; a process id that is not a
// running process of the machine fails with ERROR_INVALID_PARAMETER.
// Not kept: the foreground lock itself (every SetForegroundWindow of the stand-in succeeds), so
// the calls are only recorded on the machine (hostwin::ForegroundAllowances) for tests to read.
// Failure switch: "AllowSetForegroundWindow" (the caller itself may not set the foreground).
#include <vector>

#include "host/win/types.h"

constexpr DWORD ASFW_ANY = static_cast<DWORD>(-1);

BOOL AllowSetForegroundWindow(DWORD processId);

namespace hostwin {

// The process ids the current machine's programs lent the right to, in order (ASFW_ANY as is).
std::vector<DWORD> ForegroundAllowances();

}  // namespace hostwin
