#pragma once
// Sxi::Networking::WinWLanAPI1Proxy: the Wi-Fi back end of an adapter whose client handle speaks
// WLAN API version 1 (Windows XP SP3). That version cannot join with a profile it does not store,
// cannot switch the radio and reads capabilities and scan results from the driver's NDIS objects,
// so every join stores the profile first and joins by its name. Windows-only.
#include "sxi/win/net/WinWifiProxy.h"

namespace Sxi::Networking {

class WinWLanAPI1Proxy : public WinWifiProxy {
public:
    using WinWifiProxy::WinWifiProxy;

    bool IsAutoConfigEnabled() override;
    bool IsPoweredOn() override { return true; }
    WLanTypes SupportedWLanTypes() override { return 0; }
    Array<WLanSecurity> SupportedSecurity() override;
    bool Supports24GHz() override { return false; }
    bool Supports5GHz() override { return false; }
    bool IsAutosaveEnabled() override { return true; }
    bool SetPower(bool) override { return false; }
    bool SetAutosave(bool) override { return false; }
    bool ConnectAndSave(const WLanConnectionProfile& profile) override;
    bool Connect(const WLanConnectionProfile& profile) override;
    bool Disconnect() override;
    Array<WLanBeacon> Scan(const String& ssid, const Bssid& bssid, bool cachedOnly) override;
    WLanBeacon GetConnectedBeacon() override;
    int GetProfileCount() override;
    Array<WLanConnectionProfile> GetProfiles() override;
    WLanConnectionProfile GetProfile(const String& name) override;
    WLanConnectionProfile GetProfileAt(int index) override;
    bool DeleteProfile(const WLanConnectionProfile& profile) override;
    bool DeleteProfileAt(int index) override;
    bool DeleteProfiles(const String& ssid) override;
    bool SaveProfile(const WLanConnectionProfile& profile, int index) override;
    int IndexOfProfile(const WLanConnectionProfile& profile) override;

private:
    bool ConnectSaving(const WLanConnectionProfile& profile, bool save);
};

}  // namespace Sxi::Networking
