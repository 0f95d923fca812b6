/*
 * Reads and writes the remembered Wi-Fi networks, which are kept in two places: the
 * preferred-network list inside each Wi-Fi interface's configuration in the stored network
 * preferences, and AirPort generic-password items in the system keychain. Configuration changes
 * copy the stored preferences, edit every matching Wi-Fi service and store the whole copy back
 * only when one matched. MacRememberedProfiles joins the two stores: for each entry it parses the
 * security type, finds the key in the keychain by SSID (and, before 10.7, by the entry's password
 * id) and builds one profile. Which attributes a keychain item gets, and which items match, depend
 * on whether the system is 10.7 or later.
 */
#include "host/sim/MacWifiStore.h"

#include <cctype>
#include <cstdio>

#include "host/sim/MacKeychains.h"
#include "host/sim/MacNetworkPreferences.h"
#include "host/sim/MacRandom.h"
#include "host/sim/Machine.h"
#include "host/sim/Network.h"

namespace sim {

namespace {

// Item class and attribute tags that keychain items are written with and matched by; the item
// class limits MacRememberedKey to generic passwords.
constexpr uint32_t kGenericPassword = 0x67656E70;  // 'genp'
constexpr uint32_t kLabel = 0x6C61626C;            // 'labl'
constexpr uint32_t kDescription = 0x64657363;      // 'desc'
constexpr uint32_t kAccount = 0x61636374;          // 'acct'
constexpr uint32_t kService = 0x73766365;          // 'svce'
// Every AirPort item carries this description, and IsAirPortItem matches items by it together with
// the label.
constexpr const char* kAirPortDescription = "AirPort network password";
// From 10.7 the service attribute is this prefix followed by the SSID, so SSID Home gives
// "com.apple.network.wlan.ssid.Home"; earlier systems use the entry's password id as the service
// instead.
constexpr const char* kLionServicePrefix = "com.apple.network.wlan.ssid.";

// 10.6 gives false; 10.7 and 11.0 give true.
bool LionOrLater(const Machine& machine) { return machine.os.major > 10 || (machine.os.major == 10 && machine.os.minor >= 7); }

// Null when the key is absent or holds a value of another kind, so callers skip malformed entries
// instead of reading them.
const std::string* MacWifiStoreText(const PlistValue& dictionary, std::string_view key) {
    const PlistValue* value = dictionary.Find(key);
    return value && value->kind == PlistValue::Kind::String ? &value->text : nullptr;
}

// Each char is converted through unsigned char so that bytes above 127 stay valid arguments for
// std::toupper.
std::string MacWifiStoreUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Whether an item is the SSID's AirPort password (before 10.7 the one of this password id).
bool IsAirPortItem(const Machine& machine, const MacKeychainItem& item, const std::string& ssid,
                   const std::string& passwordId) {
    const std::string* label = item.Attribute(kLabel);
    const std::string* description = item.Attribute(kDescription);
    // An item missing either attribute is never an AirPort item.
    if (!label || *label != ssid || !description || *description != kAirPortDescription) return false;
    // From 10.7, or when no password id is given, the label alone decides, so any item of the SSID
    // matches whatever its service.
    if (LionOrLater(machine) || passwordId.empty()) return true;
    const std::string* service = item.Attribute(kService);
    return service && *service == passwordId;
}

}  // namespace

// MixedPsk shares the "WPA2 Personal" name, so turning it into a name and back yields Wpa2PskAes;
// a value outside the enumerators reaches the final "Open".
std::string_view MacSecurityTypeName(WifiSecurity security) {
    switch (security) {
        case WifiSecurity::Open: return "Open";
        case WifiSecurity::Wep: return "WEP";
        case WifiSecurity::WpaPskTkip: return "WPA Personal";
        case WifiSecurity::Wpa2PskAes:
        case WifiSecurity::MixedPsk: return "WPA2 Personal";
        case WifiSecurity::Wpa2Eap: return "WPA2 Enterprise";
    }
    return "Open";
}

// Not the exact inverse of MacSecurityTypeName: "WPA Enterprise" also gives Wpa2Eap, and no name
// gives MixedPsk.
std::optional<WifiSecurity> ParseMacSecurityType(std::string_view name) {
    if (name == "Open") return WifiSecurity::Open;
    if (name == "WEP") return WifiSecurity::Wep;
    if (name == "WPA Personal") return WifiSecurity::WpaPskTkip;
    if (name == "WPA2 Personal") return WifiSecurity::Wpa2PskAes;
    if (name == "WPA2 Enterprise" || name == "WPA Enterprise") return WifiSecurity::Wpa2Eap;
    return std::nullopt;
}

PlistValue MacPreferredEntry(const std::string& ssid, std::string_view securityType, const std::string& networkId,
                             const std::string& passwordId) {
    PlistValue entry = PlistValue::Dictionary({{"SSID_STR", PlistValue::String(ssid)},
                                               {"SecurityType", PlistValue::String(std::string(securityType))},
                                               {"Unique Network ID", PlistValue::String(networkId)}});
    // A keyless entry therefore has only three keys.
    if (!passwordId.empty()) entry.entries.push_back({"Unique Password ID", PlistValue::String(passwordId)});
    return entry;
}

std::string MacNewGuidText(Machine& machine) {
    unsigned char bytes[16];
    machine.State<MacRandom>().Fill(bytes, sizeof bytes);
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::string MacRememberedKey(Machine& machine, const std::string& ssid, const std::string& passwordId) {
    auto keychain = machine.State<MacKeychains>().Find(MacKeychains::kSystemPath);
    if (!keychain) return {};
    // When several items match, the first one in the keychain's order gives the key.
    for (const MacKeychainItem& item : keychain->items)
        if (item.itemClass == kGenericPassword && IsAirPortItem(machine, item, ssid, passwordId)) return item.secret;
    return {};
}

void MacRememberKey(Machine& machine, const std::string& ssid, const std::string& passwordId, const std::string& key) {
    MacKeychains& keychains = machine.State<MacKeychains>();
    MacKeychainItem item;
    item.id = keychains.NextItemId();
    item.itemClass = kGenericPassword;
    // From 10.7 the account is "AirPort" and the service is the prefix plus the SSID; before 10.7
    // the account is the SSID and the service is the password id.
    const bool lion = LionOrLater(machine);
    item.attributes = {{kLabel, ssid},
                       {kDescription, kAirPortDescription},
                       {kAccount, lion ? std::string("AirPort") : ssid},
                       {kService, lion ? kLionServicePrefix + ssid : passwordId}};
    item.secret = key;
    item.trusted = {"/System/Library/PrivateFrameworks/Apple80211.framework/Versions/Current/Resources/airport",
                    "/usr/libexec/airportd"};
    // Removal and insertion happen in one Change, so rewriting a key leaves a single item; before
    // 10.7 with a password id, only the item carrying that service is replaced and other items of
    // the SSID remain.
    keychains.Change(MacKeychains::kSystemPath, [&](MacKeychain& keychain) {
        std::erase_if(keychain.items, [&](const MacKeychainItem& old) { return IsAirPortItem(machine, old, ssid, passwordId); });
        keychain.items.push_back(item);
    });
}

std::optional<PlistValue> MacWifiConfiguration(Machine& machine, std::string_view bsdName) {
    // The first service with this BSD name decides, even when it has no configuration (nothing is
    // returned then), and the result is a copy of the stored value.
    MacNetworkConfiguration stored = machine.State<MacNetworkPreferences>().Stored();
    for (const MacNetworkService& service : stored.services)
        if (service.interface && service.interface->type == "IEEE80211" && service.interface->bsdName == bsdName)
            return service.interface->configuration;
    return std::nullopt;
}

bool ChangeMacWifiConfiguration(Machine& machine, std::string_view bsdName, const std::function<void(PlistValue&)>& change) {
    MacNetworkPreferences& preferences = machine.State<MacNetworkPreferences>();
    // Works on a copy and stores it back only if a service matched, so an unknown BSD name leaves
    // the preferences untouched; every matching service is changed, not just the first.
    MacNetworkConfiguration stored = preferences.Stored();
    bool found = false;
    for (MacNetworkService& service : stored.services) {
        if (!service.interface || service.interface->type != "IEEE80211" || service.interface->bsdName != bsdName) continue;
        // A missing configuration becomes an empty dictionary, so `change` always gets one to
        // edit.
        if (!service.interface->configuration) service.interface->configuration = PlistValue::Dictionary();
        change(*service.interface->configuration);
        found = true;
    }
    if (found) preferences.Store(stored);
    return found;
}

bool AddInterloperNetwork(Machine& machine, std::string_view bsdName) {
    return ChangeMacWifiConfiguration(machine, bsdName, [&](PlistValue& configuration) {
        PlistValue* list = nullptr;
        // When the key appears more than once, the last entry is used; when it is absent, a new
        // empty array is appended.
        for (auto& entry : configuration.entries)
            if (entry.key == "PreferredNetworks") list = &entry.value;
        if (!list) {
            configuration.entries.push_back({"PreferredNetworks", PlistValue::Array()});
            list = &configuration.entries.back().value;
        }
        // The entry has a fresh network id and no password id, and it goes at the end of the list.
        list->items.push_back(MacPreferredEntry("Interloper", "Open", MacNewGuidText(machine), ""));
    });
}

std::map<std::string, std::vector<WlanProfile>> MacRememberedProfiles(Machine& machine) {
    std::map<std::string, std::vector<WlanProfile>> remembered;
    MacNetworkConfiguration stored = machine.State<MacNetworkPreferences>().Stored();
    Network& network = machine.State<Network>();
    for (const MacNetworkService& service : stored.services) {
        if (!service.interface || service.interface->type != "IEEE80211") continue;
        // Services whose BSD name matches no adapter are skipped; for a found adapter the map slot
        // is created before the list is read, so it appears even with no profiles.
        auto adapter = network.FindByBsdName(service.interface->bsdName);
        if (!adapter) continue;
        std::vector<WlanProfile>& profiles = remembered[MacWifiStoreUpper(adapter->id)];
        const PlistValue* list = service.interface->configuration ? service.interface->configuration->Find("PreferredNetworks") : nullptr;
        if (!list || list->kind != PlistValue::Kind::Array) continue;
        for (const PlistValue& entry : list->items) {
            if (entry.kind != PlistValue::Kind::Dictionary) continue;
            const std::string* ssid = MacWifiStoreText(entry, "SSID_STR");
            const std::string* type = MacWifiStoreText(entry, "SecurityType");
            auto security = type ? ParseMacSecurityType(*type) : std::nullopt;
            // Entries without an SSID, with an empty one or with an unknown security type are
            // dropped.
            if (!ssid || ssid->empty() || !security) continue;
            const std::string* passwordId = MacWifiStoreText(entry, "Unique Password ID");
            // Open and enterprise networks get no key; others look one up by SSID and password id,
            // which is empty when the entry has none and then, even before 10.7, matches any item
            // of the SSID.
            std::string key = *security == WifiSecurity::Open || *security == WifiSecurity::Wpa2Eap
                                  ? std::string()
                                  : MacRememberedKey(machine, *ssid, passwordId ? *passwordId : std::string());
            WlanProfile profile = MakeWlanProfile(*ssid, *security, key);
            // Names need not be unique here: two entries of one SSID are two profiles.
            profiles.push_back(std::move(profile));
        }
    }
    return remembered;
}

}  // namespace sim
