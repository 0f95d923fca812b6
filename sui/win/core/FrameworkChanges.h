#pragma once
// The framework's change notifications: the named colours changed, or the settings that drawing
// depends on (DPI scaling) changed. The framework's refresh (which drops cached colours, fonts and
// metrics and lays every window out again) listens here; until it exists the changes are counted.
enum class FrameworkChange { Colors, Settings };

using FrameworkChangeListener = void (*)(FrameworkChange change);

// Installs the listener (null: none) and answers the previous one.
FrameworkChangeListener SetFrameworkChangeListener(FrameworkChangeListener listener);
void NotifyFrameworkChange(FrameworkChange change);
// How many changes of a kind were announced in this process.
int GetFrameworkChangeCount(FrameworkChange change);
