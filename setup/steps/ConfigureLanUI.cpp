/*
 * Drives the wizard page where the user sets the new network name, the Wi-Fi password and the
 * router password. A LanSettings notification carries a LanSettingsRequest whose values prefill
 * the fields. HandleNext copies the trimmed fields back into the pending request and completes the
 * notification, and it runs at once when the application is unattended. HandleTextChanged and
 * HandleFocusChanged keep the hints, the field locking and the Next button in step with
 * InputRules, while UpdatePage sets the buttons and hides every hint.
 */
#include "setup/steps/ConfigureLanUI.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/steps/InputRules.h"
#include "setup/steps/StepNotifications.h"

namespace {

constexpr char kSsidField[] = "ConfigureLanSsid";
constexpr char kPasswordField[] = "ConfigureLanWirelessPassword";
constexpr char kRouterPasswordField[] = "ConfigureLanRouterPassword";
constexpr char kSsidHint[] = "ConfigureLanSsidInputValidation";
constexpr char kPasswordHint[] = "ConfigureLanWirelessPasswordInputValidation";
constexpr char kRouterPasswordHint[] = "ConfigureLanRouterPasswordInputValidation";

// UpdatePage and HandleNext return false unless this page is current, leaving the event to other
// handlers.
bool IsOwnPage(Setup& setup) { return setup.GetCurrentPageIndex() == SetupPage::ConfigureLan; }

}  // namespace

void ConfigureLanUI::RegisterPages() {
    setup_->AssociatePage(SetupSteps::ControllerKey(SetupStep::ConfigureLan), SetupPage::ConfigureLan);
}

Sxi::String ConfigureLanUI::FieldText(const char* elementId) const {
    return setup_->GetElementText(elementId).Trimmed();
}

bool ConfigureLanUI::HandleNotification(int32_t code, void* data) {
    if (code != StepNotification::LanSettings) return false;
    // The code check above is what makes this cast valid: LanSettings notifications carry a
    // LanSettingsRequest.
    const auto& request = *static_cast<const LanSettingsRequest*>(data);
    setup_->ShowPage(SetupPage::ConfigureLan);
    setup_->SetElementText(kRouterPasswordField, request.routerPassword);
    setup_->SetElementText(kPasswordField, request.wirelessPassword);
    setup_->SetElementText(kSsidField, request.ssid);
    // The focus makes the wizard deliver the name's text-changed event, which checks it.
    setup_->SetFocus(kSsidField);
    ApplicationBase* app = ApplicationBase::Instance();
    // Unattended runs submit the prefilled values at once through HandleNext, which does not
    // validate them itself.
    if (app && app->IsUnattended()) HandleNext();
    return true;
}

bool ConfigureLanUI::UpdatePage() {
    if (!IsOwnPage(*setup_)) return false;
    const SetupThread* thread = setup_->GetSetupThread();
    setup_->SetNextButtonEnabled(true);
    // Back is disabled once the run reports the router configured; with no thread, Back stays
    // enabled.
    setup_->SetBackButtonEnabled(!(thread && thread->IsRouterConfigured()));
    setup_->SetCancelButtonEnabled(true);
    setup_->SetAllowUserToClose(true);
    setup_->SetBooleanProperty("ShowUpArrowInputValidation", true);
    // Every hint starts hidden, and the count rule of each hint is marked both shown and required.
    for (const char* hint : {kSsidHint, kPasswordHint, kRouterPasswordHint}) setup_->SetElementVisible(hint, false);
    setup_->SetElementProperty(kSsidHint, "Show1To32CountInputValidation", true);
    setup_->SetElementProperty(kSsidHint, "Require1To32CountInputValidation", true);
    setup_->SetElementProperty(kPasswordHint, "Show8To63CountInputValidation", true);
    setup_->SetElementProperty(kPasswordHint, "Require8To63CountInputValidation", true);
    setup_->SetElementProperty(kRouterPasswordHint, "Show1To63CountInputValidation", true);
    setup_->SetElementProperty(kRouterPasswordHint, "Require1To63CountInputValidation", true);
    // Letters and digits are advice for both passwords, never required.
    for (const char* hint : {kPasswordHint, kRouterPasswordHint}) {
        setup_->SetElementProperty(hint, "ShowAlphabetInputValidation", true);
        setup_->SetElementProperty(hint, "ShowNumbersInputValidation", true);
    }
    return true;
}

bool ConfigureLanUI::HandleNext() {
    if (!IsOwnPage(*setup_)) return false;
    // With no pending request the notification is still completed, and nothing is updated.
    if (auto* request = PendingRequest<LanSettingsRequest>(*setup_, StepNotification::LanSettings)) {
        request->ssid = FieldText(kSsidField);
        request->wirelessPassword = FieldText(kPasswordField);
        request->routerPassword = FieldText(kRouterPasswordField);
        // The network's name goes to the debug store; the two passwords are secrets and are
        // written nowhere.
        if (ApplicationBase* app = ApplicationBase::Instance()) app->SetDebugString("NewSsid", request->ssid);
    }
    setup_->CompleteNotification();
    return true;
}

// One hint at most is visible: the edited field's. While the edited value is invalid the other
// two fields cannot be edited, and Next needs all three valid.
bool ConfigureLanUI::HandleTextChanged(const Sxi::String& elementId, const Sxi::String& text) {
    // Trimmed like FieldText, so leading or trailing spaces never count toward validity.
    const Sxi::String typed = text.Trimmed();
    const bool ssidEdited = elementId == Sxi::String(kSsidField);
    const bool passwordEdited = elementId == Sxi::String(kPasswordField);
    const bool routerPasswordEdited = elementId == Sxi::String(kRouterPasswordField);
    setup_->SetElementVisible(kSsidHint, ssidEdited);
    setup_->SetElementVisible(kPasswordHint, passwordEdited);
    setup_->SetElementVisible(kRouterPasswordHint, routerPasswordEdited);
    // For any other element all three hints have just been hidden, and false is returned.
    if (!ssidEdited && !passwordEdited && !routerPasswordEdited) return false;

    // The edited field's value comes from the event; the other two are read from the page.
    const Sxi::String ssid = ssidEdited ? typed : FieldText(kSsidField);
    const Sxi::String password = passwordEdited ? typed : FieldText(kPasswordField);
    const Sxi::String routerPassword = routerPasswordEdited ? typed : FieldText(kRouterPasswordField);
    bool editedValid = false;
    if (ssidEdited) {
        editedValid = IsValidSsid(typed);
        setup_->SetElementProperty(kSsidHint, "Fulfilled1To32CountInputValidation", IsValidSsidLength(typed.Length()));
    } else {
        const char* hint = passwordEdited ? kPasswordHint : kRouterPasswordHint;
        editedValid = passwordEdited ? IsValidWirelessPassword(typed) : IsValidRouterPassword(typed);
        if (passwordEdited)
            setup_->SetElementProperty(hint, "Fulfilled8To63CountInputValidation",
                                       IsValidWirelessPasswordLength(typed.Length()));
        else
            setup_->SetElementProperty(hint, "Fulfilled1To63CountInputValidation",
                                       IsValidRouterPasswordLength(typed.Length()));
        setup_->SetElementProperty(hint, "FulfilledAlphabetInputValidation", ContainsLetter(typed));
        setup_->SetElementProperty(hint, "FulfilledNumbersInputValidation", ContainsDigit(typed));
    }
    // While the edited value fails its rule, the other two fields are disabled and only the edited
    // one stays editable. For example, while the Wi-Fi password fails IsValidWirelessPassword, the
    // name and router password fields stay disabled until it passes.
    setup_->SetElementDisabled(kSsidField, !ssidEdited && !editedValid);
    setup_->SetElementDisabled(kPasswordField, !passwordEdited && !editedValid);
    setup_->SetElementDisabled(kRouterPasswordField, !routerPasswordEdited && !editedValid);
    // Next checks all three values, so a valid edit still leaves Next off while another field is
    // invalid.
    setup_->SetNextButtonEnabled(IsValidSsid(ssid) && IsValidWirelessPassword(password) &&
                                 IsValidRouterPassword(routerPassword));
    return true;
}

bool ConfigureLanUI::HandleFocusChanged(const Sxi::String& elementId, bool gotFocus) {
    // Gaining focus changes nothing. On leaving a field, its hint stays visible only if the value
    // is invalid.
    if (gotFocus) return true;
    if (elementId == Sxi::String(kSsidField))
        setup_->SetElementVisible(kSsidHint, !IsValidSsid(FieldText(kSsidField)));
    else if (elementId == Sxi::String(kPasswordField))
        setup_->SetElementVisible(kPasswordHint, !IsValidWirelessPassword(FieldText(kPasswordField)));
    else if (elementId == Sxi::String(kRouterPasswordField))
        setup_->SetElementVisible(kRouterPasswordHint, !IsValidRouterPassword(FieldText(kRouterPasswordField)));
    return true;
}
