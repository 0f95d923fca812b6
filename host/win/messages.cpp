#include "host/win/messages.h"

#include <algorithm>

#include "host/sim/InputStream.h"
#include "host/sim/Machine.h"
#include "host/win/kernel.h"
#include "host/win/user.timers.h"
#include "host/win/windows.h"

namespace hostwin {

namespace {

constexpr DWORD kPostedBits = QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;

std::optional<DWORD> MessagesInjected(const char* point) { return sim::Machine::Current().failures().Take(point); }

BOOL FailBool(DWORD error) {
    SetLastError(error);
    return FALSE;
}

DWORD Now() { return static_cast<DWORD>(sim::Machine::Current().clock().TickCountMs()); }

// Messages carry the pointer's position at the time they were queued.
POINT CursorNow() {
    sim::CursorPoint at = sim::Machine::Current().State<sim::InputStream>().Cursor();
    return POINT{at.x, at.y};
}

// What the calling thread last took from its queue (GetMessagePos, GetMessageTime).
thread_local DWORD lastMessagePos = 0;
thread_local LONG lastMessageTime = 0;

void NoteTaken(const MSG& message) {
    lastMessagePos = MAKELONG(static_cast<WORD>(message.pt.x), static_cast<WORD>(message.pt.y));
    lastMessageTime = static_cast<LONG>(message.time);
}

DWORD InputBits(UINT message) {
    if (message >= 0x0100 && message <= 0x0109) return QS_KEY;  // WM_KEYFIRST..WM_KEYLAST
    if (message == 0x0200 || message == 0x00A0) return QS_MOUSEMOVE;
    return QS_MOUSEBUTTON;
}

size_t OutstandingLocked(SyncDomain& domain) {
    size_t count = 0;
    for (auto& [thread, queue] : domain.queues) count += queue.input.size();
    return count;
}

void WakeAllLocked(SyncDomain& domain) {
    for (auto& [thread, queue] : domain.queues) queue.newBits |= QS_KEY | QS_MOUSE;
    domain.NotifyLocked();
}

// The stream learns how many of its messages are left; when none are and more events wait, every
// thread looks again so that the one the next event is for routes it.
void InputCountChangedLocked(SyncDomain& domain) {
    size_t count = OutstandingLocked(domain);
    auto& stream = sim::Machine::Current().State<sim::InputStream>();
    stream.SetOutstanding(count);
    if (count == 0 && stream.Pending() > 0) WakeAllLocked(domain);
}

bool InRange(UINT message, UINT filterMin, UINT filterMax) {
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window == HWND_THREAD_MESSAGES) {
        if (message.hwnd) return false;
    } else if (window && message.hwnd != window) {
        return false;
    }
    return InRange(message.message, filterMin, filterMax);
}


// Timers that became due since the thread last looked count as new input.
void AnnounceTimersLocked(MessageQueue& queue, uint64_t now) {
    for (QueueTimer& timer : queue.timers) {
        if (timer.announced || timer.due > now) continue;
        timer.announced = true;
        queue.newBits |= QS_TIMER;
    }
}

// When the next timer of a queue becomes due (kNever without one).
uint64_t NextTimerLocked(const MessageQueue& queue) {
    uint64_t next = kNever;
    for (const QueueTimer& timer : queue.timers)
        if (!timer.announced) next = std::min(next, timer.due);
    return next;
}

bool TakeTimerLocked(MessageQueue& queue, MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove,
                     uint64_t now) {
    if (!InRange(WM_TIMER, filterMin, filterMax)) return false;
    QueueTimer* earliest = nullptr;
    for (QueueTimer& timer : queue.timers) {
        if (timer.due > now) continue;
        if (window == HWND_THREAD_MESSAGES ? timer.window != nullptr : (window && timer.window != window)) continue;
        if (!earliest || timer.due < earliest->due) earliest = &timer;
    }
    if (!earliest) return false;
    *out = MSG{earliest->window, WM_TIMER, earliest->id, earliest->procedure, static_cast<DWORD>(now), POINT{0, 0}};
    if (remove) {
        earliest->due = now + earliest->interval;
        earliest->announced = false;
    }
    return true;
}

// The next message for a filter: posted ones first, then the quit flag, then WM_PAINT for a window
// that waits for painting, then WM_TIMER for a timer that is due.
bool TakeLocked(SyncDomain& domain, MessageQueue& queue, MSG* out, HWND window, UINT filterMin, UINT filterMax,
                bool remove) {
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax)) continue;
        *out = *it;
        if (remove) queue.posted.erase(it);
        return true;
    }
    // Input for a window that is gone is dropped (the window layer's lock comes after this one).
    const size_t inputBefore = queue.input.size();
    std::erase_if(queue.input, [&](const MSG& message) {
        return message.hwnd && (!domain.windows.owningThread || domain.windows.owningThread(message.hwnd) == 0);
    });
    bool changed = queue.input.size() != inputBefore;
    bool found = false;
    for (auto it = queue.input.begin(); it != queue.input.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax)) continue;
        *out = *it;
        if (remove) {
            queue.input.erase(it);
            changed = true;
        }
        found = true;
        break;
    }
    if (changed) InputCountChangedLocked(domain);
    if (found) return true;
    if (queue.quitPosted) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, Now(), POINT{0, 0}};
        if (remove) queue.quitPosted = false;
        return true;
    }
    // The window layer keeps its own lock, always taken after this one.
    if (domain.windows.paintFor && InRange(WM_PAINT, filterMin, filterMax)) {
        if (HWND painted = domain.windows.paintFor(ThreadId(), window)) {
            *out = MSG{painted, WM_PAINT, 0, 0, Now(), POINT{0, 0}};
            return true;  // stays until the window is validated
        }
    }
    return TakeTimerLocked(queue, out, window, filterMin, filterMax, remove, sim::Machine::Current().clock().TickCountMs());
}

// The thread looks at its queue: newly due timers count, then everything seen is no longer new.
void LookLocked(MessageQueue& queue) {
    AnnounceTimersLocked(queue, sim::Machine::Current().clock().TickCountMs());
    queue.newBits = 0;
}

void PostLocked(SyncDomain& domain, MessageQueue& queue, const MSG& message) {
    queue.posted.push_back(message);
    queue.newBits |= kPostedBits;
    domain.NotifyLocked();
}

WindowHooks Hooks(SyncDomain& domain) {
    std::lock_guard lock(domain.mutex);
    return domain.windows;
}

bool WindowExists(SyncDomain& domain, HWND window) {
    WindowHooks hooks = Hooks(domain);
    return hooks.owningThread && hooks.owningThread(window) != 0;
}

// Routes the input stream's due events for the calling thread (outside every lock).
bool Route(SyncDomain& domain) {
    WindowHooks hooks = Hooks(domain);
    return hooks.route && hooks.route();
}

}  // namespace

void SetWindowHooks(WindowHooks hooks) {
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    domain->windows = std::move(hooks);
}

bool PostInputMessage(DWORD thread, const MSG& message, bool first) {
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    auto queue = domain->queues.find(thread);
    if (queue == domain->queues.end()) return false;
    if (first)
        queue->second.input.push_front(message);
    else
        queue->second.input.push_back(message);
    queue->second.newBits |= InputBits(message.message);
    sim::Machine::Current().State<sim::InputStream>().SetOutstanding(OutstandingLocked(*domain));
    domain->NotifyLocked();
    return true;
}

bool InputOutstanding() {
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    return OutstandingLocked(*domain) > 0;
}

void WakeThreadForInput(DWORD thread) {
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    auto queue = domain->queues.find(thread);
    if (queue == domain->queues.end() || (queue->second.newBits & (QS_KEY | QS_MOUSE)) == (QS_KEY | QS_MOUSE)) return;
    queue->second.newBits |= QS_KEY | QS_MOUSE;
    domain->NotifyLocked();
}

void WakeForInput() {
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    WakeAllLocked(*domain);
}

}  // namespace hostwin

using namespace hostwin;

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto error = MessagesInjected("PostMessageW")) return FailBool(*error);
    auto domain = Domain();
    TouchDomain(domain);
    DWORD thread = ThreadId();
    if (window) {
        // Asked outside the queues' lock: the window layer keeps its own.
        WindowHooks hooks = Hooks(*domain);
        thread = hooks.owningThread ? hooks.owningThread(window) : 0;
        if (thread == 0) return FailBool(ERROR_INVALID_WINDOW_HANDLE);
    }
    std::lock_guard lock(domain->mutex);
    PostLocked(*domain, domain->queues[thread], MSG{window, message, wParam, lParam, Now(), CursorNow()});
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto error = MessagesInjected("PostThreadMessageW")) return FailBool(*error);
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    auto it = domain->queues.find(threadId);
    if (it == domain->queues.end()) return FailBool(ERROR_INVALID_THREAD_ID);
    PostLocked(*domain, it->second, MSG{nullptr, message, wParam, lParam, Now(), CursorNow()});
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    auto domain = Domain();
    TouchDomain(domain);
    std::lock_guard lock(domain->mutex);
    MessageQueue& queue = domain->OwnQueueLocked();
    queue.quitPosted = true;
    queue.quitCode = exitCode;
    queue.newBits |= kPostedBits;
    domain->NotifyLocked();
}

BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!message) return FailBool(ERROR_NOACCESS);
    auto domain = Domain();
    TouchDomain(domain);
    Route(*domain);
    std::lock_guard lock(domain->mutex);
    MessageQueue& queue = domain->OwnQueueLocked();
    LookLocked(queue);
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    if (!TakeLocked(*domain, queue, message, window, filterMin, filterMax, remove)) return FALSE;
    if (remove) NoteTaken(*message);
    return TRUE;
}

BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
    if (!message) return FailBool(ERROR_NOACCESS);
    auto domain = Domain();
    TouchDomain(domain);
    if (window && window != HWND_THREAD_MESSAGES && !WindowExists(*domain, window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    std::unique_lock lock(domain->mutex, std::defer_lock);
    while (true) {
        const bool again = Route(*domain);
        lock.lock();
        MessageQueue& queue = domain->OwnQueueLocked();
        // Routing runs outside the lock, so the thread may have been asked to look at the input
        // while it routed (a person's event queued just after it found none, an event handed over
        // by the thread that was routing): that request is cleared with everything else seen here
        // and would otherwise be slept through, until the wait's time limit.
        const bool askedToRoute = (queue.newBits & (QS_KEY | QS_MOUSE)) != 0;
        LookLocked(queue);
        if (TakeLocked(*domain, queue, message, window, filterMin, filterMax, true)) {
            NoteTaken(*message);
            return message->message == WM_QUIT ? 0 : 1;
        }
        if (!again && !askedToRoute) domain->WaitForChangeLocked(lock, NextTimerLocked(queue));
        lock.unlock();
    }
}

BOOL WaitMessage() {
    auto domain = Domain();
    TouchDomain(domain);
    std::unique_lock lock(domain->mutex, std::defer_lock);
    const auto& clock = sim::Machine::Current().clock();
    while (true) {
        const bool again = Route(*domain);
        lock.lock();
        MessageQueue& queue = domain->OwnQueueLocked();
        AnnounceTimersLocked(queue, clock.TickCountMs());
        if (queue.newBits != 0 || again) break;
        domain->WaitForChangeLocked(lock, NextTimerLocked(queue));
        lock.unlock();
    }
    domain->OwnQueueLocked().newBits = 0;
    return TRUE;
}

DWORD GetMessagePos() { return lastMessagePos; }
LONG GetMessageTime() { return lastMessageTime; }

BOOL TranslateMessage(const MSG* message) {
    if (!message) return FALSE;
    auto domain = Domain();
    WindowHooks hooks = Hooks(*domain);
    return hooks.translate ? hooks.translate(*message) : FALSE;
}

LRESULT DispatchMessageW(const MSG* message) {
    if (message && message->message == WM_TIMER && message->lParam) {
        auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
        procedure(message->hwnd, WM_TIMER, message->wParam, Now());
        return 0;
    }
    if (!message || !message->hwnd) return 0;
    auto domain = Domain();
    WindowHooks hooks = Hooks(*domain);
    return hooks.dispatch ? hooks.dispatch(*message) : 0;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
    if (auto error = MessagesInjected("MsgWaitForMultipleObjects")) {
        SetLastError(*error);
        return WAIT_FAILED;
    }
    if (auto forced = MessagesInjected("MsgWaitForMultipleObjects:result")) return *forced;
    if (count >= MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    auto objects = WaitablesOf(count, handles, waitAll != FALSE);
    if (!objects) return WAIT_FAILED;
    auto domain = Domain();
    TouchDomain(domain);
    if (Route(*domain) && (wakeMask & QS_INPUT)) {
        // The stream moved on: the caller looks at its queue before it waits.
        std::lock_guard lock(domain->mutex);
        domain->OwnQueueLocked().newBits |= wakeMask & QS_INPUT;
    }
    // Input counts when it arrived since the thread last looked at its queue; the wait looks.
    return WaitCore(
        *objects, waitAll != FALSE, milliseconds,
        [wakeMask](SyncDomain& domain) {
            MessageQueue& queue = domain.OwnQueueLocked();
            AnnounceTimersLocked(queue, sim::Machine::Current().clock().TickCountMs());
            if (!(queue.newBits & wakeMask)) return false;
            queue.newBits = 0;
            return true;
        },
        [](SyncDomain& domain) { return NextTimerLocked(domain.OwnQueueLocked()); });
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (auto error = MessagesInjected("RegisterWindowMessageW")) {
        SetLastError(*error);
        return 0;
    }
    std::u16string key(name);
    for (char16_t& c : key)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    auto [it, added] = domain->registeredMessages.emplace(key, 0);
    if (added) it->second = static_cast<UINT>(0xC000 + domain->registeredMessages.size() - 1);
    return it->second;
}
