#pragma once
// The remembered Wi-Fi networks of a Mac: the preferred networks of each Wi-Fi interface's
// configuration in the network preferences ("PreferredNetworks": dictionaries with "SSID_STR",
// "SecurityType", "Unique Network ID" and, when a key is kept, "Unique Password ID";
// "RememberRecentNetworks"), with their keys in the system keychain's AirPort items. On a Mac this
// is the one store the wireless service's auto-join reads (host/sim/Wlan.h): CoreWLAN's
// configuration, the networksetup and airport tools and the SystemConfiguration stand-in all
// change it, never the service's own profile list.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/sim/Air.h"
#include "host/sim/PropertyList.h"
#include "host/sim/Wlan.h"

namespace sim {

class Machine;

// The "SecurityType" names of remembered networks and what the air calls them. An unknown name
// gives nothing.
std::string_view MacSecurityTypeName(WifiSecurity security);
std::optional<WifiSecurity> ParseMacSecurityType(std::string_view name);

// A preferred-network entry as the system writes it.
PlistValue MacPreferredEntry(const std::string& ssid, std::string_view securityType, const std::string& networkId,
                             const std::string& passwordId);

// A new GUID text (36 characters, upper case) from the machine's random source.
std::string MacNewGuidText(Machine& machine);

// The key kept for a network: the system keychain's AirPort item of the SSID (before 10.7 the
// one whose service is the entry's password id). Empty when none.
std::string MacRememberedKey(Machine& machine, const std::string& ssid, const std::string& passwordId);
// Puts an AirPort item in the system keychain (replacing the SSID's item of the same shape).
void MacRememberKey(Machine& machine, const std::string& ssid, const std::string& passwordId, const std::string& key);

// The interface configuration dictionary of the Wi-Fi interface with this BSD name (in the stored
// preferences; none when there is no such interface or it has none), and changing it in place (one
// is made when missing; false when there is no such interface).
std::optional<PlistValue> MacWifiConfiguration(Machine& machine, std::string_view bsdName);
bool ChangeMacWifiConfiguration(Machine& machine, std::string_view bsdName, const std::function<void(PlistValue&)>& change);
// Another program remembering an open network "Interloper" on that interface, for the switches
// that change the store behind a caller's back.
bool AddInterloperNetwork(Machine& machine, std::string_view bsdName);

// Every Wi-Fi adapter's remembered networks as the wireless service's profiles, by upper-case
// adapter id (adapters found by the interfaces' BSD names).
std::map<std::string, std::vector<WlanProfile>> MacRememberedProfiles(Machine& machine);

}  // namespace sim
