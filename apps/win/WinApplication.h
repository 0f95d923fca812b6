#pragma once
// The Windows application object: ApplicationBase over Windows. ApplicationBase::Run does the
// portable start (settings, log, command line, the single-instance mutex, the UI language, global
// properties, the HTTP library) and calls RunUi, which shows the wizard window (WinSetup) and runs
// the message loop. Everything here runs on the process's main thread, the UI thread.
#include <cstdint>
#include <memory>

#include "host/win/types.h"
#include "setup/engine/ApplicationBase.h"

class SuiString;
class WinSetup;

class WinApplication : public ApplicationBase {
public:
    // The settings key, under HKEY_LOCAL_MACHINE.
    static constexpr const char* kSettingsKeyPath = "Software\\Corvane\\Corvane Connect Setup";
    // The class of the hidden listener window, which a second instance looks for.
    static constexpr const WCHAR* kListenerClass = u"Corvane Connect Setup - Event Listener Window";

    WinApplication();
    ~WinApplication() override;

    bool IsOsSupported() override;
    void LaunchOsUpdate() override;
    int32_t GetStartupError() override { return 0; }
    Sxi::String GetLocalizedString(const Sxi::String& id) override;
    void LaunchWebBrowser(const Sxi::String& urlOrPath) override;
    void OpenPdf(const Sxi::String& path, const Sxi::String& destination) override;
    void RelaunchUpdate(const Sxi::String& updateFolder) override;
    void SetGlobalBoolProperty(const Sxi::String& name, bool value) override;
    void SetGlobalNumberProperty(const Sxi::String& name, int32_t value) override;
    void SetGlobalStringProperty(const Sxi::String& name, const Sxi::String& value) override;
    int32_t RunUi() override;
    void QuitUi() override;
    void ActivateOtherInstance() override;
    std::shared_ptr<SettingsKey> OpenSettingsKey(const Sxi::String& path) override;
    std::shared_ptr<SettingsKey> OpenClassesKey(const Sxi::String& path) override;
    // The key the build was configured with; only a development build without one takes the key
    // the machine's debug key names (PlatformUpdateSigningPublicKey).
    Sxi::ByteArray GetUpdateSigningPublicKey() override;

    // The registered message of "CorvaneConnectSetup_ShowYourself" (registered once).
    static UINT GetShowYourselfMessage();
    // Starts a program given by an environment-expanded path: 0, 1 when no file is there, or the
    // HRESULT of the Win32 error.
    static int32_t LaunchExecutable(const Sxi::String& program, const Sxi::String& arguments,
                                    const Sxi::String& workingFolder);
    // ExpandEnvironmentStringsW into 780 characters; empty for an empty input, a failure or a
    // result that does not fit.
    static Sxi::String ExpandEnvironmentText(const Sxi::String& text);
    // Whether a language needs the larger minimum font and the "Tahoma" face.
    static bool IsFontOverrideLanguage(uint32_t lcid);
    // The folder the framework reads a relative resource path from (see the resource layout).
    static bool ResolveResourceFolder(const WCHAR* name, SuiString& folder, uint32_t lcid);

    // The listener window's own messages; true when handled, with the result.
    bool HandleListenerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The six screen metrics as global properties.
    void PublishScreenMetrics();
    HWND GetListenerWindow() const { return listener_; }
    WinSetup* GetWizard() const { return wizard_; }

    // Framework settings for the UI language and the theme file "Setup.src"; 0 or E_FAIL.
    int32_t InitializeUiResources();
    int32_t CreateEventListenerWindow();
    void DestroyEventListenerWindow();
    bool CreateWizard();
    void DestroyWizard();

private:
    // The session is ending: the system's pop-up settings come back and the run stops now, as the
    // process may be ended as soon as the message has been handled.
    void EndSession();

    HWND listener_ = nullptr;
    WinSetup* wizard_ = nullptr;
    bool popupsDisabled_ = false;
};

// Runs a WinApplication over the command line (ApplicationBase::Execute) and answers its result.
int32_t RunWinApplication(const Sxi::String& commandLine);

// The process entry: process mitigations, the C locale, OLE, the platform library and the UI
// framework around RunWinApplication; the exit code.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
