#pragma once
// Folder listing of the Windows stand-in: FindFirstFileW with '*' and '?' patterns matched without
// regard to case ("*.*" matches every name), "." and ".." listed for folders other than a drive
// root, entries in the order of their upper-case names as on NTFS.
#include <string_view>

#include "host/win/files.h"

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData);
BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findData);
BOOL FindClose(HANDLE findFile);

namespace hostwin {
// Whether a name matches a listing pattern the way the system matches it.
bool MatchesPattern(std::u16string_view pattern, std::u16string_view name);
}  // namespace hostwin
