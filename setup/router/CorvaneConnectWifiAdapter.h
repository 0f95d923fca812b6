#pragma once
// CorvaneConnectWifiAdapter: the engine's Wi-Fi adapter class. The engine changes a wireless
// adapter only through it (switching, DHCP, the DNS flush, radio power, joining, saving and deleting
// profiles), so that a platform that needs a privileged process can route the changes there; on
// Windows its overrides call straight back into WirelessIpAdapter, on the Mac they go through the
// installed privileged commands (PrivilegedAdapterCommands.h). It also runs the scan that
// recognises routers in their factory state.
//
// DeleteProfile and DeleteProfileAt delete every stored profile of the network's SSID with its
// keychain items when they go through the privileged commands, as the helper's deletion does; an
// empty profile deletes nothing and answers false.
#include <vector>

#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/net/WirelessIpAdapter.h"

class CorvaneConnectWifiAdapter : public Sxi::Networking::WirelessIpAdapter {
public:
    CorvaneConnectWifiAdapter() = default;
    // A view of the adapter (shares its record), with this class's overrides.
    CorvaneConnectWifiAdapter(const Sxi::Networking::WirelessIpAdapter& adapter)  // NOLINT: a view
        : WirelessIpAdapter(adapter) {}
    // A view of an IP adapter (the router adapter, a listed adapter); shares its record.
    CorvaneConnectWifiAdapter(const Sxi::Networking::IpNetworkAdapter& adapter)  // NOLINT: a view
        : WirelessIpAdapter(adapter) {}
    CorvaneConnectWifiAdapter(Sxi::Networking::AdapterType type, const Sxi::String& id) : WirelessIpAdapter(type, id) {}
    // The wireless adapter of this id (type 0x81).
    explicit CorvaneConnectWifiAdapter(const Sxi::String& id) : WirelessIpAdapter(WirelessIpAdapter::FromId(id)) {}
    // A new record of the other adapter's type and id: the copy opens its own client handle and
    // gets its own back end on first use (the empty adapter for an empty id).
    CorvaneConnectWifiAdapter(const CorvaneConnectWifiAdapter& other) : WirelessIpAdapter(other.Type(), other.Id()) {}
    // Takes the other adapter's record.
    CorvaneConnectWifiAdapter& operator=(const CorvaneConnectWifiAdapter& other) = default;
    ~CorvaneConnectWifiAdapter() override = default;

    bool SetAutosave(bool enable) override;
    // Both register the network with the system's list of networks the program signs in to itself
    // before joining it.
    bool ConnectAndSave(const Sxi::Networking::WLanConnectionProfile& profile) override;
    bool Connect(const Sxi::Networking::WLanConnectionProfile& profile) override;
    bool Disconnect() override;
    bool DeleteProfile(const Sxi::Networking::WLanConnectionProfile& profile) override;
    bool DeleteProfileAt(int index) override;
    bool DeleteProfiles(const Sxi::String& ssid) override;
    bool SaveProfile(const Sxi::Networking::WLanConnectionProfile& profile, int index) override;
    bool SetPower(bool on) override;

    bool SetEnabled(bool enable);
    bool EnableDhcp();
    bool RefreshDhcpLease();
    // The system's DNS resolver cache (one for every adapter).
    bool FlushDnsCache();
    // A fresh scan of every network in range (an empty list when the scan fails).
    Sxi::Array<Sxi::Networking::WLanBeacon> ScanAll() const;
    // The routers in range that are in their factory state, strongest first (FactoryResetScan.h).
    Sxi::Array<Sxi::Networking::WLanBeacon> CountFactoryResetHotspots() const;
};

// The system's list of networks the program handles itself, so that the system opens no sign-in
// page of its own for them. Kept only while privileged adapter commands are installed (the Mac);
// elsewhere both do nothing. An addition of a network not yet listed hands the whole list to the
// system; clearing hands it the empty list, unless nothing was ever added.
void AddCaptiveNetworkSsid(const Sxi::String& ssid);
void ClearCaptiveNetworkSsids();
// The list now, in the order added.
std::vector<Sxi::String> CaptiveNetworkSsids();
// Back to "never created", handing nothing over.
void ForgetCaptiveNetworkSsidsForTesting();
