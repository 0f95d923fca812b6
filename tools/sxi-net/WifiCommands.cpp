/*
 * Runs and prints the wifi subcommands both tools share on a WirelessIpAdapter. RunSharedWifi
 * dispatches on the subcommand and echoes the remaining arguments. For a subcommand it does not
 * know, it returns kNotShared so the tool can handle it. Joining a network goes through ReadKey,
 * which takes the key from an environment variable, and then ProfileFor, which builds the profile
 * from a scan for the SSID or from the name alone. Both are exported so that a tool's own commands
 * build profiles the same way. Status output reuses PrintBeacon for the associated network.
 */
#include "tools/sxi-net/WifiCommands.h"

#include "sxi/core/net/WLanBeacon.h"

#include <cstdio>
#include <cstdlib>

namespace sxinet {

using namespace Sxi;
using namespace Sxi::Networking;

std::string SecurityText(const WLanSecurity& security) {
    char text[48];
    // The three security fields are printed as plain numbers in braces, so the line shows exactly
    // what the library reports.
    std::snprintf(text, sizeof text, "{%d,%d,%d}", security.authentication, security.unicastEncryption, security.groupEncryption);
    return text;
}

namespace {

std::string SecuritiesText(const Array<WLanSecurity>& securities) {
    std::string text;
    // The entries are space-separated, and the text is empty when the beacon lists no securities.
    for (const WLanSecurity& security : securities) text += (text.empty() ? "" : " ") + SecurityText(security);
    return text;
}

void PrintBeacon(const WLanBeacon& beacon) {
    // The SSID is quoted so that an empty name or one with spaces stays visible in its column.
    std::printf("  %-32s %s  channel %3d  signal %3d  %s\n", ("\"" + Text(beacon.GetSsid()) + "\"").c_str(),
                Text(beacon.GetBssid().ToString()).c_str(), beacon.GetChannel(), beacon.GetSignal(),
                SecuritiesText(beacon.GetSecurities()).c_str());
}

void PrintProfiles(const WirelessIpAdapter& adapter) {
    Array<WLanConnectionProfile> profiles = adapter.GetProfiles();
    if (profiles.IsEmpty()) std::printf("  (no profiles)\n");
    // Profiles are numbered from 0 in the order GetProfiles returns them, which is the preference
    // order.
    int index = 0;
    for (const WLanConnectionProfile& profile : profiles)
        std::printf("  %d. \"%s\" %s %s\n", index++, Text(profile.GetSsid()).c_str(), SecurityText(profile.GetSecurity()).c_str(),
                    profile.GetMode() == WLanConnectionProfile::kModeManual ? "manual" : "automatic");
}

CommandOutcome Connect(WirelessIpAdapter& adapter, Words& words) {
    std::string ssid = words.Next(), keyVariable;
    bool save = false;
    std::printf(" \"%s\"", ssid.c_str());
    // The two options may come in either order or repeat, and a later --key-env replaces an
    // earlier one. The loop stops at the first other word and leaves it for the next command.
    for (;;) {
        if (words.NextIs("--key-env")) {
            keyVariable = words.Next();
            std::printf(" --key-env %s", keyVariable.c_str());
        } else if (words.NextIs("--save")) {
            save = true;
            std::printf(" --save");
        } else {
            break;
        }
    }
    std::printf("\n");
    // This is checked only after the echo and the newline, so the line is complete even on a usage
    // mistake.
    if (adapter.IsEmpty() || ssid.empty()) return CommandOutcome::kUsageMistake;
    String key;
    // A missing variable has already printed "failed". Returning kDone keeps that from counting as
    // a usage mistake, so the remaining commands still run.
    if (!ReadKey(keyVariable, &key)) return CommandOutcome::kDone;
    bool heard = false;
    WLanConnectionProfile profile = ProfileFor(adapter, ssid, key, &heard);
    // The security is printed only when the network was heard, because a name-only profile learns
    // nothing from the network.
    if (heard) std::printf("  security %s\n", SecurityText(profile.GetSecurity()).c_str());
    Result(save ? adapter.ConnectAndSave(profile) : adapter.Connect(profile));
    // The status after the attempt shows whether association and addressing actually followed.
    PrintWifiStatus(adapter);
    return CommandOutcome::kDone;
}

}  // namespace

void PrintWifiStatus(const WirelessIpAdapter& adapter) {
    std::printf("  radio %s, %s\n", adapter.IsPoweredOn() ? "on" : "off",
                adapter.IsAutoConfigEnabled() ? "managed by the system's wireless service" : "not managed by the system");
    WLanBeacon connected = adapter.GetConnectedBeacon();
    if (connected.IsEmpty()) {
        std::printf("  not associated\n");
    } else {
        std::printf("  associated with\n");
        PrintBeacon(connected);
    }
    IpConfiguration configuration = adapter.GetIpConfiguration();
    std::printf("  address %s  gateway %s  DNS %s  gateway MAC %s\n", Text(configuration.GetAddress().ToString()).c_str(),
                Text(configuration.GetGateway().ToString()).c_str(), DnsText(configuration.GetDnsServers()).c_str(),
                Text(adapter.GetGatewayMacAddress().ToString()).c_str());
}

bool ReadKey(const std::string& variable, String* key) {
    // When no variable is named, the connection is made without a key and *key is left as the
    // caller set it.
    if (variable.empty()) return true;
    const char* value = std::getenv(variable.c_str());
    if (!value) {
        std::printf("  the environment has no %s\n", variable.c_str());
        Result(false);
        return false;
    }
    *key = String::FromUtf8(value);
    return true;
}

WLanConnectionProfile ProfileFor(WirelessIpAdapter& adapter, const std::string& ssid, const String& key, bool* heard) {
    const String name = FromText(ssid);
    // The scan is for this SSID only, with an empty Bssid. The first beacon found, if any, decides
    // the profile.
    Array<WLanBeacon> found = adapter.Scan(name, Bssid(), false);
    *heard = !found.IsEmpty();
    WLanConnectionProfile profile =
        found.IsEmpty() ? WLanConnectionProfile(name, key, 0x7fff, 0x7fff, 0x7fff) : adapter.MakeProfile(found[0]);
    // The key is set on both paths, because MakeProfile is given only the beacon.
    profile.SetKey(key);
    return profile;
}

CommandOutcome RunSharedWifi(const std::string& what, WirelessIpAdapter& adapter, Words& words) {
    if (what == "scan" || what == "status" || what == "profiles") {
        std::printf("\n");
        // The newline comes before the check so that the echoed line ends even on a usage mistake.
        if (adapter.IsEmpty()) return CommandOutcome::kUsageMistake;
        if (what == "scan") {
            Array<WLanBeacon> beacons = adapter.Scan(String(), Bssid(), false);
            // The beacons are sorted in place before printing.
            SortBeacons(beacons, 0x8003);
            if (beacons.IsEmpty()) std::printf("  (no networks)\n");
            for (const WLanBeacon& beacon : beacons) PrintBeacon(beacon);
        } else if (what == "status") {
            PrintWifiStatus(adapter);
        } else {
            PrintProfiles(adapter);
        }
        return CommandOutcome::kDone;
    }
    if (what == "connect") return Connect(adapter, words);
    if (what == "delete") {
        std::string ssid = words.Next();
        std::printf(" \"%s\"\n", ssid.c_str());
        if (adapter.IsEmpty() || ssid.empty()) return CommandOutcome::kUsageMistake;
        // Deletion is by name, so every stored profile with that SSID goes at once.
        Result(adapter.DeleteProfiles(FromText(ssid)));
        return CommandOutcome::kDone;
    }
    if (what == "power") {
        std::string state = words.Next();
        std::printf(" %s\n", state.c_str());
        if (adapter.IsEmpty() || (state != "on" && state != "off")) return CommandOutcome::kUsageMistake;
        Result(adapter.SetPower(state == "on"));
        return CommandOutcome::kDone;
    }
    // Nothing beyond WHAT and ID has been read or printed here, so the caller still owes the
    // newline.
    return CommandOutcome::kNotShared;
}

}  // namespace sxinet
