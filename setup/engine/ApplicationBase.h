#pragma once
// ApplicationBase: the one application object of a program, alive from the program's start-up to
// its end. Each platform's application class derives from it and implements its abstract
// operations. It owns the start-up and shut-down sequence (Execute, Run), the single-instance
// guard, the settings and debug stores, the log file and the routing of the protocol library's
// log lines, the command line, the choice of the UI language, the locations of resources and
// documents, the model name read from the resources and the global UI properties published before
// the UI starts.
//
// Instance, Log and CurrentLog are defined here, in the header, so that code that writes to the
// application's log needs only this header and no link to the engine.
//
// The log handle is read and replaced under one lock (logMutex_), and a reader gets a copy: any
// thread may log while another sets the log or tears it down (a thread still on its way out when
// the program ends), and the copy keeps the log open for the line it writes.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "setup/engine/SettingsKey.h"
#include "sxi/core/Array.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/Locale.h"
#include "sxi/core/LogFile.h"
#include "sxi/core/String.h"
#include "sxi/core/NamedMutex.h"

class ApplicationBase {
public:
    ApplicationBase(const ApplicationBase&) = delete;
    ApplicationBase& operator=(const ApplicationBase&) = delete;

    // The running application, or null before it is made and after it is gone.
    static ApplicationBase* Instance() { return instance_.load(std::memory_order_acquire); }

    // The program's log (the null LogFile, which writes nothing, until one is set): a copy of the
    // handle, safe on any thread while another sets or drops the log.
    Sxi::LogFile Log() const {
        std::lock_guard lock(logMutex_);
        return log_;
    }
    void SetLog(const Sxi::LogFile& log) {
        // The log replaced is let go outside the lock: the last copy of a log closes its file.
        Sxi::LogFile previous;
        std::lock_guard lock(logMutex_);
        previous = log_;
        log_ = log;
    }
    // The running application's log; the null LogFile while no application runs. The instance is
    // read under the same lock its end takes, so a thread never reaches an application that goes.
    static Sxi::LogFile CurrentLog() {
        std::lock_guard lock(logMutex_);
        ApplicationBase* app = instance_.load(std::memory_order_acquire);
        return app ? app->log_ : Sxi::LogFile();
    }

    // --- Operations of the platform application, in their slot order ------------------------------

    // False shows the unsupported-system page.
    virtual bool IsOsSupported() = 0;
    // Starts the operating system's update program or page.
    virtual void LaunchOsUpdate() = 0;
    // A non-zero setup result found during start-up, shown on the error page.
    virtual int32_t GetStartupError() = 0;
    // The text of a string id in the loaded string table.
    virtual Sxi::String GetLocalizedString(const Sxi::String& id) = 0;
    // Opens an address or a file in the user's web browser. Here: hands it to the system's shell
    // (Sxi::Shell::Open), logging the address and a failure; a platform may start its browser
    // itself.
    virtual void LaunchWebBrowser(const Sxi::String& urlOrPath);
    // Opens a PDF document at a named destination (empty: its start).
    virtual void OpenPdf(const Sxi::String& path, const Sxi::String& destination) = 0;
    // The documents beside the program (a platform may override them).
    virtual void OpenFaq(const Sxi::String& topic);
    virtual void OpenAdditionalLicense();
    virtual void OpenEula();
    virtual void OpenDisableThirdPartyWireless();
    // Starts the downloaded program from the update folder with the switch "isupdate"; it releases
    // the single-instance mutex first (ReleaseInstanceMutex) so that the new instance can start.
    virtual void RelaunchUpdate(const Sxi::String& updateFolder) = 0;
    // Global binding properties of the UI framework, visible to every screen.
    virtual void SetGlobalBoolProperty(const Sxi::String& name, bool value) = 0;
    virtual void SetGlobalNumberProperty(const Sxi::String& name, int32_t value) = 0;
    virtual void SetGlobalStringProperty(const Sxi::String& name, const Sxi::String& value) = 0;
    // Runs the whole UI (wizard window, message loop) and answers the exit code when it ends.
    virtual int32_t RunUi() = 0;
    // Makes the UI loop end.
    virtual void QuitUi() = 0;
    // Brings the instance that already runs to the front.
    virtual void ActivateOtherInstance() = 0;
    // Opens (creating it when missing) the platform's settings store of that path under the
    // machine's settings ("Software\Corvane\Corvane Connect Setup" and its debug companion; the
    // Windows application: a key under HKEY_LOCAL_MACHINE). Null when the platform keeps none.
    virtual std::shared_ptr<SettingsKey> OpenSettingsKey(const Sxi::String& path);
    // Opens (creating it when missing) a store of that path among the machine's registered
    // classes, which outlives the program's own settings (the Windows application: a key under
    // HKEY_CLASSES_ROOT; the metrics keep the machine's identifier there). Null when the platform
    // keeps none.
    virtual std::shared_ptr<SettingsKey> OpenClassesKey(const Sxi::String& path);
    // The public key (DER) that a software update must be signed with; empty: every update is
    // refused. Here: the key the build was configured with (ConfiguredUpdateSigningPublicKey). The
    // programs of tests and tools, which run against the update simulator, answer its development
    // key instead.
    virtual Sxi::ByteArray GetUpdateSigningPublicKey();

    // --- Debug values ------------------------------------------------------------------------------
    // Developer overrides read by name. The Windows build answers the defaults (false, -1, empty)
    // and its writers do nothing; a platform that keeps them (the Mac's debug property list)
    // overrides these.

    virtual bool GetDebugBool(const Sxi::String& name);
    virtual int32_t GetDebugInt(const Sxi::String& name);
    virtual Sxi::String GetDebugString(const Sxi::String& name);
    virtual void SetDebugBool(const Sxi::String& name, bool value);
    virtual void SetDebugInt(const Sxi::String& name, int32_t value);
    virtual void SetDebugString(const Sxi::String& name, const Sxi::String& value);
    virtual void DeleteDebugValue(const Sxi::String& name);

    // A text value read straight from the debug store, in every build ("RedirDomainOverride",
    // "SimulateSupportedLocale", "UpdateMacAddressOverride"); empty without one.
    Sxi::String ReadDebugKeyString(const Sxi::String& name);
    // The settings store (opened on first use; null when the platform keeps none).
    std::shared_ptr<SettingsKey> Settings();

    // "RunStressTest" (or "RunSilentSetup") true and "SimulateSerialNumber" not empty.
    bool IsStressTest();
    bool IsSilentSetup();
    bool IsUnattended();

    // --- The program -------------------------------------------------------------------------------

    // Makes this object the running application and runs the program (Run); the exit code.
    int32_t Execute(const Sxi::String& commandLine);
    // Start-up, the UI and shut-down: E_FAIL after a command-line error or when no UI language is
    // usable, 1 when another instance was activated, otherwise what RunUi answers.
    int32_t Run(const Sxi::String& commandLine);
    // Only the first call acts: logs "Beginning shutdown..." and ends the UI loop (QuitUi).
    void Shutdown();
    bool IsShutdownStarted() const { return shutdownStarted_.load(); }
    // Releases the single-instance mutex when it is held and drops it.
    void ReleaseInstanceMutex();
    // Started with the switch "isupdate".
    bool IsUpdate() const { return isUpdate_; }

    // --- Language, model, version ------------------------------------------------------------------

    // The UI language.
    Sxi::Locale GetLocale() const { return locale_; }
    // The UI language's LCID, with 3082 (Spanish, modern sort) given as 1034 (traditional sort);
    // the name of every document folder.
    int32_t NormalizeLcid() const;
    // The languages whose folders the resources hold, in the listing's order (read once).
    Sxi::Array<Sxi::Locale> GetAvailableLocales();
    // The model name read from the resources ("model.txt"); empty when missing.
    Sxi::String GetModelName() const { return modelName_; }
    // "SimulateSoftwareVersion" unless running as an update, else the program's file version.
    Sxi::String GetSoftwareVersion();
    // The support site's address for the model.
    Sxi::String GetCustomerSupportUrl() const;
    // The localized text of a setup result code (string id "IDS_" and the code's name).
    Sxi::String GetErrorText(int32_t code);
    void OpenSupportSite();

    // --- Folders and documents ---------------------------------------------------------------------

    // The program's resources (the language folders, images, model name): here the Windows
    // layout beside the program; the Mac program answers its bundle's Contents/Resources.
    virtual Sxi::String GetResourcesFolder() const;
    // The language folder of a locale; for the null locale the folder that holds them ("lcid").
    Sxi::String GetLocaleResourcesFolder(Sxi::Locale locale) const;
    // A file of the UI language's folder.
    Sxi::String GetLocaleResourceFile(const Sxi::String& name) const;
    Sxi::String GetImagesFolder() const;
    // The folder of the help and licence documents ("Help", "Legal"): here "Documentation" beside
    // the program; the Mac program keeps its own in its bundle's resources folder.
    virtual Sxi::String GetDocumentsFolder() const;
    Sxi::String GetFaqFile() const;
    Sxi::String GetEulaFile() const;
    Sxi::String GetAdditionalLicenseFile() const;
    Sxi::String GetDisableThirdPartyWirelessFile() const;
    // Where the program keeps its data (the log folder lies below it).
    Sxi::String GetDataFolder() const;

protected:
    // The first application object made becomes the instance; a second one becomes it only when
    // its Execute runs.
    ApplicationBase();
    virtual ~ApplicationBase();

    // The steps of Run.
    void OpenSettingsKeys();
    void SetUpLogging();
    void TearDownLogging();
    bool ParseCommandLine(const Sxi::String& commandLine);
    // The available locale of that LCID, else the best match for the system's languages; the null
    // locale when no language folder is usable.
    Sxi::Locale ChooseLocale(Sxi::Locale requested);
    void SetGlobalProperties();
    Sxi::String ReadModelName() const;

    void SetLocale(Sxi::Locale locale) { locale_ = locale; }
    void SetModelName(const Sxi::String& name) { modelName_ = name; }

private:
    std::shared_ptr<SettingsKey> DebugKey();
    bool DocumentExists(const Sxi::String& path, const char* missingFormat);

    inline static std::atomic<ApplicationBase*> instance_{nullptr};
    // Guards every application's log_ and the instance's end (see CurrentLog).
    inline static std::mutex logMutex_;
    Sxi::LogFile log_;
    std::atomic<bool> shutdownStarted_{false};
    Sxi::SystemMutex instanceMutex_;
    Sxi::Locale locale_;
    Sxi::Locale requestedLocale_;
    bool isUpdate_ = false;
    Sxi::String modelName_;

    std::mutex keysMutex_;
    std::shared_ptr<SettingsKey> settingsKey_;
    std::shared_ptr<SettingsKey> debugKey_;
    bool keysOpened_ = false;

    std::mutex localesMutex_;
    bool localesRead_ = false;
    Sxi::Array<Sxi::Locale> availableLocales_;
};

// The protocol library's log hooks: levels 0-2 stay, any other becomes 3; a text at a level the
// application's log writes is split into lines, each logged as "QUILL: <line>".
void ProtocolClientLogCallback(int level, uint32_t flags, const char* text);
