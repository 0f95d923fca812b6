/*
 * Implements the second-generation CoreWLAN back end. Each method opens a CoreWlanInterface for
 * the adapter under a local autorelease pool and either acts on the radio directly or edits the
 * interface's WirelessConfiguration. An edit reads the preferred-network list, changes it in
 * memory, hands it back with SetPreferredNetworks and then calls Commit. Keychain passwords change
 * only after a successful commit: they are deleted when an SSID's entries are removed or saved as
 * open, and written when a secured profile with a key is saved. IndexOfProfile and
 * DeleteEqualProfiles read the profile list fresh on each call.
 */
#include "sxi/mac/net/MacCoreWLan2Proxy.h"

#include "sxi/core/Trace.h"
#include "sxi/mac/net/WirelessConfiguration.h"
#include "sxi/mac/system/Keychain.h"

namespace Sxi::Networking {

namespace {

// The operation's autoreleased objects go when it ends.
class MacCoreWLan2ProxyPool {
public:
    // The pool is drained in the destructor, so objects autoreleased inside a method live until it
    // returns; copying is deleted so each pool is drained exactly once.
    MacCoreWLan2ProxyPool() : pool_(NSAutoreleasePool::alloc()->init()) {}
    ~MacCoreWLan2ProxyPool() { pool_->drain(); }
    MacCoreWLan2ProxyPool(const MacCoreWLan2ProxyPool&) = delete;
    MacCoreWLan2ProxyPool& operator=(const MacCoreWLan2ProxyPool&) = delete;

private:
    NSAutoreleasePool* pool_;
};

// WEP counts as secured, as does everything else that is not exactly Open.
bool IsSecured(const WLanSecurity& security) { return !(security == WLanSecurity::Open); }

// A negative or past-the-end index means append. For example, Position(7, 3) and Position(-1, 3)
// both give 3, while Position(1, 3) gives 1.
int Position(int index, int count) { return index < 0 || index >= count ? count : index; }

}  // namespace

// Deletes the first matching index over and over and returns true once none is left. The count
// check stops an endless loop when a commit reports success but the entry stays.
bool DeleteEqualProfiles(WifiProxy& proxy, const WLanConnectionProfile& profile) {
    for (;;) {
        const int index = proxy.IndexOfProfile(profile);
        if (index < 0) return true;
        const int before = proxy.GetProfileCount();
        if (!proxy.DeleteProfileAt(index)) return false;
        if (proxy.GetProfileCount() >= before) {
            Trace(0, "A stored profile of '%1' is still there after its deletion was committed", profile.GetSsid());
            return false;
        }
    }
}

bool MacCoreWLan2Proxy::IsPoweredOn() {
    MacCoreWLan2ProxyPool pool;
    return CoreWlanInterface(AdapterId(), Library()).IsPoweredOn();
}

// A fixed list that does not depend on the hardware; the interface is never opened here.
Array<WLanSecurity> MacCoreWLan2Proxy::SupportedSecurity() {
    Array<WLanSecurity> list;
    for (const WLanSecurity& security :
         {WLanSecurity(0, 0, 0), WLanSecurity(0, 1, 1), WLanSecurity(2, 3, 3), WLanSecurity(2, 2, 2), WLanSecurity(5, 3, 3),
          WLanSecurity(5, 2, 2)})
        list.Append(security);
    AddMixedCipherSecurities(list);
    return list;
}

bool MacCoreWLan2Proxy::Supports24GHz() {
    MacCoreWLan2ProxyPool pool;
    return CoreWlanInterface(AdapterId(), Library()).SupportsBand(2400);
}

bool MacCoreWLan2Proxy::Supports5GHz() {
    MacCoreWLan2ProxyPool pool;
    return CoreWlanInterface(AdapterId(), Library()).SupportsBand(5000);
}

// Autosave is the configuration's remember-joined-networks setting, read from the same store the
// profile edits commit to.
bool MacCoreWLan2Proxy::IsAutosaveEnabled() {
    MacCoreWLan2ProxyPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    return WirelessConfiguration(interface).IsRememberJoinedNetworks();
}

bool MacCoreWLan2Proxy::SetPower(bool on) {
    MacCoreWLan2ProxyPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    // Success is judged by reading the power state back, not by the call itself: SetPower(true) on
    // a radio that stays off gives false.
    interface.SetPower(on);
    return interface.IsPoweredOn() == on;
}

bool MacCoreWLan2Proxy::SetAutosave(bool enable) {
    MacCoreWLan2ProxyPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    WirelessConfiguration configuration(interface);
    configuration.SetRememberJoinedNetworks(enable);
    return configuration.Commit();
}

// Saves at the top of the list before joining. A failed save prevents the join, and a failed join
// leaves the saved entry in place.
bool MacCoreWLan2Proxy::ConnectWithSave(const WLanConnectionProfile& profile, bool save) {
    if (save && !SaveProfile(profile, 0)) return false;
    MacCoreWLan2ProxyPool pool;
    return CoreWlanInterface(AdapterId(), Library()).ConnectToProfile(profile);
}

bool MacCoreWLan2Proxy::Disconnect() {
    MacCoreWLan2ProxyPool pool;
    return CoreWlanInterface(AdapterId(), Library()).Disassociate();
}

Array<WLanBeacon> MacCoreWLan2Proxy::Scan(const String& ssid, const Bssid& bssid, bool cachedOnly) {
    MacCoreWLan2ProxyPool pool;
    Array<WLanBeacon> beacons;
    CoreWlanInterface(AdapterId(), Library()).ScanBeacons(ssid, bssid, cachedOnly, beacons);
    return beacons;
}

WLanBeacon MacCoreWLan2Proxy::GetConnectedBeacon() {
    MacCoreWLan2ProxyPool pool;
    return CoreWlanInterface(AdapterId(), Library()).GetConnectedBeacon();
}

int MacCoreWLan2Proxy::GetProfileCount() {
    MacCoreWLan2ProxyPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    return WirelessConfiguration(interface).PreferredNetworkCount();
}

Array<WLanConnectionProfile> MacCoreWLan2Proxy::GetProfiles() {
    MacCoreWLan2ProxyPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    // An empty name makes ReadPreferredProfiles return every entry.
    return ReadPreferredProfiles(WirelessConfiguration(interface), String());
}

WLanConnectionProfile MacCoreWLan2Proxy::GetProfile(const String& name) {
    MacCoreWLan2ProxyPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    Array<WLanConnectionProfile> found = ReadPreferredProfiles(WirelessConfiguration(interface), name);
    // Only the first entry with that name is returned.
    return found.IsEmpty() ? WLanConnectionProfile() : found[0];
}

WLanConnectionProfile MacCoreWLan2Proxy::GetProfileAt(int index) {
    MacCoreWLan2ProxyPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    WirelessConfiguration configuration(interface);
    // An index out of range gives a default-constructed profile rather than failing.
    if (index < 0 || index >= configuration.PreferredNetworkCount()) return WLanConnectionProfile();
    return ProfileFromNative(static_cast<const NSObject*>(configuration.PreferredNetworks()[static_cast<size_t>(index)].Get()));
}

bool MacCoreWLan2Proxy::DeleteProfile(const WLanConnectionProfile& profile) { return DeleteEqualProfiles(*this, profile); }

bool MacCoreWLan2Proxy::DeleteProfileAt(int index) {
    if (index < 0) return false;
    MacCoreWLan2ProxyPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    WirelessConfiguration configuration(interface);
    std::vector<MacOsX::CFHolder> list = configuration.PreferredNetworks();
    if (index >= static_cast<int>(list.size())) return false;
    // The SSID is read before the erase because the entry is gone afterwards.
    const String ssid = ProfileFromNative(static_cast<const NSObject*>(list[static_cast<size_t>(index)].Get())).GetSsid();
    list.erase(list.begin() + index);
    configuration.SetPreferredNetworks(std::move(list));
    const bool ok = configuration.Commit();
    if (!ok) {
        Trace(0, "Failed to save wireless configuration changes when trying to delete a profile!");
    } else if (!ssid.IsEmpty()) {
        // The SSID's password is removed even when other entries with the same SSID remain in the
        // list.
        MacOsX::Authorization::DeleteWirelessPassword(ssid);
    }
    return ok;
}

bool MacCoreWLan2Proxy::DeleteProfiles(const String& ssid) {
    if (ssid.IsEmpty()) return false;
    MacCoreWLan2ProxyPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    WirelessConfiguration configuration(interface);
    std::vector<MacOsX::CFHolder> list = configuration.PreferredNetworks();
    const size_t count = list.size();
    std::erase_if(list, [&](const MacOsX::CFHolder& entry) {
        return ProfileFromNative(static_cast<const NSObject*>(entry.Get())).GetSsid() == ssid;
    });
    // Returns true without committing, and without touching the keychain, when no entry has the
    // SSID.
    if (list.size() == count) return true;
    configuration.SetPreferredNetworks(std::move(list));
    if (!configuration.Commit()) {
        Trace(0, "Failed to save wireless configuration changes when trying to delete profiles with SSID = '%1'!", ssid);
        return false;
    }
    MacOsX::Authorization::DeleteWirelessPassword(ssid);
    return true;
}

bool MacCoreWLan2Proxy::SaveProfile(const WLanConnectionProfile& profile, int index) {
    if (profile.GetSsid().IsEmpty() || (!profile.GetKey().IsEmpty() && !profile.IsValid())) return false;
    MacCoreWLan2ProxyPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    WirelessConfiguration configuration(interface);
    std::vector<MacOsX::CFHolder> list = configuration.PreferredNetworks();
    // Saving replaces the profile: every entry with this SSID is removed and a single new native
    // entry is inserted at the clamped position.
    std::erase_if(list, [&](const MacOsX::CFHolder& entry) {
        return ProfileFromNative(static_cast<const NSObject*>(entry.Get())).GetSsid() == profile.GetSsid();
    });
    const NSObject* entry = MakeNativeProfile(profile, Library());
    // A profile MakeNativeProfile can't convert fails before anything is committed.
    if (!entry) return false;
    const int position = Position(index, static_cast<int>(list.size()));
    list.insert(list.begin() + position, MacOsX::CFHolder(entry));
    configuration.SetPreferredNetworks(std::move(list));
    const bool ok = configuration.Commit();
    if (ok) {
        // The password is saved with an empty password id.
        if (IsSecured(profile.GetSecurity()) && !profile.GetKey().IsEmpty())
            MacOsX::Authorization::SaveWirelessPassword(profile.GetSsid(), String(), profile.GetKey());
        else if (!IsSecured(profile.GetSecurity()))
            MacOsX::Authorization::DeleteWirelessPassword(profile.GetSsid());
    }
    return ok;
}

// Matches on SSID and security, ignoring the key; gives the first match, or -1 when there is none.
int MacCoreWLan2Proxy::IndexOfProfile(const WLanConnectionProfile& profile) {
    Array<WLanConnectionProfile> profiles = GetProfiles();
    for (uint32_t i = 0; i < profiles.Count(); ++i)
        if (profiles[i].GetSsid() == profile.GetSsid() && profiles[i].GetSecurity() == profile.GetSecurity())
            return static_cast<int>(i);
    return -1;
}

}  // namespace Sxi::Networking
