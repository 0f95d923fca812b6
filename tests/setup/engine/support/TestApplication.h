#pragma once
// The application object of the engine tests: it records what the engine asks of the application
// (documents, browser, relaunch, global properties, shutdown), keeps debug values in memory, as a
// platform that stores them would, and its settings stores in the simulated machine's registry
// under HKEY_LOCAL_MACHINE (its classes store under HKEY_CLASSES_ROOT), as the Windows application
// keeps them.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "setup/engine/ApplicationBase.h"

namespace setuptest {

// UTF-8 of a String, for readable expectations.
std::string Utf8(const Sxi::String& text);

// The messages of a log file (machine path), each with its level: "2 Setup completed successfully.".
std::vector<std::string> ReadLogLines(const std::string& path);
// The newest log file in a folder (machine path), empty when there is none.
std::string NewestLogFile(const std::string& folder);

// The update simulator's public signing key (DER), for development and tests only.
Sxi::ByteArray DevelopmentUpdateSigningPublicKey();

// Whether `lines` holds `wanted` in this order (other lines may come between).
bool ContainsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted);

class TestApplication : public ApplicationBase {
public:
    TestApplication();
    ~TestApplication() override;

    bool IsOsSupported() override { return osSupported; }
    void LaunchOsUpdate() override { Record("LaunchOsUpdate"); }
    int32_t GetStartupError() override { return startupError; }
    // "text of <id>".
    Sxi::String GetLocalizedString(const Sxi::String& id) override;
    void LaunchWebBrowser(const Sxi::String& urlOrPath) override;
    void OpenPdf(const Sxi::String& path, const Sxi::String& destination) override;
    void RelaunchUpdate(const Sxi::String& updateFolder) override;
    void SetGlobalBoolProperty(const Sxi::String& name, bool value) override;
    void SetGlobalNumberProperty(const Sxi::String& name, int32_t value) override;
    void SetGlobalStringProperty(const Sxi::String& name, const Sxi::String& value) override;
    // Runs `ui` (recorded as "RunUi"); 0 without one.
    int32_t RunUi() override;
    void QuitUi() override;
    void ActivateOtherInstance() override { Record("ActivateOtherInstance"); }
    std::shared_ptr<SettingsKey> OpenSettingsKey(const Sxi::String& path) override;
    std::shared_ptr<SettingsKey> OpenClassesKey(const Sxi::String& path) override;
    // The update simulator's development key, or with useConfiguredSigningKey the program's own.
    Sxi::ByteArray GetUpdateSigningPublicKey() override;
    void OpenFaq(const Sxi::String& topic) override;
    void OpenAdditionalLicense() override;
    void OpenEula() override;
    void OpenDisableThirdPartyWireless() override;

    bool GetDebugBool(const Sxi::String& name) override;
    int32_t GetDebugInt(const Sxi::String& name) override;
    Sxi::String GetDebugString(const Sxi::String& name) override;
    void SetDebugBool(const Sxi::String& name, bool value) override;
    void SetDebugInt(const Sxi::String& name, int32_t value) override;
    void SetDebugString(const Sxi::String& name, const Sxi::String& value) override;
    void DeleteDebugValue(const Sxi::String& name) override;
    bool HasDebugValue(const std::string& name);

    void UseLocale(uint32_t lcid) { SetLocale(Sxi::Locale(lcid)); }
    // The protected steps of Run, for tests of one step.
    using ApplicationBase::ChooseLocale;
    using ApplicationBase::ParseCommandLine;
    using ApplicationBase::ReadModelName;
    using ApplicationBase::SetGlobalProperties;
    void UseModelName(const char* name) { SetModelName(name); }

    // What the engine asked, in order ("OpenFaq(Wiring)", "RelaunchUpdate(C:\\update)", "QuitUi").
    std::vector<std::string> Calls();
    bool QuitRequested();
    std::string GlobalString(const std::string& name);
    // Every global property written, in order ("IsUpdate=true", "OperatingSystemBitness=64").
    std::vector<std::string> GlobalWrites();
    // Every debug value written ("SelectedLanguage=1033"), in order.
    std::vector<std::string> DebugWrites();
    // The messages of the application's log so far, each with its level: "2 Setup completed
    // successfully." (the session header included); after a run, those of its newest log file.
    std::vector<std::string> LogLines();

    bool osSupported = true;
    int32_t startupError = 0;
    std::function<int32_t()> ui;
    // The documents of the base class instead of the recording ones.
    bool realDocuments = false;
    // The key the build was configured with (as the product answers) instead of the development key.
    bool useConfiguredSigningKey = false;

private:
    void Record(std::string call);

    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::string> debugWrites_;
    std::map<std::string, std::string> debugValues_;
    std::map<std::string, std::string> globalStrings_;
    std::vector<std::string> globalWrites_;
    bool quit_ = false;
};

}  // namespace setuptest
