/*
 * Runs the WAN step on the worker thread: makes sure the router's WAN cable is plugged in, finds
 * whether the line uses DHCP or something else handled as PPPoE, configures it, and finally
 * confirms that the internet is reachable. Execute calls the cable check, then
 * ConfigureWanConnection. That call branches to the PPPoE path, where credentials come from the
 * user and are retried until an address appears, or to the DHCP path, which clones the computer's
 * wired MAC and then shows troubleshooting pages until the internet answers. Pages are shown and
 * answers collected through notifications to the foreground thread. Waits go through
 * InterruptibleWait, and cancel or back is checked after most router calls; a stop code then wins
 * over the call's own result.
 */
#include "setup/steps/ConfigureWanWorker.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupMetrics.h"
#include "setup/engine/SetupPlatform.h"
#include "setup/engine/SetupThread.h"
#include "setup/router/Hotspot.h"
#include "setup/steps/StepNotifications.h"
#include "sxi/core/DateTime.h"
#include "sxi/core/net/WiredIpAdapter.h"

namespace {

// WANStatus values of GetWANStatus; -1 when the reply carries none.
constexpr int32_t kStatusIndeterminate = 0;
constexpr int32_t kStatusDisconnected = 1;
constexpr int32_t kStatusLimited = 2;
constexpr int32_t kStatusConnecting = 3;
constexpr int32_t kStatusConnected = 4;
constexpr int32_t kStatusAbsent = -1;

// How many rounds EnsureWanCableConnectedAllowUserRetry runs, each of which may show the cable
// page.
constexpr int kCableReports = 3;
// The pause after the router reconfigures its WAN or takes new PPPoE credentials, in milliseconds.
constexpr int64_t kReconfigurationMs = 10000;
// PollForWanConnectionType asks for up to 30 seconds, pausing 5 seconds between tries.
constexpr int64_t kTypeWindowMs = 30000;
constexpr int64_t kTypeRetryMs = 5000;
// PollForWanIP looks for an address for up to 90 seconds, 5 seconds apart.
constexpr int64_t kAddressWindowMs = 90000;
constexpr int64_t kAddressRetryMs = 5000;
constexpr int64_t kInternetRetryPauseMs = 1000;

Sxi::String ConfigureWanWorkerLocalized(const char* id) {
    ApplicationBase* app = ApplicationBase::Instance();
    return app ? app->GetLocalizedString(id) : Sxi::String();
}

Sxi::String DebugString(const char* name) {
    ApplicationBase* app = ApplicationBase::Instance();
    return app ? app->GetDebugString(name) : Sxi::String();
}

// Going by how the callers read it, 0 means the internet is reachable and 1 that it is not.
int32_t HasInternetConnection() { return SetupPlatform::Instance().HasInternetConnection(); }

int64_t MillisecondsSince(const Sxi::DateTime& start) {
    return Sxi::DateTime::MillisecondsBetween(start, Sxi::DateTime::Now());
}

// Notification 2 for one of the step's pages.
int32_t ShowPage(SetupThread& thread, int32_t page, bool wait) {
    ShowPageRequest request;
    request.page = page;
    request.wait = wait;
    return thread.NotifyForegroundThread(SetupNotification::ShowPage, &request);
}

}  // namespace

int32_t ConfigureWanWorker::Execute() {
    SetupThread& thread = *setupThread_;
    thread.ShowProgress(50, 75, 45, ConfigureWanWorkerLocalized("IDS_PROGRESS_CONFIGURINGINTERNET"));
    int32_t result = EnsureWanCableConnectedAllowUserRetry();
    if (result < 0) return result;
    result = ConfigureWanConnection();
    if (result < 0) return result;
    // The connection is checked once more after configuration, and only a 0 here completes the
    // step.
    if (HasInternetConnection() == 0) {
        SetupLog(LogInfo, "ConfigureWanWorker::Execute: Confirmed that the Internet connection is working.");
        thread.SetInternetConfirmed(true);
        return 0;
    }
    SetupLog(LogError,
             "ConfigureWanWorker::Execute: We were not successful in configuring the WAN settings because we couldn't "
             "detect an Internet connection!");
    return S_E_CANNOT_CONFIGURE_WAN;
}

int32_t ConfigureWanWorker::CheckWanCableConnected() {
    bool detecting = false;
    int32_t status = kStatusAbsent;
    int32_t type = -1;
    // status starts at kStatusAbsent, so a reply without a status keeps -1, which counts as
    // connected below.
    int32_t result = Hotspot::Instance().GetWanStatus(detecting, status, type);
    if (result >= 0) {
        switch (status) {
            // Only a disconnected WAN counts as unplugged. Limited, connecting, connected and
            // absent all pass, while indeterminate or any unknown value gives
            // S_E_WAN_CONNECTION_UNKNOWN.
            case kStatusDisconnected:
                result = S_E_WAN_CABLE_UNPLUGGED;
                break;
            case kStatusLimited:
            case kStatusConnecting:
            case kStatusConnected:
            case kStatusAbsent:
                result = 0;
                break;
            case kStatusIndeterminate:
            default:
                result = S_E_WAN_CONNECTION_UNKNOWN;
                break;
        }
    }
    // A cancel or back overrides the cable result.
    if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return stop;
    return result;
}

int32_t ConfigureWanWorker::WaitForWanReconfiguration() {
    // First the router's own reconfiguration wait, then a fixed 10-second pause that cancel or
    // back can cut short.
    const int32_t result = WaitUntilHalcyonFinishedConfiguringWAN(*setupThread_);
    if (result < 0) return result;
    if (const int32_t stop = InterruptibleWait(*setupThread_, kReconfigurationMs)) return stop;
    return result;
}

int32_t ConfigureWanWorker::EnsureWanCableConnectedAllowUserRetry() {
    SetupThread& thread = *setupThread_;
    int32_t result = CheckWanCableConnected();
    // Worked cases: a cable found plugged still waits for reconfiguration and is checked again in
    // round 0, then round 1 breaks. A cable that stays unplugged gets the page in rounds 0, 1 and
    // 2; after round 2 the last check is returned even if it still reports unplugged.
    for (int report = 0; report < kCableReports; ++report) {
        if (result == S_E_WAN_CABLE_UNPLUGGED) {
            SetupLog(LogInfo, "EnsureWanCableConnectedAllowUserRetry: Wan cable is unplugged. Notifying user...");
            if (const int32_t failed = ShowPage(thread, SetupPage::WanCableInstructions, true)) return failed;
            if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
            SetupLog(LogInfo, "EnsureWanCableConnectedAllowUserRetry: User claims to have fixed the problem. Retrying...");
        }
        // Round 0 never breaks here, which is why the reconfiguration wait below runs even for a
        // cable found plugged.
        if (result >= 0 && report > 0) break;
        // Even a plugged cable goes once through the router's reconfiguration and a second look.
        result = WaitForWanReconfiguration();
        if (result >= 0) result = CheckWanCableConnected();
    }
    if (result >= 0)
        SetupLog(LogInfo, "EnsureWanCableConnectedAllowUserRetry: succeeded!");
    else
        SetupLog(LogError, "EnsureWanCableConnectedAllowUserRetry: failed with %1", ErrorCodeName(result));
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
    return result;
}

int32_t ConfigureWanWorker::ConfigureWanConnection() {
    int32_t result = 0;
    // An internet connection that is already present skips type detection and configuration; the
    // metric is recorded with the same type value as the DHCP path.
    if (HasInternetConnection() == 0) {
        // The router reaches the internet already.
        SetupMetrics::Instance().SetWanType(1);
    } else {
        int32_t type = WanConnection::Detecting;
        result = PollForWanConnectionType(type);
        if (result >= 0) {
            // Other is handled as PPPoE. Any other type takes the DHCP path, including one that
            // stayed undetected for the whole window and was defaulted to DHCP.
            if (type == WanConnection::Other) {
                SetupMetrics::Instance().SetWanType(2);
                result = ConfigurePppDeviceAllowUserRetry();
            } else {
                SetupMetrics::Instance().SetWanType(1);
                result = CloneMacAddress();
                // CloneMacAddress returns 1 when there is no wired adapter; that is not below
                // zero, so the internet check still runs.
                if (result >= 0) result = CheckDhcpInternetConnectionAllowUserRetry();
            }
        }
    }
    if (result >= 0)
        SetupLog(LogInfo, "ConfigureWanConnection: succeeded");
    else
        SetupLog(LogError, "ConfigureWanConnection: Failed with %1", ErrorCodeName(result));
    return result;
}

int32_t ConfigureWanWorker::PollForWanConnectionType(int32_t& type) {
    Hotspot& hotspot = Hotspot::Instance();
    const Sxi::DateTime start = Sxi::DateTime::Now();
    int32_t result = 0;
    // The loop ends on a failed call, on a detected type, or when the 30-second window runs out
    // while the router still reports Detecting.
    while (MillisecondsSince(start) < kTypeWindowMs) {
        result = hotspot.GetWanConnectionType(type);
        if (result < 0) break;
        if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return stop;
        if (type == WanConnection::Detecting) {
            SetupLog(LogInfo, "PollForWanConnectionType: The hotspot does not detect a WAN connection. Retrying in %1 "
                              "seconds...", 5);
            if (const int32_t stop = InterruptibleWait(*setupThread_, kTypeRetryMs)) return stop;
            continue;
        }
        if (type == WanConnection::Dhcp) SetupLog(LogInfo, "PollForWanConnectionType: Detected DHCP.");
        if (type == WanConnection::Other) SetupLog(LogInfo, "PollForWanConnectionType: Detected PPP.");
        break;
    }
    // An undetected or unexpected type becomes DHCP; a failure of the router call is still
    // returned in result.
    if (type != WanConnection::Dhcp && type != WanConnection::Other) {
        SetupLog(LogInfo, "PollForWanConnectionType : Failed to detect the WAN connection type or unknown.  Assuming "
                          "DHCP..");
        type = WanConnection::Dhcp;
    }
    return result;
}

int32_t ConfigureWanWorker::CheckForWanIP() {
    Sxi::Networking::Ip4Address address;
    const int32_t result = Hotspot::Instance().GetWanIpAddress(address);
    if (result < 0) return result;
    // Returns 0 with an address, 1 with a null address, or the router call's failure.
    return address.IsNull() ? 1 : 0;
}

int32_t ConfigureWanWorker::ConfigurePppDeviceAllowUserRetry() {
    SetupThread& thread = *setupThread_;
    // An address already on the WAN means the line is up, so no credentials are asked for.
    if (CheckForWanIP() == 0) {
        SetupLog(LogInfo, "ConfigurePppDeviceAllowUserRetry: Started with Internet, so we're done.");
        return 0;
    }
    Hotspot& hotspot = Hotspot::Instance();
    Sxi::String username, password;
    // The first request carries empty strings. Later ones carry the last values tried, because
    // username and password are passed by reference and updated from each answer.
    int32_t result = GetUserPppCredentials(true, username, password);
    // Each round writes the credentials, waits 10 seconds, reconnects the computer to the router
    // and polls up to 90 seconds for an address. An address (0) ends the loop, no address (1) asks
    // the user again, and a failure below zero ends it.
    while (result >= 0) {
        result = hotspot.SetPppoeCredentials(username, password);
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
        if (result < 0) break;
        if (const int32_t stop = InterruptibleWait(thread, kReconfigurationMs)) return stop;
        // The router dials the line anew; the computer's Wi-Fi profile stays as it was saved.
        const int32_t reconnected = hotspot.ReconnectToHotspotAfterReboot(hotspot.GetSsid(), hotspot.GetPassphrase(), false);
        if (reconnected < 0) return reconnected;
        result = PollForWanIP();
        if (result == 0) break;
        if (result == 1) result = GetUserPppCredentials(false, username, password);
    }
    if (result < 0)
        SetupLog(LogError, "ConfigurePppDeviceAllowUserRetry: Failed with %1.", ErrorCodeName(result));
    else
        SetupLog(LogInfo, "ConfigurePppDeviceAllowUserRetry: Succeeded");
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
    return result;
}

int32_t ConfigureWanWorker::GetUserPppCredentials(bool firstRequest, Sxi::String& username, Sxi::String& password) {
    SetupThread& thread = *setupThread_;
    PppCredentialsRequest request;
    request.username = username;
    request.password = password;
    request.firstRequest = firstRequest;
    request.skip = false;
    // Both debug values must be set to replace the prefill; one alone is ignored.
    const Sxi::String simulatedUser = DebugString("SimulatePppUsername");
    const Sxi::String simulatedPassword = DebugString("SimulatePppPassword");
    if (!simulatedUser.IsEmpty() && !simulatedPassword.IsEmpty()) {
        request.username = simulatedUser;
        request.password = simulatedPassword;
    }

    // The page is shown without waiting; the credentials notification then carries the request
    // that the page controller fills before it completes the notification.
    if (const int32_t failed = ShowPage(thread, SetupPage::PppoeCredentials, false)) return failed;
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
    SetupLog(LogInfo, "GetUserPppCredentials: Asking user for ppp credentials");
    if (const int32_t failed = thread.NotifyForegroundThread(StepNotification::PppCredentials, &request)) return failed;
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
    // A skip returns S_E_CANNOT_CONFIGURE_WAN and leaves username and password unchanged.
    if (request.skip) {
        SetupLog(LogInfo, "GetUserPppCredentials: User has chosen to skip entering ppp credentials during setup.");
        return S_E_CANNOT_CONFIGURE_WAN;
    }
    username = request.username;
    password = request.password;
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
    return 0;
}

int32_t ConfigureWanWorker::PollForWanIP() {
    const Sxi::DateTime start = Sxi::DateTime::Now();
    // Starts at 1, so a window that ends before any check reports no address.
    int32_t result = 1;
    while (MillisecondsSince(start) < kAddressWindowMs) {
        result = CheckForWanIP();
        // Only 1 (no address yet) keeps polling; an address or a router failure ends the loop at
        // once.
        if (result != 1) break;
        SetupLog(LogInfo, "PollForWanIP: No Wan Ip found. Retrying in %1 seconds...", "5");
        if (const int32_t stop = InterruptibleWait(*setupThread_, kAddressRetryMs)) return stop;
    }
    if (result == 0)
        SetupLog(LogInfo, "PollForWanIP: Wan Ip found");
    else if (result == 1)
        SetupLog(LogInfo, "PollForWanIP: Wan Ip not found");
    else
        SetupLog(LogError, "PollForWanIP: Failed with %1", ErrorCodeName(result));
    if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return stop;
    return result;
}

int32_t ConfigureWanWorker::CheckDhcpInternetConnectionAllowUserRetry() {
    SetupThread& thread = *setupThread_;
    // One request serves every round: firstAttempt turns false after the first answer, so the
    // later pages show that the problem is still there.
    InternetTroubleshootingRequest request;
    int32_t result = HasInternetConnection();
    // Loops only while the check returns 1; 0 ends the loop as success, and any other value is
    // returned as it is.
    while (result == 1) {
        if (const int32_t failed = ShowPage(thread, SetupPage::WanConnectionInstructions, false)) return failed;
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
        SetupLog(LogInfo, "CheckDhcpInternetConnectionAllowUserRetry: giving user internet troubleshooting steps.");
        if (const int32_t failed = thread.NotifyForegroundThread(StepNotification::InternetTroubleshooting, &request))
            return failed;
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
        request.firstAttempt = false;
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
        // A skip ends the loop with S_E_CANNOT_CONFIGURE_WAN.
        if (request.skip) {
            SetupLog(LogInfo, "CheckDhcpInternetConnectionAllowUserRetry: User has chosen to skip wan configuration.");
            result = S_E_CANNOT_CONFIGURE_WAN;
            break;
        }
        // The recheck follows the user's Next directly, then a one-second pause comes before the
        // next round.
        result = HasInternetConnection();
        if (const int32_t stop = InterruptibleWait(thread, kInternetRetryPauseMs)) return stop;
    }
    if (result >= 0)
        SetupLog(LogInfo, "CheckDhcpInternetConnectionAllowUserRetry: Succeeded");
    else
        SetupLog(LogError, "CheckDhcpInternetConnectionAllowUserRetry: Failed with %1.", ErrorCodeName(result));
    return result;
}

int32_t ConfigureWanWorker::CloneMacAddress() {
    const auto adapters = Sxi::Networking::WiredIpAdapter::EnumerateWiredAdapters();
    // Only the first wired adapter is used. With none, or with a null MAC, nothing is cloned and 1
    // is returned.
    if (adapters.Count() == 0 || adapters[0].GetMacAddress().IsNull()) {
        SetupLog(LogInfo, "CloneMacAddress: - no wired adapters found, so no cloning performed.");
        return 1;
    }
    int32_t result = Hotspot::Instance().CloneMacAddress(adapters[0].GetMacAddress());
    // The clone is followed by the same reconfiguration wait that the cable check uses.
    if (result >= 0) result = WaitForWanReconfiguration();
    if (result < 0)
        SetupLog(LogError, "CloneMacAddress: Failed with %1", ErrorCodeName(result));
    else
        SetupLog(LogInfo, "CloneMacAddress: Succeeded");
    if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return stop;
    return result;
}
