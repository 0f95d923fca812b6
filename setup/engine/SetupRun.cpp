// The setup run: DoSetup with its passes, the seven step runners, the timing record and the waits
// for the router to finish its own WAN configuration.
#include <atomic>
#include <memory>

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupMetrics.h"
#include "setup/engine/SetupRouter.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/engine/SetupWorker.h"
#include "setup/engine/UnpackedUpdate.h"
#include "setup/engine/UpdateProgram.h"
#include "sxi/core/DateTime.h"

namespace {

// The start of the run in whole seconds (one run per process at a time).
std::atomic<int64_t> g_setupStartSeconds{0};

// The division truncates, so the run's time is measured in whole seconds: a start at 1999 ms and
// an end at 3001 ms give 1 and 3, so 2 seconds are recorded.
int64_t NowSeconds() { return Sxi::DateTime::NowMilliseconds() / 1000; }

}  // namespace

// --- The run ---------------------------------------------------------------------------------------

int32_t DoSetup(SetupThread* thread) {
    // The application may be null; every use below checks it first.
    ApplicationBase* app = ApplicationBase::Instance();
    SetupRouter& router = SetupRouter::Instance();
    SetupMetrics& metrics = SetupMetrics::Instance();
    const bool stressTest = app && app->IsStressTest();
    // Counts the stress runs begun so far: the first pass stores 0 as StressTestCount, then logs
    // and announces run #1.
    int32_t stressRun = 0;
    SetupResult setupResult;
    // A cancel or back seen between passes (after a stress run's start, during the pause after a
    // Back) becomes the next pass's result, so that the run still ends with notification 16 and the
    // wizard does not stay on the cancelling page.
    int32_t carried = 0;

    for (;;) {
        // A nonzero carried value skips the stress announcement and the steps, and goes straight
        // to the result handling below.
        int32_t result = carried;
        carried = 0;
        if (result == 0 && stressTest) {
            app->SetDebugInt("StressTestCount", stressRun);
            int32_t number = ++stressRun;
            SetupLog(LogInfo, "DoSetup: Stress test #%1 starting...", number);
            // A failed notification ends DoSetup with its code at once, without RunEnded; the same
            // holds for each notification below.
            if (const int32_t failed = thread->NotifyForegroundThread(SetupNotification::StressRun, &number))
                return failed;
            result = CheckCancelOrBack(*thread);
        }
        if (result == 0) {
            // Only RunSteps is timed, and the time is recorded for every outcome, including back,
            // cancel and failure.
            RecordSetupTime(true);
            result = thread->RunSteps();
            RecordSetupTime(false);
            // Runs after every pass that ran the steps, whatever their result.
            router.DeleteFactoryProfile();
        }

        if (result == S_E_USER_CLICKED_BACK) {
            // Back: undo this pass's changes and start again from the prepare step after a second.
            thread->ClearBack();
            router.UndoChangesAndReconnect();
            thread->ResetRunValues();
            carried = InterruptibleWait(*thread, 1000);
            continue;
        }

        // The update path and the held update reach the foreground only through setupResult at
        // RunEnded; the router's changes are not undone.
        if (result == S_E_UPDATE_DOWNLOADED) {
            setupResult.updatePath = thread->GetUpdatePath();
            setupResult.heldUpdate = thread->GetHeldUpdate();
        } else if (result == S_E_OPERATION_CANCELLED_BY_USER) {
            // A cancel undoes the changes without reconnecting and shows no error page.
            router.UndoChanges();
        } else if (result >= 0) {
            // Every value that is not negative is success (a step may answer 1 for "nothing to do").
            SetupLog(LogInfo, "Setup completed successfully.");
            // The complete event is sent only when the stored "swi" text is "true"; the null store
            // answers false, so nothing is sent then.
            if (metrics.GetBool(MetricKey::InternetWorked)) {
                // Without an application the UI language is recorded as 0.
                const int32_t lcid = app ? static_cast<int32_t>(app->GetLocale().Lcid()) : 0;
                metrics.SetString(MetricKey::UiLanguage, Sxi::String::Number(lcid));
                metrics.SetString(MetricKey::ModelNumber, router.GetModelNumber());
                metrics.SendEvent(MetricEvent::Complete);
            }
        } else {
            // In a stress test the router keeps this pass's changes for the next run.
            if (!stressTest) router.UndoChanges();
            SetupLog(LogInfo, "Setup returned %1.", ErrorCodeName(result));
            metrics.RecordError(ErrorCodeName(result));
            // The error page stays until the user closes it.
            ShowPageRequest errorPage;
            errorPage.page = SetupPage::Error;
            errorPage.wait = true;
            errorPage.errorCode = result;
            // After the error page is closed, a cancel or back ends DoSetup without RunEnded.
            if (const int32_t failed = thread->NotifyForegroundThread(SetupNotification::ShowPage, &errorPage))
                return failed;
            if (const int32_t stop = CheckCancelOrBack(*thread)) return stop;
        }

        // Every outcome but back reaches this point, so the loop ends after this notification.
        setupResult.result = result;
        if (const int32_t failed = thread->NotifyForegroundThread(SetupNotification::RunEnded, &setupResult))
            return failed;
        // The pass's result reaches the foreground only in setupResult. DoSetup itself answers 0
        // unless a cancel or back is pending.
        return CheckCancelOrBack(*thread);
    }
}

int32_t SetupThread::RunSteps() {
    // Registered on every pass, so the router's waits use this thread's sleep and flags.
    SetupRouter::Instance().SetSetupThread(this);
    // The order of this array is the order in which the steps run.
    int32_t (SetupThread::*const runners[])() = {
        &SetupThread::RunPrepareSetup,     &SetupThread::RunWiringInstructions,
        &SetupThread::RunConnectToHotspot, &SetupThread::RunValidateHotspotSettings,
        &SetupThread::RunConfigureWan,     &SetupThread::RunConfigureLan,
        &SetupThread::RunFinalizeSetup,
    };
    int32_t result = 0;
    // Stops at the first negative result or at a pending cancel or back. Otherwise it answers the
    // last runner's result, so a FinalizeSetup that answers 1 makes the pass answer 1.
    for (auto runner : runners) {
        result = (this->*runner)();
        if (result < 0) return result;
        if (const int32_t stop = CheckCancelOrBack(*this)) return stop;
    }
    return result;
}

int32_t SetupThread::AnnounceStep(SetupStep step) {
    Sxi::String key(SetupSteps::ControllerKey(step));
    // The step's controller key is sent as the CurrentStep notification. A failed notification
    // answers its code; otherwise a pending cancel or back answers.
    if (const int32_t failed = NotifyForegroundThread(SetupNotification::CurrentStep, &key)) return failed;
    return CheckCancelOrBack(*this);
}

int32_t SetupThread::RunPrepareSetup() {
    if (const int32_t stop = AnnounceStep(SetupStep::Prepare)) return stop;
    std::unique_ptr<SetupWorker> worker = SetupSteps::CreateWorker(SetupStep::Prepare, this);
    const int32_t result = worker->Execute();
    // The cancel check comes before the result, so a cancel or back during Execute wins over the
    // step's failure.
    if (const int32_t stop = CheckCancelOrBack(*this)) return stop;
    if (result < 0) return result;
    const std::shared_ptr<const UnpackedUpdate> update = worker->Update();
    // No update: the run goes on with the wiring step.
    if (!update) return 0;
    // Checked again now, and held from here until the new program has started: an update whose
    // files changed since they were unpacked is not started, and the run goes on with this program.
    heldUpdate_ = HeldUpdate::Hold(*update, PlatformUpdateProgram().requiredFiles);
    if (!heldUpdate_) return 0;
    updatePath_ = update->Folder();
    // updatePath_ is set only when the update is held, and the held update travels with it to
    // DoSetup.
    return S_E_UPDATE_DOWNLOADED;
}

int32_t SetupThread::RunWiringInstructions() { return RunPlainStep(SetupStep::WiringInstructions); }

int32_t SetupThread::RunConnectToHotspot() { return RunPlainStep(SetupStep::ConnectToHotspot); }

int32_t SetupThread::RunValidateHotspotSettings() {
    if (const int32_t stop = AnnounceStep(SetupStep::ValidateHotspotSettings)) return stop;
    std::unique_ptr<SetupWorker> worker = SetupSteps::CreateWorker(SetupStep::ValidateHotspotSettings, this);
    const int32_t result = worker->Execute();
    if (const int32_t stop = CheckCancelOrBack(*this)) return stop;
    if (result < 0) return result;
    // These answers decide whether RunConfigureLan runs its step and whether the Wi-Fi counts as
    // secured.
    routerConfigured_ = worker->RouterConfigured();
    wirelessSecured_ = worker->WirelessSecured();
    return 0;
}

int32_t SetupThread::RunConfigureWan() {
    const int32_t result = RunPlainStep(SetupStep::ConfigureWan);
    // This code turns into 0, so RunSteps goes on to the LAN step.
    if (result == S_E_CANNOT_CONFIGURE_WAN) {
        SetupLog(LogInfo, "ConfigureWan: The WAN connection could not be configured, but setup will continue.");
        return 0;
    }
    return result;
}

int32_t SetupThread::RunConfigureLan() {
    // A router that was already configured keeps its LAN and Wi-Fi settings.
    if (routerConfigured_) return 0;
    const int32_t result = RunPlainStep(SetupStep::ConfigureLan);
    // Every non-negative answer, 1 included, marks the Wi-Fi as secured.
    if (result >= 0) wirelessSecured_ = true;
    return result;
}

int32_t SetupThread::RunFinalizeSetup() { return RunPlainStep(SetupStep::FinalizeSetup); }

int32_t SetupThread::RunPlainStep(SetupStep step) {
    if (const int32_t stop = AnnounceStep(step)) return stop;
    std::unique_ptr<SetupWorker> worker = SetupSteps::CreateWorker(step, this);
    // No cancel check follows here; RunSteps checks after each runner.
    return worker->Execute();
}

// --- Timing ----------------------------------------------------------------------------------------

void RecordSetupTime(bool start) {
    if (start) {
        // The start is kept until the matching call with false. For example, a start at 100 s and
        // an end at 145 s write 45 to "st" and log it.
        g_setupStartSeconds.store(NowSeconds());
        return;
    }
    const int32_t elapsed = static_cast<int32_t>(NowSeconds() - g_setupStartSeconds.load());
    SetupMetrics::Instance().SetNumber(MetricKey::SetupTime, elapsed);
    SetupLog(LogInfo, "RecordSetupTime: Setup took %1 seconds", elapsed);
}

// --- The router's own WAN configuration ------------------------------------------------------------

int32_t EnsureHotspotFinishedConfiguringWAN(ThreadInterface& thread) {
    SetupRouter& router = SetupRouter::Instance();
    SetupLog(LogInfo, "EnsureHotspotFinishedConfiguringWAN: allowing for automatic subnet change");
    // The serial number cached before the waits is the one each rediscovered router must match.
    const Sxi::String serialNumber = router.GetSerialNumber();
    const Sxi::DateTime start = Sxi::DateTime::Now();
    int32_t result = 0;
    // Polls for up to 10000 ms, checked at the head of each round. With a 3000 ms pause per round,
    // rounds start at about 0, 3, 6 and 9 s, so at most four run when the calls are quick.
    while (Sxi::DateTime::MillisecondsBetween(start, Sxi::DateTime::Now()) < 10000) {
        bool detecting = false;
        int32_t wanStatus = 0;
        int32_t wanType = -1;
        result = router.GetWanStatus(detecting, wanStatus, wanType);
        if (result < 0) break;
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
        result = router.DiscoverDevice();
        // A failed discovery goes straight to the next round, without the 3 s pause.
        if (result < 0) continue;
        const Sxi::String found = router.GetSerialNumber();
        // An empty serial ends the wait with the discovery's non-negative result.
        if (found.IsEmpty()) break;
        if (found != serialNumber) {
            result = S_E_WRONG_SERIAL_NUMBER;
            break;
        }
        // Done when the WAN is connected, or when it is still connecting on PPPoE.
        if (wanStatus == kWanStatusConnected) break;
        if (wanStatus == kWanStatusConnecting && wanType == kWanTypePppoe) break;
        if (const int32_t stop = InterruptibleWait(thread, 3000)) return stop;
    }
    // This is also reached when time runs out, with the last discovery's result. The metrics come
    // from the router's freshly cached facts, and the serial number is written both as "netid" and
    // as "sn".
    if (result >= 0) {
        SetupMetrics& metrics = SetupMetrics::Instance();
        metrics.SetString(MetricKey::NetworkId, router.GetSerialNumber());
        metrics.SetString(MetricKey::SerialNumber, router.GetSerialNumber());
        metrics.SetString(MetricKey::FirmwareVersion, router.GetFirmwareVersion());
    }
    return result;
}

int32_t WaitUntilHalcyonFinishedConfiguringWAN(ThreadInterface& thread) {
    SetupRouter& router = SetupRouter::Instance();
    // Without cached facts or an accepted administrator password, nothing is waited for and the
    // answer is 0.
    if (!router.HasDeviceInfo() || !router.IsAdminPasswordAccepted()) return 0;
    const int32_t result = EnsureHotspotFinishedConfiguringWAN(thread);
    // Success and an unauthorized answer are passed through unchanged.
    if (result == S_E_ORLARESULT_UNAUTHORIZED || result >= 0) return result;
    SetupLog(LogError, "WaitUntilHalcyonFinishedConfiguringWAN: Failed with %1. Hotspot IP Address may have changed.",
             ErrorCodeName(result));
    // After a failure, waits 10 s (a cancel or back ends the wait) and then rejoins the cached
    // Wi-Fi name and key without saving a profile. The answer is the reconnect's result.
    if (const int32_t stop = InterruptibleWait(thread, 10000)) return stop;
    return router.ReconnectToHotspotAfterReboot(router.GetSsid(), router.GetPassphrase(), false);
}
