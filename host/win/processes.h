#pragma once
// Processes of the Windows stand-in, over the simulated machine's process table: the own process
// and thread ids, opening a process by id, its exit code, its executable path, and waiting for it
// (a process handle is signalled once the process has ended).
//
// Kept from the platform: opening a process id that does not run (never did, or has ended) fails
// with ERROR_INVALID_PARAMETER, a protected process with ERROR_ACCESS_DENIED; a handle opened while
// the process ran stays usable after its end; a running process reports the exit code
// STILL_ACTIVE (259).
#include "host/win/types.h"

constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_VM_READ = 0x0010;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
constexpr DWORD PROCESS_ALL_ACCESS = 0x1FFFFF;

DWORD GetCurrentProcessId();
// The pseudo-handle of the calling process (-1); it needs no closing.
HANDLE GetCurrentProcess();
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// The executable path of a process's main module (module must be null); the count of units copied.
DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size);
