#pragma once
// The process environment of the Windows stand-in: the machine's variables (names without regard
// to case), with %NAME% expansion as the system does it (an undefined name stays as written).
#include "host/win/types.h"

// Returns the size needed for the expansion including its NUL, whether or not it fitted.
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);
// The length copied, or the size needed including the NUL; 0 with ERROR_ENVVAR_NOT_FOUND.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// A null value removes the variable.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
