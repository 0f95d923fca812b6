#pragma once
// The watcher that refreshes the framework's cached drawing data when the user changes system
// settings (colours, fonts, metrics) and when the framework's own display resources change. One
// per running framework, made on first use with a hidden top-level window that hears the system's
// setting broadcasts; gone at framework shutdown with its window, its class and its listeners.
#include <utility>
#include <vector>

#include "host/win/windows.h"
#include "sui/win/core/WindowHelpers.h"

class SystemSettingsWatcher {
public:
    using Listener = void (*)(void* argument);

    // Null without a running framework (or without memory).
    static SystemSettingsWatcher* Instance();

    SystemSettingsWatcher();
    ~SystemSettingsWatcher();
    SystemSettingsWatcher(const SystemSettingsWatcher&) = delete;
    SystemSettingsWatcher& operator=(const SystemSettingsWatcher&) = delete;

    // Listeners are called after the framework's caches are reset, in the order they were added.
    bool AddListener(Listener listener, void* argument);
    // Removes every pair of that function and argument.
    void RemoveListener(Listener listener, void* argument);
    // Resets the caches, calls the listeners and tells every framework window; while suspended it
    // only remembers that a refresh is due.
    void Refresh();
    // Suspensions nest; the last Resume runs a refresh that was asked for meanwhile, once.
    void Suspend();
    void Resume();
    // The hidden window (null when it could not be made; then only direct refreshes happen).
    HWND GetWindow() const { return window_.Get(); }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    ATOM classAtom_ = 0;
    WindowHandle window_;
    int suspensions_ = 0;
    bool refreshPending_ = false;
    std::vector<std::pair<Listener, void*>> listeners_;
};

// The caches of other parts of the framework that a refresh rebuilds (fonts, the shield icon,
// bitmaps); each is installed by its owner and none is called until then.
struct FrameworkCacheRefreshers {
    void (*refreshFonts)() = nullptr;
    void (*resetShieldIcon)() = nullptr;
    void (*refreshBitmaps)() = nullptr;
};
// Installs them and answers the previous ones.
FrameworkCacheRefreshers SetFrameworkCacheRefreshers(const FrameworkCacheRefreshers& refreshers);
