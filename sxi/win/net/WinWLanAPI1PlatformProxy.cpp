/*
 * Adds, on the platform path, only checks and glue around ZelmPlatform, which is always keyed by
 * AdapterId(): profile checks before a save, SSID and BSSID filtering of scan results, a delete
 * loop that must shrink the platform's own count each round, and an optional save at position 0
 * before a connect. Autosave on that path is a file-level atomic flag rather than the base's fixed
 * answer. Because OnPlatform is asked afresh and most ZelmPlatform calls find the platform and
 * adapter afresh, one operation can do several COM lookups.
 */
#include "sxi/win/net/WinWLanAPI1PlatformProxy.h"

#include <atomic>

#include "sxi/core/net/WLanBeaconIE.h"
#include "sxi/win/net/WLanInterface.h"
#include "sxi/win/net/ZelmPlatform.h"

namespace Sxi::Networking {

namespace {

// Shared by every instance and thread of the process. The system path never reads it, so a value
// set while the platform was up has no effect once the operations fall back to the base.
std::atomic<bool> platformAutosave{false};

// Each call creates the platform object through COM and asks its Wi-Fi feature flag; nothing is
// cached.
bool OnPlatform() { return ZelmPlatform::IsAvailable(); }

}  // namespace

// On the platform path this is true without asking the system's WLAN service, so the base's checks
// that gate on it do not apply there.
bool WinWLanAPI1PlatformProxy::IsAutoConfigEnabled() { return OnPlatform() || WinWLanAPI1Proxy::IsAutoConfigEnabled(); }

WLanTypes WinWLanAPI1PlatformProxy::SupportedWLanTypes() {
    return OnPlatform() ? ZelmPlatform::SupportedWLanTypes(AdapterId()) : WinWLanAPI1Proxy::SupportedWLanTypes();
}

Array<WLanSecurity> WinWLanAPI1PlatformProxy::SupportedSecurity() {
    // Open and WEP are always offered on the platform path. WPA and WPA2 pre-shared key are each
    // added with TKIP and with AES as both unicast and group cipher. Example: an adapter that
    // supports WPA but not WPA2 gives Open, Wep, WpaPsk/Tkip and WpaPsk/Aes before
    // AddMixedCipherSecurities runs over the list.
    if (!OnPlatform()) return WinWLanAPI1Proxy::SupportedSecurity();
    Array<WLanSecurity> list;
    list.Append(WLanSecurity::Open);
    list.Append(WLanSecurity::Wep);
    if (ZelmPlatform::SupportsWpa(AdapterId())) {
        list.Append(WLanSecurity(WLanAuthenticationWpaPsk, WLanEncryptionTkip, WLanEncryptionTkip));
        list.Append(WLanSecurity(WLanAuthenticationWpaPsk, WLanEncryptionAes, WLanEncryptionAes));
    }
    if (ZelmPlatform::SupportsWpa2(AdapterId())) {
        list.Append(WLanSecurity(WLanAuthenticationWpa2Psk, WLanEncryptionTkip, WLanEncryptionTkip));
        list.Append(WLanSecurity(WLanAuthenticationWpa2Psk, WLanEncryptionAes, WLanEncryptionAes));
    }
    AddMixedCipherSecurities(list);
    return list;
}

bool WinWLanAPI1PlatformProxy::Supports24GHz() {
    // Asks OnPlatform a second time through SupportedWLanTypes. If the platform goes away between
    // the two checks, the mask is the base's 0 and the answer is false.
    return OnPlatform() ? (SupportedWLanTypes() & (WLanType80211b | WLanType80211g)) != 0 : WinWLanAPI1Proxy::Supports24GHz();
}

bool WinWLanAPI1PlatformProxy::Supports5GHz() {
    return OnPlatform() ? (SupportedWLanTypes() & WLanType80211a) != 0 : WinWLanAPI1Proxy::Supports5GHz();
}

bool WinWLanAPI1PlatformProxy::IsAutosaveEnabled() {
    return OnPlatform() ? platformAutosave.load() : WinWLanAPI1Proxy::IsAutosaveEnabled();
}

bool WinWLanAPI1PlatformProxy::SetAutosave(bool enable) {
    // The flag is written only on the platform path; the base's SetAutosave handles the other.
    if (!OnPlatform()) return WinWLanAPI1Proxy::SetAutosave(enable);
    platformAutosave = enable;
    return true;
}

bool WinWLanAPI1PlatformProxy::PlatformConnect(const WLanConnectionProfile& profile, bool save) {
    // Position 0 puts the profile first in the platform's ranking. A failed save stops the connect
    // before the platform is asked to join.
    if (save && !SaveProfile(profile, 0)) return false;
    // Waits for the association with the requested network itself.
    return ZelmPlatform::Connect(AdapterId(), profile);
}

bool WinWLanAPI1PlatformProxy::ConnectAndSave(const WLanConnectionProfile& profile) {
    return OnPlatform() ? PlatformConnect(profile, true) : WinWLanAPI1Proxy::ConnectAndSave(profile);
}

bool WinWLanAPI1PlatformProxy::Connect(const WLanConnectionProfile& profile) {
    // On the platform path IsAutosaveEnabled reads platformAutosave, which is off until
    // SetAutosave turns it on, so a plain Connect does not store the profile by default.
    return OnPlatform() ? PlatformConnect(profile, IsAutosaveEnabled()) : WinWLanAPI1Proxy::Connect(profile);
}

bool WinWLanAPI1PlatformProxy::Disconnect() {
    return OnPlatform() ? ZelmPlatform::Disconnect(AdapterId()) : WinWLanAPI1Proxy::Disconnect();
}

Array<WLanBeacon> WinWLanAPI1PlatformProxy::Scan(const String& ssid, const Bssid& bssid, bool cachedOnly) {
    if (!OnPlatform()) return WinWLanAPI1Proxy::Scan(ssid, bssid, cachedOnly);
    // When cachedOnly is false, ZelmPlatform::Scan starts a scan and waits six seconds before
    // reading, so this call blocks for that long.
    Array<WLanBeacon> all = ZelmPlatform::Scan(AdapterId(), cachedOnly);
    // The log is built with the unfiltered count, and every beacon is logged before filtering,
    // including the ones dropped below.
    ScanLog log(AdapterId(), static_cast<int>(all.Count()), ssid, bssid);
    Array<WLanBeacon> matching;
    for (const WLanBeacon& beacon : all) {
        log.Log(beacon.GetSsid(), beacon.GetBssid());
        if (beacon.IsEmpty()) continue;
        // A zero BSSID and an empty SSID each mean "any". Example: an empty SSID with a set BSSID
        // keeps only beacons of that access point, whatever their network name.
        if (!bssid.IsZero() && bssid != beacon.GetBssid()) continue;
        if (!ssid.IsEmpty() && ssid != beacon.GetSsid()) continue;
        matching.Append(beacon);
    }
    return matching;
}

WLanBeacon WinWLanAPI1PlatformProxy::GetConnectedBeacon() {
    return OnPlatform() ? ZelmPlatform::GetConnectedBeacon(AdapterId()) : WinWLanAPI1Proxy::GetConnectedBeacon();
}

int WinWLanAPI1PlatformProxy::GetProfileCount() {
    return OnPlatform() ? ZelmPlatform::GetProfileCount(AdapterId()) : WinWLanAPI1Proxy::GetProfileCount();
}

Array<WLanConnectionProfile> WinWLanAPI1PlatformProxy::GetProfiles() {
    return OnPlatform() ? ZelmPlatform::GetProfiles(AdapterId()) : WinWLanAPI1Proxy::GetProfiles();
}

bool WinWLanAPI1PlatformProxy::DeleteProfile(const WLanConnectionProfile& profile) {
    if (!OnPlatform()) return WinWLanAPI1Proxy::DeleteProfile(profile);
    // An empty profile or an empty SSID is rejected before the loop, so an empty key can never
    // match everything.
    if (profile.IsEmpty() || profile.GetSsid().IsEmpty()) return false;
    for (;;) {
        // IndexOfProfile matches on SSID and security, so other stored profiles with the same SSID
        // but another security are left in place.
        int index = IndexOfProfile(profile);
        if (index < 0) return true;
        int before = ZelmPlatform::GetProfileCount(AdapterId());
        // A round that removes nothing would find the same profile for ever.
        if (!DeleteProfileAt(index)) return false;
        // The count is read from the platform's own store, the same store DeleteProfileAt removes
        // from.
        if (ZelmPlatform::GetProfileCount(AdapterId()) >= before) return false;
    }
}

bool WinWLanAPI1PlatformProxy::DeleteProfileAt(int index) {
    return OnPlatform() ? ZelmPlatform::DeleteProfileAt(AdapterId(), index) : WinWLanAPI1Proxy::DeleteProfileAt(index);
}

bool WinWLanAPI1PlatformProxy::DeleteProfiles(const String& ssid) {
    // Found and deleted in the platform's own store (not found in the system's and deleted in
    // the platform's, which could never end).
    return OnPlatform() ? ZelmPlatform::DeleteProfiles(AdapterId(), ssid) : WinWLanAPI1Proxy::DeleteProfiles(ssid);
}

bool WinWLanAPI1PlatformProxy::SaveProfile(const WLanConnectionProfile& profile, int index) {
    if (!OnPlatform()) return WinWLanAPI1Proxy::SaveProfile(profile, index);
    // The key check applies only when a key is present. A profile with an SSID and no key passes
    // even if it is not valid; ZelmPlatform::SaveProfile then only moves a stored profile of that
    // name to the position, and fails when none is stored.
    if (profile.GetSsid().IsEmpty()) return false;
    if (!profile.GetKey().IsEmpty() && !profile.IsValid()) return false;
    return ZelmPlatform::SaveProfile(AdapterId(), profile, index);
}

int WinWLanAPI1PlatformProxy::IndexOfProfile(const WLanConnectionProfile& profile) {
    // On the platform path the result is a position in the platform's list, the same positions
    // that DeleteProfileAt takes.
    return OnPlatform() ? ZelmPlatform::IndexOfProfile(AdapterId(), profile) : WinWLanAPI1Proxy::IndexOfProfile(profile);
}

}  // namespace Sxi::Networking
