#pragma once
// The WLAN API version 1 back end with the path through the maker's network-management platform:
// while ZelmPlatform::IsAvailable (asked again by every operation, so a platform that starts or
// stops while the setup runs changes the path of the next one), the operations go to the
// platform; otherwise they are those of WinWLanAPI1Proxy. The stored profiles of GetProfile and
// GetProfileAt are always the system's. Windows-only.
#include "sxi/win/net/WinWLanAPI1Proxy.h"

namespace Sxi::Networking {

class WinWLanAPI1PlatformProxy : public WinWLanAPI1Proxy {
public:
    using WinWLanAPI1Proxy::WinWLanAPI1Proxy;

    bool IsAutoConfigEnabled() override;
    WLanTypes SupportedWLanTypes() override;
    Array<WLanSecurity> SupportedSecurity() override;
    bool Supports24GHz() override;
    bool Supports5GHz() override;
    // The platform path keeps a process-wide flag of its own, off at start.
    bool IsAutosaveEnabled() override;
    bool SetAutosave(bool enable) override;
    bool ConnectAndSave(const WLanConnectionProfile& profile) override;
    bool Connect(const WLanConnectionProfile& profile) override;
    bool Disconnect() override;
    Array<WLanBeacon> Scan(const String& ssid, const Bssid& bssid, bool cachedOnly) override;
    WLanBeacon GetConnectedBeacon() override;
    int GetProfileCount() override;
    Array<WLanConnectionProfile> GetProfiles() override;
    bool DeleteProfile(const WLanConnectionProfile& profile) override;
    bool DeleteProfileAt(int index) override;
    bool DeleteProfiles(const String& ssid) override;
    bool SaveProfile(const WLanConnectionProfile& profile, int index) override;
    int IndexOfProfile(const WLanConnectionProfile& profile) override;

private:
    bool PlatformConnect(const WLanConnectionProfile& profile, bool save);
};

}  // namespace Sxi::Networking
