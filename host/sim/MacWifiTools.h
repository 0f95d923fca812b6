#pragma once
// The Mac's Wi-Fi tools as the simulated machine runs them (every simulated Mac has them):
//   /usr/sbin/networksetup -getairportpower IF          "AirPort Power (IF): On" or "Off"
//   /usr/sbin/networksetup -setairportpower IF on|off   switches the radio
//   /usr/sbin/networksetup -addpreferredwirelessnetworkatindex IF SSID POS TYPE [KEY]
//        remembers the network at the position (TYPE "Open", "WEP", "WPA", "WPA2"): a new entry of
//        the interface's preferred networks and, with a key, its keychain item
//   (10.5: -getairportpower and -setairportpower on|off without the interface: the one card)
//   .../Apple80211.framework/Resources/airport  (the machine's first Wi-Fi card)
//        --getinfo                  the association's lines ("AirPort: Off" with the radio off)
//        --scan[=SSID] --xml        a scan (the service's scan time): a property list of dictionaries
//                                   (SSID_STR, BSSID, CHANNEL, RSSI, IE, CAPABILITIES, WEP, WPA_IE, RSN_IE)
//        --associate=SSID [--password=KEY]  joins (the access point's time), silent when it worked
//        --disassociate
// Each run is logged (sim::MacToolLog) with its arguments; a "--password=" argument's value is
// logged as "(hidden)". A tool's behaviour can be changed (scenario section "macWifiTools":
// {"networksetup": {"exit": 1, "stderr": "...", "takesMs": 5000, "hang": true, "writes": false}}):
// it then fails with that status and message, takes that long on the machine's clock, never ends
// until killed, or reports success without writing anything.
//
// Attach the settings with machine.State<sim::MacWifiTools>().
#include <map>
#include <mutex>
#include <string>

namespace sim {

struct MacWifiToolBehaviour {
    int exit = 0;
    std::string standardError;
    uint64_t takesMs = 0;
    bool hang = false;
    bool writes = true;
};

class MacWifiTools {
public:
    static constexpr const char* kNetworkSetup = "/usr/sbin/networksetup";
    static constexpr const char* kAirport = "/System/Library/PrivateFrameworks/Apple80211.framework/Resources/airport";

    void Set(const std::string& path, MacWifiToolBehaviour behaviour);
    MacWifiToolBehaviour Get(const std::string& path) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, MacWifiToolBehaviour> behaviours_;
};

}  // namespace sim
