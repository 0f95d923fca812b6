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
#include "setup/engine/UpdateProgram.h"
#include "sxi/core/Crc32.h"
#include "sxi/core/Random.h"
#include "sxi/core/FileSignature.h"
#include "sxi/core/SystemCertificates.h"
#include "sxi/core/Version.h"
#include "sxi/core/Zip.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/ProtectedFolder.h"

namespace {

using Sxi::String;

const char kQueryUrl[] = "https://{redirdomain}/redir/update/ferrel/quenbar/?bt={bt}";
// Random bytes in the name of an update's folder.
constexpr int32_t kFolderNameRandomBytes = 16;

// A folder of the temporary folder that did not exist before, which only this program may add to
// (the new program loads libraries from its folder), held from its making to the relaunch: the
// stem, a dot and random bytes in hexadecimal. Not held (with one log line) when none could be made.
Sxi::ProtectedFolder NewUpdateFolder(const UpdateTempFolder& temp, const String& stem) {
    const Sxi::ByteArray random = Sxi::Random::Bytes(kFolderNameRandomBytes);
    const String suffix = random.IsNull() ? String() : String(".") + random.ToHex();
    // Names stay short enough to be taken as safe names of the folder.
    String head = stem.Mid(0, kMaxUpdateNameLength - suffix.Length());
    while (head.EndsWith(u'.')) head = head.Mid(0, head.Length() - 1);
    const String path = random.IsNull() ? String() : temp.PathOf(head + suffix);
    Sxi::ProtectedFolder::Outcome outcome = Sxi::ProtectedFolder::Outcome::NotMade;
    Sxi::ProtectedFolder folder;
    if (!path.IsEmpty() && !Sxi::FileSystem::IsDirectory(path) && !Sxi::File::Exists(path))
        folder = Sxi::ProtectedFolder::Make(path, &outcome);
    switch (outcome) {
        case Sxi::ProtectedFolder::Outcome::Held:
            break;
        case Sxi::ProtectedFolder::Outcome::NotMade:
            SetupLog(LogError, "No new folder for the software update could be made in \"%1\".", temp.Base());
            break;
        case Sxi::ProtectedFolder::Outcome::NotOpened:
            SetupLog(LogError, "Software update refused: its new folder \"%1\" could not be held open.", path);
            break;
        case Sxi::ProtectedFolder::Outcome::NotTheFolderMade:
            SetupLog(LogError,
                     "Software update refused: its new folder \"%1\" was replaced by another program before it "
                     "could be held.",
                     path);
            break;
    }
    return folder;
}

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
    // An update is started only when its archive carries our signature: without the key to check it
    // with there is nothing to look for.
    if (app->GetUpdateSigningPublicKey().IsNull()) {
        SetupLog(LogError, "Software update check skipped: no update signing key configured.");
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
    ApplicationBase* app = ApplicationBase::Instance();
    const Sxi::ByteArray signingKey = app ? app->GetUpdateSigningPublicKey() : Sxi::ByteArray();
    if (signingKey.IsNull()) {
        SetupLog(LogError, "Software update refused: no update signing key configured.");
        return S_E_UPDATE_DOWNLOAD_FAILED;
    }
    const UpdateTempFolder temp;
    // Held while the update works in it, so that nothing below it can be redirected meanwhile, and
    // kept filled until the update's folder holds its place.
    Sxi::HeldFolder base = temp.Hold();
    if (!base.IsHeld()) return S_E_UPDATE_DOWNLOAD_FAILED;
    const UpdateNames names = UpdateNamesFromUrl(downloadUrl_);
    Sxi::ProtectedFolder folder;
    // What this attempt leaves behind when it fails: nothing of its own.
    auto fail = [&](int32_t code) {
        if (folder.IsHeld()) folder.Remove();
        return code;
    };

    // Kept in memory only: every check below and the unpacking see these bytes, and no file of
    // them lies where another program could swap it.
    Sxi::ByteArray bytes;
    if (!DownloadSoftwareUpdate(downloadUrl_, trustedRoots_, setupThread_, bytes)) {
        const int32_t stop = CheckCancelOrBack(*setupThread_);
        return stop ? stop : S_E_UPDATE_DOWNLOAD_FAILED;
    }
    if (const int32_t stop = CheckCancelOrBack(*setupThread_)) return stop;
    if (Sxi::Crc32::OfBytes(bytes) != expectedCrc_) {
        SetupLog(LogError, "Downloaded software update failed CRC check.");
        return fail(S_E_UPDATE_CRC_FAILED);
    }
    SetupLog(LogInfo, "Downloaded software update passed its CRC check.");

    Sxi::ByteArray signature;
    if (!DownloadUpdateSignature(SignatureUrl(downloadUrl_), trustedRoots_, setupThread_, signature)) {
        const int32_t stop = CheckCancelOrBack(*setupThread_);
        return fail(stop ? stop : S_E_UPDATE_DOWNLOAD_FAILED);
    }
    if (!Sxi::Crypto::VerifyBytesSha256(bytes, signature, signingKey)) {
        SetupLog(LogError, "Downloaded software update failed signature check.");
        return fail(S_E_UPDATE_CRC_FAILED);
    }
    SetupLog(LogInfo, "Downloaded software update passed its signature check.");

    // A folder nobody could have prepared beforehand: its name is not known until now.
    const UpdateProgram platform = PlatformUpdateProgram();
    folder = NewUpdateFolder(temp, names.stem);
    if (!folder.IsHeld()) return fail(S_E_UPDATE_EXTRACT_FAILED);
    base.LetEmpty();
    Sxi::Array<Sxi::ZipExtractedFile> files;
    if (!Sxi::Zip::ExtractFromMemory(bytes, folder.FolderPath(), GetUpdateLimits().unpack, &files)) {
        SetupLog(LogError, "Downloaded software update could not be unzipped.");
        return fail(S_E_UPDATE_EXTRACT_FAILED);
    }
    auto unpacked = std::make_shared<UnpackedUpdate>(folder, files);
    // Only a newer program is started: an older one offered (or replayed) would undo fixes.
    for (const String& required : platform.requiredFiles) {
        if (!unpacked->Holds(required)) {
            SetupLog(LogError, "Downloaded software update holds no \"%1\".", required);
            return fail(S_E_UPDATE_EXTRACT_FAILED);
        }
    }
    const String program = Sxi::Path::Combine(folder.FolderPath(), platform.program);
    const Sxi::Version offered = platform.versionOf(program);
    const Sxi::Version running = platform.runningVersion();
    if (!(running < offered)) {
        SetupLog(LogError, "Downloaded software update is not newer than the running version (%1 <= %2).", offered,
                 running);
        return fail(S_E_UPDATE_EXTRACT_FAILED);
    }
    SetupLog(LogInfo, "Downloaded software update was successfully unzipped to \"%1\".", folder.FolderPath());
    update_ = unpacked;
    RememberUnpackedUpdate(unpacked);
    return 0;
}

void RegisterPrepareStep() {
    SetupSteps::SetWorkerFactory(SetupStep::Prepare,
                                 [](SetupThread* thread) { return std::make_unique<PrepareSetupWorker>(thread); });
    SetupSteps::SetControllerFactory(SetupStep::Prepare,
                                     [](Setup* setup) { return std::make_unique<PrepareSetupUI>(setup); });
}
