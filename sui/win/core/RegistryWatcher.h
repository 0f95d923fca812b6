#pragma once
// Tells when a registry key changes. The watcher asks the system for a change notification on the
// key (its values) or, while the key does not exist, on its nearest existing ancestor (its
// subkeys), and all watchers are checked once a second on the UI thread: a signalled watcher arms
// again (now perhaps on the key itself, or on an ancestor after the key went) and its callback
// runs. A watcher that cannot arm again stays silent until it is told to watch again.
#include "host/win/types.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/Registry.h"

class RegistryWatcher {
public:
    using Callback = void (*)(RegistryWatcher* watcher, void* userData);
    static constexpr UINT kPollIntervalMs = 1000;

    RegistryWatcher() = default;
    RegistryWatcher(const RegistryWatcher&) = delete;
    RegistryWatcher& operator=(const RegistryWatcher&) = delete;
    ~RegistryWatcher();

    // Starts watching root\keyPath (stopping any earlier watch); false with the last error set.
    bool Watch(HKEY root, const WCHAR* keyPath, Callback callback, void* userData);
    // Stops polling and the notification and forgets the key, callback and data.
    void Stop();

    bool Arm();
    void Disarm();
    bool IsSignalled() const;
    void OnChanged();

    bool IsWatchingKeyItself() const { return watchingKey_; }
    // The part of the key path whose key is being watched (the path itself, an ancestor's, or ""
    // for the root); empty when not armed.
    void GetWatchedPath(SuiString& path) const;
    bool IsPolled() const;

    // Polling: every watcher that watches is on one list, served by one timer.
    bool Register();
    void Unregister();
    static void OnPollTimer(void* unused);

private:
    HKEY root_ = nullptr;
    SuiString keyPath_;
    RegistryKey key_;
    bool watchingKey_ = false;
    HANDLE event_ = nullptr;
    Callback callback_ = nullptr;
    void* userData_ = nullptr;
    int watchedLength_ = -1;  // characters of keyPath_ naming the open key; -1 when none is open
};
