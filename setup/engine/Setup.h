#pragma once
// Setup: the portable heart of the wizard on the UI side. It owns the page controllers (one SetupUI
// per step plus DefaultSetupUI), knows the 31 wizard pages by index and name, routes every user
// event to the current step's controller and then to the default controller, receives the setup
// thread's notifications and releases the waiting thread, keeps the wizard-wide UI properties and
// owns the progress animator.
//
// Setup never touches a window or an element: it reaches the screen only through its abstract
// operations, which each platform's wizard window implements; the host calls the public entry
// points below when the user acts. Everything here runs on the UI thread.
#include <cstdint>
#include <memory>

#include "setup/engine/ProgressAnimator.h"
#include "setup/engine/SuiPlatformInterface.h"
#include "sxi/core/Array.h"
#include "sxi/core/Locale.h"
#include "sxi/core/Map.h"
#include "sxi/core/String.h"

class SetupThread;
class SetupUI;

// The wizard pages by index; Setup::GetPageName gives the markup page name (the constant's name
// followed by "Page").
namespace SetupPage {
constexpr int32_t PrepareSetup = 0;
constexpr int32_t DownloadingUpdate = 1;
constexpr int32_t WiringInstructions = 2;
constexpr int32_t WiringInstructionsWiredUnplugFromPC = 3;
constexpr int32_t WiringInstructionsWiredUnplugFromModem = 4;
constexpr int32_t WiringInstructionsPowerup = 5;
constexpr int32_t WiringInstructionsPlugIncludedIntoHotspot = 6;
constexpr int32_t WiringInstructionsPlugIncludedIntoModem = 7;
constexpr int32_t Connecting = 8;
constexpr int32_t NoUsableAdaptersFound = 9;
constexpr int32_t NativeWiFiDisabled = 10;
constexpr int32_t AirportDisabled = 11;
constexpr int32_t NoSsidsFound = 12;
constexpr int32_t NoHotspotSsidsFound = 13;
constexpr int32_t WrongSsidOrPassword = 14;
constexpr int32_t ConnectedToMultipleNetworks = 15;
constexpr int32_t MultipleFactoryResetHotspotsFound = 16;
constexpr int32_t LanCableInstructions = 17;
constexpr int32_t WrongRouterPassword = 18;
constexpr int32_t WanCableInstructions = 19;
constexpr int32_t WanConnectionInstructions = 20;
constexpr int32_t PppoeCredentials = 21;
constexpr int32_t ConfigureLan = 22;
constexpr int32_t FirmwareUpdate = 23;
constexpr int32_t Success = 24;
constexpr int32_t CreateAccount = 25;
constexpr int32_t Error = 26;
constexpr int32_t Cancelling = 27;
constexpr int32_t UnsupportedOperatingSystem = 28;
constexpr int32_t AdministratorRequired = 29;
constexpr int32_t Eula = 30;
constexpr int32_t Count = 31;
}  // namespace SetupPage

// Which localized text the Next and Cancel buttons show.
enum ButtonTextKind : int32_t {
    ButtonTextCancel = 0,    // "IDS_CANCEL"
    ButtonTextClose = 1,     // "IDS_CLOSE"
    ButtonTextNext = 2,      // "IDS_NEXT"
    ButtonTextLaunch = 3,    // "IDS_LAUNCHVELMORCONNECT"
    ButtonTextContinue = 4,  // "IDS_CONTINUE"
};

class Setup : public SuiPlatformInterface {
public:
    Setup();
    ~Setup() override;
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    // --- Operations of the platform's wizard window ------------------------------------------------

    // Loads the wizard's pages from the markup file "Setup.sui".
    virtual void LoadScreens() = 0;
    // Wizard-wide binding properties.
    virtual void SetBooleanProperty(const Sxi::String& name, bool value) = 0;
    virtual void SetNumberProperty(const Sxi::String& name, int32_t value) = 0;
    virtual void SetStringProperty(const Sxi::String& name, const Sxi::String& value) = 0;
    virtual bool GetBooleanProperty(const Sxi::String& name) = 0;
    // Index (0-30) of the page on screen.
    virtual int32_t GetCurrentPageIndex() = 0;
    // Logs the transition (LogPageTransition) and shows the page; the host then calls
    // UpdateCurrentPage.
    virtual void ShowPage(int32_t pageIndex) = 0;
    // Closes the wizard window with the dialog result Cancel; the window first asks
    // HandleSetupClose and closes only when that accepts.
    virtual void CloseWizard() = 0;
    // Creates the platform's setup thread bound to the wizard window, stores it with
    // SetSetupThread and starts it.
    virtual void StartSetupThread() = 0;
    // Fills the drop-down "LocaleList" with the available UI languages.
    virtual void FillLocaleList() = 0;
    // The language selected in "LocaleList".
    virtual Sxi::Locale GetSelectedLcid() = 0;
    // Fills the list "AvailableHotspots" with the given network names, the first row selected (so
    // that Next without a choice takes the first network).
    virtual void FillAvailableHotspots(const Sxi::Array<Sxi::String>& names) = 0;
    // Selected row of "AvailableHotspots", -1 when none.
    virtual int32_t GetSelectedHotspotIndex() = 0;
    // With PromptOnCancel set: the modal popup "SetupCancelPrompt.sui", true when the user
    // confirms; with it clear: true without asking.
    virtual bool ShowCancelPrompt() = 0;
    // The modal popup "SetupBackPrompt.sui"; true when the user confirms.
    virtual bool ShowBackPrompt() = 0;
    // The modal popup "ViewEula.sui" with the licence text.
    virtual bool ShowEula() = 0;
    virtual void ShowCustomerSupport() = 0;
    // The modal error-details popup showing that code.
    virtual void ShowErrorDetails(int32_t errorCode) = 0;
    // Closes a popup that is showing, if any.
    virtual void DismissPopup() = 0;
    // True when an element with that Id exists and is a text-input (edit) element.
    virtual bool IsEditElement(const Sxi::String& elementId) = 0;
    // InitializeProperties, BuildPageControllers, LoadScreens. The host calls it once before the
    // wizard shows (the Windows host attaches the progress animator first).
    virtual void Initialize();

    // --- Entry points of the host ------------------------------------------------------------------

    // Chooses and shows the first page when the wizard window is first shown.
    void Start();
    bool HandleSetupBack();
    bool HandleSetupNext();
    // True when the window may close.
    bool HandleSetupClose();
    bool HandleSetupButtonClicked(const Sxi::String& elementId);
    bool HandleSetupCheckBoxChecked(const Sxi::String& elementId, bool checked);
    bool HandleSetupTextChanged(const Sxi::String& elementId, const Sxi::String& text);
    bool HandleSetupFocusChanged(const Sxi::String& elementId, bool gotFocus);
    // The UI side of the thread protocol: a notification that reached the UI thread.
    void HandleNotification(int32_t code, void* data);
    // Releases the setup thread waiting for the pending notification; nothing when none pends.
    void CompleteNotification();
    // After every page change.
    void UpdateCurrentPage();

    // --- Pages and controllers ---------------------------------------------------------------------

    // The page's name; index must be 0-30.
    static Sxi::String GetPageName(int32_t pageIndex);
    // -1 when the name is not one of the 31.
    static int32_t FindPageIndex(const Sxi::String& name);
    void AssociatePage(const Sxi::String& controllerKey, int32_t pageIndex);
    SetupUI* FindController(const Sxi::String& key) const;
    SetupUI* DefaultController() const;
    SetupUI* CurrentController() const;
    void SetCurrentController(const Sxi::String& key);
    Sxi::String CurrentControllerKey() const { return currentKey_; }
    // The controller registered for a page (none for pages 26-30).
    SetupUI* ControllerForPage(int32_t pageIndex) const;

    // --- Wizard properties -------------------------------------------------------------------------

    void InitializeProperties();
    void SetBackButtonEnabled(bool value);
    void SetNextButtonEnabled(bool value);
    void SetCancelButtonEnabled(bool value);
    void SetAllowUserToClose(bool value);
    void SetNextButtonVisible(bool value);
    void SetIsPopupShowing(bool value);
    void SetBackButtonVisible(bool value);
    void SetCancelButtonVisible(bool value);
    void SetCancelButtonText(int32_t kind);
    void SetNextButtonText(int32_t kind);
    // The keyboard focus goes to the Next or the Cancel button.
    void FocusNextButton() { SetFocus("NextButton"); }
    void FocusCancelButton() { SetFocus("CancelButton"); }
    // The localized text of a ButtonTextKind (an unknown kind looks up an empty string id).
    static Sxi::String GetButtonText(int32_t kind);

    // --- Run actions used by the controllers -------------------------------------------------------

    // The cancel prompt; when confirmed, CancelRun.
    void AskCancel();
    // Asks the thread to cancel, releases it and shows the cancelling page.
    void CancelRun();
    // The back prompt; when confirmed, GoBack.
    void AskBack();
    // Asks the thread to go back, releases it and shows the cancelling page.
    void GoBack();
    // The router object drops its protocol device, then the application shuts down.
    void CloseSetup();
    void ShowLastErrorDetails();

    // --- State -------------------------------------------------------------------------------------

    SetupThread* GetSetupThread() const { return thread_; }
    // Takes the platform thread's interface (StartSetupThread does).
    void SetSetupThread(SetupThread* thread) { thread_ = thread; }
    // Releases the thread (SetupThread::Release) and forgets it.
    void ReleaseSetupThread();
    int32_t PendingNotificationCode() const { return pendingCode_; }
    void* PendingNotificationData() const { return pendingData_; }
    int32_t LastErrorCode() const { return lastError_; }
    void SetLastErrorCode(int32_t code) { lastError_ = code; }
    ProgressAnimator& Progress() { return progress_; }

    // Whether ShowCancelPrompt asks the user (initially true).
    bool PromptOnCancel = true;

protected:
    // Creates the controllers and registers their pages; the current key becomes "PrepareSetupUI".
    void BuildPageControllers();
    // The log lines of a page change, for the hosts' ShowPage.
    void LogPageTransition(int32_t fromPage, int32_t toPage);

private:
    // The name of the page on screen, for the log (empty outside 0-30).
    Sxi::String CurrentPageNameForLog();
    template <class Call>
    bool Route(Call call);

    SetupThread* thread_ = nullptr;
    ProgressAnimator progress_;
    int32_t pendingCode_ = 0;
    void* pendingData_ = nullptr;
    int32_t lastError_ = 0;
    bool closeAccepted_ = false;
    Sxi::String currentKey_;
    // The controllers by key own them; the page map only points at them.
    Sxi::Map<Sxi::String, std::unique_ptr<SetupUI>> controllers_;
    Sxi::Map<int32_t, SetupUI*> controllersByPage_;
};
