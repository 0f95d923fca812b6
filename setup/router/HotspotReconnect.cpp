// Bringing the computer back onto the router after a change, checking that the gateway behind an
// adapter is the router being configured, and undoing a run by a factory reset. Joining a Wi-Fi
// network is in HotspotWireless.cpp.
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/router/Hotspot.h"
#include "sxi/core/DateTime.h"
#include "sxi/core/System.h"

using Sxi::Networking::Ip4Address;
using Sxi::Networking::IpNetworkAdapter;

namespace {

// A restart or an interruption of the LAN side drops the computer's link to the router; a WAN
// interruption alone does not.
constexpr uint32_t kLinkDroppingEffects = SideEffect::DeviceRestart | SideEffect::DhcpRestart |
                                          SideEffect::WiredInterruption | SideEffect::WirelessInterruption;

// Time limits, in milliseconds of the machine's clock.
constexpr int64_t kBeforeReconnectMs = 5000;      // a restarting router first goes quiet
constexpr int64_t kWiredReconnectMs = 120000;
constexpr int64_t kWiredRetryMs = 5000;
constexpr int64_t kRouterCheckPauseMs = 1000;
constexpr int kRouterCheckRetries = 2;
constexpr int64_t kFactoryResetMs = 30000;        // until the reset router serves again

int64_t SinceMs(const Sxi::DateTime& start) { return Sxi::DateTime::MillisecondsBetween(start, Sxi::DateTime::Now()); }

}  // namespace

bool HasUsableGateway(const IpNetworkAdapter& adapter) {
    if (!adapter.IsEnabled() || !adapter.IsConnected()) return false;
    const int type = adapter.GetGateway().Type();
    return type == Ip4Address::kPrivate || type == Ip4Address::kOther;
}

void Hotspot::SetRouterAdapter(const Sxi::String& adapterId) {
    routerAdapter_ = IpNetworkAdapter(Sxi::Networking::Adapter::FromId(adapterId));
}

bool Hotspot::IsRouterAdapterWireless() const { return routerAdapter_.Type() == Sxi::Networking::kAdapterWirelessIp; }

bool Hotspot::FlushDnsCache() {
    return IsRouterAdapterWireless() ? GetRouterWifiAdapter().FlushDnsCache() : GetRouterWiredAdapter().FlushDnsCache();
}

int32_t Hotspot::CheckForAdapterConnectedToHotspot(const IpNetworkAdapter& adapter) {
    if (!HasUsableGateway(adapter)) return S_E_NO_GATEWAY_FOUND;
    const Ip4Address gateway = adapter.GetGateway();
    InvalidateDiscovery();
    if (DiscoverAt(gateway) < 0) return S_E_GATEWAY_IS_NOT_HOTSPOT;
    SetupLog(LogInfo, "CheckForAdapterConnectedToHotspot : Found hotspot (%1) on adapter (%2)", gateway.ToString(),
             adapter.Id());
    return 0;
}

int32_t Hotspot::PollForAdapterConnectedToHotspot(const IpNetworkAdapter& adapter) {
    int32_t result = CheckForAdapterConnectedToHotspot(adapter);
    bool refreshed = false;
    for (int retry = 0; retry < kRouterCheckRetries; ++retry) {
        if (lastResult_ == S_E_QUILLCLIENT_CONNECTION && Sxi::System::OsKind() == Sxi::System::kOsWindowsXP &&
            !refreshed) {
            // Windows XP can keep a stale lease after the router's restart: renew it once.
            SetupLog(LogInfo, "PollForAdapterConnectedToHotspot: Connection failure, refreshing adapter...");
            refreshed = true;
            if (adapter.Type() == Sxi::Networking::kAdapterWirelessIp) {
                CorvaneConnectWifiAdapter(adapter).RefreshDhcpLease();
            } else {
                CorvaneConnectWiredAdapter(adapter).RefreshDhcpLease();
            }
        } else if (result == S_E_GATEWAY_IS_NOT_HOTSPOT || result == S_E_NO_GATEWAY_FOUND) {
            SetupLog(LogInfo, "PollForAdapterConnectedToHotspot : No hotspot found on adapter (%1), retrying in %2 seconds...",
                     adapter.Id(), static_cast<int32_t>(kRouterCheckPauseMs / 1000));
        } else {
            break;
        }
        if (const int32_t stop = Wait(kRouterCheckPauseMs)) return stop;
        result = CheckForAdapterConnectedToHotspot(adapter);
    }
    if (result >= 0) {
        SetupLog(LogInfo, "PollForAdapterConnectedToHotspot: succeeded!");
    } else {
        SetupLog(LogError, "PollForAdapterConnectedToHotspot: failed with %1", ErrorCodeName(result));
    }
    return result;
}

int32_t Hotspot::ReconnectWired(bool& checked) {
    const Sxi::DateTime start = Sxi::DateTime::Now();
    int32_t result = 0;
    checked = false;
    while (SinceMs(start) < kWiredReconnectMs) {
        CorvaneConnectWiredAdapter wired = GetRouterWiredAdapter();
        if (wired.RefreshDhcpLease()) {
            const Ip4Address gateway = wired.GetGateway();
            if (!gateway.IsNull() && gateway.Type() != Ip4Address::kLinkLocal) {
                result = PollForAdapterConnectedToHotspot(wired);
                checked = true;
                if (result >= 0) return result;
            }
        }
        if (const int32_t stop = Wait(kWiredRetryMs)) return stop;
    }
    return result;
}

int32_t Hotspot::ReconnectToHotspotAfterReboot(const Sxi::String& ssid, const Sxi::String& password, bool saveProfile) {
    int32_t result = Wait(kBeforeReconnectMs);
    if (result == 0) {
        (void)FlushDnsCache();
        bool checked = false;
        if (IsRouterAdapterWireless()) {
            Sxi::Networking::WLanBeacon beacon;
            result = ConnectToWirelessNetwork(Sxi::Networking::WirelessIpAdapter(routerAdapter_), ssid, password,
                                              beacon, saveProfile);
            checked = true;
        } else {
            result = ReconnectWired(checked);
        }
        if (result >= 0) result = DiscoverAtRouterAdapter(!checked);
    }
    if (result >= 0) {
        SetupLog(LogInfo, "ReconnectToHotspotAfterReboot: succeeded!");
    } else {
        SetupLog(LogError, "ReconnectToHotspotAfterReboot: failed with %1", ErrorCodeName(result));
    }
    return result;
}

int32_t Hotspot::DiscoverAtRouterAdapter(bool askAgain) {
    const Ip4Address gateway = routerAdapter_.GetGateway();
    // A discovery at 0.0.0.0 would reach this computer itself, not a router.
    if (gateway.IsNull()) {
        lastResult_ = S_E_NO_GATEWAY_FOUND;
        SetupLog(LogError, "Discover: failed with %1", ErrorCodeName(lastResult_));
        return lastResult_;
    }
    // Unless a router check has just asked, the router must answer again: a gateway left over from
    // before the restart proves nothing.
    if (askAgain) InvalidateDiscovery();
    return DiscoverAt(gateway);
}

int32_t Hotspot::ReconnectToHotspotAfterSideEffects() {
    if ((sideEffects_ & kLinkDroppingEffects) == 0) {
        SetupLog(LogInfo, "ReconnectToHotspotAfterSideEffects: no side effects, so no reconnect needed");
        return 0;
    }
    const int32_t result = ReconnectToHotspotAfterReboot(ssid_, passphrase_, true);
    if (result >= 0) {
        SetupLog(LogInfo, "ReconnectToHotspotAfterSideEffects: succeeded!");
    } else {
        SetupLog(LogError, "ReconnectToHotspotAfterSideEffects: failed with %1", ErrorCodeName(result));
    }
    return result;
}

int32_t Hotspot::RejoinRouterBeforeReset() {
    if (CheckForAdapterConnectedToHotspot(routerAdapter_) >= 0) return 0;
    // A reset request sent into the void would leave the router changed while the run believes it
    // undone: find the router on the network it serves now first.
    SetupLog(LogInfo, "FactoryResetAndWait: the router does not answer, rejoining its network \"%1\" first", ssid_);
    return ReconnectToHotspotAfterReboot(ssid_, passphrase_, false);
}

int32_t Hotspot::FactoryResetAndWait(bool reconnect) {
    const int32_t reached = RejoinRouterBeforeReset();
    if (reached < 0) {
        SetupLog(LogError, "FactoryResetAndWait: the router cannot be reached, its changes stay (%1)",
                 ErrorCodeName(reached));
        lastResult_ = reached;
        return reached;
    }
    (void)FactoryReset();
    if (const int32_t stop = Wait(kFactoryResetMs)) return stop;
    DeleteWirelessProfile(ssid_);
    if (reconnect) lastResult_ = ReconnectToHotspotAfterReboot(factorySsid_, Sxi::String(), false);
    const int32_t result = lastResult_;
    Reset();
    return result;
}

int32_t Hotspot::UndoChanges() { return modified_ ? FactoryResetAndWait(false) : 0; }

int32_t Hotspot::UndoChangesAndReconnect() { return modified_ ? FactoryResetAndWait(true) : 0; }

void Hotspot::DeleteWirelessProfile(const Sxi::String& ssid) {
    if (!IsRouterAdapterWireless() || ssid.Length() == 0) return;
    CorvaneConnectWifiAdapter adapter = GetRouterWifiAdapter();
    const Sxi::Networking::WLanConnectionProfile profile = adapter.GetProfile(ssid);
    if (profile.IsEmpty()) return;
    SetupLog(LogInfo, "DeleteWirelessProfile: removing wireless profile for '%1'", ssid);
    adapter.DeleteProfile(profile);
}

void Hotspot::DeleteFactoryProfile() {
    if (hasDeviceInfo_) DeleteWirelessProfile(factorySsid_);
}
