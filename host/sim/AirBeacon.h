#pragma once
// The information elements an access point of the air sends in its beacons: its name, rates, DS
// channel (2.4 GHz), its RSN and WPA offers by its security, and HT capabilities for 802.11n.
// Every platform stand-in that hands out beacons (the WLAN API, the NDIS objects, CoreWLAN, the
// airport tool) sends these same bytes.
#include <string>

#include "host/sim/Air.h"

namespace sim {

std::string BeaconElements(const AccessPoint& point);

}  // namespace sim
