/*
 * Finds, probes and waits on other processes by id, and waits on a condition while dispatching
 * this thread's window messages. FindProcessId takes its paths from ProcessPath, and
 * WaitPumpingMessages returns one of the PumpingWait values.
 */
#include "sxi/core/SystemProcesses.h"

#include <algorithm>

#include "host/win/handles.h"
#include "host/win/messages.h"
#include "host/win/processes.h"
#include "host/win/sync.h"
#include "host/win/time.h"
#include "host/win/toolhelp.h"
#include "sxi/core/Trace.h"
#include "sxi/core/Path.h"
#include "sxi/core/System.h"

namespace Sxi::System {

// Matches the executable file name first, a cheap compare on the snapshot entry, and only then
// opens the process to compare its full path; the first full match wins, and 0 means none or an
// empty path.
uint32_t FindProcessId(const String& executablePath) {
    if (executablePath.IsEmpty()) return 0;
    const String fileName = Path::FileName(executablePath);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    DWORD found = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (String::CompareIgnoreCase(String(entry.szExeFile), fileName) != 0) continue;
        if (String::CompareIgnoreCase(ProcessPath(entry.th32ProcessID), executablePath) == 0) {
            found = entry.th32ProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    return found;
}

// Returns 0 when the process cannot be opened or has exited, and 1 while it runs; a failed
// exit-code query is traced and still reported as 1.
int GetProcessState(uint32_t processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (!process) return 0;
    int state = 1;
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(process, &exitCode)) {
        DWORD error = GetLastError();
        Trace(0, "System::GetProcessState(%1) - GetExitCodeProcess failed! ::GetLastError() == %2",
              static_cast<int>(processId), static_cast<int>(error));
    } else {
        state = exitCode == STILL_ACTIVE ? 1 : 0;
    }
    CloseHandle(process);
    return state;
}

bool WaitForProcessExit(uint32_t processId, uint64_t milliseconds) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    // A process that cannot be opened is treated as already gone, so the wait reports success.
    if (!process || process == INVALID_HANDLE_VALUE) return true;
    // Time-outs at or above INFINITE become an endless wait.
    DWORD timeout = milliseconds >= INFINITE ? INFINITE : static_cast<DWORD>(milliseconds);
    DWORD result = WaitForSingleObject(process, timeout);
    CloseHandle(process);
    return result != WAIT_TIMEOUT && result != WAIT_FAILED;
}

// A negative time-out means no limit; the condition is first tested after the first wake, not
// before it.
int WaitPumpingMessages(const std::function<bool()>& condition, int64_t milliseconds) {
    constexpr int64_t kSliceMs = 2000;
    constexpr int kNoResult = -1;
    if (milliseconds < 0) milliseconds = INT64_MAX;
    const bool unlimited = milliseconds == INT64_MAX;
    const uint64_t start = GetTickCount64();
    // With 5000 ms the slices are 2000, 2000 and then 5000 - 4000 = 1000; a message wake at 300 ms
    // sets the next slice to min(4700, 2000) = 2000.
    int64_t slice = std::min(milliseconds, kSliceMs);
    int result = kNoResult;
    while (result == kNoResult) {
        HANDLE timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
        LARGE_INTEGER due;
        // A negative due time is relative, in 100 ns units: a 2000 ms slice becomes -20,000,000.
        due.QuadPart = -slice * 10000;
        if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
            result = PumpingWait::Failed;
        } else {
            DWORD wait = MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, QS_ALLINPUT);
            if (wait == WAIT_OBJECT_0) {
                result = PumpingWait::TimedOut;  // for now: the slice is over
            } else if (wait == WAIT_OBJECT_0 + 1) {
                MSG message;
                while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                    if (message.message == WM_QUIT) {
                        // Posted again, so that the caller's own message loop still sees it.
                        result = PumpingWait::Quit;
                        PostQuitMessage(static_cast<int>(message.wParam));
                        break;
                    }
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
            } else {
                result = PumpingWait::Failed;  // a failed wait, or an abandoned handle
            }
        }
        if (timer) CloseHandle(timer);
        if (result == PumpingWait::Failed || result == PumpingWait::Quit) break;

        if (!unlimited) {
            // Measured on the clock: wakes for messages count against the time-out too.
            auto elapsed = static_cast<int64_t>(GetTickCount64() - start);
            if (elapsed >= milliseconds) {
                result = PumpingWait::TimedOut;
                break;
            }
            slice = std::min(milliseconds - elapsed, kSliceMs);
        }
        // A slice ending is not final, so the provisional result is cleared before the condition
        // decides whether to go round again.
        result = kNoResult;
        if (condition && condition()) result = PumpingWait::ConditionMet;
    }
    return result;
}

}  // namespace Sxi::System
