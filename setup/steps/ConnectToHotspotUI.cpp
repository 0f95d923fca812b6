/*
 * Drives the pages of the connect step on the foreground side. RegisterPages ties the step's page
 * range to the step's controller key. HandleNotification copies a worker request onto its page and
 * shows it, and UpdatePage then sets the error code, buttons and focus. The text, focus, check-box
 * and button handlers react while the user works on a page. HandleNext writes the answers into the
 * pending request before CompleteNotification releases the waiting worker, so the worker reads the
 * request record only after Next.
 */
#include "setup/steps/ConnectToHotspotUI.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/steps/InputRules.h"
#include "setup/steps/StepNotifications.h"

namespace {

// Element ids used on the pages; the field and hint ids are also compared with the ids that text
// and focus events carry.
constexpr char kAlreadyConfigured[] = "NoHotspotSsidsFoundAlreadyConfigured";
constexpr char kConnectToHotspotUISsidField[] = "WrongSsidOrPasswordSsid";
constexpr char kConnectToHotspotUIPasswordField[] = "WrongSsidOrPasswordWirelessPassword";
constexpr char kConnectToHotspotUISsidHint[] = "WrongSsidInputValidation";
constexpr char kConnectToHotspotUIPasswordHint[] = "WrongPasswordInputValidation";
constexpr char kHotspotList[] = "AvailableHotspots";

// The step's pages are the contiguous range from Connecting to LanCableInstructions; UpdatePage
// and HandleNext report pages outside it as not handled.
bool IsStepPage(int32_t page) { return page >= SetupPage::Connecting && page <= SetupPage::LanCableInstructions; }

// The code the error-details view shows on a problem page; 0 for the others.
int32_t ProblemCode(int32_t page) {
    switch (page) {
    case SetupPage::NoUsableAdaptersFound: return S_E_NO_USABLE_ADAPTERS_FOUND;
    case SetupPage::NoSsidsFound: return S_E_NO_SSIDS_FOUND;
    case SetupPage::NoHotspotSsidsFound: return S_E_NO_FACTORY_RESET_SSIDS_FOUND;
    case SetupPage::ConnectedToMultipleNetworks: return S_E_CONNECTED_TO_MULTIPLE_NETWORKS;
    default: return 0;
    }
}

}  // namespace

// Every page index in the range, including any that fall between the named pages, is associated
// with the step's key.
void ConnectToHotspotUI::RegisterPages() {
    for (int32_t page = SetupPage::Connecting; page <= SetupPage::LanCableInstructions; ++page)
        setup_->AssociatePage(SetupSteps::ControllerKey(SetupStep::ConnectToHotspot), page);
    // The flag stays true until a WrongSsidOrPassword request sets it from ssidNotFound.
    setup_->SetBooleanProperty("WrongSsidOrPasswordWrongSsid", true);
}

bool ConnectToHotspotUI::BackAllowed() const {
    const SetupThread* thread = setup_->GetSetupThread();
    // Without a setup thread, Back stays allowed.
    return !(thread && thread->IsRouterConfigured());
}

Sxi::String ConnectToHotspotUI::FieldText(const char* elementId) const {
    return setup_->GetElementText(elementId).Trimmed();
}

// data must point to the request type that belongs to code, because it is cast without a check.
// Codes of other steps return false, which leaves the notification unhandled here.
bool ConnectToHotspotUI::HandleNotification(int32_t code, void* data) {
    switch (code) {
    case StepNotification::NoHotspotSsids: {
        const auto& request = *static_cast<const NoHotspotSsidsRequest*>(data);
        setup_->SetCheckBoxChecked(kAlreadyConfigured, request.alreadyConfigured);
        setup_->ShowPage(SetupPage::NoHotspotSsidsFound);
        return true;
    }
    case StepNotification::WrongSsidOrPassword: {
        const auto& request = *static_cast<const WrongSsidOrPasswordRequest*>(data);
        setup_->SetElementText(kConnectToHotspotUISsidField, request.ssid);
        setup_->SetElementText(kConnectToHotspotUIPasswordField, request.password);
        setup_->SetBooleanProperty("WrongSsidOrPasswordWrongSsid", request.ssidNotFound);
        setup_->SetBooleanProperty("ProblemStillNotFixed", !request.firstRequest);
        setup_->ShowPage(SetupPage::WrongSsidOrPassword);
        // The name field is enabled again because HandleTextChanged disables it while the key is
        // invalid, and the page may have been left in that state.
        setup_->SetElementDisabled(kConnectToHotspotUISsidField, false);
        // The field gets the focus, whose text-changed event sets the hints and Next.
        setup_->SetFocus(request.ssidNotFound ? kConnectToHotspotUISsidField : kConnectToHotspotUIPasswordField);
        return true;
    }
    case StepNotification::HotspotChoice: {
        const auto& request = *static_cast<const HotspotChoiceRequest*>(data);
        setup_->FillAvailableHotspots(request.names);
        setup_->SetBooleanProperty("Working", false);
        setup_->ShowPage(SetupPage::MultipleFactoryResetHotspotsFound);
        setup_->SetFocus(kHotspotList);
        return true;
    }
    case StepNotification::WiredConnection: {
        const auto& request = *static_cast<const WiredConnectionRequest*>(data);
        // The first wired page shows ProblemStillNotFixed as false; the worker's repeats of the
        // same record show it as true.
        setup_->SetBooleanProperty("ProblemStillNotFixed", !request.firstRequest);
        setup_->ShowPage(SetupPage::LanCableInstructions);
        return true;
    }
    default: return false;
    }
}

// On a problem page the matching code becomes the last error code. Back follows BackAllowed,
// Cancel and closing are allowed on every step page, and Next and focus are set per page.
bool ConnectToHotspotUI::UpdatePage() {
    const int32_t page = setup_->GetCurrentPageIndex();
    if (!IsStepPage(page)) return false;
    if (const int32_t code = ProblemCode(page)) setup_->SetLastErrorCode(code);

    setup_->SetBackButtonEnabled(BackAllowed());
    setup_->SetCancelButtonEnabled(true);
    setup_->SetAllowUserToClose(true);
    switch (page) {
    case SetupPage::Connecting:
        setup_->SetNextButtonEnabled(false);
        setup_->FocusCancelButton();
        break;
    case SetupPage::MultipleFactoryResetHotspotsFound: setup_->SetNextButtonEnabled(true); break;
    case SetupPage::WrongSsidOrPassword:
        // Next follows the typed texts (HandleTextChanged); the hints wait for the first keystroke.
        setup_->SetElementVisible(kConnectToHotspotUISsidHint, false);
        setup_->SetElementProperty(kConnectToHotspotUISsidHint, "Show1To32CountInputValidation", true);
        setup_->SetElementProperty(kConnectToHotspotUISsidHint, "Require1To32CountInputValidation", true);
        setup_->SetElementVisible(kConnectToHotspotUIPasswordHint, false);
        setup_->SetElementProperty(kConnectToHotspotUIPasswordHint, "Show8To63CountInputValidation", true);
        setup_->SetElementProperty(kConnectToHotspotUIPasswordHint, "Require8To63CountInputValidation", true);
        break;
    default:
        // Pages that only inform or ask for a fix continue with Next, which gets the focus.
        setup_->SetNextButtonEnabled(true);
        setup_->FocusNextButton();
        break;
    }
    return true;
}

// The answers are copied only while the matching request is still pending. On every step page the
// notification is then completed, which releases the worker even from pages that carry no answer.
bool ConnectToHotspotUI::HandleNext() {
    const int32_t page = setup_->GetCurrentPageIndex();
    if (!IsStepPage(page)) return false;
    if (page == SetupPage::WrongSsidOrPassword) {
        if (auto* request = PendingRequest<WrongSsidOrPasswordRequest>(*setup_, StepNotification::WrongSsidOrPassword)) {
            request->ssid = FieldText(kConnectToHotspotUISsidField);
            request->password = FieldText(kConnectToHotspotUIPasswordField);
            // The network's name goes to the debug store as before; its key is a secret and is
            // written nowhere.
            if (ApplicationBase* app = ApplicationBase::Instance()) app->SetDebugString("ExistingSsid", request->ssid);
        }
    } else if (page == SetupPage::MultipleFactoryResetHotspotsFound) {
        if (auto* request = PendingRequest<HotspotChoiceRequest>(*setup_, StepNotification::HotspotChoice)) {
            // Without a selection the request keeps its row (the first unless the worker chose).
            const int32_t selected = setup_->GetSelectedHotspotIndex();
            // A negative index means no row is selected.
            if (selected >= 0) request->selectedIndex = selected;
        }
    }
    setup_->CompleteNotification();
    return true;
}

bool ConnectToHotspotUI::HandleButtonClicked(const Sxi::String& elementId) {
    // Only the LaunchDisableWireless button is handled here; any other id returns false.
    if (elementId != Sxi::String("LaunchDisableWireless")) return false;
    if (ApplicationBase* app = ApplicationBase::Instance()) app->OpenDisableThirdPartyWireless();
    return true;
}

bool ConnectToHotspotUI::HandleCheckBoxChecked(const Sxi::String& elementId, bool checked) {
    if (elementId != Sxi::String(kAlreadyConfigured)) return false;
    // The box writes straight into the pending request, which HandleNext then releases; its
    // initial state comes from the request in HandleNotification.
    if (auto* request = PendingRequest<NoHotspotSsidsRequest>(*setup_, StepNotification::NoHotspotSsids))
        request->alreadyConfigured = checked;
    return true;
}

// While one field holds an invalid value the other cannot be edited, and only the hint of the field
// being edited shows.
bool ConnectToHotspotUI::HandleTextChanged(const Sxi::String& elementId, const Sxi::String& text) {
    // Example: typing " Home " in the name field checks "Home". If it is a valid name, the key
    // field is enabled, and Next turns on only if the key field also holds a valid key. Typing
    // "abc" as the key makes it invalid, disables the name field and turns Next off. For any other
    // element both hints are hidden and false is returned.
    const Sxi::String typed = text.Trimmed();
    bool handled = false;
    if (elementId == Sxi::String(kConnectToHotspotUISsidField)) {
        const bool valid = IsValidSsid(typed);
        setup_->SetElementVisible(kConnectToHotspotUISsidHint, true);
        setup_->SetElementProperty(kConnectToHotspotUISsidHint, "Fulfilled1To32CountInputValidation", IsValidSsidLength(typed.Length()));
        setup_->SetElementDisabled(kConnectToHotspotUIPasswordField, !valid);
        setup_->SetNextButtonEnabled(valid && IsValidWirelessPassword(FieldText(kConnectToHotspotUIPasswordField)));
        handled = true;
    } else {
        setup_->SetElementVisible(kConnectToHotspotUISsidHint, false);
    }
    if (elementId == Sxi::String(kConnectToHotspotUIPasswordField)) {
        const bool valid = IsValidWirelessPassword(typed);
        setup_->SetElementVisible(kConnectToHotspotUIPasswordHint, true);
        setup_->SetElementProperty(kConnectToHotspotUIPasswordHint, "Fulfilled8To63CountInputValidation",
                                   IsValidWirelessPasswordLength(typed.Length()));
        setup_->SetElementDisabled(kConnectToHotspotUISsidField, !valid);
        setup_->SetNextButtonEnabled(valid && IsValidSsid(FieldText(kConnectToHotspotUISsidField)));
        handled = true;
    } else {
        setup_->SetElementVisible(kConnectToHotspotUIPasswordHint, false);
    }
    return handled;
}

bool ConnectToHotspotUI::HandleFocusChanged(const Sxi::String& elementId, bool gotFocus) {
    // Gaining focus changes nothing. When a field loses focus, its hint stays visible only while
    // the field's value is invalid.
    if (gotFocus) return true;
    if (elementId == Sxi::String(kConnectToHotspotUISsidField))
        setup_->SetElementVisible(kConnectToHotspotUISsidHint, !IsValidSsid(FieldText(kConnectToHotspotUISsidField)));
    else if (elementId == Sxi::String(kConnectToHotspotUIPasswordField))
        setup_->SetElementVisible(kConnectToHotspotUIPasswordHint, !IsValidWirelessPassword(FieldText(kConnectToHotspotUIPasswordField)));
    return true;
}
