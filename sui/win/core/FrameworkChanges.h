#pragma once
// The framework's own change notifications: the named colours changed, or the settings that
// drawing depends on (DPI scaling, global resources) changed. Each runs the settings watcher's
// refresh (which drops cached colours, fonts and metrics and lays every window out again; deferred
// while the watcher is suspended) and is counted.
enum class FrameworkChange { Colors, Settings };

void NotifyFrameworkChange(FrameworkChange change);
// How many changes of a kind were announced in this process.
int GetFrameworkChangeCount(FrameworkChange change);
