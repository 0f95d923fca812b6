// The check point and the interruptible wait of the setup thread, the notifications the thread
// sends itself (progress) and its per-run values.
#include "setup/engine/SetupThread.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/UnpackedUpdate.h"

namespace {

// Sets how finely InterruptibleWait is cut, so cancel or back is noticed at most about 200 ms
// late. A 450 ms wait sleeps three times (450, 250 and 50 remaining) and lasts 600 ms, because the
// last sleep is not shortened.
constexpr int32_t kSleepStepMs = 200;

// Debug values that hold what one run learnt or chose; a new pass starts without them.
const char* const kRunDebugValues[] = {
    "StressTestCount",         "SelectedSsid",      "ExistingSsid",   "ExistingWirelessPassword",
    "ExistingRouterPassword",  "NewPppUsername",    "NewPppPassword", "NewSsid",
    "NewWirelessPassword",     "NewRouterPassword", "NewGuestSsid",   "NewGuestPassword",
    "AutomaticFirmwareUpdate",
};

}  // namespace

int32_t CheckCancelOrBack(ThreadInterface& thread) {
    // Suppression overrides both flags: a pending cancel or back is neither reported nor cleared
    // here, and it shows at the first check after suppression ends.
    if (thread.IsCancelSuppressed()) return 0;
    // Cancel is tested before back, so when both are pending the run ends instead of restarting.
    if (thread.IsCancelled()) {
        SetupLog(LogInfo, "User cancelled. Exiting setup thread...");
        return S_E_OPERATION_CANCELLED_BY_USER;
    }
    if (thread.IsBackRequested()) {
        SetupLog(LogInfo, "User clicked Back. Restarting setup...");
        return S_E_USER_CLICKED_BACK;
    }
    return 0;
}

int32_t InterruptibleWait(ThreadInterface& thread, int64_t milliseconds) {
    // A zero or negative duration sleeps not at all and returns 0. Sleep's own result, including 1
    // for a quit message, is ignored: only the check point ends the wait early.
    for (int64_t remaining = milliseconds; remaining > 0; remaining -= kSleepStepMs) {
        thread.Sleep(kSleepStepMs);
        if (const int32_t result = CheckCancelOrBack(thread)) return result;
    }
    return 0;
}

// Starting from ResetRunValues also deletes the application's debug values left over from an
// earlier run.
SetupThread::SetupThread() { ResetRunValues(); }

SetupThread::~SetupThread() = default;

int32_t SetupThread::ShowProgress(int32_t startPercent, int32_t endPercent, int32_t seconds, const Sxi::String& title) {
    // The record holds 16-bit fields, and the casts keep only the low 16 bits of each value.
    ProgressRequest request;
    request.startPercent = static_cast<uint16_t>(startPercent);
    request.endPercent = static_cast<uint16_t>(endPercent);
    request.seconds = static_cast<uint16_t>(seconds);
    request.title = title;
    // The request lives on this stack, which is enough because NotifyForegroundThread blocks until
    // the UI thread completes the notification.
    return NotifyForegroundThread(SetupNotification::ShowProgress, &request);
}

int32_t SetupThread::StopProgress() { return NotifyForegroundThread(SetupNotification::StopProgress, nullptr); }

void SetupThread::ResetRunValues() {
    updatePath_ = Sxi::String();
    // The held files are let go explicitly, not just by dropping this reference, because a
    // SetupResult may still hold another copy of the shared pointer.
    if (heldUpdate_) heldUpdate_->Release();
    heldUpdate_.reset();
    routerConfigured_ = false;
    wirelessSecured_ = false;
    internetConfirmed_ = false;
    if (ApplicationBase* app = ApplicationBase::Instance()) {
        for (const char* name : kRunDebugValues) app->DeleteDebugValue(name);
    }
}
