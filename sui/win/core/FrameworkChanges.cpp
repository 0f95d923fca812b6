/*
 * Counts each announced framework change by kind and asks the settings watcher, when one exists,
 * to refresh.
 */
#include "sui/win/core/FrameworkChanges.h"

#include "sui/win/core/SystemSettingsWatcher.h"

namespace {

int g_counts[2] = {0, 0};

}  // namespace

void NotifyFrameworkChange(FrameworkChange change) {
    ++g_counts[static_cast<int>(change)];
    if (SystemSettingsWatcher* watcher = SystemSettingsWatcher::Instance()) watcher->Refresh();
}

int GetFrameworkChangeCount(FrameworkChange change) { return g_counts[static_cast<int>(change)]; }
