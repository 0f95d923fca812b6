#pragma once
// Handle flags of the Windows stand-in: whether a handle passes to a child process that inherits
// handles (HANDLE_FLAG_INHERIT), and whether CloseHandle may close it (not enforced here).
//
// Kept from the platform: a handle starts without flags unless its creator asked for inheritance
// (the security attributes' bInheritHandle); SetHandleInformation changes only the bits of the mask;
// an unknown handle fails with ERROR_INVALID_HANDLE.
// Failure switches: "SetHandleInformation".
#include "host/win/types.h"

constexpr DWORD HANDLE_FLAG_INHERIT = 0x1;
constexpr DWORD HANDLE_FLAG_PROTECT_FROM_CLOSE = 0x2;

BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags);
BOOL GetHandleInformation(HANDLE handle, DWORD* flags);

namespace hostwin {
// The flags of an open handle (0 for an unknown one), and setting them when a handle is made.
DWORD HandleFlags(HANDLE handle);
void SetHandleFlags(HANDLE handle, DWORD flags);
}  // namespace hostwin
