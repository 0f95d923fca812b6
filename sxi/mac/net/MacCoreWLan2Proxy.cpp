#include "sxi/mac/net/MacCoreWLan2Proxy.h"

#include "sxi/core/Trace.h"
#include "sxi/mac/net/WirelessConfiguration.h"
#include "sxi/mac/system/Keychain.h"
#include "sxi/mac/system/MacPaths.h"

namespace Sxi::Networking {

namespace {

bool IsSecured(const WLanSecurity& security) { return !(security == WLanSecurity::Open); }

int Position(int index, int count) { return index < 0 || index >= count ? count : index; }

}  // namespace

Array<WLanSecurity> MacCoreWLan2Proxy::SupportedSecurity() {
    Array<WLanSecurity> list;
    for (const WLanSecurity& security :
         {WLanSecurity(0, 0, 0), WLanSecurity(0, 1, 1), WLanSecurity(2, 3, 3), WLanSecurity(2, 2, 2), WLanSecurity(5, 3, 3),
          WLanSecurity(5, 2, 2)})
        list.Append(security);
    AddMixedCipherSecurities(list);
    return list;
}

bool MacCoreWLan2Proxy::ConnectWithSave(const WLanConnectionProfile& profile, bool save) {
    if (save && !SaveProfile(profile, 0)) return false;
    MacOsX::ScopedPool pool;
    return CoreWlanInterface(AdapterId(), Library()).ConnectToProfile(profile);
}

bool MacCoreWLan2Proxy::DeleteProfileAt(int index) {
    if (index < 0) return false;
    MacOsX::ScopedPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    WirelessConfiguration configuration(interface);
    std::vector<MacOsX::CFHolder> list = configuration.PreferredNetworks();
    if (index >= static_cast<int>(list.size())) return false;
    const String ssid = ProfileFromNative(static_cast<const NSObject*>(list[static_cast<size_t>(index)].Get())).GetSsid();
    list.erase(list.begin() + index);
    configuration.SetPreferredNetworks(std::move(list));
    const bool ok = configuration.Commit();
    if (!ok) {
        Trace(0, "Failed to save wireless configuration changes when trying to delete a profile!");
    } else if (!ssid.IsEmpty()) {
        MacOsX::Authorization::DeleteWirelessPassword(ssid);
    }
    return ok;
}

bool MacCoreWLan2Proxy::DeleteProfiles(const String& ssid) {
    if (ssid.IsEmpty()) return false;
    MacOsX::ScopedPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    WirelessConfiguration configuration(interface);
    std::vector<MacOsX::CFHolder> list = configuration.PreferredNetworks();
    const size_t count = list.size();
    std::erase_if(list, [&](const MacOsX::CFHolder& entry) {
        return ProfileFromNative(static_cast<const NSObject*>(entry.Get())).GetSsid() == ssid;
    });
    if (list.size() == count) return true;
    configuration.SetPreferredNetworks(std::move(list));
    if (!configuration.Commit()) {
        Trace(0, "Failed to save wireless configuration changes when trying to delete profiles with SSID = '%1'!", ssid);
        return false;
    }
    MacOsX::Authorization::DeleteWirelessPassword(ssid);
    return true;
}

bool MacCoreWLan2Proxy::SaveProfile(const WLanConnectionProfile& profile, int index) {
    if (profile.GetSsid().IsEmpty() || (!profile.GetKey().IsEmpty() && !profile.IsValid())) return false;
    MacOsX::ScopedPool pool;
    CoreWlanInterface interface(AdapterId(), Library());
    WirelessConfiguration configuration(interface);
    std::vector<MacOsX::CFHolder> list = configuration.PreferredNetworks();
    std::erase_if(list, [&](const MacOsX::CFHolder& entry) {
        return ProfileFromNative(static_cast<const NSObject*>(entry.Get())).GetSsid() == profile.GetSsid();
    });
    const NSObject* entry = MakeNativeProfile(profile, Library());
    if (!entry) return false;
    const int position = Position(index, static_cast<int>(list.size()));
    list.insert(list.begin() + position, MacOsX::CFHolder(entry));
    configuration.SetPreferredNetworks(std::move(list));
    const bool ok = configuration.Commit();
    if (ok) {
        if (IsSecured(profile.GetSecurity()) && !profile.GetKey().IsEmpty())
            MacOsX::Authorization::SaveWirelessPassword(profile.GetSsid(), String(), profile.GetKey());
        else if (!IsSecured(profile.GetSecurity()))
            MacOsX::Authorization::DeleteWirelessPassword(profile.GetSsid());
    }
    return ok;
}

}  // namespace Sxi::Networking
