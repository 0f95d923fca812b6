#pragma once
// ShellExecuteExW of the Windows stand-in: the same request as ShellExecuteW (host/win/shellexecute.h)
// in one record. An accepted request is recorded with the others (hostwin::ShellExecutions), so a
// test sees what was opened whichever form the program used.
//
// Kept from the platform: the answer is TRUE or FALSE with the error as the thread's last error;
// hInstApp carries the ShellExecuteW-style value (above 32 on success, SE_ERR_... otherwise); a
// wrong cbSize fails with ERROR_INVALID_PARAMETER; with SEE_MASK_NOCLOSEPROCESS hProcess is null,
// as the platform answers when no new process was started (an address or a document handed to a
// program that was running already, which is all the stand-in ever does).
// Not kept: the other mask bits (accepted and ignored), IDLists, class keys, hot keys, monitors.
// Failure switch: "ShellExecuteW", shared with the plain form.
#include "host/win/types.h"

constexpr ULONG SEE_MASK_DEFAULT = 0x00000000;
constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;
constexpr ULONG SEE_MASK_NOASYNC = 0x00000100;

struct SHELLEXECUTEINFOW {
    DWORD cbSize;  // sizeof(SHELLEXECUTEINFOW)
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;  // out
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIconOrMonitor;
    HANDLE hProcess;  // out, with SEE_MASK_NOCLOSEPROCESS
};

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);
