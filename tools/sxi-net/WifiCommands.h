// The `wifi` commands both sxi-net tools have, over the portable Wi-Fi model only, so that the
// Windows and the Mac build run and print them alike.
#pragma once

#include <string>

#include "sxi/core/net/WirelessIpAdapter.h"
#include "tools/sxi-net/ToolWords.h"

namespace sxinet {

std::string SecurityText(const Sxi::Networking::WLanSecurity& security);
void PrintWifiStatus(const Sxi::Networking::WirelessIpAdapter& adapter);

// The key held in the environment variable (none when the name is empty). Keys are read from the
// environment so that they never appear on a command line; they are never printed. False, with the
// failure printed, when the variable is not set.
bool ReadKey(const std::string& variable, Sxi::String* key);

// The profile for joining or remembering the network: made from what the adapter hears of it, or,
// for a network that is not heard (a hidden one), by its name alone. *heard tells which.
Sxi::Networking::WLanConnectionProfile ProfileFor(Sxi::Networking::WirelessIpAdapter& adapter, const std::string& ssid,
                                                  const Sxi::String& key, bool* heard);

// Runs `wifi WHAT ID ...` once WHAT and ID are read and echoed: scan, status, profiles, connect,
// delete and power.
CommandOutcome RunSharedWifi(const std::string& what, Sxi::Networking::WirelessIpAdapter& adapter, Words& words);

}  // namespace sxinet
