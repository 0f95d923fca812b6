/*
 * Runs the router-password step on the setup thread. It shows progress, then settles the password,
 * prompting through the RouterPassword notification when needed. Only when that succeeds does it
 * read the radios, SSIDs and password state to set the two findings that RouterConfigured and
 * WirelessSecured report. Debug values can force a refused password and pre-fill the entry.
 */
#include "setup/steps/ValidateHotspotSettingsWorker.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupThread.h"
#include "setup/router/Hotspot.h"
#include "setup/steps/StepNotifications.h"

namespace {

constexpr int kMaxPasswordPrompts = 3;
constexpr int64_t kPauseMs = 1000;

bool DebugBool(const char* name) {
    ApplicationBase* app = ApplicationBase::Instance();
    return app && app->GetDebugBool(name);
}

Sxi::String ValidateHotspotSettingsWorkerDebugString(const char* name) {
    ApplicationBase* app = ApplicationBase::Instance();
    return app ? app->GetDebugString(name) : Sxi::String();
}

Sxi::String ValidateHotspotSettingsWorkerLocalized(const char* id) {
    ApplicationBase* app = ApplicationBase::Instance();
    return app ? app->GetLocalizedString(id) : Sxi::String();
}

}  // namespace

int32_t ValidateHotspotSettingsWorker::Execute() {
    setupThread_->ShowProgress(25, 50, 30, ValidateHotspotSettingsWorkerLocalized("IDS_PROGRESS_VALIDATING"));
    const int32_t result = DetermineHotspotRouterPasswordAllowUserRetry();
    if (result < 0) return result;
    return DetermineRouterState();
}

int32_t ValidateHotspotSettingsWorker::DetermineHotspotRouterPasswordAllowUserRetry() {
    SetupThread& thread = *setupThread_;
    Hotspot& hotspot = Hotspot::Instance();
    // An already accepted password skips every prompt, and the result is that of the one-second
    // InterruptibleWait.
    if (hotspot.IsAdminPasswordAccepted() && !DebugBool("SimulateWrongRouterPassword"))
        return InterruptibleWait(thread, kPauseMs);

    int32_t result = S_E_WRONG_ROUTER_PASSWORD;
    RouterPasswordRequest request;
    // The record lives across the loop, so each prompt shows the previous entry, and the last
    // entry is what DiscoverWithPassword receives.
    request.password = ValidateHotspotSettingsWorkerDebugString("SimulateRouterPassword");
    // The loop runs while the router refuses, at most three prompts. Any other failure ends it
    // too, e.g. a router error on the second try is returned after that try's pause.
    for (int prompt = 0; prompt < kMaxPasswordPrompts && result == S_E_WRONG_ROUTER_PASSWORD; ++prompt) {
        // A nonzero notification result, or then a cancel or back, ends the step before the entry
        // is tried.
        if (const int32_t failed = thread.NotifyForegroundThread(StepNotification::RouterPassword, &request))
            return failed;
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
        result = TryRouterPassword(request.password);
        if (const int32_t stop = InterruptibleWait(thread, kPauseMs)) return stop;
    }
    if (result < 0) {
        SetupLog(LogError, "DetermineHotspotRouterPasswordAllowUserRetry: Failed with %1", ErrorCodeName(result));
        return result;
    }
    SetupLog(LogInfo, "DetermineHotspotRouterPasswordAllowUserRetry: succeeded!");
    return hotspot.DiscoverWithPassword(request.password);
}

int32_t ValidateHotspotSettingsWorker::TryRouterPassword(const Sxi::String& password) {
    if (DebugBool("SimulateWrongRouterPassword")) return S_E_WRONG_ROUTER_PASSWORD;
    Hotspot& hotspot = Hotspot::Instance();
    if (hotspot.IsAdminPasswordAccepted()) return 0;
    bool accepted = false;
    // On a failed check the router object's LastResult is returned rather than the call's own
    // value.
    if (hotspot.CheckRouterPassword(password, accepted) < 0) return hotspot.LastResult();
    return accepted ? 0 : S_E_WRONG_ROUTER_PASSWORD;
}

int32_t ValidateHotspotSettingsWorker::DetermineRouterState() {
    Hotspot& hotspot = Hotspot::Instance();
    bool secured = false;
    if (hotspot.IsAnyRadioSecured(secured) < 0) return hotspot.LastResult();
    bool factorySsids = false;
    if (hotspot.AreSsidsFactoryDefault(factorySsids) < 0) return hotspot.LastResult();
    const bool defaultPassword = hotspot.HasDefaultAdminPassword();
    // Only a router with its factory names, its factory password and open radios is fresh.
    routerConfigured_ = !(factorySsids && defaultPassword && !secured);
    wirelessSecured_ = secured;
    return 0;
}
