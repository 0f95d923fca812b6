#pragma once
// Sxi::Networking::ZelmPlatform: Wi-Fi through the maker's network-management platform (Zelm), a
// COM service of another product that, on some computers, runs the wireless adapters with its own
// profile store instead of the system's wireless service. The WLAN API version 1 back end asks
// IsAvailable before each operation and, while it is true, does the operation here.
//
// Every operation is static, takes the adapter id (the network-configuration instance GUID text)
// where an adapter is concerned, initialises COM for its own duration, obtains the platform afresh
// and releases everything before it returns. Failures answer false, 0, the empty beacon or the list
// built so far. The platform never hands out passphrases; they are never traced.
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/net/WLanBeacon.h"
#include "sxi/core/net/WLanConnectionProfile.h"
#include "sxi/core/net/WLanSecurity.h"

namespace Sxi::Networking {

class ZelmPlatform {
public:
    ZelmPlatform() = delete;

    // The platform's root can be obtained.
    static bool IsPresent();
    // Present, and it says it runs the computer's Wi-Fi.
    static bool IsAvailable();

    static WLanTypes SupportedWLanTypes(const String& adapterId);
    static bool SupportsWpa(const String& adapterId);
    static bool SupportsWpa2(const String& adapterId);
    // The current association; the empty beacon when there is none.
    static WLanBeacon GetConnectedBeacon(const String& adapterId);

    // ---- The platform's profiles, in its order ----
    static int32_t GetProfileCount(const String& adapterId);
    // Keys are always empty: the platform does not hand them out.
    static Array<WLanConnectionProfile> GetProfiles(const String& adapterId);
    // Stores the profile (found by its name, else made new) at the position (-1: last). A valid
    // profile is written in full; one that is not valid only moves a stored profile of its name.
    static bool SaveProfile(const String& adapterId, const WLanConnectionProfile& profile, int32_t position);
    static bool DeleteProfileAt(const String& adapterId, int32_t position);
    // The position of the first platform profile with the profile's SSID and security (keys are
    // not compared); -1 when there is none, or for an empty profile or SSID.
    static int32_t IndexOfProfile(const String& adapterId, const WLanConnectionProfile& profile);
    // Finds and deletes, in the platform's own store, every profile with the SSID: true once none
    // is left (also when there was none), false when a deletion fails or removes nothing.
    static bool DeleteProfiles(const String& adapterId, const String& ssid);

    // ---- Joining ----
    // Hands the profile (a valid one as given, else the stored profile of its SSID) to the
    // platform and waits, on the tick count, until the adapter is associated with that SSID: true
    // once it is, false when the platform refused or the wait ran out (see the implementation).
    static bool Connect(const String& adapterId, const WLanConnectionProfile& profile);
    static bool Disconnect(const String& adapterId);

    // ---- Scanning ----
    // The platform accepted a scan request.
    static bool StartScan(const String& adapterId);
    // One beacon per access point of every network the platform sees now.
    static Array<WLanBeacon> GetVisibleNetworks(const String& adapterId);
    // Unless cachedOnly: starts a scan and gives it 6 s; then the visible networks.
    static Array<WLanBeacon> Scan(const String& adapterId, bool cachedOnly);

    // ---- Service values without a caller in the setup ----
    static bool GetServiceFlag(const String& adapterId);
    static bool SetServiceFlag(const String& adapterId, bool value);
    static bool InvokeServiceCommand(const String& adapterId);
};

}  // namespace Sxi::Networking
