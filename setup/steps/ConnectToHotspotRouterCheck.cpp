// The connect step's router check (no second network on the adapter's subnet, and the router
// answering at its gateway) and its wired path.
#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupThread.h"
#include "setup/router/CorvaneConnectWiredAdapter.h"
#include "setup/router/DebugSwitches.h"
#include "setup/router/Hotspot.h"
#include "setup/steps/ConnectToHotspotWorker.h"
#include "setup/steps/StepNotifications.h"

using Sxi::Array;
using Sxi::String;
using Sxi::Networking::Ip4Address;
using Sxi::Networking::IpNetworkAdapter;
using Sxi::Networking::WiredIpAdapter;

namespace {

// Placeholder result meaning that no adapter has given a result yet. Its top bit is set, so it is
// negative as an int32_t, and an empty adapter list in CheckForWiredAdaptersConnectedToHotspot
// comes back as a failure.
constexpr int32_t kUnexpected = static_cast<int32_t>(0x8000FFFFu);

// These results mean the adapter reached no usable router. Only they make the wired poll check
// again and the wired page show again; success and every other failure end both loops at once.
bool IsNotConnectedToRouter(int32_t r) {
    return r == S_E_GATEWAY_IS_NOT_HOTSPOT || r == S_E_NO_GATEWAY_FOUND || r == S_E_WRONG_MODEL_NAME;
}

// With no application instance there is no model name to compare, so the answer is false and the
// caller reports S_E_WRONG_MODEL_NAME.
bool IsExpectedModel() {
    ApplicationBase* app = ApplicationBase::Instance();
    return app && Hotspot::Instance().IsModelNumber(app->GetModelName());
}

}  // namespace

// A disabled adapter fails with S_E_NO_USABLE_ADAPTERS_FOUND and is not checked. Otherwise the
// subnet check runs first, then the poll for the router behind the adapter. Only when both succeed
// is the adapter stored as the router adapter in the Hotspot instance, which the later scans and
// joins read back through GetRouterAdapter.
int32_t ConnectToHotspotWorker::EnsureNoSubnetConflictAndAdapterConnectedToHotspot(const IpNetworkAdapter& adapter) {
    int32_t r = S_E_NO_USABLE_ADAPTERS_FOUND;
    if (adapter.IsEnabled()) {
        r = EnsureNoSubnetConflictsAllowUserRetry(adapter);
        if (r >= 0) {
            r = Hotspot::Instance().PollForAdapterConnectedToHotspot(adapter);
            if (r >= 0) Hotspot::Instance().SetRouterAdapter(adapter.Id());
        }
    }
    if (r < 0)
        SetupLog(LogError, "EnsureNoSubnetConflictAndAdapterConnectedToHotspot: failed with %1", ErrorCodeName(r));
    else
        SetupLog(LogInfo, "EnsureNoSubnetConflictAndAdapterConnectedToHotspot: succeeded!");
    return r;
}

// This shows at most three pages, so there are at most four checks, with a 15-second pause after
// each page. The last check's result stands, and any other result ends the loop at once.
int32_t ConnectToHotspotWorker::EnsureNoSubnetConflictsAllowUserRetry(const IpNetworkAdapter& adapter) {
    bool wirelessConflict = false;
    int32_t r = EnsureNoSubnetConflicts(adapter, wirelessConflict);
    // A second Wi-Fi network cannot be unplugged by the user: it fails without a page.
    for (int prompt = 0; prompt < 3 && r == S_E_CONNECTED_TO_MULTIPLE_NETWORKS && !wirelessConflict; ++prompt) {
        SetupLog(LogInfo, "EnsureNoSubnetConflictsAllowUserRetry: There are multiple networks connected. Notifying user...");
        ShowPageRequest request;
        request.page = SetupPage::ConnectedToMultipleNetworks;
        request.wait = true;
        // A failed notification, a cancel or a back press is returned as the result instead of
        // checking again.
        if (const int32_t failed = setupThread_->NotifyForegroundThread(SetupNotification::ShowPage, &request)) return failed;
        if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return stop;
        SetupLog(LogInfo, "EnsureNoSubnetConflictsAllowUserRetry: User claims to have fixed the problem. Retrying...");
        if (const int32_t stop = InterruptibleWait(*setupThread_, 15000)) return stop;
        r = EnsureNoSubnetConflicts(adapter, wirelessConflict);
    }
    if (r < 0)
        SetupLog(LogError, "EnsureNoSubnetConflictsAllowUserRetry: Failed with %1", ErrorCodeName(r));
    else
        SetupLog(LogInfo, "EnsureNoSubnetConflictsAllowUserRetry: succeeded!");
    return r;
}

// Debug switches can force either kind of conflict. An adapter without a usable address or
// gateway, or whose router MAC cannot be read, passes as free of conflict. Each other adapter is
// skipped when it is unusable, when its router MAC is unknown, when the subnets do not clash, or
// when both reach the same router. The first adapter left decides the result, and wirelessConflict
// records whether it is a Wi-Fi adapter.
int32_t ConnectToHotspotWorker::EnsureNoSubnetConflicts(const IpNetworkAdapter& adapter, bool& wirelessConflict) {
    if (DebugSwitches::IsSet("SimulateConnectedToMultipleNetworksWirelessConflict")) {
        wirelessConflict = true;
        return S_E_CONNECTED_TO_MULTIPLE_NETWORKS;
    }
    if (DebugSwitches::IsSet("SimulateConnectedToMultipleNetworksWiredConflict")) {
        wirelessConflict = false;
        return S_E_CONNECTED_TO_MULTIPLE_NETWORKS;
    }
    const Ip4Address ip = adapter.GetIpAddress();
    const Ip4Address mask = adapter.GetSubnetMask();
    const Ip4Address gateway = adapter.GetGateway();
    if (!ip.IsUsable() || !gateway.IsUsable()) return 0;

    Sxi::Networking::MacAddress routerMac;
    if (PollForRouterMacAddress(adapter, routerMac) < 0) {
        SetupLog(LogError, "EnsureNoSubnetConflicts: couldn't get router MacAddress, ignoring and hoping it works anyway.");
        return 0;
    }
    const Array<IpNetworkAdapter> others = IpNetworkAdapter::EnumerateIpAdapters();
    for (uint32_t i = 0; i < others.Count(); ++i) {
        const IpNetworkAdapter& other = others[i];
        if (other.Id() == adapter.Id()) continue;
        const Ip4Address otherIp = other.GetIpAddress();
        const Ip4Address otherMask = other.GetSubnetMask();
        const Ip4Address otherGateway = other.GetGateway();
        if (!otherIp.IsUsable() || !otherGateway.IsUsable()) continue;
        Sxi::Networking::MacAddress otherMac;
        if (PollForRouterMacAddress(other, otherMac) < 0) {
            SetupLog(LogInfo, "EnsureNoSubnetConflicts: couldn't get other router MacAddress!");
            continue;
        }
        if (Ip4Address::NoSubnetConflict(ip, mask, otherIp, otherMask, true)) continue;
        if (gateway == otherGateway && routerMac == otherMac) continue;  // both reach the same router
        wirelessConflict = other.Type() == Sxi::Networking::kAdapterWirelessIp;
        SetupLog(LogInfo, "EnsureNoSubnetConflicts: subnet conflict detected with %1 adapter!",
                 wirelessConflict ? "wireless" : "wired");
        SetupLog(LogInfo, "    Selected adapter: %1 %2/%3", adapter.Id(), ip.ToString(), mask.ToString());
        SetupLog(LogInfo, "    Other adapter:    %1 %2/%3", other.Id(), otherIp.ToString(), otherMask.ToString());
        return S_E_CONNECTED_TO_MULTIPLE_NETWORKS;
    }
    return 0;
}

// Up to three reads, 2 seconds apart, and only while the result is S_E_COULDNT_GET_MAC_ADDRESS;
// mac is written only by a successful read. A cancel during the pause returns its own negative
// code, which the callers above treat like an unreadable MAC.
int32_t ConnectToHotspotWorker::PollForRouterMacAddress(const IpNetworkAdapter& adapter, Sxi::Networking::MacAddress& mac) {
    int32_t r = GetRouterMacAddress(adapter, mac);
    for (int retry = 0; retry < 2 && r == S_E_COULDNT_GET_MAC_ADDRESS; ++retry) {
        SetupLog(LogInfo, "PollForRouterMacAddress: couldn't get the Mac address, retrying in %1 seconds", 2);
        if (const int32_t stop = InterruptibleWait(*setupThread_, 2000)) return stop;
        r = GetRouterMacAddress(adapter, mac);
    }
    if (r < 0)
        SetupLog(LogError, "PollForRouterMacAddress: failed with %1", ErrorCodeName(r));
    else
        SetupLog(LogInfo, "PollForRouterMacAddress: succeeded!");
    return r;
}

int32_t ConnectToHotspotWorker::ConnectWiredToHotspot(const Array<WiredIpAdapter>& adapters) {
    return PollForWiredAdaptersConnectedToHotspotAllowUserRetry(adapters);
}

// One request record serves every page, so after the first page firstRequest is false and the page
// shows ProblemStillNotFixed. At most three pages are shown, each followed by a 10-second pause
// and a fresh poll.
int32_t ConnectToHotspotWorker::PollForWiredAdaptersConnectedToHotspotAllowUserRetry(const Array<WiredIpAdapter>& adapters) {
    WiredConnectionRequest request;
    int32_t r = PollForWiredAdaptersConnectedToHotspot(adapters);
    for (int prompt = 0; prompt < 3 && IsNotConnectedToRouter(r); ++prompt) {
        SetupLog(LogInfo,
                 "PollWiredAdapterForConnectedToHotspotAllowUserRetry: The selected adapter is not connected to a "
                 "hotspot. Notifying user...");
        if (const int32_t failed = setupThread_->NotifyForegroundThread(StepNotification::WiredConnection, &request))
            return failed;
        if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return stop;
        request.firstRequest = false;
        SetupLog(LogInfo,
                 "PollWiredAdapterForConnectedToHotspotAllowUserRetry: User claims to have fixed the problem. Retrying...");
        if (const int32_t stop = InterruptibleWait(*setupThread_, 10000)) return stop;
        r = PollForWiredAdaptersConnectedToHotspot(adapters);
    }
    if (r < 0)
        SetupLog(LogError, "PollForWiredAdaptersConnectedToHotspotAllowUserRetry: Failed with %1", ErrorCodeName(r));
    else
        SetupLog(LogInfo, "PollWiredAdapterForConnectedToHotspotAllowUserRetry: succeeded!");
    return r;
}

// Up to ten checks, 3 seconds apart (about 27 seconds of waiting), for as long as the result says
// no router was reached.
int32_t ConnectToHotspotWorker::PollForWiredAdaptersConnectedToHotspot(const Array<WiredIpAdapter>& adapters) {
    int32_t r = CheckForWiredAdaptersConnectedToHotspot(adapters);
    for (int retry = 0; retry < 9 && IsNotConnectedToRouter(r); ++retry) {
        SetupLog(LogInfo,
                 "PollForWiredAdaptersConnectedToHotspot: the selected adapter is not connected to a hotspot, retrying "
                 "in %1 seconds",
                 3);
        if (const int32_t stop = InterruptibleWait(*setupThread_, 3000)) return stop;
        r = CheckForWiredAdaptersConnectedToHotspot(adapters);
    }
    if (r < 0)
        SetupLog(LogError, "PollForWiredAdaptersConnectedToHotspot: failed with %1", ErrorCodeName(r));
    else
        SetupLog(LogInfo, "PollForWiredAdaptersConnectedToHotspot: succeeded!");
    return r;
}

// First each adapter is switched on and set to DHCP, with a single 10-second pause if anything
// changed so the adapters can get addresses. Then the adapters are tried in order. A subnet
// conflict ends the search with that code, and the first adapter that reaches the router ends it
// with 0 or S_E_WRONG_MODEL_NAME. When no adapter reaches the router, the first adapter's failure
// is returned.
int32_t ConnectToHotspotWorker::CheckForWiredAdaptersConnectedToHotspot(const Array<WiredIpAdapter>& adapters) {
    bool changed = false;
    for (uint32_t i = 0; i < adapters.Count(); ++i) {
        CorvaneConnectWiredAdapter adapter(adapters[i]);
        if (!adapter.IsEnabled()) {
            adapter.SetEnabled(true);
            changed = true;
        }
        // IsEnabled is read again so that an adapter that stayed disabled is not set to DHCP.
        if (adapter.IsEnabled() && !adapter.IsDhcpEnabled()) {
            adapter.EnableDhcp();
            changed = true;
        }
    }
    if (changed) {
        if (const int32_t stop = InterruptibleWait(*setupThread_, 10000)) return stop;
    }
    int32_t r = kUnexpected;
    for (uint32_t i = 0; i < adapters.Count(); ++i) {
        const int32_t c = EnsureNoSubnetConflictAndAdapterConnectedToHotspot(adapters[i]);
        if (c == S_E_CONNECTED_TO_MULTIPLE_NETWORKS) {
            r = c;
            break;
        }
        if (c >= 0) {
            r = IsExpectedModel() ? 0 : S_E_WRONG_MODEL_NAME;
            break;
        }
        // Only the first failure is kept. With adapter A at S_E_NO_GATEWAY_FOUND and B at
        // S_E_GATEWAY_IS_NOT_HOTSPOT, the result is S_E_NO_GATEWAY_FOUND, which keeps the poll
        // above retrying.
        if (r == kUnexpected) r = c;
    }
    if (r < 0)
        SetupLog(LogError, "CheckForWiredAdaptersConnectedToHotspot: failed with %1", ErrorCodeName(r));
    else
        SetupLog(LogInfo, "CheckForWiredAdaptersConnectedToHotspot: succeeded!");
    return r;
}
