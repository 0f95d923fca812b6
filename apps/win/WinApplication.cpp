/*
 * Runs the Windows program. RunWinApplication installs the step factories, the router and the
 * platform around one WinApplication. RunUi prepares common controls, UI resources, an unshown
 * listener window and the wizard, then pumps the main loop until WM_QUIT. The listener window
 * keeps a pointer to the application and passes on log-off, settings changes, close requests and
 * the registered show-yourself message that ActivateOtherInstance posts from a second instance. OS
 * pop-ups are off while the wizard runs, and they are restored after the loop or at session end,
 * whichever comes first.
 */
#include "apps/win/WinApplication.h"

#include <new>

#include "apps/win/UpdateCleanup.h"
#include "apps/win/WinRegistrySettings.h"
#include "apps/win/WinSetup.h"
#include "host/win/foregroundrights.h"
#include "host/win/library.h"
#include "host/win/messages.h"
#include "host/win/session.h"
#include "host/win/sysinfo.h"
#include "host/win/user.focus.h"
#include "host/win/user.metrics.h"
#include "host/win/user.position.h"
#include "host/win/user.treeview.h"
#include "host/win/windows.h"
#include "setup/engine/PrepareSetup.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupPlatform.h"
#include "setup/engine/SetupRouter.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/UpdateSigningKey.h"
#include "setup/router/HotspotSetupRouter.h"
#include "setup/steps/RegisterSetupSteps.h"
#include "setup/win/WinSetupPlatform.h"
#include "sui/core/ExpressionProperties.h"
#include "sui/win/core/Bindings.h"
#include "sui/win/core/ResourceParser.h"
#include "sui/win/core/StringTables.h"
#include "sui/win/core/SuiRuntime.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Locale.h"
#include "sxi/core/Path.h"
#include "sxi/core/PopupSettings.h"

namespace {

WinApplication* ListenerApplication(HWND window) {
    return reinterpret_cast<WinApplication*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT ListenerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // The application pointer given to CreateWindowExW arrives as the create parameter and is
        // kept in the window's user data. WM_DESTROY clears it, so later messages reach no
        // application.
        case WM_CREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            return 0;
        }
        // Closing the listener shuts the application down instead of letting DefWindowProcW
        // destroy the window.
        case WM_CLOSE:
            if (WinApplication* app = ListenerApplication(window)) app->Shutdown();
            return 0;
        case WM_DESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            return DefWindowProcW(window, message, wParam, lParam);
        // A system settings change republishes the screen metrics, and DefWindowProcW still sees
        // the message.
        case WM_WININICHANGE:
            if (WinApplication* app = ListenerApplication(window)) app->PublishScreenMetrics();
            return DefWindowProcW(window, message, wParam, lParam);
        default:
            break;
    }
    if (WinApplication* app = ListenerApplication(window)) {
        LRESULT result = 0;
        if (app->HandleListenerMessage(message, wParam, lParam, result)) return result;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Only the name's ASCII letters are lower-cased. The suffixes passed are already lower case, so
// "Strings.SUS" matches "sus".
bool WinApplicationEndsWith(const SuiString& name, const WCHAR* suffix) {
    const Sxi::String text(name.c_str(), name.GetLength());
    return text.ToLowerAscii().EndsWith(Sxi::String(suffix));
}

}  // namespace

WinApplication::WinApplication() = default;

WinApplication::~WinApplication() {
    DestroyWizard();
    DestroyEventListenerWindow();
}

// ---- The ApplicationBase operations ------------------------------------------------------------

bool WinApplication::IsOsSupported() {
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof version;
    // Only workstation editions pass, so any server product answers false whatever its version. A
    // version not listed below, 6.3 or 10.0 among them, also answers false.
    if (!GetVersionExW(&version) || version.wProductType != VER_NT_WORKSTATION) return false;
    const DWORD major = version.dwMajorVersion, minor = version.dwMinorVersion;
    if (major == 6 && (minor == 1 || minor == 2)) return true;            // Windows 7, Windows 8
    if (major == 6 && minor == 0) return version.wServicePackMajor >= 1;  // Vista SP1 or later
    if (major == 5 && minor == 1) return version.wServicePackMajor >= 3;  // XP SP3 or later
    return false;
}

Sxi::String WinApplication::GetLocalizedString(const Sxi::String& id) {
    SuiString text;
    if (!SuiLoadLocalizedString(text, id.Units(), 0)) return Sxi::String();
    return Sxi::String(text.c_str(), text.GetLength());
}

void WinApplication::SetGlobalBoolProperty(const Sxi::String& name, bool value) {
    if (GlobalExpressionPropertyCollection* global = GetSuiGlobalObject()) global->SetBoolean(name.Units(), value);
}

void WinApplication::SetGlobalNumberProperty(const Sxi::String& name, int32_t value) {
    if (GlobalExpressionPropertyCollection* global = GetSuiGlobalObject()) global->SetNumber(name.Units(), value);
}

void WinApplication::SetGlobalStringProperty(const Sxi::String& name, const Sxi::String& value) {
    if (GlobalExpressionPropertyCollection* global = GetSuiGlobalObject()) global->SetString(name.Units(), value.Units());
}

void WinApplication::QuitUi() { PostQuitMessage(0); }

void WinApplication::ActivateOtherInstance() {
    // Another running instance is found by its listener window class. AllowSetForegroundWindow
    // lets that process bring its own wizard forward, which it does when HandleListenerMessage
    // handles the posted message.
    HWND other = FindWindowW(kListenerClass, nullptr);
    if (!other) return;
    DWORD processId = 0;
    GetWindowThreadProcessId(other, &processId);
    AllowSetForegroundWindow(processId);
    PostMessageW(other, GetShowYourselfMessage(), 0, 0);
}

std::shared_ptr<SettingsKey> WinApplication::OpenSettingsKey(const Sxi::String& path) {
    return std::make_shared<WinRegistrySettings>(HKEY_LOCAL_MACHINE, path);
}

std::shared_ptr<SettingsKey> WinApplication::OpenClassesKey(const Sxi::String& path) {
    return std::make_shared<WinRegistrySettings>(HKEY_CLASSES_ROOT, path);
}

Sxi::ByteArray WinApplication::GetUpdateSigningPublicKey() { return PlatformUpdateSigningPublicKey(); }

UINT WinApplication::GetShowYourselfMessage() {
    // RegisterWindowMessageW answers the same number in every process for the same name, so both
    // instances agree on it. The static makes the registration happen once per process.
    static const UINT message = RegisterWindowMessageW(u"CorvaneConnectSetup_ShowYourself");
    return message;
}

bool WinApplication::IsFontOverrideLanguage(uint32_t lcid) {
    for (uint32_t language : {1028u, 1041u, 1042u, 1054u, 2052u})
        if (lcid == language) return true;
    return false;
}

// ---- The UI run --------------------------------------------------------------------------------

int32_t WinApplication::RunUi() {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    SuiSetResourceModule(GetModuleHandleW(nullptr));
    // Stale update folders are removed before any UI resource is loaded or any window exists.
    RemoveLeftUpdateFolders(Sxi::FileSystem::ExecutableFolder(), Sxi::FileSystem::TempFolder());

    // Each stage runs only if the one before it returned 0, and without a listener window no
    // wizard is made.
    int32_t result = InitializeUiResources();
    if (result == 0) result = CreateEventListenerWindow();
    if (result == 0) {
        PublishScreenMetrics();
        if (CreateWizard()) {
            // OS pop-ups are disabled only once the wizard exists. The flag lets EndSession
            // restore them if the session ends during the loop.
            popupsDisabled_ = Sxi::OsPopups::DisableAllOsPopups();
            MSG message{};
            // GetMessageW answers 0 for WM_QUIT and -1 on error, and either one ends the loop.
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                if (!SuiIsDialogMessage(GetForegroundWindow(), &message)) {
                    TranslateMessage(&message);
                    DispatchMessageW(&message);
                }
            }
            // This restores the settings only if EndSession has not done so already, since
            // EndSession clears the flag.
            if (popupsDisabled_) Sxi::OsPopups::SetOsPopups(Sxi::OsPopups::OriginalSettings());
            popupsDisabled_ = false;
            DestroyWizard();
        }
        DestroyEventListenerWindow();
    }
    SuiSetResourceModule(nullptr);
    return result;
}

int32_t WinApplication::InitializeUiResources() {
    const Sxi::Locale locale = GetLocale();
    const uint32_t lcid = locale.Lcid();
    SetupLog(LogInfo, "Initializing UI Resources with LCID = %1", static_cast<int32_t>(lcid));
    // The listed LCIDs get a minimum font size of 10 and the Tahoma override. Other languages get
    // 0 and an empty name.
    const bool fontOverride = IsFontOverrideLanguage(lcid);
    SuiSetRightToLeft(locale.IsRightToLeft());
    SuiSetMinimumFontSize(fontOverride ? 10.0f : 0.0f);
    SuiSetFontNameOverride(fontOverride ? u"Tahoma" : u"");
    SuiSetUiLanguage(static_cast<LANGID>(lcid));
    SuiSetAllowFileResources(true);
    // The resolver receives lcid with every lookup. Strings.sus therefore resolves to the locale's
    // resources folder and Setup.src to the general resources folder.
    SuiSetPathResolver(&WinApplication::ResolveResourceFolder, lcid);
    SuiSetStringTableFile(u"Strings.sus");
    SuiString error;
    if (!LoadResourcesFile(u"Setup.src", &error)) {
        SetupLog(LogError, "Could not load theme file: '%1'.", Sxi::String(error.c_str(), error.GetLength()));
        return E_FAIL;
    }
    return 0;
}

bool WinApplication::ResolveResourceFolder(const WCHAR* name, SuiString& folder, uint32_t lcid) {
    ApplicationBase* app = ApplicationBase::Instance();
    if (!app || !name) return false;
    const SuiString text(name);
    Sxi::String found;
    // sui and sus files are localized, png and ico files are images, and src files plus three
    // exact names come from the resources folder. Any other name is refused with false, and folder
    // is left untouched.
    if (WinApplicationEndsWith(text, u"sui") || WinApplicationEndsWith(text, u"sus")) {
        found = app->GetLocaleResourcesFolder(Sxi::Locale::FromLcid(lcid));
    } else if (WinApplicationEndsWith(text, u"png") || WinApplicationEndsWith(text, u"ico")) {
        found = app->GetImagesFolder();
    } else if (WinApplicationEndsWith(text, u"src") || text.Equals(u"ThemeControls") || text.Equals(u"DebugStrings") ||
               text.Equals(u"showall.xml")) {
        found = app->GetResourcesFolder();
    } else {
        return false;
    }
    folder.Assign(SuiString(found.Units(), found.Length()));
    return true;
}

int32_t WinApplication::CreateEventListenerWindow() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &ListenerWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kListenerClass;
    if (!RegisterClassExW(&windowClass)) {
        const DWORD error = GetLastError();
        // The registration error becomes a Win32-facility HRESULT: 0x8007 followed by the low 16
        // bits of the code, so error 5 gives 0x80070005. With no error code the result is E_FAIL.
        return static_cast<int32_t>(error > 0 ? (0x80070000u | (error & 0xFFFFu)) : E_FAIL);
    }
    // this is the create parameter that ListenerWindowProc stores at WM_CREATE. If the window
    // cannot be made, the class is unregistered again.
    listener_ = CreateWindowExW(0, kListenerClass, u"", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!listener_) {
        UnregisterClassW(kListenerClass, GetModuleHandleW(nullptr));
        return E_FAIL;
    }
    // Session changes (a log-off) reach the listener as well as every top-level window.
    WTSRegisterSessionNotification(listener_, NOTIFY_FOR_THIS_SESSION);
    return 0;
}

void WinApplication::DestroyEventListenerWindow() {
    if (!listener_) return;
    WTSUnRegisterSessionNotification(listener_);
    DestroyWindow(listener_);
    listener_ = nullptr;
    UnregisterClassW(kListenerClass, GetModuleHandleW(nullptr));
}

bool WinApplication::HandleListenerMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message == WM_ENDSESSION) {
        // A nonzero wParam means the session really ends. The message still goes on to
        // DefWindowProcW.
        if (wParam) EndSession();
        return false;
    }
    if (message == GetShowYourselfMessage()) {
        result = 0;
        // The wizard window is shown without activation if hidden, restored if minimized, then
        // activated and brought forward. The message counts as handled even when there is no
        // wizard.
        if (wizard_ && wizard_->GetHwnd()) {
            HWND window = wizard_->GetHwnd();
            if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNA);
            if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
            SetActiveWindow(window);
            SetForegroundWindow(window);
        }
        return true;
    }
    return false;
}

void WinApplication::EndSession() {
    // The process may be ended as soon as this message returns: what must not be lost happens now.
    if (popupsDisabled_) {
        Sxi::OsPopups::SetOsPopups(Sxi::OsPopups::OriginalSettings());
        popupsDisabled_ = false;
    }
    if (wizard_) wizard_->StopSetupThread();
    Shutdown();
}

void WinApplication::PublishScreenMetrics() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    SetGlobalNumberProperty("WorkAreaWidth", work.right - work.left);
    SetGlobalNumberProperty("WorkAreaHeight", work.bottom - work.top);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
    SetGlobalNumberProperty("ScreenWidth", monitor.rcMonitor.right - monitor.rcMonitor.left);
    SetGlobalNumberProperty("ScreenHeight", monitor.rcMonitor.bottom - monitor.rcMonitor.top);
    RECT chrome{0, 0, 0, 0};
    // Adjusting an empty rectangle leaves only the frame and caption. Left and top go negative, so
    // right − left is the whole chrome width; for example, −8 and 8 give 16.
    AdjustWindowRectEx(&chrome, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_WINDOWEDGE);
    SetGlobalNumberProperty("WindowChromeWidth", chrome.right - chrome.left);
    SetGlobalNumberProperty("WindowChromeHeight", chrome.bottom - chrome.top);
}

bool WinApplication::CreateWizard() {
    auto* wizard = new (std::nothrow) WinSetup;
    if (!wizard) return false;
    wizard->Initialize();
    // wizard_ is set before the window is created, so listener messages such as show-yourself can
    // reach the wizard from its creation on.
    wizard_ = wizard;
    wizard->Window::Create(nullptr, false, true);
    wizard->BringToForeground();
    return wizard_ != nullptr;
}

void WinApplication::DestroyWizard() {
    if (!wizard_) return;
    // A setup thread that would not end still uses the wizard's state: leave it rather than pull
    // it away (the process ends right after).
    if (!wizard_->StopSetupThread()) {
        wizard_ = nullptr;
        return;
    }
    delete wizard_;
    wizard_ = nullptr;
}

int32_t RunWinApplication(const Sxi::String& commandLine) {
    // The program's steps, its router object and its Windows services, for as long as it runs.
    SetupSteps::ResetFactories();
    RegisterSetupSteps();
    RegisterPrepareStep();
    SetupRouter::Install(&HotspotSetupRouter::ForInstance());
    SetupPlatform::Install(&WinSetupPlatform::Instance());
    int32_t result = 0;
    {
        WinApplication application;
        result = application.Execute(commandLine);
    }
    SetupPlatform::Install(nullptr);
    SetupRouter::Install(nullptr);
    SetupSteps::ResetFactories();
    return result;
}
