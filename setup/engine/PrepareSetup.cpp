#include "setup/engine/PrepareSetup.h"

#include <memory>

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/RedirDomain.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/engine/SoftwareUpdate.h"
#include "setup/engine/UpdateFiles.h"
#include "setup/engine/UpdateSigningKey.h"
#include "sxi/core/Crc32.h"
#include "sxi/core/FileSignature.h"
#include "sxi/core/SystemCertificates.h"
#include "sxi/core/Version.h"
#include "sxi/core/Zip.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"

namespace {

using Sxi::String;

const char kQueryUrl[] = "https://{redirdomain}/redir/update/ferrel/quenbar/?bt={bt}";

// Shows one of the step's pages without waiting, then the check point.
int32_t ShowStepPage(SetupThread& thread, int32_t page) {
    ShowPageRequest request{page, false, 0};
    if (const int32_t failed = thread.NotifyForegroundThread(SetupNotification::ShowPage, &request)) return failed;
    return CheckCancelOrBack(thread);
}

}  // namespace

// --- Controller ------------------------------------------------------------------------------------

void PrepareSetupUI::RegisterPages() {
    const String key(SetupSteps::ControllerKey(SetupStep::Prepare));
    setup_->AssociatePage(key, SetupPage::PrepareSetup);
    setup_->AssociatePage(key, SetupPage::DownloadingUpdate);
}

bool PrepareSetupUI::UpdatePage() {
    const int32_t page = setup_->GetCurrentPageIndex();
    if (page != SetupPage::PrepareSetup && page != SetupPage::DownloadingUpdate) return false;
    setup_->SetNextButtonEnabled(false);
    setup_->SetBackButtonEnabled(false);
    setup_->SetCancelButtonEnabled(true);
    setup_->SetAllowUserToClose(true);
    setup_->SetFocus("CancelButton");
    return true;
}

// --- Worker ----------------------------------------------------------------------------------------

int32_t PrepareSetupWorker::Execute() {
    if (const int32_t stop = ShowStepPage(*setupThread_, SetupPage::PrepareSetup)) return stop;
    if (const int32_t stop = InterruptibleWait(*setupThread_, 1000)) return stop;
    const bool available = CheckForUpdate();
    if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return stop;
    if (available) {
        if (const int32_t stop = ShowStepPage(*setupThread_, SetupPage::DownloadingUpdate)) return stop;
        if (const int32_t result = DownloadAndExtract()) {
            SetupLog(LogError,
                     "Software update could not be downloaded and extracted. Falling back to current version of "
                     "setup... (%1)",
                     ErrorCodeName(result));
        }
    }
    // A cancel or back that ended the download is only logged here; the runner's own check point
    // ends the run.
    return 0;
}

bool PrepareSetupWorker::CheckForUpdate() {
    ApplicationBase* app = ApplicationBase::Instance();
    if (!app) return false;
    if (app->IsUpdate()) {
        SetupLog(LogInfo, "Skipping update check because setup was launched as an update.");
        return false;
    }
    String queryUrl = app->GetDebugString("UpdateUrlOverride");
    if (queryUrl.IsEmpty()) queryUrl = String(kQueryUrl);
    queryUrl = queryUrl.Replace(String("{redirdomain}"), GetRedirDomain()).Replace(String("{bt}"), String("shp"));
    const String macOverride = app->ReadDebugKeyString("UpdateMacAddressOverride");
    // The service is trusted through the system's own authorities only.
    trustedRoots_ = Sxi::Crypto::TrustedRootCertificatesPem();
    return CheckForSoftwareUpdate(queryUrl, app->GetLocale(), app->GetModelName(), macOverride, trustedRoots_,
                                  downloadUrl_, expectedCrc_);
}

int32_t PrepareSetupWorker::DownloadAndExtract() {
    const UpdateTempFolder temp;
    if (!temp.Ensure()) {
        SetupLog(LogError, "Failed to create temporary directory \"%1\" for software update download.", temp.Base());
        return S_E_UPDATE_DOWNLOAD_FAILED;
    }
    const UpdateNames names = UpdateNamesFromUrl(downloadUrl_);
    const String archive = temp.PathOf(names.fileName);
    const String folder = temp.PathOf(names.stem);
    // What this attempt leaves behind when it fails: nothing.
    auto fail = [&](int32_t code) {
        temp.DeleteFolder(folder);
        temp.DeleteFile(archive);
        return code;
    };
    const bool archiveGone = temp.DeleteFile(archive);
    if (!archiveGone || !temp.DeleteFolder(folder)) {
        SetupLog(LogError, "An earlier software update download at \"%1\" could not be removed.",
                 archiveGone ? folder : archive);
        return S_E_UPDATE_DOWNLOAD_FAILED;
    }

    if (!DownloadSoftwareUpdate(downloadUrl_, archive, trustedRoots_, setupThread_)) {
        const int32_t stop = CheckCancelOrBack(*setupThread_);
        return fail(stop ? stop : S_E_UPDATE_DOWNLOAD_FAILED);
    }
    if (!Sxi::FileSystem::DeleteAtRestart(archive)) {
        SetupLog(LogError, "Software update download \"%1\" could not be scheduled for deletion at the next restart.",
                 archive);
        return fail(S_E_UPDATE_DOWNLOAD_FAILED);
    }
    if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return fail(stop);

    if (Sxi::Crc32::OfFile(archive) != expectedCrc_) {
        SetupLog(LogError, "Downloaded software update failed CRC check.");
        return fail(S_E_UPDATE_CRC_FAILED);
    }
    SetupLog(LogInfo, "Downloaded software update passed its CRC check.");

    Sxi::ByteArray signature;
    if (!DownloadUpdateSignature(SignatureUrl(downloadUrl_), trustedRoots_, setupThread_, signature)) {
        const int32_t stop = CheckCancelOrBack(*setupThread_);
        return fail(stop ? stop : S_E_UPDATE_DOWNLOAD_FAILED);
    }
    if (!Sxi::Crypto::VerifyFile(archive, signature, UpdateSigningPublicKey())) {
        SetupLog(LogError, "Downloaded software update failed signature check.");
        return fail(S_E_UPDATE_CRC_FAILED);
    }
    SetupLog(LogInfo, "Downloaded software update passed its signature check.");

    if (!Sxi::Zip::Extract(archive, folder)) {
        SetupLog(LogError, "Downloaded software update could not be unzipped.");
        return fail(S_E_UPDATE_EXTRACT_FAILED);
    }
    // Only a newer program is started: an older one offered (or replayed) would undo fixes.
    const String program = Sxi::Path::Combine(folder, String("Setup.exe"));
    if (!Sxi::File::Exists(program)) {
        SetupLog(LogError, "Downloaded software update holds no \"Setup.exe\".");
        return fail(S_E_UPDATE_EXTRACT_FAILED);
    }
    const Sxi::Version offered = Sxi::Version::FileVersion(program);
    const Sxi::Version running = Sxi::Version::OfExecutable();
    if (!(running < offered)) {
        SetupLog(LogError, "Downloaded software update is not newer than the running version (%1 <= %2).", offered,
                 running);
        return fail(S_E_UPDATE_EXTRACT_FAILED);
    }
    SetupLog(LogInfo, "Downloaded software update was successfully unzipped to \"%1\".", folder);
    updateFolder_ = folder;
    return 0;
}

void RegisterPrepareStep() {
    SetupSteps::SetWorkerFactory(SetupStep::Prepare,
                                 [](SetupThread* thread) { return std::make_unique<PrepareSetupWorker>(thread); });
    SetupSteps::SetControllerFactory(SetupStep::Prepare,
                                     [](Setup* setup) { return std::make_unique<PrepareSetupUI>(setup); });
}
