// The wireless adapter's value side: forwarding to the back end and the choices built on it.
#include "sxi/core/net/WirelessIpAdapter.h"

#include "sxi/core/net/WifiProxy.h"

namespace Sxi::Networking {

namespace {

// Copies an Array into a std::vector, one element at a time in the Array's order, for the
// ...Vector variants.
template <class T>
std::vector<T> ToVector(const Array<T>& items) {
    std::vector<T> copy;
    copy.reserve(items.Count());
    for (const T& item : items) copy.push_back(item);
    return copy;
}

// Offers the setup can join: open, WEP, and WPA or WPA2 personal with TKIP or AES.
bool Joinable(const WLanSecurity& s) {
    // Open and WEP must match all three codes exactly: {0,1,1} passes, {0,1,0} does not.
    if (s == WLanSecurity::Open || s == WLanSecurity::Wep) return true;
    // For WPA and WPA2 personal only the pairwise cipher is checked, so any group cipher is
    // accepted. The 802.1X codes 3 and 6 never pass.
    bool personal = s.authentication == WLanAuthenticationWpaPsk || s.authentication == WLanAuthenticationWpa2Psk;
    bool cipher = s.unicastEncryption == WLanEncryptionTkip || s.unicastEncryption == WLanEncryptionAes;
    return personal && cipher;
}

// Whether s replaces best as the stronger choice.
bool Stronger(const WLanSecurity& s, const WLanSecurity& best) {
    // The Unknown start value loses to everything, so the first joinable match is always taken.
    if (best == WLanSecurity::Unknown) return true;
    // This relies on the enum order: WPA2-PSK (5) beats WPA-PSK (2), which beats open (0). Between
    // {0,0,0} and {0,1,1}, the cipher step that follows picks WEP.
    if (s.authentication != best.authentication) return s.authentication > best.authentication;
    if (s.unicastEncryption != best.unicastEncryption) return s.unicastEncryption > best.unicastEncryption;
    // With equal authentication and pairwise cipher, a single cipher for both wins. s {5,3,3}
    // replaces best {5,3,2}, but s {5,3,2} does not replace best {5,3,3}, because 2 > 3 is false.
    if (s.unicastEncryption == s.groupEncryption) return true;
    return s.groupEncryption > best.groupEncryption;
}

}  // namespace

// Each enumerated adapter becomes a view that shares its record, so a back end later opened
// through one copy is seen by the others.
Array<WirelessIpAdapter> WirelessIpAdapter::EnumerateWirelessAdapters() {
    Array<WirelessIpAdapter> views;
    for (const Adapter& adapter : Adapter::EnumerateAdapters(kAdapterWirelessIp)) views.Append(WirelessIpAdapter(adapter));
    return views;
}

// The proxy is looked up on every call. An adapter with no record, or whose back end can't be had
// yet, gets the null proxy, and a later call can still find the real one.
WifiProxy& WirelessIpAdapter::Proxy() const {
    AdapterData* data = Data();
    WifiProxy* proxy = data ? EnsureWifiProxy(*data, data->id) : nullptr;
    return proxy ? *proxy : *NullWifiProxy::Instance();
}

// Each forward returns the back end's answer unchanged. The Vector variants call the virtual Array
// versions, so a derived override feeds them too.
bool WirelessIpAdapter::IsAutoConfigEnabled() const { return Proxy().IsAutoConfigEnabled(); }
bool WirelessIpAdapter::IsPoweredOn() const { return Proxy().IsPoweredOn(); }
WLanTypes WirelessIpAdapter::SupportedWLanTypes() const { return Proxy().SupportedWLanTypes(); }
Array<WLanSecurity> WirelessIpAdapter::SupportedSecurity() const { return Proxy().SupportedSecurity(); }
std::vector<WLanSecurity> WirelessIpAdapter::SupportedSecurityVector() const { return ToVector(SupportedSecurity()); }
bool WirelessIpAdapter::Supports24GHz() const { return Proxy().Supports24GHz(); }
bool WirelessIpAdapter::Supports5GHz() const { return Proxy().Supports5GHz(); }
bool WirelessIpAdapter::IsAutosaveEnabled() const { return Proxy().IsAutosaveEnabled(); }
bool WirelessIpAdapter::SetAutosave(bool enable) { return Proxy().SetAutosave(enable); }
bool WirelessIpAdapter::ConnectAndSave(const WLanConnectionProfile& profile) { return Proxy().ConnectAndSave(profile); }
bool WirelessIpAdapter::Connect(const WLanConnectionProfile& profile) { return Proxy().Connect(profile); }
bool WirelessIpAdapter::Disconnect() { return Proxy().Disconnect(); }
Array<WLanBeacon> WirelessIpAdapter::Scan(const String& ssid, const Bssid& bssid, bool cachedOnly) const {
    return Proxy().Scan(ssid, bssid, cachedOnly);
}
std::vector<WLanBeacon> WirelessIpAdapter::ScanVector(const String& ssid, const Bssid& bssid, bool cachedOnly) const {
    return ToVector(Scan(ssid, bssid, cachedOnly));
}
WLanBeacon WirelessIpAdapter::GetConnectedBeacon() const { return Proxy().GetConnectedBeacon(); }
int WirelessIpAdapter::GetProfileCount() const { return Proxy().GetProfileCount(); }
Array<WLanConnectionProfile> WirelessIpAdapter::GetProfiles() const { return Proxy().GetProfiles(); }
std::vector<WLanConnectionProfile> WirelessIpAdapter::GetProfilesVector() const { return ToVector(GetProfiles()); }
WLanConnectionProfile WirelessIpAdapter::GetProfile(const String& name) const { return Proxy().GetProfile(name); }
WLanConnectionProfile WirelessIpAdapter::GetProfileAt(int index) const { return Proxy().GetProfileAt(index); }
bool WirelessIpAdapter::DeleteProfile(const WLanConnectionProfile& profile) { return Proxy().DeleteProfile(profile); }
bool WirelessIpAdapter::DeleteProfileAt(int index) { return Proxy().DeleteProfileAt(index); }
bool WirelessIpAdapter::DeleteProfiles(const String& ssid) { return Proxy().DeleteProfiles(ssid); }
bool WirelessIpAdapter::SaveProfile(const WLanConnectionProfile& profile, int index) {
    return Proxy().SaveProfile(profile, index);
}
int WirelessIpAdapter::IndexOfProfile(const WLanConnectionProfile& profile) const { return Proxy().IndexOfProfile(profile); }
bool WirelessIpAdapter::SetPower(bool on) { return Proxy().SetPower(on); }

bool WirelessIpAdapter::SupportsSecurity(const WLanSecurity& security) const {
    for (const WLanSecurity& supported : SupportedSecurity())
        if (supported == security) return true;
    return false;
}

bool WirelessIpAdapter::IsConnectedTo(const Bssid& bssid, const String& ssid) const {
    // With neither filter given there is nothing to match, so the answer is false rather than
    // connected to anything.
    if (bssid.IsZero() && ssid.IsEmpty()) return false;
    WLanBeacon beacon = GetConnectedBeacon();
    if (beacon.IsEmpty()) return false;
    // Each filter is applied only when given. With a zero BSSID and SSID "Home", only the
    // connected beacon's SSID is compared.
    if (!bssid.IsZero() && bssid != beacon.GetBssid()) return false;
    if (!ssid.IsEmpty() && ssid != beacon.GetSsid()) return false;
    return true;
}

WLanSecurity WirelessIpAdapter::BestCommonSecurity(const Array<WLanSecurity>& offered) const {
    WLanSecurity best = WLanSecurity::Unknown;
    // Fetched once, outside the loop, so the back end is asked a single time however many offers
    // there are.
    Array<WLanSecurity> supported = SupportedSecurity();
    for (const WLanSecurity& s : offered) {
        if (!Joinable(s)) continue;
        for (const WLanSecurity& mine : supported)
            if (mine == s && s != best && Stronger(s, best)) best = s;
    }
    // Stays Unknown when no joinable offer matched a supported entry.
    return best;
}

WLanConnectionProfile WirelessIpAdapter::MakeProfile(const WLanBeacon& beacon) const {
    if (beacon.IsEmpty()) return WLanConnectionProfile();
    // If nothing fits, all three security fields carry the Unknown code 0x7fff. The key is passed
    // empty, for the caller to fill in.
    WLanSecurity security = BestCommonSecurity(beacon.GetSecurities());
    return WLanConnectionProfile(beacon.GetSsid(), String(), security.authentication, security.unicastEncryption,
                                 security.groupEncryption, WLanConnectionProfile::kModeAutomatic);
}

}  // namespace Sxi::Networking
