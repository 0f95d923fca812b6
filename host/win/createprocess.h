#pragma once
// Starting a child process in the Windows stand-in. No host program ever runs: the program must be
// one of the simulated machine's programs (host/sim/Tools.h), which runs on a thread of its own as
// a new process of the machine, reads its command line, writes to the standard handles it
// inherited, and ends with an exit code (GetExitCodeProcess; the process handle is signalled when
// it ends; TerminateProcess ends it early, which closes its inherited handles).
//
// Kept from the platform: the program is the application name or, without one, the command
// line's first token (quoted, or up to the first space or tab; ".exe" is added to a name without
// an extension; a name without a folder is looked for in the current folder, the system folder
// and the Windows folder); a program that does not exist fails with ERROR_FILE_NOT_FOUND, a file
// that is not a program with ERROR_BAD_EXE_FORMAT; the command line must be writable; with
// STARTF_USESTDHANDLES the child gets the standard handles only when handles are inherited and they
// are inheritable (host/win/handleinfo.h); the caller must close the process and thread handles.
// Not kept: environments, suspended starts, windows and consoles (the flags are accepted).
// Failure switches: "CreateProcessW".
#include "host/win/types.h"

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;
constexpr DWORD STARTF_USESTDHANDLES = 0x00000100;
constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;
constexpr DWORD CREATE_NO_WINDOW = 0x08000000;

struct STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, STARTUPINFOW* startupInfo,
                    PROCESS_INFORMATION* processInformation);
