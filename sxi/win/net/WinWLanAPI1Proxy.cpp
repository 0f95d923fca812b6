/*
 * Every operation builds a fresh WLanInterface from the adapter id and the client handle, and
 * profile operations go through the ProfileList that interface returns. Disconnect, Scan,
 * GetConnectedBeacon and GetProfileCount answer false, empty or 0 without calling the service when
 * auto-configuration is off. The other operations do not check it. Connect and ConnectAndSave
 * share ConnectSaving. The delete loops call the virtual IndexOfProfile, DeleteProfileAt and
 * DeleteProfile, so a subclass's overrides change which store they act on.
 */
#include "sxi/win/net/WinWLanAPI1Proxy.h"

#include "sxi/win/net/WLanInterface.h"
#include "sxi/win/net/WLanProfileList.h"

namespace Sxi::Networking {

bool WinWLanAPI1Proxy::IsAutoConfigEnabled() { return WLanInterface(AdapterId(), ClientHandle()).IsAutoConfigEnabled(); }

Array<WLanSecurity> WinWLanAPI1Proxy::SupportedSecurity() {
    return WLanInterface(AdapterId(), ClientHandle()).SupportedSecurity();
}

// With save set, the profile is first written at position 0 of the stored list and a failed write
// ends the connect. The join is always by SSID, so without save it uses whatever stored profile
// has that name.
bool WinWLanAPI1Proxy::ConnectSaving(const WLanConnectionProfile& profile, bool save) {
    WLanInterface wlan(AdapterId(), ClientHandle());
    if (save) {
        WLanProfileList list = wlan.ProfileList();
        if (!list.SetProfile(0, profile)) return false;
    }
    return wlan.ConnectByName(profile.GetSsid());
}

bool WinWLanAPI1Proxy::ConnectAndSave(const WLanConnectionProfile& profile) { return ConnectSaving(profile, true); }

bool WinWLanAPI1Proxy::Connect(const WLanConnectionProfile& profile) {
    // IsAutosaveEnabled is always true in this class, so a plain Connect stores the profile as
    // well. Only a subclass that overrides the flag changes that.
    return ConnectSaving(profile, IsAutosaveEnabled());
}

bool WinWLanAPI1Proxy::Disconnect() {
    return IsAutoConfigEnabled() && WLanInterface(AdapterId(), ClientHandle()).Disconnect();
}

Array<WLanBeacon> WinWLanAPI1Proxy::Scan(const String& ssid, const Bssid& bssid, bool cachedOnly) {
    if (!IsAutoConfigEnabled()) return {};
    return WLanInterface(AdapterId(), ClientHandle()).ScanAndList(ssid, bssid, cachedOnly);
}

WLanBeacon WinWLanAPI1Proxy::GetConnectedBeacon() {
    if (!IsAutoConfigEnabled()) return {};
    return WLanInterface(AdapterId(), ClientHandle()).GetConnectedBeacon();
}

int WinWLanAPI1Proxy::GetProfileCount() {
    if (!IsAutoConfigEnabled()) return 0;
    // Counts the stored list only when auto-configuration is on. GetProfiles below reads the same
    // list without that check.
    return WLanInterface(AdapterId(), ClientHandle()).ProfileList().Count();
}

Array<WLanConnectionProfile> WinWLanAPI1Proxy::GetProfiles() {
    return WLanInterface(AdapterId(), ClientHandle()).ProfileList().GetProfiles();
}

WLanConnectionProfile WinWLanAPI1Proxy::GetProfile(const String& name) {
    return WLanInterface(AdapterId(), ClientHandle()).ProfileList().FindBySsid(name);
}

WLanConnectionProfile WinWLanAPI1Proxy::GetProfileAt(int index) {
    WLanProfileList list = WLanInterface(AdapterId(), ClientHandle()).ProfileList();
    // An index outside 0 to Count()-1, including any negative one, gives an empty profile instead
    // of reaching the list.
    if (index < 0 || index >= list.Count()) return WLanConnectionProfile();
    return list.GetProfileAt(index);
}

bool WinWLanAPI1Proxy::DeleteProfile(const WLanConnectionProfile& profile) {
    if (profile.IsEmpty() || profile.GetSsid().IsEmpty()) return false;
    for (;;) {
        // Each round finds the first stored profile that matches, deletes it and checks that the
        // count fell. Example: two matching entries among five stored go 5 to 4 to 3; the next
        // lookup answers -1 and the method returns true.
        int index = IndexOfProfile(profile);
        if (index < 0) return true;
        // The list is fetched anew on each count so that the comparison sees the store after
        // DeleteProfileAt.
        int before = WLanInterface(AdapterId(), ClientHandle()).ProfileList().Count();
        // A round that removes nothing would find the same profile forever.
        if (!DeleteProfileAt(index)) return false;
        if (WLanInterface(AdapterId(), ClientHandle()).ProfileList().Count() >= before) return false;
    }
}

bool WinWLanAPI1Proxy::DeleteProfileAt(int index) {
    WLanProfileList list = WLanInterface(AdapterId(), ClientHandle()).ProfileList();
    return list.DeleteAt(index);
}

bool WinWLanAPI1Proxy::DeleteProfiles(const String& ssid) {
    auto stored = [&] { return WLanInterface(AdapterId(), ClientHandle()).ProfileList().Count(); };
    int before = stored();
    for (;;) {
        // GetProfile finds by SSID alone, while DeleteProfile removes only entries with that SSID
        // and security. The loop therefore repeats once per security. Example: an SSID stored
        // twice with WPA2 and once with WEP among six profiles goes 6 to 4 in round one, then 4 to
        // 3, then the lookup is empty and the method returns true.
        WLanConnectionProfile profile = GetProfile(ssid);
        if (profile.IsEmpty()) return true;
        if (!DeleteProfile(profile)) return false;
        int after = stored();
        // The total must fall each round, or the same profile would be found and deleted again
        // without end.
        if (after >= before) return false;
        before = after;
    }
}

bool WinWLanAPI1Proxy::SaveProfile(const WLanConnectionProfile& profile, int index) {
    // The SSID must be set, and a profile with a key must also be valid. A keyless profile is
    // passed on even when it is not valid.
    if (profile.GetSsid().IsEmpty()) return false;
    if (!profile.GetKey().IsEmpty() && !profile.IsValid()) return false;
    WLanProfileList list = WLanInterface(AdapterId(), ClientHandle()).ProfileList();
    return list.SetProfile(index, profile);
}

int WinWLanAPI1Proxy::IndexOfProfile(const WLanConnectionProfile& profile) {
    return WLanInterface(AdapterId(), ClientHandle()).ProfileList().IndexOfProfile(profile);
}

}  // namespace Sxi::Networking
