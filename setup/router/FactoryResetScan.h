#pragma once
// Recognising routers in their factory state among scanned networks. Such a router broadcasts its
// brand word "Corvane" and five characters of its serial number (upper-case letters or digits) as an
// open network; a network named with the former owner's word "Velmor" and five such characters
// counts whatever its security. Anything else (the 5 GHz network's longer name, a lower-case
// letter, four or six characters, a secured "Corvane" network) is not a factory network.
#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/net/WLanBeacon.h"

// True when any security the beacon advertises differs from open without encryption; a beacon that
// advertises none is not secured.
bool IsSecuredBeacon(const Sxi::Networking::WLanBeacon& beacon);
// Whether a beacon of the list has exactly this SSID.
bool BeaconListContainsSsid(const Sxi::String& ssid, const Sxi::Array<Sxi::Networking::WLanBeacon>& beacons);

// The factory-state routers among a scan, strongest signal first (equal signals keep the scan's
// order); of several access points with one SSID only the strongest stays. With a serial override
// (a developer's setting; only its last five characters count) the suffix must equal it instead of
// being any five upper-case letters or digits. Logs how many of how many beacons were accepted.
Sxi::Array<Sxi::Networking::WLanBeacon> FindFactoryResetBeacons(const Sxi::Array<Sxi::Networking::WLanBeacon>& scanned,
                                                               const Sxi::String& serialOverride);
