#pragma once
// Sxi::Networking::Mac10_5WifiProxy: the Wi-Fi back end of Mac OS X 10.5, which has no CoreWLAN:
// the airport tool joins, leaves, scans and reports the association; networksetup reads and
// switches the radio; the remembered networks are the interface configuration dictionary, their
// keys in the keychain. The airport tool takes a key only as "--password=KEY": that argument is the
// one place a key reaches a process's arguments, and logs show it as "--password=(hidden)".
// Mac-only.
#include "sxi/mac/net/MacAdapterData.h"

namespace Sxi::Networking {

class Mac10_5WifiProxy final : public MacWifiProxy {
public:
    using MacWifiProxy::MacWifiProxy;

    bool IsAutoConfigEnabled() override { return true; }
    bool IsPoweredOn() override;
    WLanTypes SupportedWLanTypes() override { return 0xF; }
    Array<WLanSecurity> SupportedSecurity() override;
    bool Supports24GHz() override { return true; }
    bool Supports5GHz() override { return true; }
    bool SetPower(bool on) override;
    bool ConnectAndSave(const WLanConnectionProfile& profile) override { return ConnectWithAirportTool(profile, true); }
    bool Connect(const WLanConnectionProfile& profile) override { return ConnectWithAirportTool(profile, IsAutosaveEnabled()); }
    bool Disconnect() override;
    Array<WLanBeacon> Scan(const String& ssid, const Bssid& bssid, bool cachedOnly) override;
    WLanBeacon GetConnectedBeacon() override;
    bool DeleteProfileAt(int index) override;
    bool DeleteProfiles(const String& ssid) override;
    bool SaveProfile(const WLanConnectionProfile& profile, int index) override;

    bool ConnectWithAirportTool(const WLanConnectionProfile& profile, bool save);
};

}  // namespace Sxi::Networking
