#pragma once
// The system's folders and the short form of a path.
//
// Kept from the platform: the size protocol (the text and its NUL fit: the units copied without the
// NUL; otherwise the units needed with the NUL, nothing copied); the Windows folder and its
// system folder of the simulated machine ("C:\Windows", "C:\Windows\system32" by default; a
// 32-bit program is told the same system folder, as the platform does).
// Not kept: 8.3 names. The simulated disk keeps none, so the short form of an existing path is the
// path as given (as on a volume whose short names are switched off); a missing one fails with
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND.
// Failure switches: "GetShortPathNameW", "GetSystemDirectoryW", "GetWindowsDirectoryW".
#include "host/win/types.h"

DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD bufferLength);
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
