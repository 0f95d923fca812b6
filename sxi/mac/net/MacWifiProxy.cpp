/*
 * Mac Wi-Fi proxy operations. MacWifiProxy reads and edits remembered networks and the autosave
 * setting through a WirelessConfiguration over a CoreWlanInterface on StoreLibrary().
 * CoreWlanWifiProxy drives the radio through a CoreWlanInterface on Library(). Every call opens
 * its own ScopedPool and builds a fresh interface, so nothing is carried between calls. Profile
 * deletion repeats a find, delete and recount cycle until no match is left.
 */
#include "sxi/core/Trace.h"
#include "sxi/mac/net/CoreWlanInterface.h"
#include "sxi/mac/net/MacAdapterData.h"
#include "sxi/mac/net/WirelessConfiguration.h"
#include "sxi/mac/system/MacPaths.h"

namespace Sxi::Networking {

// Each pass re-reads the list through IndexOfProfile, so indexes shifted by an earlier deletion
// are never reused; true means no equal profile remains.
bool DeleteEqualProfiles(WifiProxy& proxy, const WLanConnectionProfile& profile) {
    for (;;) {
        const int index = proxy.IndexOfProfile(profile);
        if (index < 0) return true;
        const int before = proxy.GetProfileCount();
        if (!proxy.DeleteProfileAt(index)) return false;
        // Without this count check, a deletion that reports success but removes nothing would loop
        // forever.
        if (proxy.GetProfileCount() >= before) {
            Trace(0, "A stored profile of '%1' is still there after its deletion was committed", profile.GetSsid());
            return false;
        }
    }
}

bool MacWifiProxy::IsAutosaveEnabled() {
    MacOsX::ScopedPool pool;
    CoreWlanInterface store(AdapterId(), StoreLibrary());
    return WirelessConfiguration(store).IsRememberJoinedNetworks();
}

bool MacWifiProxy::SetAutosave(bool enable) {
    MacOsX::ScopedPool pool;
    CoreWlanInterface store(AdapterId(), StoreLibrary());
    WirelessConfiguration configuration(store);
    configuration.SetRememberJoinedNetworks(enable);
    // The result is Commit's, so a change that fails to save reports false.
    return configuration.Commit();
}

int MacWifiProxy::GetProfileCount() {
    MacOsX::ScopedPool pool;
    CoreWlanInterface store(AdapterId(), StoreLibrary());
    return WirelessConfiguration(store).PreferredNetworkCount();
}

Array<WLanConnectionProfile> MacWifiProxy::GetProfiles() {
    MacOsX::ScopedPool pool;
    CoreWlanInterface store(AdapterId(), StoreLibrary());
    return ReadPreferredProfiles(WirelessConfiguration(store), String());
}

WLanConnectionProfile MacWifiProxy::GetProfile(const String& name) {
    MacOsX::ScopedPool pool;
    CoreWlanInterface store(AdapterId(), StoreLibrary());
    Array<WLanConnectionProfile> found = ReadPreferredProfiles(WirelessConfiguration(store), name);
    // Only the first profile read for the name is returned; none gives a default profile.
    return found.IsEmpty() ? WLanConnectionProfile() : found[0];
}

WLanConnectionProfile MacWifiProxy::GetProfileAt(int index) {
    MacOsX::ScopedPool pool;
    CoreWlanInterface store(AdapterId(), StoreLibrary());
    WirelessConfiguration configuration(store);
    // With three preferred networks only indexes 0..2 are read; 3 or -1 give a default profile.
    if (index < 0 || index >= configuration.PreferredNetworkCount()) return WLanConnectionProfile();
    return ProfileFromNative(static_cast<const NSObject*>(configuration.PreferredNetworks()[static_cast<size_t>(index)].Get()));
}

bool MacWifiProxy::DeleteProfile(const WLanConnectionProfile& profile) { return DeleteEqualProfiles(*this, profile); }

// Only SSID and security are compared; the first match in list order wins, and none gives -1.
int MacWifiProxy::IndexOfProfile(const WLanConnectionProfile& profile) {
    Array<WLanConnectionProfile> profiles = GetProfiles();
    for (uint32_t i = 0; i < profiles.Count(); ++i)
        if (profiles[i].GetSsid() == profile.GetSsid() && profiles[i].GetSecurity() == profile.GetSecurity())
            return static_cast<int>(i);
    return -1;
}

bool CoreWlanWifiProxy::IsPoweredOn() {
    MacOsX::ScopedPool pool;
    return CoreWlanInterface(AdapterId(), Library()).IsPoweredOn();
}

bool CoreWlanWifiProxy::Supports24GHz() {
    MacOsX::ScopedPool pool;
    return CoreWlanInterface(AdapterId(), Library()).SupportsBand(2400);
}

bool CoreWlanWifiProxy::Supports5GHz() {
    MacOsX::ScopedPool pool;
    return CoreWlanInterface(AdapterId(), Library()).SupportsBand(5000);
}

bool CoreWlanWifiProxy::SetPower(bool on) {
    MacOsX::ScopedPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    interface.SetPower(on);
    // Success is judged by re-reading the power state, not by what SetPower returned.
    return interface.IsPoweredOn() == on;
}

bool CoreWlanWifiProxy::Disconnect() {
    MacOsX::ScopedPool pool;
    return CoreWlanInterface(AdapterId(), Library()).Disassociate();
}

Array<WLanBeacon> CoreWlanWifiProxy::Scan(const String& ssid, const Bssid& bssid, bool cachedOnly) {
    MacOsX::ScopedPool pool;
    Array<WLanBeacon> beacons;
    // Beacons arrive through the out-parameter; a failed scan leaves the returned list empty.
    CoreWlanInterface(AdapterId(), Library()).ScanBeacons(ssid, bssid, cachedOnly, beacons);
    return beacons;
}

WLanBeacon CoreWlanWifiProxy::GetConnectedBeacon() {
    MacOsX::ScopedPool pool;
    return CoreWlanInterface(AdapterId(), Library()).GetConnectedBeacon();
}

}  // namespace Sxi::Networking
