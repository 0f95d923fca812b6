// The router's firmware: the update policy, starting a check or an update, and waiting for the
// update's state to change.
#include "setup/engine/SetupLog.h"
#include "setup/router/DebugSwitches.h"
#include "setup/router/Hotspot.h"
#include "setup/router/ProtocolText.h"
#include "sxi/core/DateTime.h"

namespace firmware = QUILL::Velmor_orla_firmwareupdate;

namespace {

// The pause between two status requests of the poll below.
constexpr int64_t kFirmwarePollMs = 500;

// The state bit of a status reply.
int32_t StateOf(const firmware::GetFirmwareUpdateStatusOutputStruct& status) {
    // A pending operation decides the state before an available update or a past failure. An
    // operation of an unlisted kind maps to None (0), which no reach mask can match and which
    // every nonzero leave mask counts as left.
    if (status.HasPendingOperation()) {
        switch (status.GetPendingOperation().GetOperation()) {
        case firmware::FirmwareOperation::kChecking: return FirmwareState::Checking;
        case firmware::FirmwareOperation::kDownloading: return FirmwareState::Downloading;
        case firmware::FirmwareOperation::kInstalling: return FirmwareState::Installing;
        case firmware::FirmwareOperation::kRebooting: return FirmwareState::Rebooting;
        default: return FirmwareState::None;
        }
    }
    // An available update outranks the last failure, so a failed download with an update still
    // offered reads as UpdateReady.
    if (status.HasAvailableUpdate()) return FirmwareState::UpdateReady;
    switch (status.GetLastOperationFailure()) {
    case firmware::FirmwareOperationFailure::kCheckFailed: return FirmwareState::CheckFailed;
    case firmware::FirmwareOperationFailure::kDownloadFailed: return FirmwareState::DownloadFailed;
    case firmware::FirmwareOperationFailure::kInstallFailed: return FirmwareState::InstallFailed;
    default: return FirmwareState::Idle;
    }
}

}  // namespace

Sxi::String Hotspot::FirmwareUpdateStateName(int32_t state) {
    switch (state) {
    case FirmwareState::None: return "None";
    case FirmwareState::Idle: return "Idle";
    case FirmwareState::UpdateReady: return "UpdateReady";
    case FirmwareState::Checking: return "Checking";
    case FirmwareState::Downloading: return "Downloading";
    case FirmwareState::Installing: return "Installing";
    case FirmwareState::Rebooting: return "Rebooting";
    // The three failure states fall here, so the logs show them with an empty name.
    default: return Sxi::String();  // the failure states have no name
    }
}

// The outputs are set only when the request succeeds; otherwise the caller's values stay and the
// negative LastResult is returned. automaticInstall is true only for the check-and-install policy.
int32_t Hotspot::GetFirmwareAutoUpdate(bool& automaticInstall, int32_t& startMinute, int32_t& durationMinutes) {
    firmware::GetFirmwareUpdateSettingsOutputStruct settings;
    if (GetFirmwareUpdateSettings(settings)) {
        startMinute = settings.GetAutoUpdateWindow().GetStartMinute();
        durationMinutes = settings.GetAutoUpdateWindow().GetDurationMinutes();
        automaticInstall = settings.GetUpdatePolicy() == firmware::FirmwareUpdatePolicy::kAutomaticallyCheckAndInstall;
    }
    return lastResult_;
}

int32_t Hotspot::SetFirmwareAutoUpdate(bool automaticInstall, int32_t startMinute, int32_t durationMinutes) {
    firmware::SetFirmwareUpdateSettingsStruct input;
    // The window is sent with either policy, also with the manual one.
    input.SetUpdatePolicy(automaticInstall ? firmware::FirmwareUpdatePolicy::kAutomaticallyCheckAndInstall
                                           : firmware::FirmwareUpdatePolicy::kManual);
    firmware::FirmwareAutoUpdateWindowStruct window;
    window.SetStartMinute(startMinute);
    window.SetDurationMinutes(durationMinutes);
    input.SetAutoUpdateWindow(window);
    // On success AfterChange marks the router modified and runs the reconnection that the reply's
    // side effects ask for.
    return AfterChange(SetFirmwareUpdateSettings(input));
}

int32_t Hotspot::UpdateFirmware(bool onlyCheck) {
    firmware::UpdateFirmwareNowStruct input;
    input.SetOnlyCheck(onlyCheck);
    // A non-empty debug switch points the check or update at another server, sent as UTF-8;
    // without it the server field stays unset.
    const Sxi::String server = DebugSwitches::Text("FirmwareUpdateUrlOverride");
    if (!server.IsEmpty()) input.SetUpdateServerURL(ProtocolText::Utf8(server).c_str());
    // The bool is not used: the outcome is the lastResult_ that the request leaves behind.
    UpdateFirmwareNow(input);
    return lastResult_;
}

int32_t Hotspot::PollForFirmwareUpdateStateChange(int32_t reach, int32_t leave, int64_t timeoutMilliseconds,
                                                  int32_t& state) {
    const Sxi::DateTime start = Sxi::DateTime::Now();
    // A timeout of zero or less sends no request and ends in kHotspotFail.
    while (Sxi::DateTime::MillisecondsBetween(start, Sxi::DateTime::Now()) < timeoutMilliseconds) {
        firmware::GetFirmwareUpdateStatusOutputStruct status;
        // A failed status request ends the poll with its code, and state keeps the value it had
        // before this round.
        if (!GetFirmwareUpdateStatus(status)) return lastResult_;
        state = StateOf(status);
        // Example: with reach 3 (Idle|UpdateReady), Checking (4) polls on and UpdateReady (2)
        // returns 0. With leave 12 (Checking|Downloading), Installing (16) gives 12 & 16 == 0, so
        // it counts as left.
        if ((reach != 0 && (reach & state) != 0) || (leave != 0 && (leave & state) == 0)) {
            SetupLog(LogInfo, "PollForFirmwareUpdateStateChange: state reached/left (%1)",
                     FirmwareUpdateStateName(state));
            return 0;
        }
        Sxi::String progress = Sxi::String::Format("state (%1)", FirmwareUpdateStateName(state));
        if (status.HasPendingOperation()) {
            progress =
                progress + Sxi::String::Format(" progress %1%%",
                                               Sxi::String::Number(status.GetPendingOperation().GetProgressPercent()));
        }
        SetupLog(LogInfo, "PollForFirmwareUpdateStateChange: %1", progress);
        // A cancel, a back or a missing setup thread ends the poll with Wait's code.
        const int32_t stop = Wait(kFirmwarePollMs);
        if (stop != 0) return stop;
    }
    SetupLog(LogInfo, "PollForFirmwareUpdateStateChange: state not reached/left");
    return kHotspotFail;
}
