/*
 * Keeps one watcher per running framework and turns each WM_WININICHANGE reaching its hidden
 * window into a Refresh. Refresh forgets the screen DPI and colour caches, then runs the installed
 * font, shield-icon and bitmap refreshers in that order, then the listeners, then tells each live
 * framework window. Suspend and Resume share a counter and a pending flag, so any number of
 * refreshes asked for while suspended collapse into one at the last Resume.
 */
#include "sui/win/core/SystemSettingsWatcher.h"

#include <algorithm>
#include <new>

#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/ScreenMetrics.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/WindowBase.h"

namespace {

constexpr const WCHAR* kClassName = u"__Sui_WndClass_SystemSettingsWatcher";

SystemSettingsWatcher* g_watcher = nullptr;
// Empty until an owner installs refreshers; Call skips any that are still null.
FrameworkCacheRefreshers g_refreshers;

void Call(void (*refresh)()) {
    if (refresh) refresh();
}

}  // namespace

FrameworkCacheRefreshers SetFrameworkCacheRefreshers(const FrameworkCacheRefreshers& refreshers) {
    // Returns the previous set so that the caller can restore it.
    return std::exchange(g_refreshers, refreshers);
}

SystemSettingsWatcher* SystemSettingsWatcher::Instance() { return ObtainFrameworkSingleton(g_watcher); }

SystemSettingsWatcher::SystemSettingsWatcher() {
    classAtom_ = RegisterUiWindowClass(kClassName, &WindowProc, 0);
    // A hidden top-level window, so that broadcast setting changes reach it.
    if (classAtom_) window_.Create(classAtom_, u"", nullptr, nullptr, 0, 0, this);
}

SystemSettingsWatcher::~SystemSettingsWatcher() {
    window_.Destroy();
    UnregisterClassAtom(classAtom_);
}

LRESULT CALLBACK SystemSettingsWatcher::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // Stores the watcher that was passed as the creation parameter so that later messages can
        // find it. The null check below skips any setting change that arrives before that.
        SetObjectForHwnd(window, reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    } else if (message == WM_WININICHANGE) {
        if (auto* watcher = static_cast<SystemSettingsWatcher*>(GetObjectFromHwnd(window))) watcher->Refresh();
    }
    // Every message, the setting change included, still goes on to the default procedure.
    return DefWindowProcW(window, message, wParam, lParam);
}

bool SystemSettingsWatcher::AddListener(Listener listener, void* argument) {
    try {
        // Duplicate pairs are kept, and each copy is called on every refresh; RemoveListener drops
        // all copies.
        listeners_.emplace_back(listener, argument);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void SystemSettingsWatcher::RemoveListener(Listener listener, void* argument) {
    std::erase_if(listeners_, [&](const auto& entry) { return entry.first == listener && entry.second == argument; });
}

void SystemSettingsWatcher::Refresh() {
    if (suspensions_ > 0) {
        refreshPending_ = true;
        return;
    }
    refreshPending_ = false;
    // The framework's own caches are cleared before any refresher, listener or window is told.
    ForgetScreenDpi();
    ResetColorCaches();
    Call(g_refreshers.refreshFonts);
    Call(g_refreshers.resetShieldIcon);
    Call(g_refreshers.refreshBitmaps);
    // A copy, so that a listener may add or remove listeners.
    std::vector<std::pair<Listener, void*>> listeners;
    try {
        listeners = listeners_;
    } catch (const std::bad_alloc&) {
        // Without memory for the copy, the listeners and windows are skipped for this refresh,
        // although the caches have already been reset.
        return;
    }
    // A listener removed during this loop is still called this time because it is in the copy; a
    // listener added during the loop is first called on the next refresh.
    for (const auto& [listener, argument] : listeners) listener(argument);
    WindowBase::ForEachLiveWindow([](WindowBase& window) { window.OnSystemSettingsChanged(); });
}

void SystemSettingsWatcher::Suspend() { ++suspensions_; }

void SystemSettingsWatcher::Resume() {
    // A Resume with no matching Suspend does nothing, so the counter never goes below zero.
    if (suspensions_ > 0 && --suspensions_ == 0 && refreshPending_) Refresh();
}
