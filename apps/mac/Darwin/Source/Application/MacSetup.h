#pragma once
// The Mac program's application object: at once the engine's Setup (the wizard's platform: element
// access by id over the wizard window's tree, the global properties in the bindings dictionary,
// pages, the language and hotspot lists, the prompts as sheets) and its ApplicationBase (start-up
// around the root daemon, documents, browser, quitting, the other instance). Every Mac class
// reaches it through ApplicationBase::Instance (MacSetup::Running). Main thread only, except where
// said.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "apps/mac/Darwin/Source/DaemonClient.h"
#include "apps/mac/Darwin/Source/MacResources.h"
#include "apps/mac/Darwin/Source/MacSettings.h"
#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ProgressAnimator.h"
#include "setup/engine/Setup.h"
#include "sxi/core/Locale.h"
#include "sxi/core/String.h"

class CorvaneConnectWizard;
class MacSetupCallbackObject;
class NSObject;

class MacSetup : public Setup, public ApplicationBase, public ProgressElement {
public:
    // The start-up error until the daemon is known installed: S_E_DID_NOT_ELEVATE_UNEXPECTED.
    static constexpr int32_t kStartupErrorNotElevated = static_cast<int32_t>(0x82BF0101u);
    static constexpr int32_t kStartupErrorCancelled = static_cast<int32_t>(0x80004004u);  // E_ABORT

    MacSetup(int argc, char** argv);
    ~MacSetup() override;

    // The running application object, or null (none, or one of another kind).
    static MacSetup* Running();

    // --- SuiPlatformInterface: element access by id ------------------------------------------------
    void SetFocus(const Sxi::String& elementId) override;
    void SetElementDisabled(const Sxi::String& elementId, bool disabled) override;
    bool IsElementVisible(const Sxi::String& elementId) override;
    void SetElementVisible(const Sxi::String& elementId, bool visible) override;
    void SetElementProperty(const Sxi::String& elementId, const Sxi::String& binding, bool value) override;
    Sxi::String GetElementText(const Sxi::String& elementId) override;
    void SetElementText(const Sxi::String& elementId, const Sxi::String& text) override;
    bool IsCheckBoxChecked(const Sxi::String& elementId) override;
    void SetCheckBoxChecked(const Sxi::String& elementId, bool checked) override;
    bool IsRadioButtonChecked(const Sxi::String& elementId) override;
    void SetRadioButtonChecked(const Sxi::String& elementId, bool checked) override;

    // --- Setup -------------------------------------------------------------------------------------
    void LoadScreens() override;
    void SetBooleanProperty(const Sxi::String& name, bool value) override;
    void SetNumberProperty(const Sxi::String& name, int32_t value) override;
    void SetStringProperty(const Sxi::String& name, const Sxi::String& value) override;
    // True exactly for the stored text "true".
    bool GetBooleanProperty(const Sxi::String& name) override;
    int32_t GetCurrentPageIndex() override;
    void ShowPage(int32_t pageIndex) override;
    void CloseWizard() override;
    void StartSetupThread() override;
    void FillLocaleList() override;
    // The chosen item's locale; en_US when the list, or the chosen item, is missing.
    Sxi::Locale GetSelectedLcid() override;
    void FillAvailableHotspots(const Sxi::Array<Sxi::String>& names) override;
    // -1 when the list is missing or its selection names no item.
    int32_t GetSelectedHotspotIndex() override;
    bool ShowCancelPrompt() override;
    bool ShowBackPrompt() override;
    bool ShowEula() override;
    void ShowCustomerSupport() override;
    void ShowErrorDetails(int32_t errorCode) override;
    void DismissPopup() override;
    bool IsEditElement(const Sxi::String& elementId) override;
    // Arms the progress animator on the callback object's timer, then the engine's Initialize.
    void Initialize() override;
    // The progress animator's timer: the callback object's timerCallback every period on the main
    // run loop.
    void StartTimer(int32_t timerId, int32_t periodMs) override;
    void KillTimer(int32_t timerId) override;

    // --- ApplicationBase ---------------------------------------------------------------------------
    bool IsOsSupported() override;
    void LaunchOsUpdate() override;
    int32_t GetStartupError() override { return startupError_; }
    Sxi::String GetLocalizedString(const Sxi::String& id) override;
    void LaunchWebBrowser(const Sxi::String& url) override;
    void OpenPdf(const Sxi::String& path, const Sxi::String& destination) override;
    // The licence documents open as files with their default application, not as addresses.
    void OpenEula() override;
    void OpenAdditionalLicense() override;
    // Starts the unpacked update's bundle in the folder (its body lives in MacRelaunch.cpp).
    void RelaunchUpdate(const Sxi::String& updateFolder) override;
    void SetGlobalBoolProperty(const Sxi::String& name, bool value) override { SetBooleanProperty(name, value); }
    void SetGlobalNumberProperty(const Sxi::String& name, int32_t value) override { SetNumberProperty(name, value); }
    void SetGlobalStringProperty(const Sxi::String& name, const Sxi::String& value) override {
        SetStringProperty(name, value);
    }
    // 1 without Sxi or when the authorization was cancelled; otherwise NSApplicationMain's result.
    int32_t RunUi() override;
    // terminate: with the wizard as sender.
    void QuitUi() override;
    void ActivateOtherInstance() override;
    std::shared_ptr<SettingsKey> OpenSettingsKey(const Sxi::String& path) override;
    // The built-in key; only a development build without one takes the key a list of root's names
    // (PlatformUpdateSigningPublicKey).
    Sxi::ByteArray GetUpdateSigningPublicKey() override;
    std::shared_ptr<SettingsKey> OpenClassesKey(const Sxi::String& path) override;
    Sxi::String GetResourcesFolder() const override { return GetResourcesPath(); }
    // The help and licence documents lie in the resources folder too (Help/LCID, Legal).
    Sxi::String GetDocumentsFolder() const override { return GetResourcesPath(); }

    // The main bundle's folder ("/Applications/Setup.app") and its resources folder.
    static Sxi::String GetMainBundlePath();
    Sxi::String GetResourcesPath() const;
    // The bundle's "Contents/Daemon" folder.
    Sxi::String GetDaemonFolder() const;
    // Starts the program again in that language (its body lives in MacRelaunch.cpp).
    virtual void RelaunchForLanguage(Sxi::Locale locale);

    // The callback object becomes the calling (main) thread's assertion handler: the failures of
    // Cocoa and the framework are ignored and the failing call goes on.
    void InstallAssertionHandler();
    // The daemon's installation (when the system is supported and the user an administrator),
    // then SUIInitialize; false when the authorization was cancelled.
    bool EnsureDaemonInstalled();

    // --- What the relaunches, the sheets and the tests need ----------------------------------------
    int Argc() const { return argc_; }
    char** Argv() const { return argv_; }
    DaemonClient& Daemon() { return *daemon_; }
    CorvaneConnectWizard* Wizard() const { return wizard_; }
    MacSetupCallbackObject* CallbackObject() const { return callback_; }
    // The value stored under a binding name (an NSString), or nil.
    NSObject* BindingValue(const Sxi::String& name) const;
    // Whether the program logs verbosely (the switch "verbose").
    bool IsVerbose() const;
    // The gallery flags a relaunch passes on; nothing in the program sets them.
    bool showAllScreens = false;
    bool screenshotAllScreens = false;
    // The names of the values read from "debug.plist", for every MacSetup of the process: only
    // "RedirDomainOverride" unless a tool adds more before main (a simulated internet's check host).
    static std::vector<Sxi::String>& DebugValueNames();
    // A tool's view of the run (the Linux entry prints and pictures each page): called on the main
    // thread after every page change with the page's index. Empty: none.
    using PageObserver = std::function<void(MacSetup& setup, int32_t pageIndex)>;
    static void SetPageObserver(PageObserver observer);
    bool IsSxiStarted() const { return sxiStarted_; }
    bool IsSuiStarted() const { return suiStarted_; }

private:
    // The wizard's root element's descendant of that id, or null.
    class SUIElement* FindElement(const Sxi::String& elementId) const;
    void ScheduleLayout();
    void StoreBinding(const Sxi::String& name, const Sxi::String& value);
    Sxi::String UserAppFolder() const;
    void LoadStores();
    void NotifyPageObserver(int32_t pageIndex);
    // Return's button on the page just shown: Close where a page offers only closing through the
    // Cancel button (Next disabled), else Next, the markup's default.
    void ChooseDefaultButton(int32_t pageIndex);

    int argc_;
    char** argv_;
    MacSetupCallbackObject* callback_ = nullptr;
    CorvaneConnectWizard* wizard_ = nullptr;
    // Binding name to value (retained NSStrings).
    std::map<Sxi::String, NSObject*> bindings_;
    std::unique_ptr<macsetup::MacStringTable> strings_;
    std::unique_ptr<DaemonClient> daemon_;
    std::unique_ptr<class DaemonAdapterCommands> commands_;
    int32_t startupError_ = kStartupErrorNotElevated;
    bool sxiStarted_ = false;
    bool suiStarted_ = false;
    macsetup::MacSettingsStores stores_;
    bool storesLoaded_ = false;
    class NSTimer* progressTimer_ = nullptr;  // retained while it runs
};

// The command line main hands the engine: the arguments from index 1 on, each as 7-bit text (a
// byte above 0x7F becomes U+FFFD), joined by single blanks, unquoted.
Sxi::String JoinCommandLine(int argc, char** argv);

// The program's main: runs a MacSetup; returns when the UI never started (a terminate ends the
// process from inside, with hostmac::ProcessExit, which the process entry must catch).
int SetupMacMain(int argc, char** argv);
// The application object is gone: main must not delete it again.
void ForgetSetupMacMainObject(MacSetup* setup);
