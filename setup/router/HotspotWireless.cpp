// Joining a Wi-Fi network: finding it in the scans, associating with its profile, waiting for an
// address and for the router to answer at the gateway, and the adapter reset after a time-out.
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupThread.h"
#include "setup/router/DebugSwitches.h"
#include "setup/router/Hotspot.h"
#include "sxi/core/DateTime.h"

using Sxi::Networking::WirelessIpAdapter;
using Sxi::Networking::WLanBeacon;
using Sxi::Networking::WLanConnectionProfile;
using Sxi::Networking::WLanSecurity;

namespace {

// Time limits, in milliseconds of the machine's clock.
constexpr int64_t kAssociationMs = 25000;
// Each phase of ConnectToWirelessProfileInternal restarts its own clock: 25 s to associate, 120 s
// for an SSID match and gateway, and 120 s more after the lease refresh. One attempt can therefore
// take about 265 s plus its waits, and ConnectToWirelessProfile may run two attempts.
constexpr int64_t kAddressMs = 120000;
constexpr int64_t kRouterAfterRefreshMs = 120000;
constexpr int64_t kBetweenAssociationsMs = 5000;
constexpr int64_t kBeforeAssociationMs = 250;
constexpr int64_t kAddressPollMs = 1000;
constexpr int64_t kAdapterSwitchMs = 5000;
// The network search runs up to 150 s, refreshes the adapter once after 60 s, and pauses 5 s
// between scans.
constexpr int64_t kNetworkSearchMs = 150000;
constexpr int64_t kNetworkSearchRefreshMs = 60000;
constexpr int64_t kNetworkSearchPauseMs = 5000;
constexpr int64_t kSimulatedFailureMs = 1000;
// The system's generic "unexpected" code, the search's result before its first scan.
constexpr int32_t kUnexpected = static_cast<int32_t>(0x8000FFFFu);

int64_t HotspotWirelessSinceMs(const Sxi::DateTime& start) { return Sxi::DateTime::MillisecondsBetween(start, Sxi::DateTime::Now()); }

// A profile asks for a key unless its security is open (or none could be chosen).
bool IsSecuredProfile(const WLanConnectionProfile& profile) {
    return profile.GetSecurity() != WLanSecurity::Open && profile.GetSecurity() != WLanSecurity::Unknown;
}

}  // namespace

// Returns nonzero to stop. Without a setup thread, a zero-length Wait is the only check; with one,
// cancel and back requests on the thread are checked too.
int32_t Hotspot::CheckPoint() {
    if (!setupThread_) return Wait(0);
    return CheckCancelOrBack(*setupThread_);
}

// Passes a default Bssid, so only the SSID is given to the adapter's check.
bool IsConnectedToSsid(const WirelessIpAdapter& adapter, const Sxi::String& ssid) {
    return adapter.IsConnectedTo(Sxi::Bssid(), ssid);
}

int32_t Hotspot::ConnectToWirelessProfile(const WirelessIpAdapter& adapter, const WLanConnectionProfile& profile,
                                          bool save) {
    // Only the two timeout codes earn one adapter reset and a second attempt; any other result,
    // including a stop code, is returned at once. The reset's own result is ignored, so a failed
    // reset still leads to the retry.
    int32_t result = ConnectToWirelessProfileInternal(adapter, profile, save);
    if (result == S_E_ADAPTER_ASSOCIATION_TIMEOUT || result == S_E_ADAPTER_NO_IP_TIMEOUT) {
        SetupLog(LogInfo,
                 "ConnectToWirelessProfile: disabling and enabling wireless adapter after we failed to connect to the "
                 "wireless network.");
        CorvaneConnectWifiAdapter brand(adapter);
        (void)ResetWirelessAdapter(brand);
        result = ConnectToWirelessProfileInternal(adapter, profile, save);
    }
    return result;
}

int32_t Hotspot::ResetWirelessAdapter(CorvaneConnectWifiAdapter& adapter) {
    // Disabling must succeed, or the reset fails at once with the no-address code. After
    // re-enabling, the 5 s settle time is still waited out before a failed enable is reported; a
    // stop code from either Wait is returned immediately.
    if (!adapter.SetEnabled(false)) return S_E_ADAPTER_NO_IP_TIMEOUT;
    if (const int32_t stop = Wait(kAdapterSwitchMs)) return stop;
    const bool on = adapter.SetEnabled(true);
    if (const int32_t stop = Wait(kAdapterSwitchMs)) return stop;
    return on ? 0 : S_E_ADAPTER_NO_IP_TIMEOUT;
}

// Runs three phases in order: associate, then wait for this SSID with a usable gateway, then
// refresh the lease and wait for the router to answer at the gateway. Any nonzero Wait or
// CheckPoint result is returned as soon as it appears.
int32_t Hotspot::ConnectToWirelessProfileInternal(const WirelessIpAdapter& adapter,
                                                  const WLanConnectionProfile& profile, bool save) {
    const Sxi::String& ssid = profile.GetSsid();
    SetupLog(LogInfo, "ConnectToWirelessProfileInternal: Trying to connect to wireless network \"%1\"...", ssid);
    // Simulated failures still honor a stop request during their one-second wait. Both association
    // switches give the association timeout, which makes ConnectToWirelessProfile reset the
    // adapter and retry.
    if (DebugSwitches::IsSet("SimulateWirelessAssociationFailure") || DebugSwitches::IsSet("SimulateWrongWirelessPassword")) {
        if (const int32_t stop = Wait(kSimulatedFailureMs)) return stop;
        return S_E_ADAPTER_ASSOCIATION_TIMEOUT;
    }
    if (DebugSwitches::IsSet("SimulateWirelessAcquireIPFailure")) {
        if (const int32_t stop = Wait(kSimulatedFailureMs)) return stop;
        return S_E_ADAPTER_NO_IP_TIMEOUT;
    }
    CorvaneConnectWifiAdapter brand(adapter);
    Sxi::DateTime start = Sxi::DateTime::Now();
    // Each attempt disconnects first and waits 250 ms. A failed association is retried every 5 s,
    // and the 25 s limit is checked only after a failure, so the last attempt may start close to
    // that limit.
    for (;;) {
        brand.Disconnect();
        if (const int32_t stop = Wait(kBeforeAssociationMs)) return stop;
        const bool associated = save ? brand.ConnectAndSave(profile) : brand.Connect(profile);
        // The stop check comes after the connect call but before its result is used, so a cancel
        // during a slow connect wins even over a success.
        if (const int32_t stop = CheckPoint()) return stop;
        if (associated) break;
        SetupLog(LogError, "ConnectToWirelessProfileInternal: Adapter could not associate with the wireless network.");
        if (HotspotWirelessSinceMs(start) >= kAssociationMs) {
            SetupLog(LogError,
                     "ConnectToWirelessProfileInternal: Timed out waiting for adapter to successfully associate with the "
                     "wireless network.");
            return S_E_ADAPTER_ASSOCIATION_TIMEOUT;
        }
        if (const int32_t stop = Wait(kBetweenAssociationsMs)) return stop;
    }

    SetupLog(LogInfo, "ConnectToWirelessProfileInternal: Waiting for adapter to acquire an IP on the wireless network.");
    start = Sxi::DateTime::Now();
    // Polls once a second for up to 120 s until the adapter reports this SSID and a usable
    // gateway.
    while (!(IsConnectedToSsid(adapter, ssid) && adapter.GetGateway().IsUsable())) {
        if (HotspotWirelessSinceMs(start) >= kAddressMs) {
            SetupLog(LogError,
                     "ConnectToWirelessProfileInternal: Timed out waiting for adapter to acquire an IP on the wireless "
                     "network.");
            return S_E_ADAPTER_NO_IP_TIMEOUT;
        }
        if (const int32_t stop = Wait(kAddressPollMs)) return stop;
    }

    // The 120 s clock restarts after the refresh; both the address and the gateway must be usable
    // before the router itself is probed.
    brand.RefreshDhcpLease();
    start = Sxi::DateTime::Now();
    for (;;) {
        if (IsConnectedToSsid(adapter, ssid)) {
            const Sxi::Networking::IpConfiguration config = adapter.GetIpConfiguration();
            if (config.GetGateway().IsUsable() && config.GetAddress().IsUsable()) {
                // A non-negative result means the right router. A wrong model or a non-hotspot
                // gateway ends the call at once, and cancel or back passes through. Any other
                // failure keeps polling until the time limit.
                const int32_t result = PollForAdapterConnectedToHotspot(brand);
                if (result >= 0) {
                    SetupLog(LogInfo, "ConnectToWirelessProfileInternal: Connected to wireless network \"%1\".", ssid);
                    // ssid_ and passphrase_ are updated only after a verified connection, so they
                    // follow the network last joined here.
                    if (ssid_ != ssid) {
                        SetupLog(LogInfo, "ConnectToWirelessProfileInternal: ssid changed from '%1' to '%2'", ssid_,
                                 ssid);
                        ssid_ = ssid;
                    }
                    if (passphrase_ != profile.GetKey()) {
                        // The key itself never goes into the log.
                        SetupLog(LogInfo, "ConnectToWirelessProfileInternal: password changed");
                        passphrase_ = profile.GetKey();
                    }
                    return 0;
                }
                if (result == S_E_WRONG_MODEL_NAME || result == S_E_GATEWAY_IS_NOT_HOTSPOT) {
                    SetupLog(LogError, "ConnectToWirelessProfileInternal: Connected to incorrect router, exiting.");
                    return result;
                }
                if (result == S_E_OPERATION_CANCELLED_BY_USER || result == S_E_USER_CLICKED_BACK) return result;
            }
        }
        if (HotspotWirelessSinceMs(start) >= kRouterAfterRefreshMs) {
            SetupLog(LogError,
                     "ConnectToWirelessProfileInternal: Timed out waiting for adapter to acquire an IP on the wireless "
                     "network after a DHCP lease refresh.");
            return S_E_ADAPTER_NO_IP_TIMEOUT;
        }
        if (const int32_t stop = Wait(kAddressPollMs)) return stop;
    }
}

int32_t Hotspot::ConnectToWirelessNetwork(const WirelessIpAdapter& adapter, const Sxi::String& ssid,
                                          const Sxi::String& password, WLanBeacon& beacon, bool save) {
    // A non-empty password restricts the search to secured networks with that name.
    int32_t result = PollForSpecificWirelessNetwork(adapter, ssid, password.Length() > 0, beacon);
    if (result < 0) return result;
    WLanConnectionProfile profile = adapter.MakeProfile(beacon);
    // Only secured profiles get the key. When a password was given, the search has already
    // excluded open networks.
    if (IsSecuredProfile(profile)) profile.SetKey(password);
    result = ConnectToWirelessProfile(adapter, profile, save);
    // A stop request overrides the connect result, even a success.
    if (const int32_t stop = CheckPoint()) return stop;
    return result;
}

int32_t Hotspot::PollForSpecificWirelessNetwork(const WirelessIpAdapter& adapter, const Sxi::String& ssid,
                                                bool passwordGiven, WLanBeacon& beacon) {
    const Sxi::DateTime start = Sxi::DateTime::Now();
    // This value is negative, so if no scan runs it is logged and returned as a failure.
    int32_t result = kUnexpected;
    bool refreshed = false;
    while (HotspotWirelessSinceMs(start) < kNetworkSearchMs) {
        result = CheckForSpecificWirelessNetwork(adapter, ssid, passwordGiven, beacon);
        // Only the not-found code keeps searching; success or any other code ends the loop.
        if (result != S_E_SPECIFIC_SSID_NOT_FOUND) break;
        // The single refresh happens on the first miss after 60 s have passed.
        if (HotspotWirelessSinceMs(start) > kNetworkSearchRefreshMs && !refreshed) {
            SetupLog(LogInfo, "PollForSpecificWirelessNetwork: Ssid '%1' not found, refreshing adapter...", ssid);
            refreshed = true;
            CorvaneConnectWifiAdapter(adapter).RefreshDhcpLease();
        }
        SetupLog(LogInfo, "PollForSpecificWirelessNetwork: Specific Ssid '%1' not found, retrying...", ssid);
        if (const int32_t stop = Wait(kNetworkSearchPauseMs)) {
            result = stop;
            break;
        }
    }
    // A negative code, including a negative stop code, is logged by name and returned as it is.
    if (result < 0) {
        SetupLog(LogError, "PollForSpecificWirelessNetwork: Failed with %1", ErrorCodeName(result));
        return result;
    }
    SetupLog(LogInfo, "PollForSpecificWirelessNetwork: found network '%1 - %2'", beacon.GetSsid(),
             beacon.GetBssid().ToString());
    return result;
}

int32_t Hotspot::CheckForSpecificWirelessNetwork(const WirelessIpAdapter& adapter, const Sxi::String& ssid,
                                                 bool passwordGiven, WLanBeacon& beacon) {
    // A simulated miss makes the caller keep polling until its 150 s limit or a stop.
    if (DebugSwitches::IsSet("SimulateSpecificSsidNotFound")) return S_E_SPECIFIC_SSID_NOT_FOUND;
    const CorvaneConnectWifiAdapter brand(adapter);
    // Scans live rather than from the cache, with no name or BSSID filter, then matches the exact
    // SSID here; the first acceptable beacon wins and is copied out.
    for (const WLanBeacon& found : brand.Scan(Sxi::String(), Sxi::Bssid(), /*cachedOnly=*/false)) {
        if (found.GetSsid() != ssid) continue;
        // With a password given, an open network of that name is logged and skipped, and the scan
        // goes on to later beacons with the same name, such as a secured one.
        if (!passwordGiven || IsSecuredProfile(adapter.MakeProfile(found))) {
            beacon = found;
            return 0;
        }
        SetupLog(LogError, "CheckForSpecificWirelessNetwork: a password was entered for an open network, ignoring...");
    }
    return S_E_SPECIFIC_SSID_NOT_FOUND;
}
