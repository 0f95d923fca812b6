// The Mac key of the pop-up settings: the Wi-Fi join-mode fallback in the network preferences.
#include "host/mac/CFArray.h"
#include "sxi/core/PopupSettings.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/MacPopups.h"
#include "sxi/mac/system/SCPreferences.h"

namespace Sxi::OsPopups {

namespace {

// Each row ties a settings key to the value DisableAllOsPopups writes and to its reader, validator
// and writer.
struct KeyRow {
    const char* key;
    const char* disableValue;
    String (*get)();
    bool (*valid)(const String&);
    bool (*set)(const String&);
};

// With a single row, CurrentSettings and DisableAllOsPopups each handle exactly one key-value
// pair.
const KeyRow kKeys[] = {
    {"AJMF", "DoNothing", &GetAirPortJoinMode, &IsValidJoinMode, &SetAirPortJoinMode},
};

// Unknown keys give null: ApplySettingsForKey then traces and answers true, and
// ValidateSettingForKey accepts them.
const KeyRow* Find(const String& key) {
    for (const KeyRow& row : kKeys)
        if (key == String(row.key)) return &row;
    return nullptr;
}

const CFStringRef kJoinModeFallback = CFSTR("JoinModeFallback");

// The service and its interface of an id, released with the holder.
struct ServiceLookup {
    SCNetworkServiceRef service = nullptr;
    SCNetworkInterfaceRef interface = nullptr;
    ServiceLookup(const MacOsX::SCPreferences& preferences, const String& id) {
        preferences.CopyService(id, service, interface);
    }
    ~ServiceLookup() {
        if (interface) CFRelease(interface);
        if (service) CFRelease(service);
    }
    ServiceLookup(const ServiceLookup&) = delete;
    ServiceLookup& operator=(const ServiceLookup&) = delete;
    // Only the interface is tested, because every caller reads or writes the interface.
    bool Found() const { return interface != nullptr; }
};

// Writes one interface's value and makes it the system's; true when it already had it.
bool SetInterfaceJoinMode(MacOsX::SCPreferences& preferences, const String& id, const String& value) {
    ServiceLookup lookup(preferences, id);
    if (!lookup.Found()) return false;
    CFDictionaryRef configuration = SCNetworkInterfaceGetConfiguration(lookup.interface);
    if (!configuration) return false;
    // An interface that already has the value answers true without committing or applying
    // anything.
    if (MacOsX::FromCFString(GetJoinModeFallback(configuration)) == value) return true;
    // The configuration follows the Core Foundation Get rule and is not released here; the mutable
    // copy is owned by `copy`.
    CFMutableDictionaryRef changed = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, configuration);
    MacOsX::CFHolder copy = MacOsX::CFHolder::Adopt(changed);
    MacOsX::CFHolder text = MacOsX::CFStringOf(value);
    // The value is stored as a one-element array, one of the two forms GetJoinModeFallback reads
    // back.
    const void* items[] = {text.Get()};
    MacOsX::CFHolder array = MacOsX::CFHolder::Adopt(CFArrayCreate(kCFAllocatorDefault, items, 1, &kCFTypeArrayCallBacks));
    CFDictionarySetValue(changed, kJoinModeFallback, array.Get());
    // The && chain commits only after the configuration is set, and applies only after the commit
    // succeeds.
    return SCNetworkInterfaceSetConfiguration(lookup.interface, copy.As<CFDictionaryRef>()) && preferences.Commit() &&
           preferences.Apply();
}

}  // namespace

// A bare string is taken as it is, and an array gives its first element; an empty array or any
// other type gives null. The result is not retained.
CFStringRef GetJoinModeFallback(CFDictionaryRef configuration) {
    if (!configuration) return nullptr;
    CFTypeRef value = CFDictionaryGetValue(configuration, kJoinModeFallback);
    if (value && CFGetTypeID(value) == CFArrayGetTypeID()) {
        CFArrayRef array = static_cast<CFArrayRef>(value);
        value = CFArrayGetCount(array) > 0 ? CFArrayGetValueAtIndex(array, 0) : nullptr;
    }
    if (!value || CFGetTypeID(value) != CFStringGetTypeID()) return nullptr;
    return static_cast<CFStringRef>(value);
}

bool IsValidJoinMode(const String& value) {
    for (const char* known : {"Prompt", "DoNothing", "Automatic", "JoinOpen", "KeepLooking"})
        if (value == String(known)) return true;
    return false;
}

Array<String> WifiServiceIds() {
    Array<String> ids;
    MacOsX::SCPreferences preferences = MacOsX::SCPreferences::Create("Sxi::OsPopups", false);
    if (preferences.IsNull()) return ids;
    MacOsX::CFHolder set = MacOsX::CFHolder::Adopt(SCNetworkSetCopyCurrent(preferences.Get()));
    if (set.IsNull()) return ids;
    CFArrayRef order = SCNetworkSetGetServiceOrder(set.As<SCNetworkSetRef>());
    if (!order) return ids;
    // Entries follow the current set's service order; non-string entries are skipped, and only
    // services whose interface is IEEE 802.11 are kept.
    for (CFIndex i = 0; i < CFArrayGetCount(order); ++i) {
        CFTypeRef item = CFArrayGetValueAtIndex(order, i);
        if (!item || CFGetTypeID(item) != CFStringGetTypeID()) continue;
        String id = MacOsX::FromCFString(static_cast<CFStringRef>(item));
        ServiceLookup lookup(preferences, id);
        if (lookup.Found() &&
            CFEqual(SCNetworkInterfaceGetInterfaceType(lookup.interface), kSCNetworkInterfaceTypeIEEE80211))
            ids.Append(id);
    }
    return ids;
}

String GetAirPortJoinMode() {
    MacOsX::SCPreferences preferences = MacOsX::SCPreferences::Create("Sxi::Networking", false);
    // The empty String is the failure value, which CurrentSettings rejects.
    if (preferences.IsNull()) return String();
    String value("DoNothing");
    bool ok = true;
    bool first = true;
    for (const String& id : WifiServiceIds()) {
        // With no Wi-Fi service, ok stays true and the answer is "DoNothing". Otherwise the first
        // service clears ok, and a service that is not found leaves ok as the earlier services
        // left it.
        if (first) ok = false;
        first = false;
        ServiceLookup lookup(preferences, id);
        if (!lookup.Found()) continue;
        CFDictionaryRef configuration = SCNetworkInterfaceGetConfiguration(lookup.interface);
        if (!configuration) continue;
        String v = MacOsX::FromCFString(GetJoinModeFallback(configuration));
        // A missing fallback value is read as "Automatic".
        if (v.IsEmpty()) v = String("Automatic");
        // "DoNothing" never replaces the answer, and once the answer is "Prompt" it stays. For
        // example, services with "KeepLooking" and then "DoNothing" give "KeepLooking".
        if (v == String("DoNothing") || value == String("Prompt")) {
            ok = true;
        } else {
            value = v;
            ok = IsValidJoinMode(v);
        }
    }
    return ok ? value : String();
}

bool SetAirPortJoinMode(const String& value) {
    if (!IsValidJoinMode(value)) return false;
    MacOsX::SCPreferences preferences = MacOsX::SCPreferences::Create("Sxi::OsPopups", true);
    if (preferences.IsNull()) return false;
    // Every interface is visited; the answer is true only when each of them took the value, so that
    // the caller reverts a partly applied change.
    bool all = true;
    // The loop does not stop at the first failure, so every interface gets the attempt.
    for (const String& id : WifiServiceIds())
        if (!SetInterfaceJoinMode(preferences, id, value)) all = false;
    return all;
}

Array<PopupKVP> CurrentSettings() {
    Array<PopupKVP> settings;
    for (const KeyRow& row : kKeys) {
        String value = row.get();
        // One unreadable or invalid key empties the whole result rather than returning a partial
        // list.
        if (value.IsEmpty() || !row.valid(value)) return Array<PopupKVP>();
        settings.Append(PopupKVP{row.key, value});
    }
    return settings;
}

bool DisableAllOsPopups() {
    // This refuses unless HasSettings accepts what OriginalSettingsIfCaptured returns; otherwise
    // every row's disableValue is validated as a set before any is applied.
    if (!HasSettings(OriginalSettingsIfCaptured())) return false;
    Array<PopupKVP> disable;
    for (const KeyRow& row : kKeys) disable.Append(PopupKVP{row.key, row.disableValue});
    return ValidateSettings(disable) && SetOsPopups(disable);
}

bool ApplySettingsForKey(const String& key, const String& value) {
    if (const KeyRow* row = Find(key)) return row->set(value);
    // An unknown key is traced and then reported as applied.
    Trace(1, "ApplySettingsForKey('%1', '%2'): '%1' is an unexpected key!", key, value);
    return true;
}

bool ValidateSettingForKey(const String& key, const String& value) {
    const KeyRow* row = Find(key);
    return !row || row->valid(value);
}

}  // namespace Sxi::OsPopups
