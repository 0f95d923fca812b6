/*
 * Controls the wiring pages, a consecutive range from WiringInstructions to
 * WiringInstructionsPlugIncludedIntoModem. The Wiring notification opens either the first page or
 * an unplug page, and Next and Back walk the range by page number. The user's answer is written
 * into the pending WiringRequest before the notification completes and the worker resumes.
 */
#include "setup/steps/WiringInstructionsUI.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupSteps.h"
#include "setup/steps/StepNotifications.h"

namespace {

// This relies on the page constants being consecutive; RegisterPages uses the same range.
bool IsWiringPage(int32_t page) {
    return page >= SetupPage::WiringInstructions && page <= SetupPage::WiringInstructionsPlugIncludedIntoModem;
}

}  // namespace

void WiringInstructionsUI::RegisterPages() {
    for (int32_t page = SetupPage::WiringInstructions; page <= SetupPage::WiringInstructionsPlugIncludedIntoModem; ++page)
        setup_->AssociatePage(SetupSteps::ControllerKey(SetupStep::WiringInstructions), page);
}

void WiringInstructionsUI::SetChoice(int32_t choice) {
    // Without a pending Wiring notification the choice is dropped and nothing completes.
    WiringRequest* request = PendingRequest<WiringRequest>(*setup_, StepNotification::Wiring);
    if (!request) return;
    request->choice = choice;
    setup_->CompleteNotification();
}

bool WiringInstructionsUI::WiredAddressFound() const {
    const WiringRequest* request = PendingRequest<WiringRequest>(*setup_, StepNotification::Wiring);
    return request && request->wiredAddressFound;
}

bool WiringInstructionsUI::HandleNotification(int32_t code, void* data) {
    if (code != StepNotification::Wiring) return false;
    const WiringRequest& request = *static_cast<const WiringRequest*>(data);
    // A record whose choice is nonzero, set to 1 by the details button, leads instead to an unplug
    // page picked by wiredAddressFound.
    if (request.choice == 0) {
        setup_->ShowPage(SetupPage::WiringInstructions);
        ApplicationBase* app = ApplicationBase::Instance();
        if (app && app->IsUnattended()) HandleNext();
    } else {
        setup_->ShowPage(request.wiredAddressFound ? SetupPage::WiringInstructionsWiredUnplugFromPC
                                                   : SetupPage::WiringInstructionsWiredUnplugFromModem);
    }
    return true;
}

bool WiringInstructionsUI::UpdatePage() {
    const int32_t page = setup_->GetCurrentPageIndex();
    if (!IsWiringPage(page)) return false;
    setup_->SetNextButtonEnabled(true);
    setup_->SetCancelButtonEnabled(true);
    setup_->FocusNextButton();
    // Back is off only on the first page.
    setup_->SetBackButtonEnabled(page != SetupPage::WiringInstructions);
    return true;
}

bool WiringInstructionsUI::HandleBack() {
    switch (setup_->GetCurrentPageIndex()) {
    case SetupPage::WiringInstructions: return true;  // the first page: Back leads nowhere
    case SetupPage::WiringInstructionsWiredUnplugFromPC: setup_->ShowPage(SetupPage::WiringInstructions); return true;
    case SetupPage::WiringInstructionsWiredUnplugFromModem:
        // Back from the modem page returns to the PC page only when the pending record has a wired
        // address, the case where that page is shown.
        setup_->ShowPage(WiredAddressFound() ? SetupPage::WiringInstructionsWiredUnplugFromPC
                                             : SetupPage::WiringInstructions);
        return true;
    case SetupPage::WiringInstructionsPowerup: setup_->ShowPage(SetupPage::WiringInstructionsWiredUnplugFromModem); return true;
    case SetupPage::WiringInstructionsPlugIncludedIntoHotspot: setup_->ShowPage(SetupPage::WiringInstructionsPowerup); return true;
    case SetupPage::WiringInstructionsPlugIncludedIntoModem:
        setup_->ShowPage(SetupPage::WiringInstructionsPlugIncludedIntoHotspot);
        return true;
    default: return false;
    }
}

bool WiringInstructionsUI::HandleNext() {
    const int32_t page = setup_->GetCurrentPageIndex();
    // The first and last pages both answer the worker with choice 0, so finishing the cabling
    // pages ends the step like Next on the first page.
    if (page == SetupPage::WiringInstructions || page == SetupPage::WiringInstructionsPlugIncludedIntoModem) {
        SetChoice(0);
        return true;
    }
    // The middle pages step forward by one, e.g. from WiredUnplugFromPC to WiredUnplugFromModem,
    // following the order HandleBack undoes.
    if (page >= SetupPage::WiringInstructionsWiredUnplugFromPC && page <= SetupPage::WiringInstructionsPlugIncludedIntoHotspot) {
        setup_->ShowPage(page + 1);
        return true;
    }
    return false;
}

bool WiringInstructionsUI::HandleButtonClicked(const Sxi::String& elementId) {
    // Only the WanCableDetails button is handled; it answers the worker with choice 1.
    if (elementId != Sxi::String("WanCableDetails")) return false;
    SetChoice(1);
    return true;
}
