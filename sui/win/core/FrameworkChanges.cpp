#include "sui/win/core/FrameworkChanges.h"

#include <utility>

namespace {

FrameworkChangeListener g_listener = nullptr;
int g_counts[2] = {0, 0};

}  // namespace

FrameworkChangeListener SetFrameworkChangeListener(FrameworkChangeListener listener) {
    return std::exchange(g_listener, listener);
}

void NotifyFrameworkChange(FrameworkChange change) {
    ++g_counts[static_cast<int>(change)];
    if (g_listener) g_listener(change);
}

int GetFrameworkChangeCount(FrameworkChange change) { return g_counts[static_cast<int>(change)]; }
