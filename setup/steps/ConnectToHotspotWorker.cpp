/*
 * Runs the connect-to-router step on the setup thread. It finds the computer's adapters, prefers
 * Wi-Fi over a wired path, and prepares an adapter. It then waits for visible networks, searches
 * for the router's factory-reset networks, joins one and checks the router's model. Each problem
 * page is sent with NotifyForegroundThread, and after the page's answer the worker checks for
 * cancel or back before trying again. The Hotspot instance keeps the chosen adapter and the joined
 * network. selectedBeacon_ and rejectedSsids_ carry the chosen and refused networks between search
 * and join.
 */
#include "setup/steps/ConnectToHotspotWorker.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupThread.h"
#include "setup/router/CorvaneConnectWifiAdapter.h"
#include "setup/router/DebugSwitches.h"
#include "setup/router/Hotspot.h"
#include "setup/steps/StepNotifications.h"
#include "sxi/core/DateTime.h"

using Sxi::Array;
using Sxi::String;
using Sxi::Networking::IpNetworkAdapter;
using Sxi::Networking::WiredIpAdapter;
using Sxi::Networking::WirelessIpAdapter;
using Sxi::Networking::WLanBeacon;

namespace {

// Placeholder result meaning no try has run yet. It is negative as an int32_t, so an empty adapter
// list in SelectBestWirelessAdapter returns it as a failure.
constexpr int32_t kConnectToHotspotWorkerUnexpected = static_cast<int32_t>(0x8000FFFFu);
// How many times a problem page is shown before the last result stands.
constexpr int kPrompts = 3;
// Total time for the factory-reset search, 90 seconds from its start; a search already under way
// when the time passes still finishes.
constexpr int64_t kFactoryPollMs = 90000;

// A negative result is logged with the failure format and the code's name; any other result is
// logged with the success text.
void LogOutcome(const char* succeeded, const char* failed, int32_t result) {
    if (result < 0)
        SetupLog(LogError, failed, ErrorCodeName(result));
    else
        SetupLog(LogInfo, succeeded);
}

String ConnectToHotspotWorkerLocalized(const char* id) {
    ApplicationBase* app = ApplicationBase::Instance();
    // Without an application instance, the string id itself is shown.
    return app ? app->GetLocalizedString(String(id)) : String(id);
}

// The model this program sets up; a router of any other model is refused.
bool ConnectToHotspotWorkerIsExpectedModel() {
    ApplicationBase* app = ApplicationBase::Instance();
    return app && Hotspot::Instance().IsModelNumber(app->GetModelName());
}

// The name the user sees: the SSID without its brand word.
String WithoutBrandPrefix(const String& ssid) {
    // An SSID that starts with the first brand word keeps the rest of its name. Any other SSID
    // loses its first seven characters, the length of the other brand word, whatever those
    // characters are.
    const String velmor("Velmor");
    if (ssid.StartsWith(velmor)) return ssid.Mid(velmor.Length());
    return ssid.Mid(String("Corvane").Length());
}

}  // namespace

// --- Free checks -------------------------------------------------------------------------------------

int32_t CheckWirelessAdapter(const WirelessIpAdapter& adapter) {
    // The order decides the code: a disabled adapter is reported unusable before the debug
    // switches or the automatic configuration are looked at.
    if (!adapter.IsEnabled()) return S_E_NO_USABLE_ADAPTERS_FOUND;
    if (DebugSwitches::IsSet("SimulateNativeWiFiDisabled")) return S_E_NATIVE_WIFI_DISABLED;
    if (DebugSwitches::IsSet("SimulateAirportDisabled")) return S_E_AIRPORT_DISABLED;
    return adapter.IsAutoConfigEnabled() ? 0 : S_E_NATIVE_WIFI_DISABLED;
}

int32_t CheckForWirelessNetworks(const WirelessIpAdapter& adapter) {
    if (DebugSwitches::IsSet("SimulateNoSsidsFound")) return S_E_NO_SSIDS_FOUND;
    // Any network found in a full scan counts, not only the router's.
    return CorvaneConnectWifiAdapter(adapter).ScanAll().Count() > 0 ? 0 : S_E_NO_SSIDS_FOUND;
}

int32_t GetRouterMacAddress(const IpNetworkAdapter& adapter, Sxi::Networking::MacAddress& mac) {
    const Sxi::Networking::MacAddress found = adapter.GetGatewayMacAddress();
    // A MAC for which IsZero holds counts as unreadable; mac is changed only on success.
    if (found.IsZero()) return S_E_COULDNT_GET_MAC_ADDRESS;
    mac = found;
    return 0;
}

bool IsConnectTimeoutResult(int32_t code) {
    // These two timeouts, like a name that was not found, bring back the name-and-key page in
    // ConnectToConfiguredHotspotAllowUserRetry.
    return code == S_E_ADAPTER_ASSOCIATION_TIMEOUT || code == S_E_ADAPTER_NO_IP_TIMEOUT;
}

// --- The step ---------------------------------------------------------------------------------------

int32_t ConnectToHotspotWorker::ShowProblemPage(int32_t page) {
    // The page waits for the user. A failed notification, a cancel or a back press comes back as
    // nonzero, otherwise the result is 0.
    ShowPageRequest request;
    request.page = page;
    request.wait = true;
    if (const int32_t failed = setupThread_->NotifyForegroundThread(SetupNotification::ShowPage, &request)) return failed;
    return CheckCancelOrBack(*setupThread_);
}

// The Connecting page is shown without waiting, and after a one-second pause the connection is
// tried. Adapter problems are logged and returned, and any other failure is returned unchanged.
// When the thread reports the router as already configured, the WAN wait is skipped. Otherwise the
// worker waits for the router's WAN setup; an unauthorized answer is not an error here.
int32_t ConnectToHotspotWorker::Execute() {
    SetupThread& thread = *setupThread_;
    ShowPageRequest connecting;
    connecting.page = SetupPage::Connecting;
    connecting.wait = false;
    if (const int32_t failed = thread.NotifyForegroundThread(SetupNotification::ShowPage, &connecting)) return failed;
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
    thread.ShowProgress(0, 5, 10, ConnectToHotspotWorkerLocalized("IDS_PROGRESS_SCANNING"));
    if (const int32_t stop = InterruptibleWait(thread, 1000)) return stop;

    int32_t r = DiscoverAndConnectToHotspotAllowUserRetry();
    if (r == S_E_NO_USABLE_ADAPTERS_FOUND || r == S_E_NATIVE_WIFI_DISABLED || r == S_E_AIRPORT_DISABLED) {
        SetupLog(LogError, "ConnectToHotspotWorker: unable to find adapter, cannot continue (%1)", ErrorCodeName(r));
        return r;
    }
    // A failed connection stands as it is: a refused password left over from an earlier request
    // must not turn it into success.
    if (r < 0) return r;
    if (thread.IsRouterConfigured()) return r;
    const int32_t w = WaitUntilHalcyonFinishedConfiguringWAN(thread);
    if (w == S_E_ORLARESULT_UNAUTHORIZED) {
        // The next step asks for the router's password; the WAN wait cannot run without it.
        SetupLog(LogInfo, "ConnectToHotspotWorker: Authentication failure, ignoring.");
        return 0;
    }
    // A negative WAN result replaces the connection's result; otherwise r, which is at least 0
    // here, is returned.
    return w < 0 ? w : r;
}

// Only the three adapter problems get a page; any other result, success included, ends the loop.
// After each page the pause is 10 seconds for missing adapters and 5 seconds for a disabled radio.
// Discovery then runs again, at most three times.
int32_t ConnectToHotspotWorker::DiscoverAndConnectToHotspotAllowUserRetry() {
    int32_t r = DiscoverAndConnectToHotspot();
    for (int prompt = 0; prompt < kPrompts; ++prompt) {
        int32_t page = 0;
        int64_t waitMs = 0;
        if (r == S_E_NO_USABLE_ADAPTERS_FOUND) {
            SetupLog(LogInfo, "No usable adapters were found. Notifying user...");
            page = SetupPage::NoUsableAdaptersFound;
            waitMs = 10000;
        } else if (r == S_E_NATIVE_WIFI_DISABLED) {
            SetupLog(LogInfo, "Native WiFi is disabled. Notifying user...");
            page = SetupPage::NativeWiFiDisabled;
            waitMs = 5000;
        } else if (r == S_E_AIRPORT_DISABLED) {
            SetupLog(LogInfo, "AirPort is disabled. Notifying user...");
            page = SetupPage::AirportDisabled;
            waitMs = 5000;
        } else {
            break;
        }
        if (const int32_t stop = ShowProblemPage(page)) return stop;
        SetupLog(LogInfo, "User claims to have fixed the problem. Retrying...");
        if (const int32_t stop = InterruptibleWait(*setupThread_, waitMs)) return stop;
        r = DiscoverAndConnectToHotspot();
    }
    LogOutcome("DiscoverAndConnectToHotspotAllowUserRetry: succeeded!",
               "DiscoverAndConnectToHotspotAllowUserRetry: Failed with %1", r);
    return r;
}

// Wi-Fi is used whenever any wireless adapter exists, unless SimulateWiredSetup is set; only
// otherwise does the wired path run.
int32_t ConnectToHotspotWorker::DiscoverAndConnectToHotspot() {
    if (DebugSwitches::IsSet("SimulateNoUsableAdapters")) {
        if (const int32_t stop = InterruptibleWait(*setupThread_, 1000)) return stop;
        return S_E_NO_USABLE_ADAPTERS_FOUND;
    }
    const Array<WirelessIpAdapter> wireless = WirelessIpAdapter::EnumerateWirelessAdapters();
    const Array<WiredIpAdapter> wired = WiredIpAdapter::EnumerateWiredAdapters();
    if (wireless.Count() == 0 && wired.Count() == 0) return S_E_NO_USABLE_ADAPTERS_FOUND;
    if (wireless.Count() > 0 && !DebugSwitches::IsSet("SimulateWiredSetup")) return ConnectWirelesslyToHotspot(wireless);
    return ConnectWiredToHotspot(wired);
}

int32_t ConnectToHotspotWorker::ConnectWirelesslyToHotspot(const Array<WirelessIpAdapter>& adapters) {
    const int32_t r = SelectBestWirelessAdapter(adapters);
    if (r < 0) return r;
    return ConnectWirelesslyToHotspotAllowUserRetry();
}

// Three passes run, each only if no adapter is chosen yet. The first takes an adapter that already
// has a usable gateway, and the second takes the first adapter that passes CheckWirelessAdapter.
// The third takes one that is disabled or has its radio off, switches it on with a 10-second pause
// per change, and checks it again. With none chosen, the last check's result is returned. The
// chosen adapter gets DHCP and becomes the router adapter.
int32_t ConnectToHotspotWorker::SelectBestWirelessAdapter(const Array<WirelessIpAdapter>& adapters) {
    int32_t r = kConnectToHotspotWorkerUnexpected;
    bool chosen = false;
    WirelessIpAdapter choice;
    for (uint32_t i = 0; i < adapters.Count() && !chosen; ++i) {
        if (!HasUsableGateway(adapters[i])) continue;
        choice = adapters[i];
        chosen = true;
        r = 0;
        SetupLog(LogInfo, "SelectBestWirelessAdapter: chose connected adapter %1!", choice.Id());
    }
    for (uint32_t i = 0; i < adapters.Count() && !chosen; ++i) {
        r = CheckWirelessAdapter(adapters[i]);
        if (r < 0) continue;
        choice = adapters[i];
        chosen = true;
        SetupLog(LogInfo, "SelectBestWirelessAdapter: chose first enabled adapter %1!", choice.Id());
    }
    for (uint32_t i = 0; i < adapters.Count() && !chosen; ++i) {
        r = CheckWirelessAdapter(adapters[i]);
        // Only these two codes can be cured by switching the adapter or its radio on; a disabled
        // automatic configuration cannot.
        if (r != S_E_NO_USABLE_ADAPTERS_FOUND && r != S_E_AIRPORT_DISABLED) continue;
        CorvaneConnectWifiAdapter adapter(adapters[i]);
        if (!adapter.IsEnabled()) {
            adapter.SetEnabled(true);
            if (const int32_t stop = InterruptibleWait(*setupThread_, 10000)) return stop;
        }
        if (!adapter.IsPoweredOn()) {
            adapter.SetPower(true);
            if (const int32_t stop = InterruptibleWait(*setupThread_, 10000)) return stop;
        }
        r = CheckWirelessAdapter(adapter);
        if (r != 0) continue;
        choice = adapters[i];
        chosen = true;
        SetupLog(LogInfo, "SelectBestWirelessAdapter: enabled and chose adapter %1!", choice.Id());
    }
    if (r == 0 && chosen) {
        CorvaneConnectWifiAdapter adapter(choice);
        if (!adapter.IsDhcpEnabled()) adapter.EnableDhcp();
        Hotspot::Instance().SetRouterAdapter(choice.Id());
    }
    return r;
}

// Networks must be visible before the factory-reset search starts. One request record serves all
// pages, so the check box keeps its last state. When the user ticks it, the name-and-key path
// replaces the search; otherwise the search runs again, for up to three pages.
int32_t ConnectToHotspotWorker::ConnectWirelesslyToHotspotAllowUserRetry() {
    int32_t r = EnsureNonEmptyListOfWirelessNetworksAllowUserRetry();
    if (r < 0) return r;
    setupThread_->ShowProgress(5, 25, 30, ConnectToHotspotWorkerLocalized("IDS_PROGRESS_CONNECTING"));
    r = ConnectToFactoryResetHotspotSkippingRejected();
    NoHotspotSsidsRequest request;
    for (int prompt = 0; prompt < kPrompts && r == S_E_NO_FACTORY_RESET_SSIDS_FOUND; ++prompt) {
        if (const int32_t failed = setupThread_->NotifyForegroundThread(StepNotification::NoHotspotSsids, &request))
            return failed;
        if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return stop;
        if (request.alreadyConfigured) {
            r = ConnectToConfiguredHotspotAllowUserRetry();
            break;
        }
        r = ConnectToFactoryResetHotspotSkippingRejected();
    }
    LogOutcome("ConnectWirelesslyToHotspotAllowUserRetry: succeeded!",
               "ConnectWirelesslyToHotspotAllowUserRetry: Failed with %1", r);
    return r;
}

int32_t ConnectToHotspotWorker::EnsureNonEmptyListOfWirelessNetworksAllowUserRetry() {
    // Up to four scan rounds, with a page and a 2-second pause before each repeat.
    int32_t r = PollForNonEmptyListOfWirelessNetworks();
    for (int prompt = 0; prompt < kPrompts && r == S_E_NO_SSIDS_FOUND; ++prompt) {
        SetupLog(LogInfo, "EnsureNonEmptyListOfWirelessNetworksAllowUserRetry: No Ssids were found. Notifying user...");
        if (const int32_t stop = ShowProblemPage(SetupPage::NoSsidsFound)) return stop;
        SetupLog(LogInfo,
                 "EnsureNonEmptyListOfWirelessNetworksAllowUserRetry: User claims to have fixed the problem. Retrying...");
        if (const int32_t stop = InterruptibleWait(*setupThread_, 2000)) return stop;
        r = PollForNonEmptyListOfWirelessNetworks();
    }
    LogOutcome("EnsureNonEmptyListOfWirelessNetworksAllowUserRetry: succeeded!",
               "EnsureNonEmptyListOfWirelessNetworksAllowUserRetry: Failed with %1", r);
    return r;
}

int32_t ConnectToHotspotWorker::PollForNonEmptyListOfWirelessNetworks() {
    // Up to ten scans, 5 seconds apart, through the adapter stored as the router adapter.
    int32_t r = CheckForWirelessNetworks(WirelessIpAdapter(Hotspot::Instance().GetRouterAdapter()));
    for (int retry = 0; retry < 9 && r == S_E_NO_SSIDS_FOUND; ++retry) {
        SetupLog(LogInfo, "PollForNonEmptyListOfWirelessNetworks: No Ssids found. Retrying in %1 seconds...", 5);
        if (const int32_t stop = InterruptibleWait(*setupThread_, 5000)) return stop;
        r = CheckForWirelessNetworks(WirelessIpAdapter(Hotspot::Instance().GetRouterAdapter()));
    }
    return r;
}

// A network whose router is not the expected model, or is not a hotspot, is added to
// rejectedSsids_ so the next search skips it. After three refusals the last result stands. Nothing
// in these methods removes a name from the list.
int32_t ConnectToHotspotWorker::ConnectToFactoryResetHotspotSkippingRejected() {
    int32_t r = ConnectToFactoryResetHotspot();
    for (int retry = 0; retry < 3 && (r == S_E_WRONG_MODEL_NAME || r == S_E_GATEWAY_IS_NOT_HOTSPOT); ++retry) {
        rejectedSsids_.Append(selectedBeacon_.GetSsid());
        r = ConnectToFactoryResetHotspot();
    }
    return r;
}

// The selected network is joined with a profile made from its beacon. The adapter is then checked
// for conflicts and for the router, and the check's result replaces the join's only on a conflict
// or on success. Success also needs the expected model, and it records the network as the factory
// SSID.
int32_t ConnectToHotspotWorker::ConnectToFactoryResetHotspot() {
    Hotspot& hotspot = Hotspot::Instance();
    int32_t r = PollForFactoryResetWirelessNetworksAskUser();
    if (r >= 0) {
        CorvaneConnectWifiAdapter adapter(hotspot.GetRouterAdapter());
        WLanBeacon open = selectedBeacon_;
        const Sxi::Networking::WLanConnectionProfile profile = adapter.MakeProfile(open);
        r = hotspot.ConnectToWirelessProfile(adapter, profile, false);
        if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return stop;
        const int32_t c = EnsureNoSubnetConflictAndAdapterConnectedToHotspot(adapter);
        if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return stop;
        // A joined adapter that reaches the router counts even when the join reported a failure.
        if (c == S_E_CONNECTED_TO_MULTIPLE_NETWORKS || c == 0) r = c;
    }
    if (r >= 0) r = ConnectToHotspotWorkerIsExpectedModel() ? 0 : S_E_WRONG_MODEL_NAME;
    if (r < 0) {
        SetupLog(LogError, "ConnectToFactoryResetHotspot: Failed with %1", ErrorCodeName(r));
    } else {
        SetupLog(LogInfo, "ConnectToFactoryResetHotspot: succeeded!");
        hotspot.SetFactorySsid(selectedBeacon_.GetSsid());
    }
    return r;
}

// Searches every 5 seconds until a network is found or the 90 seconds pass; any other failure ends
// the search. A single network is taken at once. Several networks, or the debug switch, bring up
// the choice page, at most three times. An index outside the list is reset to 0 before the next
// page. With 2 networks, an index of 5 becomes row 0 and is taken unless the user picks another
// row.
int32_t ConnectToHotspotWorker::PollForFactoryResetWirelessNetworksAskUser() {
    int32_t r = kConnectToHotspotWorkerUnexpected;
    const Sxi::DateTime start = Sxi::DateTime::Now();
    while (Sxi::DateTime::MillisecondsBetween(start, Sxi::DateTime::Now()) < kFactoryPollMs) {
        Array<WLanBeacon> beacons;
        r = FindFactoryResetHotspots(WirelessIpAdapter(Hotspot::Instance().GetRouterAdapter()), beacons);
        if (r == S_E_NO_FACTORY_RESET_SSIDS_FOUND) {
            SetupLog(LogInfo,
                     "PollForFactoryResetWirelessNetworksAskUser: No factory reset Ssids found. Retrying in %1 "
                     "seconds...",
                     5);
            if (const int32_t stop = InterruptibleWait(*setupThread_, 5000)) return stop;
            continue;
        }
        if (r < 0) break;
        if (DebugSwitches::IsSet("SimulateMultipleFactoryResetSsids") || beacons.Count() > 1) {
            HotspotChoiceRequest choice;
            for (uint32_t i = 0; i < beacons.Count(); ++i) choice.names.Append(WithoutBrandPrefix(beacons[i].GetSsid()));
            // The page keeps the request's row when the list has none selected; a row outside the
            // list is asked for again rather than used.
            bool chosen = false;
            for (int ask = 0; ask < kPrompts && !chosen; ++ask) {
                if (const int32_t failed = setupThread_->NotifyForegroundThread(StepNotification::HotspotChoice, &choice))
                    return failed;
                if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return stop;
                chosen = choice.selectedIndex >= 0 && static_cast<uint32_t>(choice.selectedIndex) < beacons.Count();
                if (!chosen) choice.selectedIndex = 0;
            }
            if (!chosen) {
                r = S_E_NO_FACTORY_RESET_SSIDS_FOUND;
                break;
            }
            selectedBeacon_ = beacons[static_cast<uint32_t>(choice.selectedIndex)];
        } else {
            selectedBeacon_ = beacons[0];
        }
        // The full SSID, brand word included, is stored as the SelectedSsid global property.
        if (ApplicationBase* app = ApplicationBase::Instance())
            app->SetGlobalStringProperty(String("SelectedSsid"), selectedBeacon_.GetSsid());
        break;
    }
    if (r == kConnectToHotspotWorkerUnexpected) r = S_E_NO_FACTORY_RESET_SSIDS_FOUND;  // the time ran out before any try
    if (r < 0) {
        SetupLog(LogError, "PollForFactoryResetWirelessNetworksAskUser: Failed with %1", ErrorCodeName(r));
        return r;
    }
    SetupLog(LogInfo, "PollForFactoryResetWirelessNetworksAskUser: found network '%1 - %2'", selectedBeacon_.GetSsid(),
             selectedBeacon_.GetBssid().ToString());
    return r;
}

int32_t ConnectToHotspotWorker::FindFactoryResetHotspots(const WirelessIpAdapter& adapter, Array<WLanBeacon>& beacons) {
    // The output starts empty. Networks whose SSID exactly equals a rejected one are dropped, and
    // if every network is rejected the result counts as none found.
    beacons = Array<WLanBeacon>();
    if (DebugSwitches::IsSet("SimulateNoFactoryResetSsids")) return S_E_NO_FACTORY_RESET_SSIDS_FOUND;
    const Array<WLanBeacon> found = CorvaneConnectWifiAdapter(adapter).CountFactoryResetHotspots();
    for (uint32_t i = 0; i < found.Count(); ++i) {
        bool rejected = false;
        for (uint32_t j = 0; j < rejectedSsids_.Count() && !rejected; ++j)
            rejected = found[i].GetSsid() == rejectedSsids_[j];
        if (!rejected) beacons.Append(found[i]);
    }
    return beacons.Count() > 0 ? 0 : S_E_NO_FACTORY_RESET_SSIDS_FOUND;
}

int32_t ConnectToHotspotWorker::ConnectToConfiguredHotspotAllowUserRetry() {
    // r starts as not found, so the first page always shows with ssidNotFound true. The page is
    // shown again while the name is not found or the join timed out, at most three times; any
    // other result ends the loop. The name and key come from the request record, which HandleNext
    // on the page fills in.
    int32_t r = S_E_SPECIFIC_SSID_NOT_FOUND;
    CorvaneConnectWifiAdapter adapter(Hotspot::Instance().GetRouterAdapter());
    WrongSsidOrPasswordRequest request;
    for (int prompt = 0; prompt < kPrompts && (r == S_E_SPECIFIC_SSID_NOT_FOUND || IsConnectTimeoutResult(r)); ++prompt) {
        request.ssidNotFound = r == S_E_SPECIFIC_SSID_NOT_FOUND;
        if (const int32_t failed = setupThread_->NotifyForegroundThread(StepNotification::WrongSsidOrPassword, &request))
            return failed;
        if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return stop;
        request.firstRequest = false;
        r = Hotspot::Instance().ConnectToWirelessNetwork(adapter, request.ssid, request.password, selectedBeacon_, true);
    }
    LogOutcome("ConnectToConfiguredHotspotAllowUserRetry: succeeded!",
               "ConnectToConfiguredHotspotAllowUserRetry: Failed with %1", r);
    return r;
}
