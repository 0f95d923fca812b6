// The scenario sections of the Wi-Fi surroundings:
//   "air":         [{"ssid": "Home", "bssid": "00-24-01-AA-BB-01", "channel": 11, "phy": ["b", "g", "n"],
//                    "security": "open"|"wep"|"wpapsk-tkip"|"wpa2psk-aes"|"mixed-psk"|"wpa2-eap",
//                    "key": "test-pass-1", "signal": 70 | {"default": 70, "{ADAPTER-ID}": 30},
//                    "hidden": false, "associationMs": 2500, "segment": "lan1",
//                    "behaviour": "normal"|"timeout"}]
//   per adapter:   "wlan": {"phy": ["b", "g", "n"], "bands": ["2.4GHz", "5GHz"], "securities": [...],
//                   "radio": {"software": true, "hardware": true} | [one per PHY kind],
//                   "autoConfig": true,
//                   "profiles": [{"ssid", "security", "key", "name", "mode": "auto"|"manual",
//                                 "hidden": false, "user": false}],
//                   "associated": "Home"}
//   "wlanService": {"running": true, "scanMs": 4000}
//   "zelm":        {"available": true, "adapters": ["{ADAPTER-ID}"], "serviceFlag": 0,
//                   "profiles": {"{ADAPTER-ID}": [{"ssid", "security", "key", "name", "autoConnect"}]}}
// An adapter "associated" with a network is on it from the start (the air or a router must have
// it); without that, auto-configuration joins its stored automatic profiles.
#include "host/sim/WlanScenario.h"

#include <set>

#include "host/sim/Air.h"
#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/ScenarioFields.h"
#include "host/sim/Wlan.h"
#include "host/sim/Zelm.h"

namespace sim {

namespace {

using nlohmann::json;
using namespace fields;

// Associations the scenario asks for whose network is not on the air yet.
struct PendingAssociations {
    // Takes the machine only in the form the other per-machine states reached through
    // machine.State use; the entries stay until Resolve manages to associate them.
    explicit PendingAssociations(Machine&) {}
    struct Entry {
        // field is the scenario path (such as "adapters[0].wlan.associated") that Fail reports if
        // the network never turns up on the air.
        std::string adapterId, ssid, field;
    };
    std::vector<Entry> entries;
};

// Holds for empty text too, since all_of over nothing is true; every caller checks the length
// first, so an empty key never passes as hexadecimal.
bool IsHexText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Reads the security word and fails with the field's path when ParseWifiSecurity does not know it,
// so callers always get a valid WifiSecurity.
WifiSecurity Security(const json& value, const std::string& field) {
    std::string name = Text(value, field);
    auto security = ParseWifiSecurity(name);
    if (!security) Fail(field, "unknown security '" + name + "'");
    return *security;
}

// The key a security needs, in a form the network accepts.
std::string Key(const json* value, WifiSecurity security, const std::string& field) {
    // Open and WPA2-EAP networks take no key: a "key" that is absent or an empty string is
    // accepted as no key, while any non-empty text fails the scenario.
    if (security == WifiSecurity::Open || security == WifiSecurity::Wpa2Eap) {
        if (value && !Text(*value, field).empty()) Fail(field, "this security takes no key");
        return {};
    }
    // Every other security needs the field to be present; an empty string passes this test but
    // then fails the length checks below.
    if (!value) Fail(field, "this security needs a key");
    std::string key = Text(*value, field);
    // WEP accepts 10 or 26 hexadecimal digits, or 5 or 13 characters of any kind (so "abcde"
    // passes, ten non-hex characters fail); WPA kinds accept what IsPassphrase allows or exactly
    // 64 hexadecimal digits, so "test-pass-1" (11 characters) passes.
    bool ok = security == WifiSecurity::Wep
                  ? ((key.size() == 10 || key.size() == 26) && IsHexText(key)) || key.size() == 5 || key.size() == 13
                  : IsPassphrase(key) || (key.size() == 64 && IsHexText(key));
    if (!ok) Fail(field, security == WifiSecurity::Wep ? "a WEP key is 10 or 26 hexadecimal digits or 5 or 13 characters"
                                                        : "a WPA key is a passphrase of 8 to 63 characters or 64 hexadecimal digits");
    return key;
}

// The limit counts bytes of the UTF-8 text, not characters, so a name of 11 three-byte characters
// (33 bytes) is refused.
std::string Ssid(const json& value, const std::string& field) {
    std::string ssid = Text(value, field);
    if (ssid.empty() || ssid.size() > 32) Fail(field, "an SSID has 1 to 32 bytes");
    return ssid;
}

// Each listed kind ORs its bit into the mask, so a repeated kind changes nothing; an empty list or
// a non-list fails.
uint32_t PhyList(const json& value, const std::string& field) {
    if (!value.is_array() || value.empty()) Fail(field, "must be a list of PHY kinds (\"a\", \"b\", \"g\", \"n\")");
    uint32_t phy = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        auto bit = ParsePhy(Text(value[i], Item(field, i)));
        if (!bit) Fail(Item(field, i), "unknown PHY kind");
        phy |= *bit;
    }
    return phy;
}

// Tries every pending association, not only the newest: those that AssociateNow accepts are
// erased; with required set the first one left fails the scenario, otherwise it stays pending for
// a later call.
void Resolve(Machine& machine, bool required) {
    auto& pending = machine.State<PendingAssociations>().entries;
    Wlan& wlan = machine.State<Wlan>();
    for (auto it = pending.begin(); it != pending.end();) {
        if (wlan.AssociateNow(it->adapterId, it->ssid)) {
            it = pending.erase(it);
        } else if (required) {
            Fail(it->field, "no network '" + it->ssid + "' on the air that the adapter hears");
        } else {
            ++it;
        }
    }
}

// ---- air ----

void LoadAir(Machine& machine, const json& section, const ScenarioContext&) {
    if (!section.is_array()) Fail("air", "must be a list of access points");
    Air& air = machine.State<Air>();
    Network& network = machine.State<Network>();
    // Seeded with the access points already on the air, so a BSSID in this section may not repeat
    // one added before it, nor one earlier in the list.
    std::set<Mac> bssids;
    for (auto& known : air.AccessPoints()) bssids.insert(known.bssid);
    for (size_t i = 0; i < section.size(); ++i) {
        const std::string field = Item("air", i);
        const json& spec = section[i];
        RequireKeys(spec, field, {"ssid", "bssid", "channel", "phy", "security", "key", "signal", "hidden",
                                  "associationMs", "segment", "behaviour"});
        AccessPoint point;
        point.ssid = Ssid(spec.at("ssid"), field + ".ssid");
        point.bssid = MacAddress(spec.at("bssid"), field + ".bssid");
        // insert().second is false for a BSSID already in the set, so one check catches both the
        // zero address and duplicates.
        if (point.bssid == Mac{} || !bssids.insert(point.bssid).second)
            Fail(field + ".bssid", MacText(point.bssid) + " is used by two access points (or is zero)");
        // Optional fields left out keep the AccessPoint's own defaults; only the ones present are
        // checked and set.
        if (auto v = spec.find("channel"); v != spec.end()) {
            if (!v->is_number_integer() || !IsWifiChannel(v->get<int>()))
                Fail(field + ".channel", "not a Wi-Fi channel (1-14, 34-165, 183-196)");
            point.channel = v->get<int>();
        }
        if (auto v = spec.find("phy"); v != spec.end()) point.phy = PhyList(*v, field + ".phy");
        if (auto v = spec.find("security"); v != spec.end()) point.security = Security(*v, field + ".security");
        auto key = spec.find("key");
        // Security is read before the key because Key judges the key by it; an absent "key" is
        // passed as null so that a security needing a key fails even when the field is missing.
        point.key = Key(key == spec.end() ? nullptr : &*key, point.security, field + ".key");
        // Signal fills either the single default strength or the per-adapter strengths, depending
        // on whether the value is a number or an object.
        if (auto v = spec.find("signal"); v != spec.end()) Signal(*v, field + ".signal", &point.signal, &point.signalByAdapter);
        if (auto v = spec.find("hidden"); v != spec.end()) point.hidden = Flag(*v, field + ".hidden");
        if (auto v = spec.find("associationMs"); v != spec.end()) point.associationMs = Number(*v, field + ".associationMs");
        if (auto v = spec.find("segment"); v != spec.end()) {
            point.segment = Text(*v, field + ".segment");
            // The named segment must already exist in Network; it is what an adapter gets when it
            // associates with this access point.
            if (!network.HasSegment(point.segment)) Fail(field + ".segment", "unknown segment '" + point.segment + "'");
        }
        // Behaviour stays normal unless the text is "timeout"; any other word than those two
        // fails.
        if (auto v = spec.find("behaviour"); v != spec.end()) {
            std::string behaviour = Text(*v, field + ".behaviour");
            if (behaviour == "timeout")
                point.behaviour = AccessPointBehaviour::Timeout;
            else if (behaviour != "normal")
                Fail(field + ".behaviour", "is normal or timeout");
        }
        air.Add(std::move(point));
    }
    // Done once after every access point is added, so each adapter's last scan reflects the whole
    // section.
    machine.State<Wlan>().HearNow();  // what the adapters heard when the machine started
    // Required here: an "associated" network still missing once the air is loaded fails the
    // scenario.
    Resolve(machine, true);
}

// ---- an adapter's wlan ----

WlanProfile Profile(const json& spec, const std::string& field) {
    // Reads one stored profile; security defaults to open, which then takes no key.
    RequireKeys(spec, field, {"ssid", "security", "key", "name", "mode", "hidden", "user"});
    std::string ssid = Ssid(spec.at("ssid"), field + ".ssid");
    WifiSecurity security = spec.contains("security") ? Security(spec.at("security"), field + ".security") : WifiSecurity::Open;
    auto key = spec.find("key");
    // The name is replaced only when "name" is given; an empty name, given or left over from
    // MakeWlanProfile, fails at the next check.
    WlanProfile profile = MakeWlanProfile(ssid, security, Key(key == spec.end() ? nullptr : &*key, security, field + ".key"));
    if (auto v = spec.find("name"); v != spec.end()) profile.name = Text(*v, field + ".name");
    if (profile.name.empty()) Fail(field + ".name", "a profile needs a name");
    if (auto v = spec.find("mode"); v != spec.end()) {
        std::string mode = Text(*v, field + ".mode");
        // Only "auto" and "manual" are accepted; manual profiles are left out of
        // auto-configuration joins.
        if (mode != "auto" && mode != "manual") Fail(field + ".mode", "is auto or manual");
        profile.manual = mode == "manual";
    }
    // The scenario's "hidden" is stored as nonBroadcast, which makes the service look for the
    // network by name.
    if (auto v = spec.find("hidden"); v != spec.end()) profile.nonBroadcast = Flag(*v, field + ".hidden");
    if (auto v = spec.find("user"); v != spec.end()) profile.user = Flag(*v, field + ".user");
    return profile;
}

// A missing "software" or "hardware" keeps WlanRadio's default of on.
WlanRadio Radio(const json& spec, const std::string& field) {
    RequireKeys(spec, field, {"software", "hardware"});
    WlanRadio radio;
    if (auto v = spec.find("software"); v != spec.end()) radio.software = Flag(*v, field + ".software");
    if (auto v = spec.find("hardware"); v != spec.end()) radio.hardware = Flag(*v, field + ".hardware");
    return radio;
}

}  // namespace

// The adapter must already exist; the config is applied before the association and profiles, and
// any failure stops the scenario through Fail.
void LoadAdapterWlan(Machine& machine, const std::string& adapterId, const json& spec, const std::string& field) {
    RequireKeys(spec, field, {"phy", "bands", "securities", "radio", "autoConfig", "profiles", "associated"});
    Wlan& wlan = machine.State<Wlan>();
    WlanInterfaceConfig config;
    if (auto v = spec.find("phy"); v != spec.end()) config.phy = PhyList(*v, field + ".phy");
    // Without "bands" the bands follow the PHY kinds: 2.4 GHz when b or g is there or a is not, 5
    // GHz when a is there. ["n"] gives 2.4 GHz only, ["a"] and ["a","n"] give 5 GHz only,
    // ["a","g"] gives both.
    config.band24 = (config.phy & (kPhyB | kPhyG)) || !(config.phy & kPhyA);
    config.band5 = (config.phy & kPhyA) != 0;
    // An explicit list replaces the derived bands entirely, so ["5GHz"] turns 2.4 GHz off even for
    // a b/g adapter.
    if (auto v = spec.find("bands"); v != spec.end()) {
        if (!v->is_array() || v->empty()) Fail(field + ".bands", "must be a list of bands (\"2.4GHz\", \"5GHz\")");
        config.band24 = config.band5 = false;
        for (size_t i = 0; i < v->size(); ++i) {
            std::string band = Text((*v)[i], Item(field + ".bands", i));
            if (band == "2.4GHz")
                config.band24 = true;
            else if (band == "5GHz")
                config.band5 = true;
            else
                Fail(Item(field + ".bands", i), "unknown band '" + band + "'");
        }
    }
    // A given list replaces the default securities; unlike the PHY and band lists, an empty list
    // is accepted here.
    if (auto v = spec.find("securities"); v != spec.end()) {
        if (!v->is_array()) Fail(field + ".securities", "must be a list of securities");
        config.securities.clear();
        for (size_t i = 0; i < v->size(); ++i) config.securities.push_back(Security((*v)[i], Item(field + ".securities", i)));
    }
    if (auto v = spec.find("radio"); v != spec.end()) {
        // phys counts the PHY kinds the adapter has, e.g. 3 for ["b","g","n"]: a list must have
        // exactly that many entries, in the order a, b, g, n, while one object is copied to every
        // kind.
        size_t phys = 0;
        for (uint32_t bit : {kPhyA, kPhyB, kPhyG, kPhyN}) phys += (config.phy & bit) ? 1 : 0;
        if (v->is_array()) {
            if (v->size() != phys) Fail(field + ".radio", "needs one entry per PHY kind");
            for (size_t i = 0; i < v->size(); ++i) config.radios.push_back(Radio((*v)[i], Item(field + ".radio", i)));
        } else {
            config.radios.assign(phys, Radio(*v, field + ".radio"));
        }
    }
    if (auto v = spec.find("autoConfig"); v != spec.end()) config.autoConfig = Flag(*v, field + ".autoConfig");
    std::vector<WlanProfile> profiles;
    if (auto v = spec.find("profiles"); v != spec.end()) {
        if (!v->is_array()) Fail(field + ".profiles", "must be a list of profiles");
        for (size_t i = 0; i < v->size(); ++i) profiles.push_back(Profile((*v)[i], Item(field + ".profiles", i)));
    }
    std::string associated;
    if (auto v = spec.find("associated"); v != spec.end()) associated = Ssid(*v, field + ".associated");

    // Associated first, so that auto-configuration does not start a join of its own meanwhile.
    wlan.Configure(adapterId, config);
    // The association is queued and tried at once: it succeeds if the air already has the network;
    // otherwise it waits for the air section's Resolve.
    if (!associated.empty()) {
        machine.State<PendingAssociations>().entries.push_back({adapterId, associated, field + ".associated"});
        Resolve(machine, false);
    }
    // Profiles go in after the association and with overwrite off, so two profiles whose names
    // match without regard to case fail the scenario instead of one replacing the other.
    for (auto& profile : profiles)
        if (!wlan.SetProfile(adapterId, profile, false)) Fail(field + ".profiles", "two profiles named '" + profile.name + "'");
}

namespace {

// ---- wlanService ----

void LoadWlanService(Machine& machine, const json& section, const ScenarioContext&) {
    // Both fields are optional; running false stops the service, which drops every association and
    // changes the generation.
    RequireKeys(section, "wlanService", {"running", "scanMs"});
    Wlan& wlan = machine.State<Wlan>();
    if (auto v = section.find("scanMs"); v != section.end()) wlan.SetScanMs(Number(*v, "wlanService.scanMs"));
    if (auto v = section.find("running"); v != section.end()) wlan.SetRunning(Flag(*v, "wlanService.running"));
}

// ---- zelm ----

void LoadZelm(Machine& machine, const json& section, const ScenarioContext&) {
    // The section's mere presence makes the service present; the other fields only adjust it.
    RequireKeys(section, "zelm", {"available", "adapters", "serviceFlag", "profiles"});
    Zelm& zelm = machine.State<Zelm>();
    Network& network = machine.State<Network>();
    zelm.SetPresent(true);
    if (auto v = section.find("available"); v != section.end()) zelm.SetAvailable(Flag(*v, "zelm.available"));
    if (auto v = section.find("serviceFlag"); v != section.end()) zelm.SetServiceFlag(static_cast<int32_t>(Number(*v, "zelm.serviceFlag")));
    // Checks that the id names a wireless adapter and returns the id as Network spells it, so
    // stored ids do not depend on how the scenario wrote them.
    auto wireless = [&](const std::string& id, const std::string& field) {
        auto adapter = network.FindById(id);
        if (!adapter || adapter->kind != AdapterKind::Wireless) Fail(field, "no wireless adapter " + id);
        return adapter->id;
    };
    if (auto v = section.find("adapters"); v != section.end()) {
        if (!v->is_array()) Fail("zelm.adapters", "must be a list of adapter ids");
        std::vector<std::string> ids;
        for (size_t i = 0; i < v->size(); ++i) ids.push_back(wireless(Text((*v)[i], Item("zelm.adapters", i)), Item("zelm.adapters", i)));
        // An empty list is accepted and, by Zelm::Manages, means every adapter is managed.
        zelm.SetAdapters(ids);
    }
    if (auto v = section.find("profiles"); v != section.end()) {
        if (!v->is_object()) Fail("zelm.profiles", "must be an object of profile lists by adapter id");
        for (auto& [id, list] : v->items()) {
            const std::string field = "zelm.profiles." + id;
            std::string adapterId = wireless(id, field);
            if (!list.is_array()) Fail(field, "must be a list of profiles");
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string item = Item(field, i);
                RequireKeys(list[i], item, {"ssid", "security", "key", "name", "autoConnect"});
                ZelmProfile profile;
                profile.ssid = Ssid(list[i].at("ssid"), item + ".ssid");
                // The profile's name defaults to its SSID.
                profile.name = list[i].contains("name") ? Text(list[i].at("name"), item + ".name") : profile.ssid;
                WifiSecurity security =
                    list[i].contains("security") ? Security(list[i].at("security"), item + ".security") : WifiSecurity::Open;
                auto key = list[i].find("key");
                profile.passphrase = Key(key == list[i].end() ? nullptr : &*key, security, item + ".key");
                // For mixed PSK the authentication bits 0x48 are masked to 0x40 and the encryption
                // is set to 0x20, so ToWlanProfile reads the profile as "WPA2PSK" with "AES";
                // other securities keep their flags unchanged.
                profile.authentication = Zelm::AuthenticationFlags(security) & (security == WifiSecurity::MixedPsk ? 0x40 : 0x7F);
                profile.encryption = security == WifiSecurity::MixedPsk ? 0x20 : Zelm::EncryptionFlags(security);
                if (auto v2 = list[i].find("autoConnect"); v2 != list[i].end()) profile.autoConnect = Flag(*v2, item + ".autoConnect");
                // Rank -1 appends at the end; a profile of the same name is replaced, so a later
                // entry with a repeated name wins.
                zelm.SaveProfile(adapterId, profile, -1);
            }
        }
    }
}

// Registers the loaders by section name; the third argument places each section relative to the
// devices sections.
ScenarioSection airSection("air", &LoadAir, SectionOrder::kDevices + 1);
ScenarioSection wlanServiceSection("wlanService", &LoadWlanService, SectionOrder::kDevices + 2);
ScenarioSection zelmSection("zelm", &LoadZelm, SectionOrder::kDevices + 2);

}  // namespace

}  // namespace sim
