// The Windows keys of the pop-up settings: where each lives in the registry, and how it is read,
// checked and changed.
#include "host/win/broadcast.h"
#include "host/win/registry.h"
#include "host/win/windows.h"
#include "sxi/core/Trace.h"
#include "sxi/core/PopupSettings.h"
#include "sxi/win/system/Registry.h"
#include "sxi/core/System.h"

namespace Sxi::OsPopups {

namespace {

// One setting as it is stored: its setting key, and the registry root, key path and DWORD value
// that hold it.
struct KeyRow {
    const char* key;
    HKEY root;
    const char* path;
    const char* valueName;
    bool vistaAndLater;  // before Vista: always "Auto", any value valid, applying does nothing
};

// CurrentSettings and DisableAllOsPopups walk the rows in this order. Find matches a setting key
// against these rows only.
const KeyRow kKeys[] = {
    {"CMNT", HKEY_CURRENT_USER, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Network\\NwCategoryWizard", "Show",
     true},
    {"BTPS", HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
     "EnableBalloonTips", false},
    {"CNK", HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\NlaSvc\\Parameters\\Internet",
     "EnableActiveProbing", false},
};

// The three setting values. "Auto" stands for the registry value being absent.
const String kAuto("Auto"), kTrue("True"), kFalse("False");

// Rows not flagged vistaAndLater apply on every system. Flagged rows apply only when OsKind is at
// least Vista.
bool Applies(const KeyRow& row) { return !row.vistaAndLater || System::OsKind() >= System::kOsWindowsVista; }

const KeyRow* Find(const String& key) {
    for (const KeyRow& row : kKeys)
        if (key == String(row.key)) return &row;
    return nullptr;
}

// A missing key or value reads as "Auto". Otherwise any nonzero DWORD reads as "True" and 0 reads
// as "False".
String Read(const KeyRow& row) {
    if (!Applies(row)) return kAuto;
    Registry::KeyHandle key = Registry::Open(row.root, row.path, KEY_ALL_ACCESS, false);
    if (key.IsNull() || !Registry::ValueExists(key, row.valueName)) return kAuto;
    return Registry::ReadDword(key, row.valueName, 0) != 0 ? kTrue : kFalse;
}

// For a row that applies, only these three exact strings pass.
bool Valid(const KeyRow& row, const String& value) {
    if (!Applies(row)) return true;
    return value == kFalse || value == kTrue || value == kAuto;
}

// Keeps the same meaning as Read: "Auto" deletes the value. A value that already matches returns
// true without writing or broadcasting, so the broadcast below goes out only after a real change.
bool Apply(const KeyRow& row, const String& value) {
    if (!Applies(row)) return true;
    Registry::CreateKey(row.root, row.path);
    Registry::KeyHandle key = Registry::Open(row.root, row.path, KEY_ALL_ACCESS, false);
    if (key.IsNull()) return false;
    bool exists = Registry::ValueExists(key, row.valueName);
    if (value == kAuto) {
        if (!exists) return true;
        if (!Registry::DeleteValue(key, row.valueName)) return false;
    } else {
        bool wanted = value == kTrue;
        if (exists && (Registry::ReadDword(key, row.valueName, 0) != 0) == wanted) return true;
        // The change counts only when it was written and reads back as wanted (a failed write must
        // not pass for "False" because an absent value reads as 0).
        if (Registry::WriteDword(key, row.valueName, wanted ? 1 : 0) != ERROR_SUCCESS ||
            !Registry::ValueExists(key, row.valueName) ||
            (Registry::ReadDword(key, row.valueName, 0) != 0) != wanted)
            return false;
    }
    // Posts the broadcast without waiting for the receiving windows.
    SendNotifyMessageW(HWND_BROADCAST, WM_WININICHANGE, 0, 0);
    return true;
}

}  // namespace

// All or nothing: if any row reads empty or invalid, an empty array is returned, not a partial
// one.
Array<PopupKVP> CurrentSettings() {
    Array<PopupKVP> settings;
    for (const KeyRow& row : kKeys) {
        String value = Read(row);
        if (value.IsEmpty() || !Valid(row, value)) return Array<PopupKVP>();
        settings.Append(PopupKVP{row.key, value});
    }
    return settings;
}

// Returns false when OriginalSettingsIfCaptured holds no settings. Otherwise it sets "False" for
// every row, validates the whole set and then applies it.
bool DisableAllOsPopups() {
    if (!HasSettings(OriginalSettingsIfCaptured())) return false;
    Array<PopupKVP> disable;
    for (const KeyRow& row : kKeys) disable.Append(PopupKVP{row.key, kFalse});
    return ValidateSettings(disable) && SetOsPopups(disable);
}

// An unknown key is traced and reported as success, so one stray key does not fail the rest.
bool ApplySettingsForKey(const String& key, const String& value) {
    if (const KeyRow* row = Find(key)) return Apply(*row, value);
    Trace(1, "ApplySettingsForKey('%1', '%2'): '%1' is an unexpected key!", key, value);
    return true;
}

// An unknown key passes validation.
bool ValidateSettingForKey(const String& key, const String& value) {
    const KeyRow* row = Find(key);
    return !row || Valid(*row, value);
}

}  // namespace Sxi::OsPopups
