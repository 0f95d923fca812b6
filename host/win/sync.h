#pragma once
// Synchronisation objects of the Windows stand-in: events, mutexes, semaphores and waitable
// timers (named objects are per simulated machine), the wait functions on the machine's clock,
// and critical sections.
//
// Kept from the platform: creating a named object that exists answers a handle to it and
// ERROR_ALREADY_EXISTS (another type under the name: no handle, ERROR_INVALID_HANDLE); "Global\"
// and "Local\" are two namespaces and an unprefixed name is "Local\"; a mutex whose owning thread
// (or simulated process) ended without releasing it is abandoned and the next wait for it answers
// WAIT_ABANDONED; mutexes are re-entrant for their owner; ReleaseMutex by another thread fails with
// ERROR_NOT_OWNER; a semaphore refuses a release beyond its maximum (ERROR_TOO_MANY_POSTS).
// Failure switches: each function's own name; "<wait function>:result" forces the value a wait
// returns (for example WAIT_ABANDONED_0).
#include "host/win/types.h"

constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
constexpr DWORD MUTEX_ALL_ACCESS = 0x1F0001;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD EVENT_ALL_ACCESS = 0x1F0003;
constexpr DWORD SEMAPHORE_MODIFY_STATE = 0x0002;
constexpr DWORD SEMAPHORE_ALL_ACCESS = 0x1F0003;
constexpr DWORD TIMER_MODIFY_STATE = 0x0002;
constexpr DWORD TIMER_ALL_ACCESS = 0x1F0003;

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE OpenEventW(DWORD access, BOOL inheritHandle, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCWSTR name);
HANDLE OpenMutexW(DWORD access, BOOL inheritHandle, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES security, LONG initialCount, LONG maximumCount, LPCWSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

// Waitable timers: a negative due time is relative (100-ns units), a positive one an absolute UTC
// file time; a period in milliseconds repeats the timer. Completion routines are not supported.
using PTIMERAPCROUTINE = void (*)(LPVOID argument, DWORD timerLow, DWORD timerHigh);
HANDLE CreateWaitableTimerW(LPSECURITY_ATTRIBUTES security, BOOL manualReset, LPCWSTR name);
BOOL SetWaitableTimer(HANDLE timer, const LARGE_INTEGER* dueTime, LONG period, PTIMERAPCROUTINE completion,
                      LPVOID argument, BOOL resume);
BOOL CancelWaitableTimer(HANDLE timer);

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// Critical sections: in-process, re-entrant for the owning thread, never timed.
struct CRITICAL_SECTION {
    void* Lock;           // the stand-in's lock, made by InitializeCriticalSection
    LONG RecursionCount;  // entries by the owner not yet left
    DWORD OwningThread;   // simulated id of the owner, 0 when free
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

DWORD GetCurrentThreadId();

namespace hostwin {
class KernelObject;
// Sets an event object held outside the handle table (a notification the system signals); false
// when the object is not an event.
bool SignalEventObject(KernelObject& event);
// For tests: how many threads of the current machine are asleep in a wait, a GetMessageW or a
// WaitMessage, their time-outs already fixed.
int ThreadsAsleep();
}  // namespace hostwin
