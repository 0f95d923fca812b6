#pragma once
// Sxi::Networking::MacCoreWLan2Proxy: the Wi-Fi back end of a Mac whose CoreWLAN framework is of
// the second generation (2xx, Mac OS X 10.7 and later): radio, scans and joins through the
// interface, remembered networks in the interface's configuration, keys in the keychain. Mac-only.
#include "sxi/mac/net/MacAdapterData.h"

namespace Sxi::Networking {

class MacCoreWLan2Proxy final : public CoreWlanWifiProxy {
public:
    using CoreWlanWifiProxy::CoreWlanWifiProxy;

    bool IsAutoConfigEnabled() override { return true; }
    WLanTypes SupportedWLanTypes() override { return 0xF; }
    Array<WLanSecurity> SupportedSecurity() override;
    bool ConnectAndSave(const WLanConnectionProfile& profile) override { return ConnectWithSave(profile, true); }
    bool Connect(const WLanConnectionProfile& profile) override { return ConnectWithSave(profile, IsAutosaveEnabled()); }
    bool DeleteProfileAt(int index) override;
    bool DeleteProfiles(const String& ssid) override;
    bool SaveProfile(const WLanConnectionProfile& profile, int index) override;

private:
    bool ConnectWithSave(const WLanConnectionProfile& profile, bool save);
};

// Deletes every stored profile equal to this one, one index at a time; false at the first failed
// deletion, and when a round removed nothing (an entry that survives a commit reported good).
}  // namespace Sxi::Networking
