/*
 * Answers the headless application's questions the Mac way. Settings paths map to the stores
 * loaded once from the user application folder, and texts come from the bundle's string table
 * before the headless defaults. RunUi installs the daemon before any UI is shown.
 */
#include "tools/setup-run/mac/MacHeadlessApplication.h"

#include "setup/engine/Metrics.h"

namespace setuprun {

namespace {

const char kMacDebugPath[] = "Software\\Corvane\\Corvane Connect Setup Debug";
const char kMacSettingsPath[] = "Software\\Corvane\\Corvane Connect Setup";

}  // namespace

// Members are initialized in declaration order. resources_ copies resources before strings_ takes
// it by move, and folder_ is set before stores_ loads from it.
MacHeadlessApplication::MacHeadlessApplication(DaemonClient& client, Sxi::String resources)
    : client_(client),
      resources_(resources),
      folder_(macsetup::GetUserAppFolder()),
      stores_(macsetup::LoadSettingsPlists(folder_)),
      strings_(std::move(resources)) {
    // The simulated internet answers the check in place of the maker's host.
    stores_.debug = std::make_shared<macsetup::MacDebugStore>(
        folder_, std::vector<Sxi::String>{Sxi::String("RedirDomainOverride"), Sxi::String("InternetCheckHostOverride")});
}

Sxi::String MacHeadlessApplication::GetLocalizedString(const Sxi::String& id) {
    if (std::optional<Sxi::String> text = strings_.Lookup(GetLocale(), id)) return *text;
    return HeadlessApplication::GetLocalizedString(id);
}

std::shared_ptr<SettingsKey> MacHeadlessApplication::OpenSettingsKey(const Sxi::String& path) {
    if (path == Sxi::String(kMacSettingsPath)) return stores_.settings;
    if (path == Sxi::String(kMacDebugPath)) return stores_.debug;
    if (path == Sxi::String(kMetricsKeyPath)) return macsetup::LoadMetricsPlist(folder_);
    return macsetup::PlistSettingsStore::Load(Sxi::String());
}

std::shared_ptr<SettingsKey> MacHeadlessApplication::OpenClassesKey(const Sxi::String&) {
    return macsetup::LoadMetricsPlist(folder_);
}

// When the start-up outcome forbids the UI, the shut-down still runs and the result is 1.
// Otherwise MacShutdown follows the UI unless a crash set skipShutdown.
int32_t MacHeadlessApplication::RunUi() {
    startup_ = macsetup::EnsureDaemonInstalled(client_, Log(), IsOsSupported(), folder_);
    if (!startup_.uiMayStart) {
        macsetup::MacShutdown(client_);
        return 1;
    }
    const int32_t result = HeadlessApplication::RunUi();
    if (!skipShutdown) macsetup::MacShutdown(client_);
    return result;
}

}  // namespace setuprun
