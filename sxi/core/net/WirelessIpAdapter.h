#pragma once
// Sxi::Networking::WirelessIpAdapter: a Wi-Fi adapter (type 0x81). Its wireless operations all
// forward to the adapter's back end (a WifiProxy), which the platform picks on the adapter's first
// wireless call and keeps in the adapter's shared record, beside what the platform opened for it
// (the Windows WLAN client handle, the Mac's CoreWLAN framework): copies share both, adapters made
// separately from one id each open their own. While no back end can be had (no wireless service
// yet) every call answers with the null proxy's failure values and tries again on the next call.
// Declared for both platforms; each supplies its back ends and the selection (EnsureWifiProxy).
//
// The setup engine derives its own adapter class from this one and overrides slots by position,
// so the order of the virtual operations below is fixed. Queries are const; changes are not.
#include <vector>

#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/core/net/WLanBeacon.h"
#include "sxi/core/net/WLanConnectionProfile.h"
#include "sxi/core/net/WLanSecurity.h"

namespace Sxi::Networking {

class WifiProxy;

class WirelessIpAdapter : public IpNetworkAdapter {
public:
    WirelessIpAdapter() = default;
    WirelessIpAdapter(AdapterType type, const String& id) : IpNetworkAdapter(type, id) {}
    // A view of any IP adapter (shares its record; the type is not checked).
    WirelessIpAdapter(const IpNetworkAdapter& adapter) : IpNetworkAdapter(adapter) {}  // NOLINT: a view
    WirelessIpAdapter(const WirelessIpAdapter&) = default;
    WirelessIpAdapter& operator=(const WirelessIpAdapter&) = default;
    ~WirelessIpAdapter() override = default;
    // The adapter of this id as a wireless IP adapter (type 0x81), without classification.
    static WirelessIpAdapter FromId(const String& id) { return WirelessIpAdapter(kAdapterWirelessIp, id); }
    // The present wireless IP adapters (mask 0x81), each sharing the enumerated record, in the
    // system's order.
    static Array<WirelessIpAdapter> EnumerateWirelessAdapters();

    // ---- Forwarded to the back end (the null proxy's failure values without one) ----
    virtual bool IsAutoConfigEnabled() const;
    virtual bool IsPoweredOn() const;
    virtual WLanTypes SupportedWLanTypes() const;
    virtual Array<WLanSecurity> SupportedSecurity() const;
    virtual std::vector<WLanSecurity> SupportedSecurityVector() const;
    virtual bool Supports24GHz() const;
    virtual bool Supports5GHz() const;
    // A plain Connect also stores the profile.
    virtual bool IsAutosaveEnabled() const;
    virtual bool SetAutosave(bool enable);
    // Stores the profile as the first preferred one and joins it.
    virtual bool ConnectAndSave(const WLanConnectionProfile& profile);
    // Joins the profile's network (storing it first only with autosave on); true once associated
    // with that network.
    virtual bool Connect(const WLanConnectionProfile& profile);
    virtual bool Disconnect();
    // The visible networks, filtered by SSID and BSSID when given (empty / all zero: no filter);
    // cachedOnly reads what the system heard last without a new scan.
    virtual Array<WLanBeacon> Scan(const String& ssid, const Bssid& bssid, bool cachedOnly) const;
    virtual std::vector<WLanBeacon> ScanVector(const String& ssid, const Bssid& bssid, bool cachedOnly) const;
    // The current association; the empty beacon when there is none.
    virtual WLanBeacon GetConnectedBeacon() const;
    virtual int GetProfileCount() const;
    // The stored profiles, in preference order.
    virtual Array<WLanConnectionProfile> GetProfiles() const;
    virtual std::vector<WLanConnectionProfile> GetProfilesVector() const;
    virtual WLanConnectionProfile GetProfile(const String& name) const;
    virtual WLanConnectionProfile GetProfileAt(int index) const;
    virtual bool DeleteProfile(const WLanConnectionProfile& profile);
    virtual bool DeleteProfileAt(int index);
    virtual bool DeleteProfiles(const String& ssid);
    virtual bool SaveProfile(const WLanConnectionProfile& profile, int index);
    virtual int IndexOfProfile(const WLanConnectionProfile& profile) const;
    // True when the radio is in the requested state afterwards.
    virtual bool SetPower(bool on);

    // ---- Built on the operations above (through the virtual table) ----
    bool SupportsSecurity(const WLanSecurity& security) const;
    // Associated with that network: a zero BSSID or an empty SSID is not compared, both at once
    // is false.
    bool IsConnectedTo(const Bssid& bssid, const String& ssid) const;
    // The strongest offered security that the adapter supports: WPA2-PSK over WPA-PSK over WEP
    // over open, AES over TKIP, one cipher for both over a mixed pair. Enterprise and unknown
    // offers are never chosen; WLanSecurity::Unknown when nothing fits.
    WLanSecurity BestCommonSecurity(const Array<WLanSecurity>& offered) const;
    // The profile to join a scanned network with: its SSID, its best common security, automatic
    // mode and no key (the caller adds it). The default profile for the empty beacon.
    WLanConnectionProfile MakeProfile(const WLanBeacon& beacon) const;

private:
    // The back end the call goes to: the record's, else the null proxy.
    WifiProxy& Proxy() const;
};

// The back end of an adapter record, chosen on first use and kept in the record; null while none
// can be had (traced), and tried again on the next call. Each platform defines it (on Windows it
// opens the record's client handle and picks by its API version).
WifiProxy* EnsureWifiProxy(AdapterData& data, const String& adapterId);

}  // namespace Sxi::Networking
