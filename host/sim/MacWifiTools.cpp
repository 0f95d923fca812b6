/*
 * Simulates the networksetup and airport command-line tools and the "macWifiTools" scenario
 * section that scripts them. Every run first passes through Begin, which logs the arguments (with
 * password options masked) and the caller's effective uid, then plays the scripted behaviour for
 * the tool's path: a delay, a hang, text on standard error and an exit status. The tool does its
 * real work only when that status is zero and the behaviour writes. networksetup then switches
 * radio power or adds a preferred network to the stored preferences and the keychain, while
 * airport reports, scans, joins or leaves through the wireless service on the first Wi-Fi card.
 * Behaviours are kept per path under a lock.
 */
#include "host/sim/MacWifiTools.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "host/sim/AirBeacon.h"
#include "host/sim/MacNetTools.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/MacWifiStore.h"
#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/sim/Scenario.h"
#include "host/sim/ScenarioFields.h"
#include "host/sim/Wlan.h"

namespace sim {

// Replaces any behaviour set earlier for the same path.
void MacWifiTools::Set(const std::string& path, MacWifiToolBehaviour behaviour) {
    std::lock_guard lock(mutex_);
    behaviours_[path] = std::move(behaviour);
}

// An unset path gets a default behaviour; the result is returned by value, so callers use it
// outside the lock.
MacWifiToolBehaviour MacWifiTools::Get(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = behaviours_.find(path);
    return found == behaviours_.end() ? MacWifiToolBehaviour() : found->second;
}

namespace {

// The arguments without the program name; empty when even that is missing.
std::vector<std::string> MacWifiToolsArguments(ProgramContext& context) {
    const auto& all = context.arguments();
    return all.empty() ? std::vector<std::string>() : std::vector<std::string>(all.begin() + 1, all.end());
}

// Logs the run and plays the behaviour set for the tool: false when the run ends here with
// `status` (a failure); true when the tool does its work.
bool Begin(ProgramContext& context, const char* path, int& status) {
    std::vector<std::string> logged = MacWifiToolsArguments(context);
    for (std::string& argument : logged)
        if (argument.rfind("--password=", 0) == 0) argument = "--password=(hidden)";
    Machine& machine = context.machine();
    machine.State<MacToolLog>().Add(MacToolRun{path, logged, machine.State<MacProcesses>().Facts(context.pid()).euid});
    MacWifiToolBehaviour behaviour = machine.State<MacWifiTools>().Get(path);
    if (behaviour.hang)
        for (;;) context.Sleep(1000);  // until killed
    // The delay comes before the standard-error text, so a caller sees the message only after
    // takesMs has passed.
    if (behaviour.takesMs) context.Sleep(behaviour.takesMs);
    if (!behaviour.standardError.empty()) context.Write(2, behaviour.standardError + "\n");
    // The status is set even when the tool goes on; exit 0 with writes false ends the run with
    // status 0 and no effect.
    status = behaviour.exit;
    return behaviour.exit == 0 && behaviour.writes;
}

// Only wireless adapters count, so a wired interface's BSD name gives nothing, the same as an
// unknown name.
std::optional<SimAdapter> WifiAdapter(Machine& machine, const std::string& bsdName) {
    auto adapter = machine.State<Network>().FindByBsdName(bsdName);
    if (!adapter || adapter->kind != AdapterKind::Wireless) return std::nullopt;
    return adapter;
}

int NetworkSetup(ProgramContext& context) {
    int status = 0;
    if (!Begin(context, MacWifiTools::kNetworkSetup, status)) return status;
    Machine& machine = context.machine();
    std::vector<std::string> arguments = MacWifiToolsArguments(context);
    const std::string verb = arguments.empty() ? std::string() : arguments[0];
    auto usage = [&] {
        context.Write(1, "Usage: networksetup -getairportpower <device name>\n");
        return 1;
    };
    // Mac OS X 10.5's tool switches the one AirPort card without naming it.
    if ((verb == "-getairportpower" && arguments.size() == 1) || (verb == "-setairportpower" && arguments.size() == 2)) {
        // Takes the first interface the wireless service lists; for the set form, its name is then
        // inserted as the device argument so the named-device code below does the work.
        std::string card;
        for (const SimAdapter& each : machine.State<Wlan>().Interfaces()) {
            card = each.bsdName;
            break;
        }
        if (card.empty()) {
            context.Write(1, "There is no AirPort card.\n");
            return 10;
        }
        Wlan& wlan = machine.State<Wlan>();
        auto adapter = WifiAdapter(machine, card);
        if (!adapter) return 10;
        if (verb == "-getairportpower") {
            context.Write(1, std::string("AirPort Power: ") + (wlan.RadioOn(adapter->id) ? "On" : "Off") + "\n");
            return 0;
        }
        // "-setairportpower on" becomes "-setairportpower en1 on" when the card is en1.
        arguments.insert(arguments.begin() + 1, card);
    }
    if (arguments.size() < 2) return usage();
    auto adapter = WifiAdapter(machine, arguments[1]);
    if (!adapter) {
        context.Write(1, arguments[1] + " is not a Wi-Fi interface.\n");
        return 10;
    }
    Wlan& wlan = machine.State<Wlan>();
    if (verb == "-getairportpower" && arguments.size() == 2) {
        context.Write(1, "AirPort Power (" + arguments[1] + "): " + (wlan.RadioOn(adapter->id) ? "On" : "Off") + "\n");
        return 0;
    }
    // One software radio index is switched per PHY bit (A, B, G, N) set in the configuration, so a
    // B/G/N card has indices 0 to 2 switched; any value other than on or off ends in the usage
    // text.
    if (verb == "-setairportpower" && arguments.size() == 3 && (arguments[2] == "on" || arguments[2] == "off")) {
        WlanInterfaceConfig config = wlan.Config(adapter->id);
        size_t phys = 0;
        for (uint32_t bit : {kPhyA, kPhyB, kPhyG, kPhyN}) phys += (config.phy & bit) ? 1 : 0;
        for (size_t index = 0; index < phys; ++index) wlan.SetSoftwareRadio(adapter->id, index, arguments[2] == "on");
        return 0;
    }
    // Arguments: device, SSID, index, tool security type and an optional key; the tool's names
    // Open, WEP, WPA and WPA2 map to the stored SecurityType names.
    if (verb == "-addpreferredwirelessnetworkatindex" && (arguments.size() == 5 || arguments.size() == 6)) {
        const std::string& ssid = arguments[2];
        const std::string& type = arguments[4];
        const std::string key = arguments.size() == 6 ? arguments[5] : std::string();
        std::string securityType;
        if (type == "Open") securityType = "Open";
        else if (type == "WEP") securityType = "WEP";
        else if (type == "WPA") securityType = "WPA Personal";
        else if (type == "WPA2") securityType = "WPA2 Personal";
        // Rejected with status 4 before anything is stored: an unknown type, an empty SSID, or an
        // SSID longer than 32 bytes.
        if (securityType.empty() || ssid.empty() || ssid.size() > 32) {
            context.Write(1, "** Error: Invalid parameters.\n");
            return 4;
        }
        // A non-numeric index reads as 0 and inserts at the front.
        const long position = std::strtol(arguments[3].c_str(), nullptr, 10);
        // A password id is made only when a key is given, so a keyless entry carries none and no
        // keychain item is written; the network id is always fresh.
        const std::string passwordId = key.empty() ? std::string() : MacNewGuidText(machine);
        PlistValue entry = MacPreferredEntry(ssid, securityType, MacNewGuidText(machine), passwordId);
        ChangeMacWifiConfiguration(machine, arguments[1], [&](PlistValue& configuration) {
            PlistValue* list = nullptr;
            for (auto& item : configuration.entries)
                if (item.key == "PreferredNetworks" && item.value.kind == PlistValue::Kind::Array) list = &item.value;
            if (!list) {
                configuration.entries.push_back({"PreferredNetworks", PlistValue::Array()});
                list = &configuration.entries.back().value;
            }
            // With two entries, position 1 inserts before the second entry, while position 5 or -1
            // appends at index 2.
            const size_t at = position < 0 || static_cast<size_t>(position) > list->items.size() ? list->items.size()
                                                                                              : static_cast<size_t>(position);
            list->items.insert(list->items.begin() + static_cast<std::ptrdiff_t>(at), entry);
        });
        if (!key.empty()) MacRememberKey(machine, ssid, passwordId, key);
        // Called only after both the preferences and the keychain item are written.
        wlan.StoredProfilesChanged();
        return 0;
    }
    return usage();
}

// ---- airport ----

std::string HexLess(const Mac& mac) {
    // Bytes are printed without zero padding, so 0A and 05 appear as a and 5; the longest result,
    // 17 characters, fits the 18-byte buffer.
    char text[18];
    std::snprintf(text, sizeof text, "%x:%x:%x:%x:%x:%x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

// The first interface the wireless service lists, or nothing when it lists none.
std::optional<SimAdapter> FirstCard(Machine& machine) {
    for (const SimAdapter& each : machine.State<Wlan>().Interfaces()) return each;
    return std::nullopt;
}

PlistValue ScanEntry(const AccessPoint& point, int quality) {
    PlistValue entry = PlistValue::Dictionary();
    auto add = [&](const char* key, PlistValue value) { entry.entries.push_back({key, std::move(value)}); };
    add("SSID_STR", PlistValue::String(point.ssid));
    add("BSSID", PlistValue::String(HexLess(point.bssid)));
    add("CHANNEL", PlistValue::Integer(point.channel));
    // Quality is clamped to 0..100 and mapped as quality / 2 - 100: 100 gives -50, 61 gives -70
    // and 0 gives -100.
    add("RSSI", PlistValue::Integer(std::clamp(quality, 0, 100) / 2 - 100));
    add("IE", PlistValue::Data(BeaconElements(point)));
    // Open networks get 0x1 and every secured kind gets 0x11.
    add("CAPABILITIES", PlistValue::Integer(point.security == WifiSecurity::Open ? 0x1 : 0x11));
    if (point.security == WifiSecurity::Wep) add("WEP", PlistValue::Boolean(true));
    auto selectors = [](std::vector<int64_t> values) {
        PlistValue list = PlistValue::Array();
        for (int64_t value : values) list.items.push_back(PlistValue::Integer(value));
        return list;
    };
    // Mixed networks get both a WPA and an RSN element; PSK kinds list selector 2 and the
    // enterprise kind lists selector 1.
    if (point.security == WifiSecurity::WpaPskTkip || point.security == WifiSecurity::MixedPsk)
        add("WPA_IE", PlistValue::Dictionary({{"IE_KEY_WPA_AUTHSELS", selectors({2})}}));
    if (point.security == WifiSecurity::Wpa2PskAes || point.security == WifiSecurity::MixedPsk)
        add("RSN_IE", PlistValue::Dictionary({{"IE_KEY_RSN_AUTHSELS", selectors({2})}}));
    if (point.security == WifiSecurity::Wpa2Eap) add("RSN_IE", PlistValue::Dictionary({{"IE_KEY_RSN_AUTHSELS", selectors({1})}}));
    return entry;
}

// Open and WEP networks fall to "unknown".
std::string LinkAuth(WifiSecurity security) {
    switch (security) {
        case WifiSecurity::WpaPskTkip: return "wpa-psk";
        case WifiSecurity::Wpa2PskAes:
        case WifiSecurity::MixedPsk: return "wpa2-psk";
        case WifiSecurity::Wpa2Eap: return "wpa2";
        default: return "unknown";
    }
}

int Airport(ProgramContext& context) {
    int status = 0;
    if (!Begin(context, MacWifiTools::kAirport, status)) return status;
    Machine& machine = context.machine();
    Wlan& wlan = machine.State<Wlan>();
    // Every operation acts on the first Wi-Fi card; without one the tool fails with status 1
    // before it reads its options.
    auto card = FirstCard(machine);
    if (!card) {
        context.Write(2, "No AirPort card.\n");
        return 1;
    }
    std::vector<std::string> arguments = MacWifiToolsArguments(context);
    std::string associate, password, scan;
    bool scanning = false, xml = false, info = false, leave = false;
    // An unrecognised argument fails with status 1, and a repeated valued option keeps its last
    // value.
    for (const std::string& argument : arguments) {
        if (argument.rfind("--associate=", 0) == 0) associate = argument.substr(12);
        else if (argument.rfind("--password=", 0) == 0) password = argument.substr(11);
        else if (argument == "--scan") scanning = true;
        else if (argument.rfind("--scan=", 0) == 0) scanning = true, scan = argument.substr(7);
        else if (argument == "--xml") xml = true;
        else if (argument == "--getinfo") info = true;
        else if (argument == "--disassociate") leave = true;
        else {
            context.Write(2, "Unknown option " + argument + "\n");
            return 1;
        }
    }
    // Options run in a fixed order (getinfo, scan, disassociate, associate), and only the first
    // one present runs, so "--scan --disassociate" only scans.
    if (info) {
        if (!wlan.RadioOn(card->id)) {
            context.Write(1, "AirPort: Off\n");
            return 0;
        }
        WlanAssociation association = wlan.Association(card->id);
        if (association.state != WlanState::Connected) {
            // A card that is not connected, including one still associating, prints this fixed
            // idle block.
            context.Write(1, "     agrCtlRSSI: 0\n          state: init\n        op mode: \n    802.11 auth: open\n      link auth: unknown\n");
            return 0;
        }
        const AccessPoint& point = association.point;
        // Uses the same quality-to-RSSI mapping as the scan entries.
        std::string text = "     agrCtlRSSI: " + std::to_string(std::clamp(point.SignalFor(card->id), 0, 100) / 2 - 100) + "\n";
        text += "    agrCtlNoise: -90\n          state: running\n        op mode: station\n";
        text += "    802.11 auth: " + std::string(point.security == WifiSecurity::Wep ? "shared" : "open") + "\n";
        text += "      link auth: " + LinkAuth(point.security) + "\n";
        text += "          BSSID: " + HexLess(point.bssid) + "\n";
        text += "           SSID: " + point.ssid + "\n";
        text += "        channel: " + std::to_string(point.channel) + ",1\n";
        context.Write(1, text);
        return 0;
    }
    if (scanning) {
        // With the radio off, a scan prints nothing and still succeeds.
        if (!wlan.RadioOn(card->id)) return 0;
        std::optional<std::string> directed;
        if (!scan.empty()) directed = scan;
        wlan.Scan(card->id, directed);
        // Waits the service's scan time on the process's clock, then settles the service before
        // reading what was heard.
        context.Sleep(wlan.ScanMs());
        wlan.Settle();
        PlistValue list = PlistValue::Array();
        for (const AccessPoint& point : wlan.Heard(card->id))
            if (!directed || point.ssid == *directed) list.items.push_back(ScanEntry(point, point.SignalFor(card->id)));
        context.Write(1, xml ? WritePlistXml(list) : std::string("(use --xml)\n"));
        return 0;
    }
    if (leave) {
        wlan.Disconnect(card->id);
        return 0;
    }
    if (!associate.empty()) {
        std::optional<AccessPoint> found;
        // Among heard points, the last one with the SSID wins; the air's hidden access points are
        // tried only when none was heard.
        for (const AccessPoint& point : wlan.Heard(card->id))
            if (point.ssid == associate) found = point;
        if (!found)
            for (const AccessPoint& point : machine.State<Air>().AccessPoints())
                if (point.ssid == associate && point.hidden) found = point;
        if (!found) {
            context.Write(1, "Could not find network " + associate + "\n");
            return 1;
        }
        // A temporary join limited to the found BSSID, with the given password (empty when none);
        // a refused join is reported as AirPort being off.
        if (!wlan.Join(card->id, JoinMode::Temporary, MakeWlanProfile(found->ssid, found->security, password), {found->bssid})) {
            context.Write(1, "AirPort is off\n");
            return 1;
        }
        // Polls every 100 ms, for up to 60 seconds, while the state stays Associating; any other
        // end state, or still associating at the limit, fails with status 1.
        for (uint64_t waited = 0; wlan.Association(card->id).state == WlanState::Associating && waited < 60000; waited += 100)
            context.Sleep(100);
        if (wlan.Association(card->id).state != WlanState::Connected) {
            context.Write(1, "Error: could not associate with " + associate + "\n");
            return 1;
        }
        return 0;
    }
    context.Write(2, "Usage: airport [--getinfo] [--scan[=SSID]] [--xml] [--associate=SSID [--password=KEY]] [--disassociate]\n");
    return 1;
}

// Registers both tools as standard programs when this file's statics are initialized.
[[maybe_unused]] const bool wifiToolsRegistered = [] {
    MacProcesses::AddStandardProgram(MacWifiTools::kNetworkSetup, &NetworkSetup);
    MacProcesses::AddStandardProgram(MacWifiTools::kAirport, &Airport);
    return true;
}();

// Each key names one tool and only the five listed fields are accepted; missing fields take their
// defaults, so a tool given {} runs normally with exit 0.
void LoadTools(Machine& machine, const nlohmann::json& section, const ScenarioContext&) {
    if (!section.is_object()) throw ScenarioError("macWifiTools must be an object of tools");
    for (auto& [name, spec] : section.items()) {
        std::string path;
        if (name == "networksetup") path = MacWifiTools::kNetworkSetup;
        else if (name == "airport") path = MacWifiTools::kAirport;
        else throw ScenarioError("macWifiTools: unknown tool '" + name + "' (networksetup, airport)");
        fields::RequireKeys(spec, "macWifiTools." + name, {"exit", "stderr", "takesMs", "hang", "writes"});
        MacWifiToolBehaviour behaviour;
        behaviour.exit = spec.value("exit", 0);
        behaviour.standardError = spec.value("stderr", std::string());
        behaviour.takesMs = spec.value("takesMs", uint64_t{0});
        behaviour.hang = spec.value("hang", false);
        behaviour.writes = spec.value("writes", true);
        machine.State<MacWifiTools>().Set(path, behaviour);
    }
}

ScenarioSection toolsSection("macWifiTools", &LoadTools, SectionOrder::kSystem);

}  // namespace

}  // namespace sim
