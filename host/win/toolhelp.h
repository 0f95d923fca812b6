#pragma once
// Process snapshots of the Windows stand-in (the tool-help functions), over the simulated
// machine's process table: a snapshot lists the processes running when it was taken, the idle
// process (id 0, "[System Process]") and "System" (id 4) first.
//
// Kept from the platform: Process32FirstW and Process32NextW need dwSize set to the record's size
// (else ERROR_BAD_LENGTH); the end of the list is ERROR_NO_MORE_FILES; szExeFile is the executable's
// file name only.
#include "host/win/types.h"

constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;

struct PROCESSENTRY32W {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
};
using LPPROCESSENTRY32W = PROCESSENTRY32W*;

// Only TH32CS_SNAPPROCESS is supported; INVALID_HANDLE_VALUE on failure. Close with CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);
