#pragma once
// Step 3 of the run: connects the computer to the router. Over Wi-Fi it joins the open network of
// a router in its factory state (asking the user to choose when several are in range, and refusing
// routers of another model) or, when the user says the router is configured already, the network
// the user names; a computer without Wi-Fi uses its cable. Every connection ends with the router
// check: no other network on the same subnet, and the router answering at the gateway. Problems the
// user can fix are shown on pages 9 to 17, each retried a bounded number of times.
#include <cstdint>

#include "setup/engine/SetupWorker.h"
#include "sxi/core/Array.h"
#include "sxi/core/MacAddress.h"  // IWYU pragma: keep
#include "sxi/core/String.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/core/net/WLanBeacon.h"
#include "sxi/core/net/WiredIpAdapter.h"
#include "sxi/core/net/WirelessIpAdapter.h"

class ConnectToHotspotWorker : public SetupWorker {
public:
    using SetupWorker::SetupWorker;

    int32_t Execute() override;

    // --- Adapters and the wireless path ------------------------------------------------------------

    int32_t DiscoverAndConnectToHotspotAllowUserRetry();
    int32_t DiscoverAndConnectToHotspot();
    int32_t ConnectWirelesslyToHotspot(const Sxi::Array<Sxi::Networking::WirelessIpAdapter>& adapters);
    // Chooses (and if need be enables and powers) a wireless adapter and records it as the router
    // adapter.
    int32_t SelectBestWirelessAdapter(const Sxi::Array<Sxi::Networking::WirelessIpAdapter>& adapters);
    int32_t ConnectWirelesslyToHotspotAllowUserRetry();
    int32_t EnsureNonEmptyListOfWirelessNetworksAllowUserRetry();
    int32_t PollForNonEmptyListOfWirelessNetworks();
    int32_t ConnectToFactoryResetHotspotSkippingRejected();
    int32_t ConnectToFactoryResetHotspot();
    int32_t PollForFactoryResetWirelessNetworksAskUser();
    // The factory networks in range (strongest first) less those rejected in this run.
    int32_t FindFactoryResetHotspots(const Sxi::Networking::WirelessIpAdapter& adapter,
                                     Sxi::Array<Sxi::Networking::WLanBeacon>& beacons);
    int32_t ConnectToConfiguredHotspotAllowUserRetry();

    // --- The router check and the wired path -------------------------------------------------------

    int32_t ConnectWiredToHotspot(const Sxi::Array<Sxi::Networking::WiredIpAdapter>& adapters);
    int32_t PollForWiredAdaptersConnectedToHotspotAllowUserRetry(const Sxi::Array<Sxi::Networking::WiredIpAdapter>& adapters);
    int32_t PollForWiredAdaptersConnectedToHotspot(const Sxi::Array<Sxi::Networking::WiredIpAdapter>& adapters);
    int32_t CheckForWiredAdaptersConnectedToHotspot(const Sxi::Array<Sxi::Networking::WiredIpAdapter>& adapters);
    // No subnet conflict and the router behind the adapter; then the adapter is the router adapter.
    int32_t EnsureNoSubnetConflictAndAdapterConnectedToHotspot(const Sxi::Networking::IpNetworkAdapter& adapter);
    int32_t EnsureNoSubnetConflictsAllowUserRetry(const Sxi::Networking::IpNetworkAdapter& adapter);
    int32_t EnsureNoSubnetConflicts(const Sxi::Networking::IpNetworkAdapter& adapter, bool& wirelessConflict);
    int32_t PollForRouterMacAddress(const Sxi::Networking::IpNetworkAdapter& adapter, Sxi::Networking::MacAddress& mac);

    const Sxi::Array<Sxi::String>& RejectedSsids() const { return rejectedSsids_; }

private:
    // Notification 2 for a problem page the user answers, then the check point.
    int32_t ShowProblemPage(int32_t page);

    Sxi::Array<Sxi::String> rejectedSsids_;
    Sxi::Networking::WLanBeacon selectedBeacon_;
};

// S_OK, S_E_NO_USABLE_ADAPTERS_FOUND (switched off) or S_E_NATIVE_WIFI_DISABLED /
// S_E_AIRPORT_DISABLED (the system does not manage its networks). The radio's power is not checked.
int32_t CheckWirelessAdapter(const Sxi::Networking::WirelessIpAdapter& adapter);
// One scan: S_OK when any network is in range, else S_E_NO_SSIDS_FOUND.
int32_t CheckForWirelessNetworks(const Sxi::Networking::WirelessIpAdapter& adapter);
// The hardware address of the adapter's gateway, or S_E_COULDNT_GET_MAC_ADDRESS.
int32_t GetRouterMacAddress(const Sxi::Networking::IpNetworkAdapter& adapter, Sxi::Networking::MacAddress& mac);
bool IsConnectTimeoutResult(int32_t code);
