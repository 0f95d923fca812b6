#pragma once
// Sxi::Networking::WifiProxy: the Wi-Fi back end behind a wireless adapter, and NullWifiProxy, the
// back end of an adapter without a usable wireless service, whose every operation fails.
//
// Each platform supplies its own proxies (on Windows one per WLAN API version, on the Mac one per
// CoreWLAN generation). A false, 0, -1 or empty result always means the operation failed; nothing
// throws. Proxies are used by one thread at a time (the setup thread).
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/net/WLanBeacon.h"
#include "sxi/core/net/WLanConnectionProfile.h"
#include "sxi/core/net/WLanSecurity.h"

namespace Sxi::Networking {

class WifiProxy {
public:
    // The proxy of one adapter (its id). What a platform's back ends need besides (the Windows
    // client handle, the Mac's CoreWLAN record) a base class of that platform keeps.
    explicit WifiProxy(const String& adapterId) : adapterId_(adapterId) {}
    WifiProxy(const WifiProxy&) = delete;
    WifiProxy& operator=(const WifiProxy&) = delete;
    virtual ~WifiProxy() = default;

    // The system's wireless configuration service manages the adapter.
    virtual bool IsAutoConfigEnabled() = 0;
    // The radio is on.
    virtual bool IsPoweredOn() = 0;
    virtual WLanTypes SupportedWLanTypes() = 0;
    virtual Array<WLanSecurity> SupportedSecurity() = 0;
    virtual bool Supports24GHz() = 0;
    virtual bool Supports5GHz() = 0;
    // A plain Connect also stores the profile.
    virtual bool IsAutosaveEnabled() = 0;
    // True when the radio state now equals the request.
    virtual bool SetPower(bool on) = 0;
    virtual bool SetAutosave(bool enable) = 0;
    // Stores the profile as the first preferred one, then connects.
    virtual bool ConnectAndSave(const WLanConnectionProfile& profile) = 0;
    // Connects; stores the profile first only when autosave is on.
    virtual bool Connect(const WLanConnectionProfile& profile) = 0;
    virtual bool Disconnect() = 0;
    // The visible networks, filtered by SSID and BSSID when those are not empty / all zero;
    // cachedOnly reads the last results without a new scan.
    virtual Array<WLanBeacon> Scan(const String& ssid, const Bssid& bssid, bool cachedOnly) = 0;
    // The network of the current association; the empty beacon when there is none.
    virtual WLanBeacon GetConnectedBeacon() = 0;
    virtual int GetProfileCount() = 0;
    // The stored profiles in preference order.
    virtual Array<WLanConnectionProfile> GetProfiles() = 0;
    // The first stored profile with this SSID; the default profile when none.
    virtual WLanConnectionProfile GetProfile(const String& name) = 0;
    virtual WLanConnectionProfile GetProfileAt(int index) = 0;
    virtual bool DeleteProfile(const WLanConnectionProfile& profile) = 0;
    virtual bool DeleteProfileAt(int index) = 0;
    // Deletes every stored profile with the SSID.
    virtual bool DeleteProfiles(const String& ssid) = 0;
    // Stores the profile at the preference index.
    virtual bool SaveProfile(const WLanConnectionProfile& profile, int index) = 0;
    // -1 when absent.
    virtual int IndexOfProfile(const WLanConnectionProfile& profile) = 0;

    const String& AdapterId() const { return adapterId_; }

private:
    const String adapterId_;
};

// "No Wi-Fi here": every operation answers its failure value.
class NullWifiProxy final : public WifiProxy {
public:
    // The one process-wide null proxy, made on first use and alive until exit. Never delete it:
    // an adapter that holds it gives it a deleter that does nothing (NoDelete).
    static NullWifiProxy* Instance();
    static void NoDelete(WifiProxy*) {}

    bool IsAutoConfigEnabled() override { return false; }
    bool IsPoweredOn() override { return false; }
    WLanTypes SupportedWLanTypes() override { return 0; }
    Array<WLanSecurity> SupportedSecurity() override { return {}; }
    bool Supports24GHz() override { return false; }
    bool Supports5GHz() override { return false; }
    bool IsAutosaveEnabled() override { return false; }
    bool SetPower(bool) override { return false; }
    bool SetAutosave(bool) override { return false; }
    bool ConnectAndSave(const WLanConnectionProfile&) override { return false; }
    bool Connect(const WLanConnectionProfile&) override { return false; }
    bool Disconnect() override { return false; }
    Array<WLanBeacon> Scan(const String&, const Bssid&, bool) override { return {}; }
    WLanBeacon GetConnectedBeacon() override { return {}; }
    int GetProfileCount() override { return 0; }
    Array<WLanConnectionProfile> GetProfiles() override { return {}; }
    WLanConnectionProfile GetProfile(const String&) override { return {}; }
    WLanConnectionProfile GetProfileAt(int) override { return {}; }
    bool DeleteProfile(const WLanConnectionProfile&) override { return false; }
    bool DeleteProfileAt(int) override { return false; }
    bool DeleteProfiles(const String&) override { return false; }
    bool SaveProfile(const WLanConnectionProfile&, int) override { return false; }
    int IndexOfProfile(const WLanConnectionProfile&) override { return -1; }

private:
    NullWifiProxy() : WifiProxy(String()) {}
};

}  // namespace Sxi::Networking
