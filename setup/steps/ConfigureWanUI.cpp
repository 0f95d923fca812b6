/*
 * Drives the three pages of the WAN step on the UI thread for a worker thread that waits on
 * notifications. HandleNotification fills the credentials page from the worker's
 * PppCredentialsRequest, or records on the troubleshooting page whether this is a repeat.
 * HandleNext copies the user's choice (skip, or the typed credentials) into the pending request
 * and calls CompleteNotification, which lets the worker continue. While the credentials page is
 * open, text, checkbox and focus events keep the validation hints, the fields' enabled state and
 * Next in step with IsValidPppUsername and IsValidPppPassword.
 */
#include "setup/steps/ConfigureWanUI.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/steps/InputRules.h"
#include "setup/steps/StepNotifications.h"

namespace {

constexpr char kUsernameField[] = "PppoeUsername";
constexpr char kConfigureWanUIPasswordField[] = "PppoePassword";
constexpr char kUsernameHint[] = "PppoeUsernameInputValidation";
constexpr char kConfigureWanUIPasswordHint[] = "PppoePasswordInputValidation";
constexpr char kSkipCredentials[] = "SkipPppoeCredentials";
constexpr char kSkipWan[] = "SkipWanConnection";

}  // namespace

// All three pages are registered under the step's controller key, so events from any of them reach
// this controller.
void ConfigureWanUI::RegisterPages() {
    const char* key = SetupSteps::ControllerKey(SetupStep::ConfigureWan);
    setup_->AssociatePage(key, SetupPage::WanCableInstructions);
    setup_->AssociatePage(key, SetupPage::WanConnectionInstructions);
    setup_->AssociatePage(key, SetupPage::PppoeCredentials);
}

// Back is allowed unless a setup thread exists and reports the router as configured; with no
// thread it is allowed.
bool ConfigureWanUI::BackAllowed() const {
    const SetupThread* thread = setup_->GetSetupThread();
    return !(thread && thread->IsRouterConfigured());
}

bool ConfigureWanUI::HandleNotification(int32_t code, void* data) {
    if (code == StepNotification::PppCredentials) {
        const auto& request = *static_cast<const PppCredentialsRequest*>(data);
        // True from the second request on, so the page can tell the user the last credentials did
        // not work.
        setup_->SetBooleanProperty("ProblemStillNotFixed", !request.firstRequest);
        setup_->SetCheckBoxChecked(kSkipCredentials, false);
        // Both fields are refilled with the values the worker passes, which on a repeat request
        // are the previous attempt's.
        setup_->SetElementText(kConfigureWanUIPasswordField, request.password);
        setup_->SetElementText(kUsernameField, request.username);
        // The name field is enabled again in case an earlier skip disabled it; the skip box is
        // cleared above for the same reason.
        setup_->SetElementDisabled(kUsernameField, false);
        // The focus makes the wizard deliver the name's text-changed event, which checks it.
        setup_->SetFocus(kUsernameField);
        ApplicationBase* app = ApplicationBase::Instance();
        // Unattended runs answer at once with the values just filled in, as if Next had been
        // pressed.
        if (app && app->IsUnattended()) HandleNext();
        return true;
    }
    if (code == StepNotification::InternetTroubleshooting) {
        const auto& request = *static_cast<const InternetTroubleshootingRequest*>(data);
        // Only the repeat flag is shown here; the user's answer is read in HandleNext.
        setup_->SetBooleanProperty("ProblemStillNotFixed", !request.firstAttempt);
        return true;
    }
    return false;
}

bool ConfigureWanUI::UpdatePage() {
    const int32_t page = setup_->GetCurrentPageIndex();
    if (page == SetupPage::WanCableInstructions || page == SetupPage::WanConnectionInstructions) {
        // The instruction pages take no input, so Next is enabled and focused at once.
        setup_->SetNextButtonEnabled(true);
        setup_->SetBackButtonEnabled(BackAllowed());
        setup_->SetCancelButtonEnabled(true);
        setup_->SetAllowUserToClose(true);
        setup_->FocusNextButton();
        return true;
    }
    if (page == SetupPage::PppoeCredentials) {
        // Next stays as the inputs leave it.
        setup_->SetBackButtonEnabled(BackAllowed());
        setup_->SetCancelButtonEnabled(true);
        setup_->SetAllowUserToClose(true);
        // Both hints start hidden and set to show and require the 1-to-63 count check;
        // HandleTextChanged later sets whether it is fulfilled.
        for (const char* hint : {kUsernameHint, kConfigureWanUIPasswordHint}) {
            setup_->SetElementVisible(hint, false);
            setup_->SetElementProperty(hint, "Show1To63CountInputValidation", true);
            setup_->SetElementProperty(hint, "Require1To63CountInputValidation", true);
        }
        return true;
    }
    return false;
}

bool ConfigureWanUI::HandleNext() {
    const int32_t page = setup_->GetCurrentPageIndex();
    if (page == SetupPage::WanCableInstructions) {
        // This page has no request to fill; completing the notification tells the worker the user
        // claims to have fixed the cable.
        setup_->CompleteNotification();
        return true;
    }
    if (page == SetupPage::WanConnectionInstructions) {
        auto* request =
            PendingRequest<InternetTroubleshootingRequest>(*setup_, StepNotification::InternetTroubleshooting);
        // Skip is set only when a request is pending and the box is checked; otherwise the worker
        // checks the internet again.
        if (request && setup_->IsCheckBoxChecked(kSkipWan)) request->skip = true;
        setup_->CompleteNotification();
        return true;
    }
    if (page == SetupPage::PppoeCredentials) {
        // With no pending request nothing is written, but the notification is completed all the
        // same.
        if (auto* request = PendingRequest<PppCredentialsRequest>(*setup_, StepNotification::PppCredentials)) {
            if (setup_->IsCheckBoxChecked(kSkipCredentials)) {
                request->skip = true;
                if (ApplicationBase* app = ApplicationBase::Instance()) {
                    // Skipping deletes the NewPppUsername and NewPppPassword debug values as well.
                    app->DeleteDebugValue("NewPppUsername");
                    app->DeleteDebugValue("NewPppPassword");
                }
            } else {
                // As typed: the ISP's credentials may hold blanks. They are secrets, so they are
                // kept in no debug value.
                request->username = setup_->GetElementText(kUsernameField);
                request->password = setup_->GetElementText(kConfigureWanUIPasswordField);
            }
        }
        setup_->CompleteNotification();
        return true;
    }
    return false;
}

bool ConfigureWanUI::HandleCheckBoxChecked(const Sxi::String& elementId, bool checked) {
    // Only the skip box is handled; any other box returns false.
    if (elementId != Sxi::String(kSkipCredentials)) return false;
    if (checked) {
        // A checked box disables both fields, hides both hints and enables Next, so the page can
        // be left without valid credentials.
        setup_->SetElementDisabled(kUsernameField, true);
        setup_->SetElementDisabled(kConfigureWanUIPasswordField, true);
        setup_->SetElementVisible(kUsernameHint, false);
        setup_->SetElementVisible(kConfigureWanUIPasswordHint, false);
        setup_->SetNextButtonEnabled(true);
    } else {
        setup_->SetElementDisabled(kUsernameField, false);
        setup_->SetElementDisabled(kConfigureWanUIPasswordField, false);
        // Unchecking re-enables both fields and focuses the name; Next keeps its state until the
        // next text event evaluates both fields again.
        setup_->SetFocus(kUsernameField);
    }
    return true;
}

// Only the edited field's hint is visible; while its value is invalid the other field cannot be
// edited, and Next needs both valid.
bool ConfigureWanUI::HandleTextChanged(const Sxi::String& elementId, const Sxi::String& text) {
    // Any other element hides both hints and returns false.
    const bool usernameEdited = elementId == Sxi::String(kUsernameField);
    const bool passwordEdited = elementId == Sxi::String(kConfigureWanUIPasswordField);
    setup_->SetElementVisible(kUsernameHint, usernameEdited);
    setup_->SetElementVisible(kConfigureWanUIPasswordHint, passwordEdited);
    if (!usernameEdited && !passwordEdited) return false;

    // Worked case: typing a valid name while the password field holds an invalid value marks the
    // name's hint fulfilled, enables the password field and leaves Next disabled.
    const Sxi::String typed = text.Trimmed();
    const char* hint = usernameEdited ? kUsernameHint : kConfigureWanUIPasswordHint;
    const bool valid = usernameEdited ? IsValidPppUsername(typed) : IsValidPppPassword(typed);
    setup_->SetElementProperty(hint, "Fulfilled1To63CountInputValidation", valid);
    // The other field is locked while the edited one is invalid, so the user fixes one value at a
    // time.
    setup_->SetElementDisabled(usernameEdited ? kConfigureWanUIPasswordField : kUsernameField, !valid);
    const bool otherValid = usernameEdited ? IsValidPppPassword(setup_->GetElementText(kConfigureWanUIPasswordField))
                                           : IsValidPppUsername(setup_->GetElementText(kUsernameField));
    setup_->SetNextButtonEnabled(valid && otherValid);
    return true;
}

bool ConfigureWanUI::HandleFocusChanged(const Sxi::String& elementId, bool gotFocus) {
    // Gaining focus changes nothing; on losing it, the field's hint stays visible only while its
    // current text is invalid.
    if (gotFocus) return true;
    if (elementId == Sxi::String(kUsernameField))
        setup_->SetElementVisible(kUsernameHint, !IsValidPppUsername(setup_->GetElementText(kUsernameField)));
    else if (elementId == Sxi::String(kConfigureWanUIPasswordField))
        setup_->SetElementVisible(kConfigureWanUIPasswordHint, !IsValidPppPassword(setup_->GetElementText(kConfigureWanUIPasswordField)));
    return true;
}
