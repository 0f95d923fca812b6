#pragma once
// ApplicationBase: the one application object of a program, alive from the program's start-up to
// its end. Each platform's application class derives from it and implements its abstract
// operations. So far it holds the program's log and what the wizard engine asks of the application
// (the start-up checks, localized texts, documents, the update relaunch, global UI properties,
// debug values and shut-down); settings, the command line, single-instance handling, the choice of
// the UI language and the document locations join it as the engine grows.
//
// Instance and Log are defined here, in the header, so that library code that writes to the
// application's log (the protocol client's HmacSha1) needs only this header and no link to the
// engine.
#include <atomic>
#include <cstdint>

#include "sxi/core/Locale.h"
#include "sxi/core/LogFile.h"
#include "sxi/core/String.h"

class ApplicationBase {
public:
    ApplicationBase(const ApplicationBase&) = delete;
    ApplicationBase& operator=(const ApplicationBase&) = delete;

    // The running application, or null before it is made and after it is gone.
    static ApplicationBase* Instance() { return instance_.load(std::memory_order_acquire); }

    // The program's log (the null LogFile, which writes nothing, until one is set). Set while only
    // the starting thread runs (before the UI and the setup thread exist).
    const Sxi::LogFile& Log() const { return log_; }
    void SetLog(const Sxi::LogFile& log) { log_ = log; }

    // --- Operations of the platform application ----------------------------------------------------

    // False shows the unsupported-system page.
    virtual bool IsOsSupported() = 0;
    // Starts the operating system's update program or page.
    virtual void LaunchOsUpdate() = 0;
    // A non-zero setup result found during start-up, shown on the error page.
    virtual int32_t GetStartupError() = 0;
    // The text of a string id in the loaded string table.
    virtual Sxi::String GetLocalizedString(const Sxi::String& id) = 0;
    // Starts the downloaded program from the update folder with the switch "isupdate".
    virtual void RelaunchUpdate(const Sxi::String& updateFolder) = 0;
    // Global binding properties of the UI framework, visible to every screen.
    virtual void SetGlobalBoolProperty(const Sxi::String& name, bool value) = 0;
    virtual void SetGlobalNumberProperty(const Sxi::String& name, int32_t value) = 0;
    virtual void SetGlobalStringProperty(const Sxi::String& name, const Sxi::String& value) = 0;
    // Makes the UI loop end.
    virtual void QuitUi() = 0;

    // The documents beside the program. They open nothing until the document locations are built
    // here; a platform application may override them.
    virtual void OpenFaq(const Sxi::String& topic);
    virtual void OpenAdditionalLicense();
    virtual void OpenEula();
    virtual void OpenSupportSite();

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

    // "RunStressTest" (or "RunSilentSetup") true and "SimulateSerialNumber" not empty.
    bool IsStressTest();
    bool IsSilentSetup();
    bool IsUnattended();

    // --- Application state -------------------------------------------------------------------------

    // Only the first call acts: logs "Beginning shutdown..." and ends the UI loop (QuitUi).
    void Shutdown();
    bool IsShutdownStarted() const { return shutdownStarted_.load(); }
    // The UI language.
    Sxi::Locale GetLocale() const { return locale_; }
    // The model name read from the resources ("model.txt"); empty when missing.
    Sxi::String GetModelName() const { return modelName_; }

protected:
    // The first application object made becomes the instance; a second one never does.
    ApplicationBase();
    virtual ~ApplicationBase();

    void SetLocale(Sxi::Locale locale) { locale_ = locale; }
    void SetModelName(const Sxi::String& name) { modelName_ = name; }

private:
    inline static std::atomic<ApplicationBase*> instance_{nullptr};
    Sxi::LogFile log_;
    std::atomic<bool> shutdownStarted_{false};
    Sxi::Locale locale_;
    Sxi::String modelName_;
};
