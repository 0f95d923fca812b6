// Window and thread timers of the Windows stand-in, kept by the owning thread's message queue.
#include "host/win/user.timers.h"

#include <algorithm>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/kernel.h"
#include "host/win/user.internal.h"

namespace hostwin {

// Removes every timer of the window from the given thread's queue, which need not be the caller's.
// A thread that has no queue yet has no timers, so there is nothing to remove.
void KillWindowTimers(HWND window, DWORD thread) {
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    auto queue = domain->queues.find(thread);
    if (queue == domain->queues.end()) return;
    std::erase_if(queue->second.timers, [window](const QueueTimer& t) { return t.window == window; });
}

}  // namespace hostwin

using namespace hostwin;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
    if (Injected("SetTimer")) return 0;
    if (window) {
        DWORD owner = GetWindowThreadProcessId(window, nullptr);
        if (!owner) return 0;
        if (owner != ThreadId()) return FailUser(ERROR_ACCESS_DENIED);
    }
    // Example: an elapse of 0 becomes 10 ms, and 0xFFFFFFFF becomes 0x7FFFFFFF.
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    const uint64_t now = sim::Machine::Current().clock().TickCountMs();
    auto domain = Domain();
    TouchDomain(domain);
    std::lock_guard lock(domain->mutex);
    MessageQueue& queue = domain->OwnQueueLocked();
    auto it = std::find_if(queue.timers.begin(), queue.timers.end(), [&](const QueueTimer& t) {
        // Setting a timer again replaces the one with the same window and id. A thread timer asked
        // for with id 0 never matches, so each such call makes a new timer.
        return t.window == window && t.id == id && (window || id != 0);
    });
    if (it == queue.timers.end()) {
        QueueTimer timer;
        timer.window = window;
        // A window timer keeps the caller's id, while a thread timer takes the queue's next
        // counter value.
        timer.id = window ? id : queue.nextTimerId++;
        queue.timers.push_back(timer);
        it = queue.timers.end() - 1;
    }
    it->interval = elapse;
    // The due time is kept on the 64-bit tick count, so the 32-bit wrap of the tick count does not
    // reach it.
    it->due = now + elapse;
    it->procedure = reinterpret_cast<LPARAM>(procedure);
    it->announced = false;
    domain->NotifyLocked();  // waits look at the new due time
    // A window timer set with id 0 answers 1 instead of 0, because 0 would read as failure.
    return window ? (it->id ? it->id : 1) : it->id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    MessageQueue& queue = domain->OwnQueueLocked();
    auto it = std::find_if(queue.timers.begin(), queue.timers.end(),
                           [&](const QueueTimer& t) { return t.window == window && t.id == id; });
    // Only the calling thread's queue is searched, so another thread's timer counts as not found.
    if (it == queue.timers.end()) return FailUser(ERROR_INVALID_PARAMETER);
    queue.timers.erase(it);
    return TRUE;
}

BOOL GetSystemTimeAdjustment(DWORD* adjustment, DWORD* increment, BOOL* adjustmentDisabled) {
    // All three outputs are required, and a missing one fails the whole call.
    if (!adjustment || !increment || !adjustmentDisabled) return FailUser(ERROR_NOACCESS);
    *adjustment = 156250;
    *increment = 156250;
    *adjustmentDisabled = TRUE;
    return TRUE;
}
