#pragma once
// The Mac face of the headless application: its settings are the property lists of the user
// application folder (read, never written), its texts the bundle's string table of the UI language
// (the headless English table when none ships), and its UI starts the way the Mac program's does:
// the daemon installed first (EnsureDaemonInstalled), no UI when the authorization was cancelled,
// the start-up error kept for the first page, the shut-down order at the end (MacShutdown).
#include <cstdint>
#include <functional>
#include <memory>

#include "apps/mac/Darwin/Source/DaemonClient.h"
#include "apps/mac/Darwin/Source/MacResources.h"
#include "apps/mac/Darwin/Source/MacSettings.h"
#include "apps/mac/Darwin/Source/MacStartup.h"
#include "setup/headless/HeadlessApplication.h"

namespace setuprun {

class MacHeadlessApplication : public headless::HeadlessApplication {
public:
    MacHeadlessApplication(DaemonClient& client, Sxi::String resources);

    int32_t GetStartupError() override { return startup_.startupError; }
    Sxi::String GetLocalizedString(const Sxi::String& id) override;
    std::shared_ptr<SettingsKey> OpenSettingsKey(const Sxi::String& path) override;
    std::shared_ptr<SettingsKey> OpenClassesKey(const Sxi::String& path) override;
    // The daemon's installation, then `ui` (1 without it when the authorization was cancelled).
    int32_t RunUi() override;
    // The bundle's Contents/Resources.
    Sxi::String GetResourcesFolder() const override { return resources_; }

    // The end of a run that ends without its shut-down (a crash): the UI returns without it.
    bool skipShutdown = false;
    const macsetup::StartupOutcome& Startup() const { return startup_; }

private:
    DaemonClient& client_;
    Sxi::String resources_;
    Sxi::String folder_;
    macsetup::MacSettingsStores stores_;
    macsetup::MacStringTable strings_;
    macsetup::StartupOutcome startup_;
};

}  // namespace setuprun
