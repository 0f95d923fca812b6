/*
 * Holds the base page controller's empty handlers and the default controller's behaviour. Every
 * base handler answers false, so Setup passes the event on to the next controller. DefaultSetupUI
 * answers the general notifications from the setup thread, reading each data record before it
 * calls CompleteNotification, which lets the blocked thread go on. The one exception is a ShowPage
 * request with wait, which the page's own controller completes later. The controller also sets the
 * buttons of the licence, error, cancelling and refusal pages, starts the setup thread when Next
 * is pressed on the licence page, and decides whether the window may close.
 */
#include "setup/engine/SetupUI.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupThread.h"
#include "setup/engine/UnpackedUpdate.h"

// Answering false means not handled, and Setup then asks the next controller.
bool SetupUI::HandleNotification(int32_t /*code*/, void* /*data*/) { return false; }
bool SetupUI::UpdatePage() { return false; }
bool SetupUI::HandleBack() { return false; }
bool SetupUI::HandleNext() { return false; }
bool SetupUI::HandleClose(bool* /*accept*/) { return false; }
bool SetupUI::HandleButtonClicked(const Sxi::String& /*elementId*/) { return false; }
bool SetupUI::HandleCheckBoxChecked(const Sxi::String& /*elementId*/, bool /*checked*/) { return false; }
bool SetupUI::HandleTextChanged(const Sxi::String& /*elementId*/, const Sxi::String& /*text*/) { return false; }
bool SetupUI::HandleFocusChanged(const Sxi::String& /*elementId*/, bool /*gotFocus*/) { return false; }

namespace {

// This is a test on a range of values: every page index from Error through Eula, inclusive, closes
// without asking. A page numbered inside that range would change how HandleClose behaves.
bool IsClosingPage(int32_t page) { return page >= SetupPage::Error && page <= SetupPage::Eula; }

}  // namespace

bool DefaultSetupUI::HandleNotification(int32_t code, void* data) {
    ApplicationBase* app = ApplicationBase::Instance();
    switch (code) {
    case SetupNotification::CurrentStep:
        // The key is read before the notification is completed, because completing it lets the
        // setup thread continue past the record's lifetime.
        setup_->SetCurrentController(*static_cast<const Sxi::String*>(data));
        setup_->CompleteNotification();
        return true;

    case SetupNotification::ShowPage: {
        const ShowPageRequest request = *static_cast<const ShowPageRequest*>(data);
        // A zero code leaves the last recorded error unchanged.
        if (request.errorCode != 0) setup_->SetLastErrorCode(request.errorCode);
        // Asking for the page that is already shown leaves it alone.
        if (setup_->GetCurrentPageIndex() != request.page) setup_->ShowPage(request.page);
        // With wait, the page's controller completes the notification when the user has answered.
        if (!request.wait) setup_->CompleteNotification();
        return true;
    }

    case SetupNotification::StressRun: {
        const int32_t run = *static_cast<const int32_t*>(data);
        // Each stress run starts from fresh properties. For model "CVR1900" and run 3, the title
        // becomes "CVR1900 (stress run #3)".
        setup_->InitializeProperties();
        if (app) {
            app->SetGlobalStringProperty(
                "Title", Sxi::String::Format("%1 (stress run #%2)", app->GetModelName(), Sxi::String::Number(run)));
        }
        setup_->CompleteNotification();
        return true;
    }

    case SetupNotification::RunEnded: {
        // Read before anything can release the waiting thread, whose stack holds the record.
        const SetupResult result = *static_cast<const SetupResult*>(data);
        setup_->DismissPopup();
        setup_->SetAllowUserToClose(true);
        if (result.result == S_E_UPDATE_DOWNLOADED) {
            // Only an update whose files were checked and are held is started; they are let go
            // once it has started.
            if (result.heldUpdate && result.heldUpdate->IsHeld()) {
                // The update is relaunched before its files are released, so they stay held while
                // it starts.
                if (app) app->RelaunchUpdate(result.updatePath);
                result.heldUpdate->Release();
            } else {
                SetupLog(LogError, "Software update at \"%1\" was not started: its files were not checked.",
                         result.updatePath);
            }
            // Turning off the prompt lets CloseWizard and CloseSetup close without asking the
            // user.
            setup_->PromptOnCancel = false;
            setup_->CloseWizard();
            setup_->CloseSetup();
        } else {
            setup_->CloseWizard();
        }
        // The thread is completed only after the UI state has changed. ReleaseSetupThread then
        // drops the UI's reference; the copied result is used no further.
        setup_->CompleteNotification();
        setup_->ReleaseSetupThread();
        return true;
    }

    case SetupNotification::ShowProgress: {
        const ProgressRequest& request = *static_cast<const ProgressRequest*>(data);
        setup_->Progress().Start(request.startPercent, request.endPercent, request.seconds, request.title);
        setup_->CompleteNotification();
        return true;
    }

    case SetupNotification::StopProgress:
        setup_->Progress().Stop();
        setup_->CompleteNotification();
        return true;

    default: return false;
    }
}

bool DefaultSetupUI::UpdatePage() {
    switch (setup_->GetCurrentPageIndex()) {
    case SetupPage::Error:
    case SetupPage::UnsupportedOperatingSystem:
    case SetupPage::AdministratorRequired:
        // These pages offer only closing, through whichever button the page shows.
        setup_->SetBackButtonEnabled(false);
        setup_->SetAllowUserToClose(true);
        // Which button closes these pages depends on the page's "CancelButtonVisible" property.
        if (setup_->GetBooleanProperty("CancelButtonVisible")) {
            setup_->SetNextButtonEnabled(false);
            setup_->SetCancelButtonEnabled(true);
            setup_->SetCancelButtonText(ButtonTextClose);
            setup_->SetFocus("CancelButton");
        } else {
            setup_->SetNextButtonEnabled(true);
            setup_->SetNextButtonText(ButtonTextClose);
            setup_->SetFocus("NextButton");
        }
        return true;

    // While cancelling, every button is off and closing is refused until the run has wound down.
    case SetupPage::Cancelling:
        setup_->SetNextButtonEnabled(false);
        setup_->SetBackButtonEnabled(false);
        setup_->SetCancelButtonEnabled(false);
        setup_->SetAllowUserToClose(false);
        return true;

    case SetupPage::Eula: {
        setup_->SetNextButtonEnabled(false);
        setup_->SetBackButtonEnabled(false);
        setup_->SetCancelButtonEnabled(true);
        setup_->SetAllowUserToClose(true);
        setup_->SetFocus("AcceptedEula");
        ApplicationBase* app = ApplicationBase::Instance();
        // An unattended run ticks the box and advances as if the user had clicked Next, which
        // leads to HandleNext's licence case.
        if (app && app->IsUnattended()) {
            setup_->SetCheckBoxChecked("AcceptedEula", true);
            setup_->HandleSetupNext();
        }
        return true;
    }

    default: return false;
    }
}

bool DefaultSetupUI::HandleBack() {
    // Back is always claimed here, and AskBack decides whether it happens.
    setup_->AskBack();
    return true;
}

bool DefaultSetupUI::HandleNext() {
    switch (setup_->GetCurrentPageIndex()) {
    case SetupPage::Eula:
        if (ApplicationBase* app = ApplicationBase::Instance())
            app->SetDebugInt("SelectedLanguage", static_cast<int32_t>(app->GetLocale().Lcid()));
        setup_->ShowPage(SetupPage::PrepareSetup);
        // In the code shown, this is the only place that starts the setup thread.
        setup_->StartSetupThread();
        return true;
    // On the error page, UpdatePage has turned Next into Close, so pressing it closes the wizard.
    case SetupPage::Error: setup_->CloseWizard(); return true;
    default: return false;
    }
}

// accept must not be null, because it is written on both paths.
bool DefaultSetupUI::HandleClose(bool* accept) {
    if (IsClosingPage(setup_->GetCurrentPageIndex())) {
        *accept = true;
    } else {
        // Closing in the middle of a run asks first; a confirmed cancel ends the run, and the window
        // closes when the run has ended.
        setup_->AskCancel();
        *accept = false;
    }
    return true;
}

bool DefaultSetupUI::HandleButtonClicked(const Sxi::String& elementId) {
    ApplicationBase* app = ApplicationBase::Instance();
    // Whatever follows the prefix is passed to OpenFaq. For example, "LaunchHotspotFAQ12" opens
    // FAQ "12".
    static const Sxi::String kFaqPrefix("LaunchHotspotFAQ");
    if (elementId == Sxi::String("LaunchOSUpdate")) {
        if (app) app->LaunchOsUpdate();
    } else if (elementId == Sxi::String("ViewEula")) {
        if (app) app->OpenEula();
    } else if (elementId == Sxi::String("AdditionalLicenseInfo")) {
        if (app) app->OpenAdditionalLicense();
    } else if (elementId == Sxi::String("ShowCustomerSupport")) {
        setup_->ShowCustomerSupport();
    } else if (elementId == Sxi::String("VisitSupportSite") || elementId == Sxi::String("VisitOSSupportSite")) {
        if (app) app->OpenSupportSite();
    } else if (elementId == Sxi::String("ShowErrorDetails")) {
        setup_->ShowLastErrorDetails();
    } else if (elementId.StartsWith(kFaqPrefix)) {
        if (app) app->OpenFaq(elementId.Mid(kFaqPrefix.Length()));
    } else {
        // Unknown ids are left for other controllers.
        return false;
    }
    return true;
}

bool DefaultSetupUI::HandleCheckBoxChecked(const Sxi::String& elementId, bool checked) {
    // Only the licence checkbox is handled: ticking it enables Next and unticking it disables
    // Next.
    if (elementId != Sxi::String("AcceptedEula")) return false;
    setup_->SetNextButtonEnabled(checked);
    setup_->SetFocus("NextButton");
    return true;
}
