#pragma once
// Sxi::Networking::MacCoreWLan1Proxy: the Wi-Fi back end of a Mac whose CoreWLAN framework is of
// the first generation (1xx, Mac OS X 10.6): radio, scans and joins through the interface; the
// remembered networks and the autosave setting in the interface configuration dictionary of the
// network preferences; new networks added with the networksetup tool. Mac-only.
#include "sxi/mac/net/MacAdapterData.h"

namespace Sxi::Networking {

class MacCoreWLan1Proxy final : public CoreWlanWifiProxy {
public:
    using CoreWlanWifiProxy::CoreWlanWifiProxy;

    bool IsAutoConfigEnabled() override { return true; }
    WLanTypes SupportedWLanTypes() override;
    Array<WLanSecurity> SupportedSecurity() override;
    bool ConnectAndSave(const WLanConnectionProfile& profile) override { return ConnectWithSave(profile, true); }
    bool Connect(const WLanConnectionProfile& profile) override { return ConnectWithSave(profile, IsAutosaveEnabled()); }
    bool DeleteProfileAt(int index) override;
    bool DeleteProfiles(const String& ssid) override;
    bool SaveProfile(const WLanConnectionProfile& profile, int index) override;

protected:
    // The interface configuration of the first generation is read without the framework.
    CoreWlanLibrary* StoreLibrary() const override { return nullptr; }

private:
    bool ConnectWithSave(const WLanConnectionProfile& profile, bool save);
    bool MoveRememberedNetwork(const WLanConnectionProfile& profile, int index);
};

}  // namespace Sxi::Networking
