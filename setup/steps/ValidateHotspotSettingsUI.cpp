/*
 * Drives page WrongRouterPassword for the RouterPassword notification. HandleNotification fills
 * the field and shows the page, and the text and focus handlers keep the 1-to-63 hint and Next in
 * step with the entry. HandleNext copies the field into the worker's pending record and completes
 * the notification, releasing the blocked worker.
 */
#include "setup/steps/ValidateHotspotSettingsUI.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/steps/InputRules.h"
#include "setup/steps/StepNotifications.h"

namespace {

constexpr char kValidateHotspotSettingsUIPasswordField[] = "WrongRouterPasswordPassword";
constexpr char kValidateHotspotSettingsUIPasswordHint[] = "WrongRouterPasswordInputValidation";

bool ValidateHotspotSettingsUIIsOwnPage(Setup& setup) { return setup.GetCurrentPageIndex() == SetupPage::WrongRouterPassword; }

}  // namespace

void ValidateHotspotSettingsUI::RegisterPages() {
    setup_->AssociatePage(SetupSteps::ControllerKey(SetupStep::ValidateHotspotSettings), SetupPage::WrongRouterPassword);
}

bool ValidateHotspotSettingsUI::HandleNotification(int32_t code, void* data) {
    if (code != StepNotification::RouterPassword) return false;
    // The record is the worker's own. Its password is the simulated debug value on the first
    // prompt and, on later prompts, the entry the router refused, which pre-fills the field.
    const auto& request = *static_cast<const RouterPasswordRequest*>(data);
    setup_->SetElementText(kValidateHotspotSettingsUIPasswordField, request.password);
    setup_->ShowPage(SetupPage::WrongRouterPassword);
    // The focus makes the wizard deliver the field's text-changed event, which checks the entry.
    setup_->SetFocus(kValidateHotspotSettingsUIPasswordField);
    ApplicationBase* app = ApplicationBase::Instance();
    // In an unattended run Next is pressed at once with the pre-filled text, so no user input is
    // awaited.
    if (app && app->IsUnattended()) HandleNext();
    return true;
}

bool ValidateHotspotSettingsUI::UpdatePage() {
    if (!ValidateHotspotSettingsUIIsOwnPage(*setup_)) return false;
    const SetupThread* thread = setup_->GetSetupThread();
    // Back stays off once the thread reports the router configured; without a thread it is on.
    setup_->SetBackButtonEnabled(!(thread && thread->IsRouterConfigured()));
    setup_->SetCancelButtonEnabled(true);
    setup_->SetAllowUserToClose(true);
    setup_->SetElementVisible(kValidateHotspotSettingsUIPasswordHint, false);
    // The hint starts hidden, set to show and require the 1-to-63 rule; HandleTextChanged then
    // marks it fulfilled or not.
    setup_->SetElementProperty(kValidateHotspotSettingsUIPasswordHint, "Show1To63CountInputValidation", true);
    setup_->SetElementProperty(kValidateHotspotSettingsUIPasswordHint, "Require1To63CountInputValidation", true);
    return true;
}

bool ValidateHotspotSettingsUI::HandleNext() {
    if (!ValidateHotspotSettingsUIIsOwnPage(*setup_)) return false;
    // The entry goes to the worker as typed; it is a secret, so it is kept in no debug value.
    if (auto* request = PendingRequest<RouterPasswordRequest>(*setup_, StepNotification::RouterPassword))
        request->password = setup_->GetElementText(kValidateHotspotSettingsUIPasswordField);
    setup_->CompleteNotification();
    return true;
}

bool ValidateHotspotSettingsUI::HandleTextChanged(const Sxi::String& elementId, const Sxi::String& text) {
    // A change in any other field hides the hint and leaves the event to other handlers.
    if (elementId != Sxi::String(kValidateHotspotSettingsUIPasswordField)) {
        setup_->SetElementVisible(kValidateHotspotSettingsUIPasswordHint, false);
        return false;
    }
    // The check uses the trimmed entry, e.g. three spaces count as length 0 and keep Next off,
    // while HandleNext passes the text untrimmed.
    const Sxi::String typed = text.Trimmed();
    setup_->SetElementVisible(kValidateHotspotSettingsUIPasswordHint, true);
    setup_->SetElementProperty(kValidateHotspotSettingsUIPasswordHint, "Fulfilled1To63CountInputValidation",
                               IsValidRouterPasswordLength(typed.Length()));
    setup_->SetNextButtonEnabled(IsValidRouterPassword(typed));
    return true;
}

bool ValidateHotspotSettingsUI::HandleFocusChanged(const Sxi::String& elementId, bool gotFocus) {
    // Leaving the field shows the hint only while the field's untrimmed text fails the rule.
    if (!gotFocus && elementId == Sxi::String(kValidateHotspotSettingsUIPasswordField))
        setup_->SetElementVisible(kValidateHotspotSettingsUIPasswordHint, !IsValidRouterPassword(setup_->GetElementText(kValidateHotspotSettingsUIPasswordField)));
    return true;
}
