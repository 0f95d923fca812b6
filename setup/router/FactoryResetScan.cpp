/*
 * Picks routers in their factory state out of a Wi-Fi scan. The scan is first sorted strongest
 * first, and each beacon is tested by its SSID prefix, security and five-character suffix. Only
 * the first beacon of each SSID is kept.
 */
#include "setup/router/FactoryResetScan.h"

#include "setup/engine/SetupLog.h"
#include "setup/router/TextRules.h"

using Sxi::Networking::WLanBeacon;

namespace {

// The brand's own word, whose factory network is open, and the former owner's, which counts with
// any security.
constexpr char16_t kBrandPrefix[] = u"Corvane";
constexpr char16_t kFormerOwnerPrefix[] = u"Velmor";
constexpr int32_t kSuffixLength = 5;

}  // namespace

// A beacon with an empty security list falls through the loop and counts as open.
bool IsSecuredBeacon(const WLanBeacon& beacon) {
    for (const Sxi::Networking::WLanSecurity& security : beacon.GetSecurities()) {
        if (security != Sxi::Networking::WLanSecurity::Open) return true;
    }
    return false;
}

// Compares whole SSIDs exactly; a prefix does not match.
bool BeaconListContainsSsid(const Sxi::String& ssid, const Sxi::Array<WLanBeacon>& beacons) {
    for (const WLanBeacon& beacon : beacons) {
        if (beacon.GetSsid() == ssid) return true;
    }
    return false;
}

Sxi::Array<WLanBeacon> FindFactoryResetBeacons(const Sxi::Array<WLanBeacon>& scanned,
                                               const Sxi::String& serialOverride) {
    // Sorting strongest first, with a stable sort, is what lets the first beacon kept for an SSID
    // be its strongest access point.
    const Sxi::Array<WLanBeacon> sorted =
        Sxi::Networking::SortBeacons(scanned, Sxi::Networking::kSortBySignal | Sxi::Networking::kSortDescending |
                                                  Sxi::Networking::kSortStable);
    // Only the override's last five characters count. For example, "ABC1234567" (ten characters)
    // becomes Mid(5), "34567"; an override of five characters or fewer is used whole.
    const Sxi::String serial =
        serialOverride.Length() > kSuffixLength ? serialOverride.Mid(serialOverride.Length() - kSuffixLength)
                                                : serialOverride;
    const Sxi::String brand(kBrandPrefix);
    const Sxi::String formerOwner(kFormerOwnerPrefix);
    Sxi::Array<WLanBeacon> accepted;
    for (const WLanBeacon& beacon : sorted) {
        const Sxi::String ssid = beacon.GetSsid();
        const bool formerOwnerName = ssid.StartsWith(formerOwner);
        // A "Velmor" name passes whatever its security; a "Corvane" name passes only when the
        // beacon is not secured.
        if (!formerOwnerName && !(ssid.StartsWith(brand) && !IsSecuredBeacon(beacon))) continue;
        // The suffix starts after whichever prefix matched: 6 characters for "Velmor", 7 for
        // "Corvane".
        const Sxi::String suffix = ssid.Mid(formerOwnerName ? formerOwner.Length() : brand.Length());
        // Without an override, any suffix that passes IsAlphanumeric fits; with one, the suffix
        // must equal it exactly. For example, "Corvane34567" fits the override "34567".
        const bool suffixFits = serial.Length() == 0 ? IsAlphanumeric(suffix) : suffix == serial;
        // The length check also rejects longer names such as the 5 GHz network's.
        // BeaconListContainsSsid drops later, weaker access points of an SSID already accepted.
        if (suffixFits && suffix.Length() == kSuffixLength && !BeaconListContainsSsid(ssid, accepted))
            accepted.Append(beacon);
    }
    SetupLog(LogInfo, "%1 of %2 beacons are factory reset hotspots", static_cast<int32_t>(accepted.Count()),
             static_cast<int32_t>(scanned.Count()));
    return accepted;
}
