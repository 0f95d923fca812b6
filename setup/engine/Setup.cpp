/*
 * Implements the portable wizard logic. It builds the page controllers, chooses the first page at
 * start, and passes each user event and thread notification first to the current controller, then
 * to the default one. A notification stays in pendingCode_ and pendingData_, with "Working" false,
 * until CompleteNotification releases the waiting setup thread. That call comes from a controller,
 * from a cancel or back, or when no controller takes the notification. Once a close is accepted,
 * it is remembered, and CloseSetup shuts the application down.
 */
#include "setup/engine/Setup.h"

#include <iterator>

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupRouter.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/engine/SetupUI.h"
#include "sxi/core/System.h"

namespace {

// Indexed by the SetupPage constants, so the order must match them entry for entry; 31 names for
// Count.
const char* const kPageNames[SetupPage::Count] = {
    "PrepareSetupPage",
    "DownloadingUpdatePage",
    "WiringInstructionsPage",
    "WiringInstructionsWiredUnplugFromPCPage",
    "WiringInstructionsWiredUnplugFromModemPage",
    "WiringInstructionsPowerupPage",
    "WiringInstructionsPlugIncludedIntoHotspotPage",
    "WiringInstructionsPlugIncludedIntoModemPage",
    "ConnectingPage",
    "NoUsableAdaptersFoundPage",
    "NativeWiFiDisabledPage",
    "AirportDisabledPage",
    "NoSsidsFoundPage",
    "NoHotspotSsidsFoundPage",
    "WrongSsidOrPasswordPage",
    "ConnectedToMultipleNetworksPage",
    "MultipleFactoryResetHotspotsFoundPage",
    "LanCableInstructionsPage",
    "WrongRouterPasswordPage",
    "WanCableInstructionsPage",
    "WanConnectionInstructionsPage",
    "PppoeCredentialsPage",
    "ConfigureLanPage",
    "FirmwareUpdatePage",
    "SuccessPage",
    "CreateAccountPage",
    "ErrorPage",
    "CancellingPage",
    "UnsupportedOperatingSystemPage",
    "AdministratorRequiredPage",
    "EulaPage",
};

// Key of DefaultSetupUI in controllers_, and the key DefaultController looks up.
const char kDefaultKey[] = "Default";

// Indexed by ButtonTextKind, so the order must follow that enum.
const char* const kButtonTextIds[] = {"IDS_CANCEL", "IDS_CLOSE", "IDS_NEXT", "IDS_LAUNCHVELMORCONNECT", "IDS_CONTINUE"};

// The input-validation hints of the text pages, all cleared at the start.
const char* const kValidationProperties[] = {
    "ProblemStillNotFixed",          "FutureUnsupportedOperatingSystem",   "ShowUpArrowInputValidation",
    "Show1To32CountInputValidation", "Fulfilled1To32CountInputValidation", "Require1To32CountInputValidation",
    "Show8To63CountInputValidation", "Fulfilled8To63CountInputValidation", "Require8To63CountInputValidation",
    "Show1To63CountInputValidation", "Fulfilled1To63CountInputValidation", "Require1To63CountInputValidation",
    "ShowAlphabetInputValidation",   "FulfilledAlphabetInputValidation",   "RequireAlphabetInputValidation",
    "ShowNumbersInputValidation",    "FulfilledNumbersInputValidation",    "RequireNumbersInputValidation",
};

// Gives an empty string when there is no application instance.
Sxi::String Localized(const char* id) {
    ApplicationBase* app = ApplicationBase::Instance();
    return app ? app->GetLocalizedString(id) : Sxi::String();
}

// Any index outside 0-30, e.g. -1, gives an empty name, so log lines show '' instead of reading
// past the table.
Sxi::String PageNameOrEmpty(int32_t page) {
    return page >= 0 && page < SetupPage::Count ? Sxi::String(kPageNames[page]) : Sxi::String();
}

// User events stand out in the log between two lines of asterisks.
template <class... Args>
void LogUserEvent(const char* format, const Args&... args) {
    SetupLogStars();
    SetupLog(LogInfo, format, args...);
    SetupLogStars();
}

}  // namespace

Setup::Setup() = default;

// The thread goes first. The page map holds only non-owning pointers into controllers_, so it is
// cleared before the owning map destroys the controllers.
Setup::~Setup() {
    ReleaseSetupThread();
    controllersByPage_.Clear();
    controllers_.Clear();
}

// The properties get their defaults before controllers register pages and the markup is loaded.
void Setup::Initialize() {
    InitializeProperties();
    BuildPageControllers();
    LoadScreens();
}

// --- Pages and controllers -------------------------------------------------------------------------

Sxi::String Setup::GetPageName(int32_t pageIndex) { return PageNameOrEmpty(pageIndex); }

// Linear exact-text search over the table; returns the first match.
int32_t Setup::FindPageIndex(const Sxi::String& name) {
    for (int32_t page = 0; page < SetupPage::Count; ++page)
        if (name == Sxi::String(kPageNames[page])) return page;
    return -1;
}

// Both maps are cleared first, so a second call rebuilds from scratch instead of mixing old and
// new controllers.
void Setup::BuildPageControllers() {
    controllers_.Clear();
    controllersByPage_.Clear();
    controllers_[kDefaultKey] = std::make_unique<DefaultSetupUI>(this);
    for (int32_t i = 0; i < kSetupStepCount; ++i) {
        const auto step = static_cast<SetupStep>(i);
        controllers_[SetupSteps::ControllerKey(step)] = SetupSteps::CreateController(step, this);
    }
    // Registration runs in the key order of the map (ordinal text order).
    for (auto& [key, controller] : controllers_) controller->RegisterPages();
    // The Prepare step's controller is current until a controller changes the key.
    currentKey_ = SetupSteps::ControllerKey(SetupStep::Prepare);
}

void Setup::AssociatePage(const Sxi::String& controllerKey, int32_t pageIndex) {
    // An empty or unknown key stores a null pointer, so ControllerForPage returns null for that
    // page. A later call for the same page replaces the earlier controller.
    controllersByPage_[pageIndex] = FindController(controllerKey);
}

SetupUI* Setup::FindController(const Sxi::String& key) const {
    // An empty key never matches, including the case where currentKey_ was never set.
    if (key.IsEmpty()) return nullptr;
    auto found = controllers_.Find(key);
    return found == controllers_.End() ? nullptr : found->second.get();
}

SetupUI* Setup::DefaultController() const { return FindController(kDefaultKey); }

SetupUI* Setup::CurrentController() const {
    SetupUI* current = FindController(currentKey_);
    // An empty or unknown currentKey_ falls back to the default controller.
    return current ? current : DefaultController();
}

void Setup::SetCurrentController(const Sxi::String& key) { currentKey_ = key; }

SetupUI* Setup::ControllerForPage(int32_t pageIndex) const {
    auto found = controllersByPage_.Find(pageIndex);
    return found == controllersByPage_.End() ? nullptr : found->second;
}

void Setup::UpdateCurrentPage() {
    SetupUI* current = CurrentController();
    if (current && current->UpdatePage()) return;
    SetupUI* fallback = DefaultController();
    // The default runs only when the current one did not update the page and is a different
    // object, so it never runs twice.
    if (fallback && fallback != current) fallback->UpdatePage();
}

// --- Start and the user's events -------------------------------------------------------------------

void Setup::Start() {
    ApplicationBase* app = ApplicationBase::Instance();
    // Checks run in a fixed order: operating system, administrator rights, startup error, then the
    // licence page. Without an application instance, only the administrator check applies.
    if (app && !app->IsOsSupported()) {
        ShowPage(SetupPage::UnsupportedOperatingSystem);
        return;
    }
    // The debug flag forces the administrator page even for an administrator.
    if ((app && app->GetDebugBool("SimulateNonAdministrator")) || !Sxi::System::IsUserAdmin()) {
        ShowPage(SetupPage::AdministratorRequired);
        return;
    }
    const int32_t startupError = app ? app->GetStartupError() : 0;
    if (startupError != 0) {
        // The code is kept so the error page can show it through ShowLastErrorDetails.
        lastError_ = startupError;
        ShowPage(SetupPage::Error);
        return;
    }
    FillLocaleList();
    ShowPage(SetupPage::Eula);
}

Sxi::String Setup::CurrentPageNameForLog() { return PageNameOrEmpty(GetCurrentPageIndex()); }

void Setup::LogPageTransition(int32_t fromPage, int32_t toPage) {
    SetupLogStars();
    SetupLog(LogInfo, "Transitioning from page '%1' to page '%2'", PageNameOrEmpty(fromPage), PageNameOrEmpty(toPage));
    SetupLogStars();
}

// Each event goes to the current controller, and to the default controller when the first did not
// handle it.
template <class Call>
bool Setup::Route(Call call) {
    SetupUI* current = CurrentController();
    if (current && call(*current)) return true;
    SetupUI* fallback = DefaultController();
    // When the current key is unknown, current is the default itself, and the inequality keeps the
    // default from being called twice.
    return fallback && fallback != current && call(*fallback);
}

bool Setup::HandleSetupBack() {
    LogUserEvent("HandleSetupBack from page '%1'", CurrentPageNameForLog());
    return Route([&](SetupUI& controller) { return controller.HandleBack(); });
}

bool Setup::HandleSetupNext() {
    LogUserEvent("HandleSetupNext from page '%1'", CurrentPageNameForLog());
    return Route([&](SetupUI& controller) { return controller.HandleNext(); });
}

bool Setup::HandleSetupButtonClicked(const Sxi::String& elementId) {
    LogUserEvent("HandleSetupButtonClicked clicked %1 from page '%2'", elementId, CurrentPageNameForLog());
    return Route([&](SetupUI& controller) { return controller.HandleButtonClicked(elementId); });
}

bool Setup::HandleSetupCheckBoxChecked(const Sxi::String& elementId, bool checked) {
    LogUserEvent("HandleSetupCheckBoxChecked checked box %1(%2) from page '%3'", elementId, checked ? "true" : "false",
                 CurrentPageNameForLog());
    return Route([&](SetupUI& controller) { return controller.HandleCheckBoxChecked(elementId, checked); });
}

bool Setup::HandleSetupTextChanged(const Sxi::String& elementId, const Sxi::String& text) {
    return Route([&](SetupUI& controller) { return controller.HandleTextChanged(elementId, text); });
}

bool Setup::HandleSetupFocusChanged(const Sxi::String& elementId, bool gotFocus) {
    // A freshly focused field shows current validation hints.
    if (gotFocus && IsEditElement(elementId)) HandleSetupTextChanged(elementId, GetElementText(elementId));
    return Route([&](SetupUI& controller) { return controller.HandleFocusChanged(elementId, gotFocus); });
}

bool Setup::HandleSetupClose() {
    // Once closing was accepted, every later request is accepted at once.
    if (closeAccepted_) return true;
    // The page name is read once, so all three log lines name the page the request came from.
    const Sxi::String page = CurrentPageNameForLog();
    LogUserEvent("HandleSetupClose from page '%1'", page);
    // Starts false, so the window stays open unless a controller sets it.
    bool accept = false;
    SetupUI* current = CurrentController();
    // HandleClose returns whether it handled the request and writes the decision into accept; the
    // default is asked only when the current controller did not handle it.
    if (!(current && current->HandleClose(&accept))) {
        SetupUI* fallback = DefaultController();
        if (fallback && fallback != current) fallback->HandleClose(&accept);
    }
    if (accept) {
        // Set before CloseSetup, so a close request that comes back while shutting down is
        // accepted at once, without asking or logging.
        closeAccepted_ = true;
        LogUserEvent("HandleSetupClose accepted from page '%1'", page);
        CloseSetup();
        return true;
    }
    LogUserEvent("HandleSetupClose cancelled from page '%1'", page);
    return false;
}

// --- Notifications ---------------------------------------------------------------------------------

void Setup::HandleNotification(int32_t code, void* data) {
    if (!thread_) return;
    // Stored before routing, so a controller may complete the notification later, after this
    // returns.
    pendingCode_ = code;
    pendingData_ = data;
    // The thread is unwinding after a cancel or back: no page reacts, so it never waits for one.
    if ((thread_->IsCancelled() || thread_->IsBackRequested()) && code != SetupNotification::RunEnded) {
        CompleteNotification();
        return;
    }
    // "Working" stays false while a page handles the notification; the host does not tick the
    // progress bar then, so the bar pauses until CompleteNotification.
    SetBooleanProperty("Working", false);
    SetupUI* current = CurrentController();
    if (current && current->HandleNotification(code, data)) return;
    SetupUI* fallback = DefaultController();
    if (fallback && fallback != current && fallback->HandleNotification(code, data)) return;
    // A notification that no controller takes would hold the setup thread for ever.
    SetupLog(LogError, "HandleNotification: no page controller handles notification %1.", code);
    CompleteNotification();
}

void Setup::CompleteNotification() {
    // A zero code marks no pending notification, so a second call does not release the thread
    // twice.
    if (!thread_ || pendingCode_ == 0) return;
    SetBooleanProperty("Working", true);
    pendingCode_ = 0;
    pendingData_ = nullptr;
    thread_->CompleteNotification();
}

void Setup::ReleaseSetupThread() {
    // The members are cleared before Release. After that, HandleNotification and
    // CompleteNotification return early.
    SetupThread* thread = thread_;
    thread_ = nullptr;
    pendingCode_ = 0;
    pendingData_ = nullptr;
    if (thread) thread->Release();
}

// --- Wizard properties -----------------------------------------------------------------------------

void Setup::InitializeProperties() {
    SetIsPopupShowing(false);
    // At start, Next is enabled and Back and Cancel are disabled.
    SetNextButtonEnabled(true);
    SetNextButtonVisible(true);
    SetNextButtonText(ButtonTextNext);
    SetCancelButtonEnabled(false);
    SetCancelButtonVisible(true);
    SetCancelButtonText(ButtonTextCancel);
    SetBackButtonEnabled(false);
    SetBackButtonVisible(true);
    SetAllowUserToClose(true);

    SetBooleanProperty("Working", false);
    SetBooleanProperty("ProgressUpdatingFirmware", false);
    SetNumberProperty("ProgressBarProgress", 0);
    SetBooleanProperty("ProgressBarTextVisible", false);
    SetStringProperty("ProgressBarPercentageText", Sxi::String());
    SetStringProperty("ProgressBarTitleText", Sxi::String());

    // Texts that do not depend on a ButtonTextKind are looked up once here.
    SetStringProperty("LaunchCorvaneConnect", Localized("IDS_LAUNCHVELMORCONNECT"));
    SetStringProperty("ContinueText", Localized("IDS_CONTINUE"));
    SetStringProperty("NextText", Localized("IDS_NEXT"));

    // All the validation hints start off, so no page shows a hint before its field gets text or
    // focus.
    for (const char* name : kValidationProperties) SetBooleanProperty(name, false);
}

void Setup::SetBackButtonEnabled(bool value) { SetBooleanProperty("BackButtonEnabled", value); }
void Setup::SetNextButtonEnabled(bool value) { SetBooleanProperty("NextButtonEnabled", value); }
void Setup::SetCancelButtonEnabled(bool value) { SetBooleanProperty("CancelButtonEnabled", value); }
void Setup::SetAllowUserToClose(bool value) { SetBooleanProperty("AllowUserToClose", value); }
void Setup::SetNextButtonVisible(bool value) { SetBooleanProperty("NextButtonVisible", value); }
void Setup::SetIsPopupShowing(bool value) { SetBooleanProperty("IsPopupShowing", value); }
void Setup::SetBackButtonVisible(bool value) { SetBooleanProperty("BackButtonVisible", value); }
void Setup::SetCancelButtonVisible(bool value) { SetBooleanProperty("CancelButtonVisible", value); }
void Setup::SetCancelButtonText(int32_t kind) { SetStringProperty("CancelButtonText", GetButtonText(kind)); }
void Setup::SetNextButtonText(int32_t kind) { SetStringProperty("NextButtonText", GetButtonText(kind)); }

Sxi::String Setup::GetButtonText(int32_t kind) {
    // An out-of-range kind, e.g. 5, looks up the empty string id instead of reading past the
    // table.
    const bool known = kind >= 0 && kind < static_cast<int32_t>(std::size(kButtonTextIds));
    return Localized(known ? kButtonTextIds[kind] : "");
}

// --- Run actions -----------------------------------------------------------------------------------

void Setup::AskCancel() {
    // When the prompt is not confirmed, the run continues and the page stays.
    if (ShowCancelPrompt()) CancelRun();
}

void Setup::CancelRun() {
    // Without a thread, nothing happens, not even the page change.
    if (!thread_) return;
    // Cancel comes before the release. From then on, HandleNotification completes every
    // notification except RunEnded at once.
    thread_->Cancel();
    CompleteNotification();
    ShowPage(SetupPage::Cancelling);
}

void Setup::AskBack() {
    if (ShowBackPrompt()) GoBack();
}

void Setup::GoBack() {
    if (!thread_) return;
    // As with a cancel, the request is made before the release, so later notifications except
    // RunEnded complete at once.
    thread_->RequestBack();
    CompleteNotification();
    ShowPage(SetupPage::Cancelling);
}

void Setup::CloseSetup() {
    // The device goes before the application shuts down; without an application instance only the
    // device is dropped.
    SetupRouter::Instance().DeleteDevice();
    if (ApplicationBase* app = ApplicationBase::Instance()) app->Shutdown();
}

// Shows the code kept from the startup error or set by SetLastErrorCode; 0 when none was set.
void Setup::ShowLastErrorDetails() { ShowErrorDetails(lastError_); }
