#pragma once
// Threads of the Windows stand-in: CreateThread runs the procedure on a real thread of this
// process that acts for the same simulated process, with a thread id known at once and a handle
// that is signalled when the procedure returns (wait for it with the wait functions).
//
// Kept from the platform: GetExitCodeThread answers STILL_ACTIVE (259) while the thread runs,
// then the procedure's result; CREATE_SUSPENDED holds the thread until ResumeThread; the windows
// and message queue of a thread go when it ends; closing the handle does not stop the thread.
// Not kept: stack sizes, TerminateThread, thread-local storage slots.
// Failure switch: "CreateThread".
#include "host/win/types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
constexpr DWORD CREATE_SUSPENDED = 0x00000004;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// The previous suspend count, or (DWORD)-1 on failure.
DWORD ResumeThread(HANDLE thread);
DWORD GetThreadId(HANDLE thread);
