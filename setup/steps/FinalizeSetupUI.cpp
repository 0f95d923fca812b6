/*
 * Fills the pages of the finalize step from the notifications the worker sends, and writes the
 * user's answers back into the pending requests before completing them. The success page is shown
 * twice. firstShow_ is set on each show and decides the page's buttons and whether HandleClose
 * lets the wizard close. In an unattended run, each page it shows is answered at once through
 * HandleNext.
 */
#include "setup/steps/FinalizeSetupUI.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupSteps.h"
#include "setup/router/Hotspot.h"
#include "setup/steps/StepNotifications.h"

namespace {

// These are cleared on registration so the success page starts with none of its states set. The
// page sets them again when it is shown.
const char* const kSuccessFlags[] = {"InternetConnected", "IsHotspotAlreadyConfigured", "IsHotspotSecured",
                                     "SuccessSecondTimeShown", "SupportsLocalUI"};
// The last three texts hold the values and are set straight from the request. The first five must
// keep the order of kSuccessTitleIds, because both lists are read by the same index.
const char* const kSuccessTexts[] = {"SuccessRouterSettingsTitle",   "SuccessSsidTitle",
                                     "SuccessWirelessPasswordTitle", "SuccessWirelessPasswordNone",
                                     "SuccessRouterPasswordTitle",   "SuccessSsid",
                                     "SuccessWirelessPassword",      "SuccessRouterPassword"};
// The localized titles, into the first five texts.
const char* const kSuccessTitleIds[] = {"IDS_SUCCESS_ROUTER_SETTINGS_TITLE", "IDS_SUCCESS_SSID_TITLE",
                                        "IDS_SUCCESS_WIRELESS_PASSWORD_TITLE", "IDS_SUCCESS_WIRELESS_PASSWORD_NONE",
                                        "IDS_SUCCESS_ROUTER_PASSWORD_TITLE"};

bool IsUnattended() {
    ApplicationBase* app = ApplicationBase::Instance();
    return app && app->IsUnattended();
}

}  // namespace

// Ties the step's three pages to its controller key, then blanks every listed flag and text so
// that no stale value shows.
void FinalizeSetupUI::RegisterPages() {
    const Sxi::String key(SetupSteps::ControllerKey(SetupStep::FinalizeSetup));
    for (int32_t page : {SetupPage::Success, SetupPage::FirmwareUpdate, SetupPage::CreateAccount})
        setup_->AssociatePage(key, page);
    for (const char* flag : kSuccessFlags) setup_->SetBooleanProperty(flag, false);
    for (const char* text : kSuccessTexts) setup_->SetStringProperty(text, Sxi::String());
}

bool FinalizeSetupUI::HandleNotification(int32_t code, void* data) {
    switch (code) {
    case StepNotification::FinalizeStarted:
        // From here the run ends on the success page: no closing, no way back.
        setup_->DismissPopup();
        setup_->SetAllowUserToClose(false);
        setup_->SetBackButtonEnabled(false);
        setup_->CompleteNotification();
        return true;
    case StepNotification::SuccessPage: {
        const auto& request = *static_cast<const SuccessPageRequest*>(data);
        const bool remoteManagement = Hotspot::Instance().HasUiSettingsService();
        setup_->ShowPage(SetupPage::Success);
        // Kept for HandleClose, which allows closing only after the second show.
        firstShow_ = request.firstShow;
        setup_->SetBooleanProperty("SuccessSecondTimeShown", !firstShow_);
        setup_->SetBooleanProperty("SupportsLocalUI", remoteManagement);
        // The summary is filled only on the first show. On the second show the texts from the
        // first remain, and only the buttons and the two flags above change.
        if (firstShow_) {
            setup_->SetBooleanProperty("InternetConnected", request.internetConnected);
            setup_->SetBooleanProperty("IsHotspotAlreadyConfigured", request.routerAlreadyConfigured);
            setup_->SetBooleanProperty("IsHotspotSecured", request.wirelessSecured);
            setup_->SetBooleanProperty("DesktopSettingsSaved", request.desktopSettingsSaved);
            ApplicationBase* app = ApplicationBase::Instance();
            // Title i comes from ID i, so the five titles land in the first five texts. Without an
            // application instance they are left blank.
            for (int i = 0; i < 5; ++i)
                setup_->SetStringProperty(kSuccessTexts[i], app ? app->GetLocalizedString(kSuccessTitleIds[i]) : "");
            setup_->SetStringProperty("SuccessSsid", request.ssid);
            setup_->SetStringProperty("SuccessWirelessPassword", request.wirelessPassword);
            setup_->SetStringProperty("SuccessRouterPassword", request.routerPassword);
            // The button reads Launch only when the router has no UI settings service; otherwise
            // it keeps its current text.
            if (!remoteManagement) setup_->SetNextButtonText(ButtonTextLaunch);
            setup_->SetAllowUserToClose(false);
        } else {
            setup_->SetNextButtonText(ButtonTextClose);
            setup_->SetNextButtonEnabled(true);
            setup_->SetAllowUserToClose(true);
        }
        setup_->FocusNextButton();
        // An unattended run answers the page itself, which completes the notification at once.
        if (IsUnattended()) HandleNext();
        return true;
    }
    case StepNotification::CreateAccount:
        setup_->ShowPage(SetupPage::CreateAccount);
        if (IsUnattended()) HandleNext();
        return true;
    default: return false;
    }
}

bool FinalizeSetupUI::UpdatePage() {
    switch (setup_->GetCurrentPageIndex()) {
    case SetupPage::FirmwareUpdate: setup_->SetBooleanProperty("ProgressUpdatingFirmware", true); return true;
    case SetupPage::Success:
        setup_->SetNextButtonEnabled(true);
        setup_->SetBackButtonVisible(false);
        setup_->SetCancelButtonVisible(false);
        return true;
    case SetupPage::CreateAccount:
        setup_->SetNextButtonEnabled(true);
        setup_->SetNextButtonText(ButtonTextContinue);
        setup_->FocusNextButton();
        setup_->SetBackButtonVisible(false);
        setup_->SetCancelButtonVisible(false);
        setup_->SetAllowUserToClose(false);
        return true;
    default: return false;
    }
}

bool FinalizeSetupUI::HandleNext() {
    switch (setup_->GetCurrentPageIndex()) {
    case SetupPage::Success: {
        ApplicationBase* app = ApplicationBase::Instance();
        if (app && app->IsStressTest()) {
            // A stress run goes round again from the start.
            setup_->GoBack();
            return true;
        }
        // The checkbox is read only on the summary of a router set up in this run. The worker
        // writes automaticFirmwareUpdate to the router only in that same case.
        auto* request = PendingRequest<SuccessPageRequest>(*setup_, StepNotification::SuccessPage);
        if (request && request->firstShow && !request->routerAlreadyConfigured) {
            request->automaticFirmwareUpdate = setup_->IsCheckBoxChecked("SuccessEnableAutomaticUpdates");
            if (app) app->SetDebugBool("AutomaticFirmwareUpdate", request->automaticFirmwareUpdate);
        }
        setup_->CompleteNotification();
        return true;
    }
    case SetupPage::CreateAccount:
        // declined goes back to the worker, which uses it to switch the remote setting and to skip
        // the account page.
        if (auto* request = PendingRequest<CreateAccountRequest>(*setup_, StepNotification::CreateAccount))
            request->declined = setup_->IsCheckBoxChecked("DeclinedAccountCreation");
        setup_->CompleteNotification();
        return true;
    default: return false;
    }
}

// Answers only for the success page, where true means the close was handled. accept allows closing
// only on the second show, so closing stays refused while the summary is up.
bool FinalizeSetupUI::HandleClose(bool* accept) {
    if (setup_->GetCurrentPageIndex() != SetupPage::Success) return false;
    *accept = !firstShow_;
    return true;
}
