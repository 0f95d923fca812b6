/*
 * State of the core sits behind one pointer: start makes it, stop runs the shutdown callbacks
 * newest first and frees it; registering works only in between.
 */
#include "sui/core/FrameworkLifetime.h"

#include <utility>
#include <vector>

namespace {

struct CoreState {
    std::vector<std::pair<SuiShutdownCallback, void*>> shutdownCallbacks;
};

CoreState* g_core = nullptr;

}  // namespace

bool SuiCoreStart() {
    if (g_core) return false;
    g_core = new (std::nothrow) CoreState;
    return g_core != nullptr;
}

void SuiCoreStop() {
    if (!g_core) return;
    // Each pair leaves the list before its call, so a callback that registers another sees that
    // one run next.
    while (!g_core->shutdownCallbacks.empty()) {
        auto [callback, argument] = g_core->shutdownCallbacks.back();
        g_core->shutdownCallbacks.pop_back();
        callback(argument);
    }
    delete g_core;
    g_core = nullptr;
}

bool SuiCoreIsRunning() { return g_core != nullptr; }

bool SuiAddShutdownCallback(SuiShutdownCallback callback, void* argument) {
    if (!g_core || !callback) return false;
    try {
        g_core->shutdownCallbacks.emplace_back(callback, argument);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
