#pragma once
// What the 10.5 back end reads of the airport tool's output: the "--getinfo" lines of the current
// association, and the "--scan --xml" property list of the networks heard. Outside input: anything
// that does not parse gives the empty beacon or no beacons, never a crash. Mac-only.
#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/net/WLanBeacon.h"
#include "sxi/mac/net/CoreWlanLibrary.h"

namespace Sxi::Networking::AirportOutput {

// The beacon the "--getinfo" lines describe (empty without a BSSID or without an SSID); "AirPort: Off" and
// empty output give the empty beacon.
WLanBeacon ParseInfo(const String& output);

// The beacons of a scan's property list: those not empty, with the BSSID filter (all zero: none)
// and the exact SSID (empty: any). False, logged with both outputs, when the text is not a
// property list or not an array.
bool ParseScan(const String& output, const String& error, const String& ssid, const Bssid& filter,
               const CoreWlanLibrary* library, Array<WLanBeacon>& beacons);

}  // namespace Sxi::Networking::AirportOutput
