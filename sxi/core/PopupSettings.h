#pragma once
// Sxi::OsPopups: the system's own pop-ups that would interrupt the setup while it switches the
// computer between networks, as a list of key/value settings that can be read, switched off and
// restored. On Windows the three keys are "CMNT" (the network-location wizard, Vista and later),
// "BTPS" (notification-area balloon tips) and "CNK" (the connectivity probe that announces a network
// needing a sign-in; a local-machine setting, so changing it needs an elevated administrator).
// Values are "Auto" (the system's default: no value in the registry), "True" and "False".
//
// The library captures the user's settings when it starts (Sxi::Initialize); the application
// switches all three off before its message loop (DisableAllOsPopups) and, when that succeeded,
// puts the captured ones back afterwards (RevertToOriginal). The list operations (validation, the
// text form "CMNT=False;BTPS=Auto;CNK=True", parsing) are shared with the Mac build, which has
// keys of its own. Nothing here is locked: the application's UI thread uses it.
#include "sxi/core/Array.h"
#include "sxi/core/String.h"

namespace Sxi {

// One setting. Two pairs are equal when their keys are (the value is not compared), so a list can
// be searched for a key.
struct PopupKVP {
    String key;
    String value;

    friend bool operator==(const PopupKVP& a, const PopupKVP& b) { return a.key == b.key; }
};

namespace OsPopups {

// The three settings in table order with their current values; empty when one cannot be read.
Array<PopupKVP> CurrentSettings();
// The settings captured at start; the first call (or the first after a failed capture) captures
// CurrentSettings. Once captured they are never replaced. The list is shared with the caller.
Array<PopupKVP> OriginalSettings();
bool HasSettings(const Array<PopupKVP>& settings);
// The captured settings without capturing them (empty when none were captured).
Array<PopupKVP> OriginalSettingsIfCaptured();

// Applies a list in order; when one setting fails, the ones applied so far (and the failed one)
// are put back to their previous values, newest first, and the answer is false. False without
// applying anything when no settings were captured, the list is empty or the current settings
// cannot be read.
bool SetOsPopups(const Array<PopupKVP>& settings);
// Applies "False" to every key; false when no settings were captured.
bool DisableAllOsPopups();
// SetOsPopups of the captured settings.
bool RevertToOriginal();
// Applies one value (a change is announced to all windows with WM_WININICHANGE). A key not in the
// table is ignored with a warning and answers true.
bool ApplySettingsForKey(const String& key, const String& value);

// "False", "True" or "Auto" (exact); anything for "CMNT" before Vista; true for a key not in the table.
bool ValidateSettingForKey(const String& key, const String& value);
// Not empty and every pair valid.
bool ValidateSettings(const Array<PopupKVP>& settings);
// The list of a text form, or empty when any part is malformed or the list is not valid.
Array<PopupKVP> ParseSettings(const String& text);
String ToText(const Array<PopupKVP>& settings);
// The same keys with exactly the same values, in any order.
bool AreEqual(const Array<PopupKVP>& a, const Array<PopupKVP>& b);

// Forgets the captured settings (tests only: the program captures once per process).
void ForgetOriginalSettingsForTesting();

}  // namespace OsPopups

}  // namespace Sxi
