#pragma once
// The application object of a headless run: the program's own start-up and shut-down
// (ApplicationBase::Execute: settings, log, language, model name, metrics), with a recording host
// in place of the wizard window. Its strings are English, from a small table; its debug values are
// answered as the Windows build answers them (the defaults; writes are dropped); its settings stores
// are registry keys of the current machine, under HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT, as the
// Windows application keeps them. What RunUi does is the caller's (it drives the host).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "setup/engine/ApplicationBase.h"

namespace headless {

class HeadlessApplication : public ApplicationBase {
public:
    HeadlessApplication();
    ~HeadlessApplication() override;

    bool IsOsSupported() override { return true; }
    void LaunchOsUpdate() override {}
    int32_t GetStartupError() override { return 0; }
    // The English text of the id; the id itself when the table has none.
    Sxi::String GetLocalizedString(const Sxi::String& id) override;
    void OpenPdf(const Sxi::String& path, const Sxi::String& destination) override;
    // A headless run has no update server: nothing is ever downloaded to start.
    void RelaunchUpdate(const Sxi::String& updateFolder) override;
    void SetGlobalBoolProperty(const Sxi::String& name, bool value) override;
    void SetGlobalNumberProperty(const Sxi::String& name, int32_t value) override;
    void SetGlobalStringProperty(const Sxi::String& name, const Sxi::String& value) override;
    // Runs `ui`; 0 without one.
    int32_t RunUi() override;
    void QuitUi() override {}
    void ActivateOtherInstance() override {}
    std::shared_ptr<SettingsKey> OpenSettingsKey(const Sxi::String& path) override;
    std::shared_ptr<SettingsKey> OpenClassesKey(const Sxi::String& path) override;

    // The UI of the run (see RunUi).
    std::function<int32_t()> ui;

    // Every global property written, in order ("InternetConnected=true").
    std::vector<std::string> GlobalWrites();
    // The last value written to a global property; empty when never written.
    std::string GlobalValue(const std::string& name);

private:
    std::mutex mutex_;
    std::vector<std::string> globalWrites_;
};

}  // namespace headless
