// SendNotifyMessageW and the broadcast record of the Windows stand-in.
#include "host/win/broadcast.h"

#include <mutex>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/kernel.h"
#include "host/win/windows.h"

namespace hostwin {

namespace {

// One log per simulated machine. The mutex guards records because programs may broadcast from any
// thread while a test reads the log.
struct BroadcastLog {
    std::mutex mutex;
    std::vector<BroadcastRecord> records;
};

// Each machine has its own log, so broadcasts by one machine's programs never show up in another's
// record.
BroadcastLog& Log() { return sim::Machine::Current().State<BroadcastLog>(); }

// At once on the calling thread's own windows; through the queue of another thread's.
void Notify(HWND window, DWORD owner, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window of the calling thread is served synchronously through its procedure. A window of
    // another thread gets a system post, so the sender never blocks waiting on that thread.
    if (owner == ThreadId())
        SendMessageW(window, message, wParam, lParam);
    else
        PostFromSystem(window, message, wParam, lParam);
}

}  // namespace

// Returns a copy taken under the lock, so callers can walk it without holding the mutex.
std::vector<BroadcastRecord> Broadcasts() {
    BroadcastLog& log = Log();
    std::lock_guard lock(log.mutex);
    return log.records;
}

void RecordBroadcast(const char* function, UINT message, WPARAM wParam, LPARAM lParam) {
    BroadcastLog& log = Log();
    std::lock_guard lock(log.mutex);
    log.records.push_back({function, message, wParam, lParam});
}

}  // namespace hostwin

using namespace hostwin;

BOOL SendNotifyMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Injected("SendNotifyMessageW")) return FALSE;
    // The broadcast is logged before delivery, so it is counted even when there are no top-level
    // windows to reach.
    if (window == HWND_BROADCAST) {
        RecordBroadcast("SendNotifyMessageW", message, wParam, lParam);
        for (const TopLevelWindow& target : TopLevelWindows())
            Notify(target.handle, target.thread, message, wParam, lParam);
        return TRUE;
    }
    // An owner thread id of zero means the handle names no window.
    DWORD owner = GetWindowThreadProcessId(window, nullptr);
    if (!owner) return FALSE;  // ERROR_INVALID_WINDOW_HANDLE
    Notify(window, owner, message, wParam, lParam);
    return TRUE;
}
