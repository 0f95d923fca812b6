#include "host/win/messages.h"

#include "host/sim/Machine.h"
#include "host/win/kernel.h"

namespace hostwin {

namespace {

constexpr DWORD kPostedBits = QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;

std::optional<DWORD> Injected(const char* point) { return sim::Machine::Current().failures().Take(point); }

BOOL FailBool(DWORD error) {
    SetLastError(error);
    return FALSE;
}

DWORD Now() { return static_cast<DWORD>(sim::Machine::Current().clock().TickCountMs()); }

bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax) {
    if (window == HWND_THREAD_MESSAGES) {
        if (message.hwnd) return false;
    } else if (window && message.hwnd != window) {
        return false;
    }
    return (filterMin == 0 && filterMax == 0) || (message.message >= filterMin && message.message <= filterMax);
}

// The next message for a filter: posted ones first, then the quit flag.
bool TakeLocked(MessageQueue& queue, MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax)) continue;
        *out = *it;
        if (remove) queue.posted.erase(it);
        return true;
    }
    if (queue.quitPosted) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, Now(), POINT{0, 0}};
        if (remove) queue.quitPosted = false;
        return true;
    }
    return false;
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

}  // namespace

void SetWindowHooks(WindowHooks hooks) {
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    domain->windows = std::move(hooks);
}

}  // namespace hostwin

using namespace hostwin;

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto error = Injected("PostMessageW")) return FailBool(*error);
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
    PostLocked(*domain, domain->queues[thread], MSG{window, message, wParam, lParam, Now(), POINT{0, 0}});
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto error = Injected("PostThreadMessageW")) return FailBool(*error);
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    auto it = domain->queues.find(threadId);
    if (it == domain->queues.end()) return FailBool(ERROR_INVALID_THREAD_ID);
    PostLocked(*domain, it->second, MSG{nullptr, message, wParam, lParam, Now(), POINT{0, 0}});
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
    std::lock_guard lock(domain->mutex);
    MessageQueue& queue = domain->OwnQueueLocked();
    queue.newBits = 0;
    return TakeLocked(queue, message, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
    if (!message) return FailBool(ERROR_NOACCESS);
    auto domain = Domain();
    TouchDomain(domain);
    if (window && window != HWND_THREAD_MESSAGES && !WindowExists(*domain, window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    std::unique_lock lock(domain->mutex);
    while (true) {
        MessageQueue& queue = domain->OwnQueueLocked();
        queue.newBits = 0;
        if (TakeLocked(queue, message, window, filterMin, filterMax, true)) return message->message == WM_QUIT ? 0 : 1;
        domain->WaitForChangeLocked(lock, kNever);
    }
}

BOOL WaitMessage() {
    auto domain = Domain();
    TouchDomain(domain);
    std::unique_lock lock(domain->mutex);
    while (domain->OwnQueueLocked().newBits == 0) domain->WaitForChangeLocked(lock, kNever);
    domain->OwnQueueLocked().newBits = 0;
    return TRUE;
}

BOOL TranslateMessage(const MSG* message) {
    if (!message) return FALSE;
    auto domain = Domain();
    WindowHooks hooks = Hooks(*domain);
    return hooks.translate ? hooks.translate(*message) : FALSE;
}

LRESULT DispatchMessageW(const MSG* message) {
    if (!message || !message->hwnd) return 0;
    auto domain = Domain();
    WindowHooks hooks = Hooks(*domain);
    return hooks.dispatch ? hooks.dispatch(*message) : 0;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
    if (auto error = Injected("MsgWaitForMultipleObjects")) {
        SetLastError(*error);
        return WAIT_FAILED;
    }
    if (auto forced = Injected("MsgWaitForMultipleObjects:result")) return *forced;
    if (count >= MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    auto objects = WaitablesOf(count, handles, waitAll != FALSE);
    if (!objects) return WAIT_FAILED;
    // Input counts when it arrived since the thread last looked at its queue; the wait looks.
    return WaitCore(*objects, waitAll != FALSE, milliseconds, [wakeMask](SyncDomain& domain) {
        MessageQueue& queue = domain.OwnQueueLocked();
        if (!(queue.newBits & wakeMask)) return false;
        queue.newBits = 0;
        return true;
    });
}

UINT RegisterWindowMessageW(LPCWSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (auto error = Injected("RegisterWindowMessageW")) {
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
