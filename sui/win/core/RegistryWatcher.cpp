/*
 * Keeps one registry change notification per watcher and serves all watchers from one shared
 * timer. Watch stores the key, arms a notification (on the key, or on its nearest existing
 * ancestor while the key is missing) and adds the watcher to the global list. The first watcher on
 * the list starts the timer and removing the last one stops it. Each tick, OnPollTimer collects
 * the signalled watchers, then re-arms each one still listed and runs its callback. Stop and the
 * destructor unregister first, so a stopped watcher leaves the list at once.
 */
#include "sui/win/core/RegistryWatcher.h"

#include "host/win/handles.h"
#include "host/win/sync.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/core/PtrArray.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/UiTimer.h"

namespace {

// The registered watchers (not owned) and the timer that polls them; made on first use, gone at
// framework shutdown.
struct PolledWatchers {
    PtrArray watchers;
    UiTimer timer;
};
PolledWatchers* g_polled = nullptr;

// Sets the thread's last error and returns false, so a failure path stays one statement and
// GetLastError still reports the cause.
bool RegistryWatcherFail(DWORD error) {
    SetLastError(error);
    return false;
}

// The length of the path without its last component ("" for a path without a backslash).
int ParentLength(const WCHAR* path, int length) {
    while (length > 0 && path[length - 1] != u'\\') --length;
    // Steps back to the last backslash and returns the length before it. For "A\B\C" with length 5
    // this gives 3 ("A\B"), from 3 it gives 1 ("A"), and from 1 it gives 0, which names the root
    // itself.
    return length > 0 ? length - 1 : 0;
}

}  // namespace

RegistryWatcher::~RegistryWatcher() {
    Stop();
    if (event_) CloseHandle(event_);
}

bool RegistryWatcher::Watch(HKEY root, const WCHAR* keyPath, Callback callback, void* userData) {
    Stop();
    if (!root || !callback) return RegistryWatcherFail(ERROR_INVALID_PARAMETER);
    if (!keyPath_.Assign(keyPath ? keyPath : u"")) return false;
    root_ = root;
    callback_ = callback;
    userData_ = userData;
    if (!Arm() || !Register()) {
        // Read before Stop, because Stop's cleanup calls may overwrite the last error.
        DWORD error = GetLastError();
        Stop();
        return RegistryWatcherFail(error);
    }
    return true;
}

void RegistryWatcher::Stop() {
    Unregister();
    Disarm();
    root_ = nullptr;
    keyPath_.Empty();
    callback_ = nullptr;
    userData_ = nullptr;
}

bool RegistryWatcher::Arm() {
    Disarm();
    if (key_.Open(root_, keyPath_.c_str(), KEY_NOTIFY, false)) {
        watchingKey_ = true;
        watchedLength_ = keyPath_.GetLength();
    } else {
        // While the key is missing, its nearest existing ancestor tells when a subkey appears.
        int length = keyPath_.GetLength();
        while (true) {
            DWORD error = GetLastError();
            // Only a missing or deleted key moves the search upward. Any other error, or failing
            // to open even the root (length 0), ends the search with that error.
            if ((error != ERROR_FILE_NOT_FOUND && error != ERROR_KEY_DELETED) || length == 0) return RegistryWatcherFail(error);
            length = ParentLength(keyPath_.c_str(), length);
            SuiString ancestor;
            if (!ancestor.Assign(keyPath_.c_str(), length)) return false;
            if (key_.Open(root_, ancestor.c_str(), KEY_NOTIFY, false)) break;
        }
        watchedLength_ = length;
    }
    if (!event_) {
        event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!event_) return false;
    }
    // The key itself is watched for value changes. An ancestor is watched for subkeys being added
    // or removed, which is how the key's creation is noticed.
    DWORD filter = watchingKey_ ? REG_NOTIFY_CHANGE_LAST_SET : REG_NOTIFY_CHANGE_NAME;
    LONG result = RegNotifyChangeKeyValue(key_.GetHandle(), FALSE, filter, event_, TRUE);
    if (result != ERROR_SUCCESS) return RegistryWatcherFail(static_cast<DWORD>(result));
    return true;
}

void RegistryWatcher::Disarm() {
    key_.Close();
    watchingKey_ = false;
    watchedLength_ = -1;
    if (event_) ResetEvent(event_);
}

bool RegistryWatcher::IsSignalled() const { return event_ && WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

void RegistryWatcher::GetWatchedPath(SuiString& path) const {
    path.Empty();
    if (watchedLength_ > 0) path.Assign(keyPath_.c_str(), watchedLength_);
}

// Re-arms before the callback, so the callback sees the new watched path. A failed re-arm takes
// the watcher off the polling list and leaves it unarmed, but the callback still runs this once.
void RegistryWatcher::OnChanged() {
    if (!Arm()) {
        Unregister();
        Disarm();
    }
    if (callback_) callback_(this, userData_);
}

bool RegistryWatcher::IsPolled() const { return g_polled && g_polled->watchers.IndexOf(this) >= 0; }

bool RegistryWatcher::Register() {
    PolledWatchers* polled = ObtainFrameworkSingleton(g_polled);
    if (!polled) return RegistryWatcherFail(ERROR_OUTOFMEMORY);
    if (polled->watchers.IndexOf(this) >= 0) return true;
    if (!polled->watchers.Append(this)) return false;
    // The timer runs only while at least one watcher is listed.
    if (polled->watchers.GetCount() == 1)
        polled->timer.Start(kPollIntervalMs, [](UiTimer*, void*) { OnPollTimer(nullptr); }, nullptr);
    return true;
}

void RegistryWatcher::Unregister() {
    if (!g_polled || !g_polled->watchers.Remove(this)) return;
    if (g_polled->watchers.GetCount() == 0) g_polled->timer.Stop();
}

void RegistryWatcher::OnPollTimer(void*) {
    if (!g_polled) return;
    // Collected first, so that callbacks may start and stop watchers without disturbing the pass.
    PtrArray signalled;
    for (int i = 0; i < g_polled->watchers.GetCount(); ++i) {
        auto* watcher = static_cast<RegistryWatcher*>(g_polled->watchers.GetAt(i));
        if (watcher->IsSignalled() && !signalled.Append(watcher)) return;
    }
    for (int i = 0; i < signalled.GetCount(); ++i) {
        auto* watcher = static_cast<RegistryWatcher*>(signalled.GetAt(i));
        // An earlier callback may have stopped (or destroyed) a watcher collected later.
        if (!g_polled || g_polled->watchers.IndexOf(watcher) < 0 || !watcher->IsSignalled()) continue;
        watcher->OnChanged();
    }
}
