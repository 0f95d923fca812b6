#pragma once
// The application of the update road: what the Windows application does for the engine on this
// road, headless. Its settings stores are registry keys under HKEY_LOCAL_MACHINE; its UI run first
// removes what earlier updates left in "<Temp>\Corvane", as the Windows program's does, and then is
// the engine tests' recording host driving a run with the real prepare step and the other steps
// scripted to succeed; the relaunch is recorded and a simulated process started for it.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "setup/engine/ApplicationBase.h"
#include "tools/update-road/lib/UpdateRoad.h"

namespace updateroad {

class RoadApplication : public ApplicationBase {
public:
    // hangAfter: how long the UI loop waits for the setup thread's next notification before it
    // gives the run up as hung (RoadOptions::hangAfter).
    RoadApplication(UserScript user, RoadHooks hooks, std::chrono::milliseconds hangAfter)
        : user_(std::move(user)), hooks_(std::move(hooks)), hangAfter_(hangAfter) {}

    bool IsOsSupported() override { return true; }
    void LaunchOsUpdate() override {}
    int32_t GetStartupError() override { return 0; }
    Sxi::String GetLocalizedString(const Sxi::String& id) override { return id; }
    void LaunchWebBrowser(const Sxi::String&) override {}
    void OpenPdf(const Sxi::String&, const Sxi::String&) override {}
    // Releases the instance mutex, builds the command line the Windows program starts the update
    // with ("<folder>\Setup.exe" -lcid N -isupdate) and starts a simulated process for it.
    void RelaunchUpdate(const Sxi::String& updateFolder) override;
    void SetGlobalBoolProperty(const Sxi::String& name, bool value) override;
    void SetGlobalNumberProperty(const Sxi::String& name, int32_t value) override;
    void SetGlobalStringProperty(const Sxi::String& name, const Sxi::String& value) override;
    int32_t RunUi() override;
    void QuitUi() override {}
    void ActivateOtherInstance() override {}
    std::shared_ptr<SettingsKey> OpenSettingsKey(const Sxi::String& path) override;
    // The update simulator's development key: its archives are signed with the private half.
    Sxi::ByteArray GetUpdateSigningPublicKey() override;

    const std::optional<Relaunch>& Relaunched() const { return relaunch_; }
    const std::vector<std::string>& GlobalWrites() const { return globalWrites_; }
    const std::vector<std::string>& Steps() const { return steps_; }
    const std::vector<int32_t>& PagesShown() const { return pagesShown_; }

private:
    UserScript user_;
    RoadHooks hooks_;
    std::chrono::milliseconds hangAfter_;
    std::optional<Relaunch> relaunch_;
    std::vector<std::string> globalWrites_;
    std::vector<std::string> steps_;
    std::vector<int32_t> pagesShown_;
};

}  // namespace updateroad
