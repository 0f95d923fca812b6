#pragma once
// What a Mac adapter's shared record keeps beside its Wi-Fi back end: the CoreWLAN framework the
// back end was chosen for (the Mac's AdapterPlatformData), and MacWifiProxy, the base of the Mac
// back ends, which borrows that record. The record goes after the back end: the framework is
// unloaded when the adapter record goes. Mac-only.
#include "sxi/core/net/Adapter.h"
#include "sxi/core/net/WifiProxy.h"
#include "sxi/mac/net/CoreWlanLibrary.h"

namespace Sxi::Networking {

struct AdapterPlatformData {
    CoreWlanLibrary library;
    ~AdapterPlatformData() { library.Unload(); }
};

class MacWifiProxy : public WifiProxy {
public:
    MacWifiProxy(const String& adapterId, CoreWlanLibrary* library) : WifiProxy(adapterId), library_(library) {}

    CoreWlanLibrary* Library() const { return library_; }

    // Every back end keeps the remembered networks and the autosave setting in the interface
    // configuration of the network preferences, and reads them alike.
    bool IsAutosaveEnabled() override;
    bool SetAutosave(bool enable) override;
    int GetProfileCount() override;
    Array<WLanConnectionProfile> GetProfiles() override;
    WLanConnectionProfile GetProfile(const String& name) override;
    WLanConnectionProfile GetProfileAt(int index) override;
    bool DeleteProfile(const WLanConnectionProfile& profile) override;
    int IndexOfProfile(const WLanConnectionProfile& profile) override;

protected:
    // The framework the configuration store is opened with; the first CoreWLAN generation reads
    // the store without one.
    virtual CoreWlanLibrary* StoreLibrary() const { return library_; }

private:
    CoreWlanLibrary* const library_;
};

// The back ends that drive the radio, scans and joins through a CoreWLAN interface.
class CoreWlanWifiProxy : public MacWifiProxy {
public:
    using MacWifiProxy::MacWifiProxy;

    bool IsPoweredOn() override;
    bool Supports24GHz() override;
    bool Supports5GHz() override;
    bool SetPower(bool on) override;
    bool Disconnect() override;
    Array<WLanBeacon> Scan(const String& ssid, const Bssid& bssid, bool cachedOnly) override;
    WLanBeacon GetConnectedBeacon() override;
};

// Deletes every remembered entry equal to the profile; false when a deletion fails or an entry
// survives a deletion reported as done.
bool DeleteEqualProfiles(WifiProxy& proxy, const WLanConnectionProfile& profile);

// The adapter record's CoreWLAN record, made (not loaded) on first use.
CoreWlanLibrary& CoreWlanLibraryOf(AdapterData& data);

}  // namespace Sxi::Networking
