#pragma once
// Sxi::Networking::WinWLanAPI2Proxy: the Wi-Fi back end of an adapter whose client handle speaks
// WLAN API version 2 (Windows Vista and later). A plain connect uses a profile the service does
// not store; a connect-and-save stores the profile first and joins by its name. Each operation
// works through a WLanInterface made for it; the proxy keeps no state but the process-wide
// autosave flag. Windows-only.
#include "sxi/win/net/WinWifiProxy.h"

namespace Sxi::Networking {

class WinWLanAPI2Proxy : public WinWifiProxy {
public:
    using WinWifiProxy::WinWifiProxy;

    bool IsAutoConfigEnabled() override;
    bool IsPoweredOn() override;
    WLanTypes SupportedWLanTypes() override;
    Array<WLanSecurity> SupportedSecurity() override;
    bool Supports24GHz() override;
    bool Supports5GHz() override;
    bool IsAutosaveEnabled() override;
    bool SetPower(bool on) override;
    bool SetAutosave(bool enable) override;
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
