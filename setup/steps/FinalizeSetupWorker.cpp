/*
 * Finishes the run on the worker thread. It waits for the internet, checks the router for new
 * firmware and installs it, then saves the settings to a desktop text file and creates shortcuts.
 * Finally it shows the success and account pages by notifying the foreground controller. Execute
 * calls the other methods in order and, after most calls, returns at once on a nonzero
 * cancel-or-back code or a negative result. The user's choices come back in the request structures
 * passed with the notifications and are then written to the router. Failures of the shortcuts, the
 * desktop file and the firmware download are logged, and the step goes on.
 */
#include "setup/steps/FinalizeSetupWorker.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupMetrics.h"
#include "setup/engine/SetupPlatform.h"
#include "setup/engine/SetupThread.h"
#include "setup/engine/ShellLink.h"
#include "setup/router/Hotspot.h"
#include "setup/steps/StepNotifications.h"
#include "sxi/core/DateTime.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/Shell.h"

// Used as the target of both shortcuts, as the last line of the desktop file, and as the browser
// page whenever the account page is skipped.
const char kCloudHomeAddress[] = "https://skyport.corvane.com/";
// Opened without any parameter: the administrator password never travels in an address.
const char kCloudCreateAccountAddress[] = "https://skyport.corvane.com/ui/create-account.html";

namespace {

// Bounds WaitForInternetConnection's loop. With its 5-second pauses, this allows roughly 24 checks
// before the last result is returned.
constexpr int64_t kInternetWaitMs = 120000;
// Bounds the retries of the firmware check; at least one try is always made.
constexpr int64_t kFirmwarePollMs = 120000;
constexpr char kSettingsFileName[] = "Corvane Skyport.txt";
constexpr char kShortcutName[] = "Corvane Skyport.lnk";
constexpr char kIconName[] = "vudo.ico";

// Yields an empty text when there is no application instance, so titles and progress texts go
// blank instead of failing.
Sxi::String FinalizeSetupWorkerLocalized(const char* id) {
    ApplicationBase* app = ApplicationBase::Instance();
    return app ? app->GetLocalizedString(id) : Sxi::String();
}

int64_t ElapsedSince(int64_t startMs) { return Sxi::DateTime::NowMilliseconds() - startMs; }

// Lifts the cancel suppression on every path out of the steps it guards.
class FinalizeSetupWorkerCancelSuppression {
public:
    // Copying is deleted so that exactly one object lifts the suppression, in its destructor.
    explicit FinalizeSetupWorkerCancelSuppression(SetupThread& thread) : thread_(thread) { thread_.SuppressCancel(true); }
    ~FinalizeSetupWorkerCancelSuppression() { thread_.SuppressCancel(false); }
    FinalizeSetupWorkerCancelSuppression(const FinalizeSetupWorkerCancelSuppression&) = delete;
    FinalizeSetupWorkerCancelSuppression& operator=(const FinalizeSetupWorkerCancelSuppression&) = delete;

private:
    SetupThread& thread_;
};

// Pads with spaces up to width; a label that is already longer comes back unchanged. For example,
// Padded("SSID", 9) gives SSID followed by five spaces.
Sxi::String Padded(const Sxi::String& label, int32_t width) {
    Sxi::String text = label;
    while (text.Length() < width) text += u' ';
    return text;
}

}  // namespace

Sxi::String DesktopSettingsText(const Sxi::String& title, const Sxi::String& ssidLabel,
                                const Sxi::String& wirelessPasswordLabel, const Sxi::String& routerPasswordLabel,
                                const Sxi::String& ssid, const Sxi::String& wirelessPassword,
                                const Sxi::String& routerPassword) {
    int32_t longest = ssidLabel.Length();
    if (wirelessPasswordLabel.Length() > longest) longest = wirelessPasswordLabel.Length();
    if (routerPasswordLabel.Length() > longest) longest = routerPasswordLabel.Length();
    // Values start five columns past the longest label. With labels of 4, 17 and 15 characters,
    // width is 22, so each value begins in column 23.
    const int32_t width = longest + 5;
    Sxi::String rule;
    // The rule above and below the title has one '=' for each character of the title.
    for (int32_t i = 0; i < title.Length(); ++i) rule += u'=';
    // Lines end in CR LF, and the file closes with the home address after a blank line.
    const Sxi::String crlf("\r\n");
    return rule + crlf + title + crlf + rule + crlf + crlf + Padded(ssidLabel, width) + ssid + crlf +
           Padded(wirelessPasswordLabel, width) + wirelessPassword + crlf + Padded(routerPasswordLabel, width) +
           routerPassword + crlf + crlf + Sxi::String(kCloudHomeAddress);
}

int32_t FinalizeSetupWorker::Execute() {
    SetupThread& thread = *setupThread_;
    Hotspot& hotspot = Hotspot::Instance();
    const Sxi::String finishing = FinalizeSetupWorkerLocalized("IDS_PROGRESS_FINISHING");
    thread.ShowProgress(85, 95, thread.IsInternetConfirmed() ? 60 : 5, finishing);

    // keepTrying follows whether the internet was already confirmed. Only a result of 0 counts as
    // a working connection, and a negative result ends the step.
    int32_t result = WaitForInternetConnection(thread.IsInternetConfirmed());
    if (result < 0) return result;
    bool cloud = result == 0;

    // The owned state is asked only when there is internet; an owned network later skips the
    // account page.
    bool owned = false;
    if (cloud) {
        result = hotspot.HasOwnedNetworkId(owned);
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
        if (result < 0) return result;
    }

    bool available = false;
    // A failing check counts as no update, and the run goes on without one.
    if (cloud && PollForFirmwareUpdateAvailable(available) >= 0 && available) {
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
        int32_t shown = 0, update = 0;
        {
            // Once the router installs new firmware the run must see it through.
            FinalizeSetupWorkerCancelSuppression suppression(thread);
            thread.ShowProgress(95, 100, 1, finishing);
            InterruptibleWait(thread, 3000);
            ShowPageRequest page{SetupPage::FirmwareUpdate, false, 0};
            shown = thread.NotifyForegroundThread(SetupNotification::ShowPage, &page);
            if (shown == 0) {
                (void)CheckCancelOrBack(thread);  // inert while suppressed
                update = PerformFirmwareUpdate();
                if (update >= 0) {
                    // The internet is checked again after the router restarts. If it no longer
                    // answers, the account page is skipped and the metric records no internet.
                    cloud = WaitForInternetConnection(true) == 0;
                    if (cloud) {
                        SetupLog(LogInfo, "Waiting for %1 seconds before talking to the cloud...", 10);
                        InterruptibleWait(thread, 10000);
                    }
                }
            }
        }
        // These results are checked only once the block closes, so the suppression is lifted
        // before either of them ends the step.
        if (shown != 0) return shown;
        if (update < 0) return update;
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
    }

    SetupMetrics::Instance().SetBool(MetricKey::InternetWorked, cloud);

    // From here on, the page controller blocks closing and going back.
    if (const int32_t failed = thread.NotifyForegroundThread(StepNotification::FinalizeStarted, nullptr)) return failed;
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;

    // A missing shortcut costs the user only a convenience: it is logged and the step goes on.
    if (const int32_t shortcut = CreateShortcut(); shortcut != 0)
        SetupLog(LogError, "CreateShortcut: Failed with %1, going on without it", ErrorCodeName(shortcut));
    // Its outcome is only reported on the success page.
    const bool desktopSettingsSaved = CreateDesktopSettings() == 0;

    thread.ShowProgress(95, 100, 1, finishing);
    if (const int32_t stop = InterruptibleWait(thread, 3000)) return stop;

    SuccessPageRequest success;
    success.firstShow = true;
    success.internetConnected = cloud;
    success.routerAlreadyConfigured = thread.IsRouterConfigured();
    success.wirelessSecured = thread.IsWirelessSecured();
    success.desktopSettingsSaved = desktopSettingsSaved;
    success.ssid = hotspot.GetSsid();
    success.wirelessPassword = hotspot.GetPassphrase();
    success.routerPassword = hotspot.GetAdminPassword();
    // This is the first show, the summary. When it returns, automaticFirmwareUpdate holds the
    // user's choice for routers set up in this run.
    if (const int32_t failed = thread.NotifyForegroundThread(StepNotification::SuccessPage, &success)) return failed;
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;

    bool skipAccount = !cloud || owned;
    if (hotspot.HasUiSettingsService()) {
        CreateAccountRequest account;
        if (const int32_t failed = thread.NotifyForegroundThread(StepNotification::CreateAccount, &account))
            return failed;
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
        bool enabled = true;
        result = hotspot.IsRemoteSettingEnabled(enabled);
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
        if (result < 0) return result;
        // The setting must end up enabled exactly when the user did not decline, so it is written
        // only when it differs. For example, enabled true with declined true leads to a write of
        // false, then a fresh read after 2 seconds.
        if (enabled == account.declined) {
            result = hotspot.SetRemoteSettingEnabled(!account.declined);
            if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
            if (result < 0) return result;
            SetupLog(LogInfo, "Waiting for %1 seconds before checking the http server status...", 2);
            if (const int32_t stop = InterruptibleWait(thread, 2000)) return stop;
            hotspot.IsRemoteSettingEnabled(enabled);
        }
        // A decline always means no account page, whatever remote management was before.
        if (account.declined) skipAccount = true;
    }

    // The account page opens only when there is internet, the network is not yet owned and the
    // user did not decline.
    if (ApplicationBase* app = ApplicationBase::Instance())
        app->LaunchWebBrowser(skipAccount ? kCloudHomeAddress : kCloudCreateAccountAddress);

    // Only routers set up in this run take the user's choice. Start and duration are written back
    // as they were read, and nothing is written when the flag already matches.
    if (!thread.IsRouterConfigured()) {
        bool automatic = false;
        int32_t startMinute = 0, durationMinutes = 0;
        result = hotspot.GetFirmwareAutoUpdate(automatic, startMinute, durationMinutes);
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
        if (result < 0) return result;
        if (automatic != success.automaticFirmwareUpdate) {
            result = hotspot.SetFirmwareAutoUpdate(success.automaticFirmwareUpdate, startMinute, durationMinutes);
            if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
            if (result < 0) return result;
        }
    }

    // This is the second show, the closing page, whose Close button lets the wizard end.
    success.firstShow = false;
    if (const int32_t failed = thread.NotifyForegroundThread(StepNotification::SuccessPage, &success)) return failed;
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
    return 0;
}

// Returns a negative error, a cancel-or-back code, or 0 when the platform reports internet.
// Otherwise it returns the last platform result, either once time runs out or after a single check
// when keepTrying is false.
int32_t FinalizeSetupWorker::WaitForInternetConnection(bool keepTrying) {
    SetupThread& thread = *setupThread_;
    Sxi::Networking::Ip4Address address;
    const int32_t polled = Hotspot::Instance().PollForWanIpAddress(address);
    // A router that got no WAN address in time is not an error here; the platform check still
    // decides.
    if (polled < 0 && polled != S_E_ADAPTER_NO_IP_TIMEOUT) return polled;

    const int64_t start = Sxi::DateTime::NowMilliseconds();
    int32_t result = 1;
    while (ElapsedSince(start) < kInternetWaitMs) {
        result = SetupPlatform::Instance().HasInternetConnection();
        if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
        if (result < 0) return result;
        // Only a result of 1 is polled again, and only when keepTrying is true.
        if (result != 1 || !keepTrying) break;
        if (const int32_t stop = InterruptibleWait(thread, 5000)) return stop;
    }
    return result;
}

int32_t FinalizeSetupWorker::PollForFirmwareUpdateAvailable(bool& available) {
    const int64_t start = Sxi::DateTime::NowMilliseconds();
    int32_t result = 0;
    do {
        WaitForInternetConnection(true);
        int32_t state = 0;
        result = CheckForFirmwareUpdateAvailable(available, state);
        // Only a failure with state CheckFailed is retried, after waiting for the internet again;
        // any other failure, or a success, ends the loop.
        if (result >= 0 || state != FirmwareState::CheckFailed) break;
        SetupLog(LogError,
                 "PollForFirmwareUpdateAvailable: firmware update check failed, retrying in case the Internet is down "
                 "temporarily.");
    } while (ElapsedSince(start) < kFirmwarePollMs);
    if (result >= 0) {
        SetupLog(LogInfo, "PollForFirmwareUpdateAvailable: succeeded!");
    } else {
        SetupLog(LogError, "PollForFirmwareUpdateAvailable: Failed with %1", ErrorCodeName(result));
    }
    return result;
}

// Runs three polls. It first waits up to 10 s for a settled or checking state. Unless a check is
// already running, it starts one and gives it 5 s to begin. It then waits up to 10 s for Idle or
// UpdateReady. available is set only on success, and state goes out so the caller can tell a
// failed check.
int32_t FinalizeSetupWorker::CheckForFirmwareUpdateAvailable(bool& available, int32_t& state) {
    using namespace FirmwareState;
    Hotspot& hotspot = Hotspot::Instance();
    int32_t result = hotspot.PollForFirmwareUpdateStateChange(
        Idle | UpdateReady | Checking | CheckFailed | DownloadFailed | InstallFailed, 0, 10000, state);
    if (result >= 0 && state != Checking) {
        hotspot.CheckForFirmwareUpdate();
        result = hotspot.PollForFirmwareUpdateStateChange(UpdateReady | Checking, 0, 5000, state);
    }
    if (result >= 0) result = hotspot.PollForFirmwareUpdateStateChange(Idle | UpdateReady, 0, 10000, state);
    if (result >= 0) {
        SetupLog(LogInfo, "CheckForFirmwareUpdateAvailable: succeeded!");
        available = state == UpdateReady;
    } else {
        SetupLog(LogError, "CheckForFirmwareUpdateAvailable: Failed with %1", ErrorCodeName(result));
    }
    return result;
}

// Waits in turn up to 10 s for the download to begin and up to 300 s for installing to begin. Past
// that point, the method fails only when reconnecting after the restart fails.
int32_t FinalizeSetupWorker::PerformFirmwareUpdate() {
    using namespace FirmwareState;
    SetupThread& thread = *setupThread_;
    Hotspot& hotspot = Hotspot::Instance();
    const Sxi::String downloading = FinalizeSetupWorkerLocalized("IDS_PROGRESS_DOWNLOADINGUPDATE");
    const Sxi::String installing = FinalizeSetupWorkerLocalized("IDS_PROGRESS_INSTALLINGUPDATE");
    thread.ShowProgress(0, 5, 10, downloading);
    int32_t state = 0;
    int32_t result = hotspot.StartFirmwareUpdate();
    if (result >= 0) result = hotspot.PollForFirmwareUpdateStateChange(Downloading, 0, 10000, state);
    if (result >= 0) {
        thread.ShowProgress(5, 50, 300, downloading);
        result = hotspot.PollForFirmwareUpdateStateChange(Installing, 0, 300000, state);
    }
    if (result < 0) {
        // The router never began installing: it keeps its firmware and the run goes on.
        SetupLog(LogError, "PerformFirmwareUpdate: Failed with %1, ignoring...", ErrorCodeName(result));
        result = 0;
    } else {
        thread.ShowProgress(50, 75, 180, installing);
        hotspot.PollForFirmwareUpdateStateChange(Idle, 0, 180000, state);  // the router restarts meanwhile
        thread.ShowProgress(75, 95, 120, installing);
        InterruptibleWait(thread, 20000);
        // The router is rejoined with the same network name and passphrase it had before the
        // update.
        result = hotspot.ReconnectToHotspotAfterReboot(hotspot.GetSsid(), hotspot.GetPassphrase(), false);
        if (result < 0) SetupLog(LogError, "PerformFirmwareUpdate: Failed to reconnect with %1", ErrorCodeName(result));
    }
    if (result >= 0) {
        SetupLog(LogInfo, "PerformFirmwareUpdate: succeeded!");
    } else {
        SetupLog(LogError, "PerformFirmwareUpdate: Failed with %1", ErrorCodeName(result));
    }
    return result;
}

// Returns 0 on success, or 1 when the desktop folder is unknown, the file cannot be opened, the
// BOM or text is written short, the flush fails or the move fails.
int32_t FinalizeSetupWorker::CreateDesktopSettings() {
    Hotspot& hotspot = Hotspot::Instance();
    const Sxi::String folder = Sxi::FileSystem::DesktopFolder();
    const Sxi::String path = Sxi::Path::Combine(folder, kSettingsFileName);
    const Sxi::String temporary = Sxi::Path::Combine(folder, "Corvane Skyport.txt.new");
    const Sxi::String text =
        DesktopSettingsText(FinalizeSetupWorkerLocalized("IDS_SUCCESS_ROUTER_SETTINGS_TITLE"), FinalizeSetupWorkerLocalized("IDS_SUCCESS_SSID_TITLE"),
                            FinalizeSetupWorkerLocalized("IDS_SUCCESS_WIRELESS_PASSWORD_TITLE"), FinalizeSetupWorkerLocalized("IDS_SUCCESS_ROUTER_PASSWORD_TITLE"),
                            hotspot.GetSsid(), hotspot.GetPassphrase(), hotspot.GetAdminPassword());

    // Written beside the old file and moved over it only when complete, so a full disk or a
    // failing write never leaves a cut file where the user looks for the settings.
    bool written = false;
    if (!folder.IsEmpty()) {
        Sxi::File file(temporary, Sxi::File::kWrite);
        if (!file.IsNull()) {
            const Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
            // A UTF-8 BOM is 3 bytes, and the text is encoded without a terminator so the file
            // holds only the text.
            written = file.WriteBom(Sxi::TextEncoding::Utf8) == 3 && file.Write(bytes) == bytes.Size() && file.Flush();
        }
    }
    if (written) written = Sxi::FileSystem::MoveFile(temporary, path);
    if (!written) {
        if (Sxi::File::Exists(temporary)) Sxi::FileSystem::DeleteFile(temporary);
        SetupLog(LogError, "CreateDesktopSettings: File creation failed!");
        return 1;
    }
    SetupLog(LogInfo, "CreateDesktopSettings: succeeded!");
    Sxi::Shell::AnnounceCreatedFile(path);
    return 0;
}

// Returns 0 when the platform made its own shortcut. Otherwise it returns the first nonzero result
// of the desktop link and then the start-menu link; the start-menu link is tried only after the
// desktop link succeeds.
int32_t FinalizeSetupWorker::CreateShortcut() {
    if (SetupPlatform::Instance().CreateOwnShortcut()) return 0;
    Sxi::String icon;
    // Without an application instance, the icon path stays empty.
    if (ApplicationBase* app = ApplicationBase::Instance()) {
        const Sxi::String folder = Sxi::Path::Combine(Sxi::FileSystem::CommonAppDataFolder(), "Corvane");
        Sxi::FileSystem::CreateDirectoryPath(folder);
        icon = Sxi::Path::Combine(folder, kIconName);
        Sxi::FileSystem::CopyFile(Sxi::Path::Combine(app->GetImagesFolder(), kIconName), icon);  // not checked
    }
    int32_t result = CreateShellLink(Sxi::Path::Combine(Sxi::FileSystem::DesktopFolder(), kShortcutName),
                                     kCloudHomeAddress, icon, Sxi::String());
    if (result == 0)
        result = CreateShellLink(Sxi::Path::Combine(Sxi::FileSystem::CommonStartMenuFolder(), kShortcutName),
                                 kCloudHomeAddress, icon, Sxi::String());
    return result;
}
