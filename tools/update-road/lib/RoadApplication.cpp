/*
 * Runs the program's application layer headless on the simulated computer. Settings go to registry
 * keys, and global property writes are kept as "name=value" strings. A relaunch is recorded and a
 * simulated process is started for it. RunUi drives a recording host through a run that uses the
 * real prepare step, optionally wrapped by HookedPrepareWorker, with the other steps scripted. The
 * prepare factory must be set before host.Initialize. The watcher that step installs is cleared
 * once the threads stop. After RunUi returns, the executed steps and shown pages are read from the
 * accessors.
 */
#include "tools/update-road/lib/RoadApplication.h"

#include <string_view>
#include <thread>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/win/registry.h"
#include "setup/engine/PrepareSetup.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/UnpackedUpdate.h"
#include "setup/engine/UpdateFiles.h"
#include "sxi/core/FileSignature.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/System.h"
#include "sxi/win/system/Registry.h"
#include "tests/setup/engine/support/HeadlessHost.h"
#include "tests/setup/engine/support/ScriptedSteps.h"
#include "tests/setup/engine/support/TestApplication.h"
#include "tools/updatesim/lib/Certificates.h"

namespace updateroad {

namespace {

using setuptest::Utf8;

// A settings store over a registry key of the local machine, as the Windows application keeps it.
class RegistrySettings : public SettingsKey {
public:
    // Each override forwards to the RegistryKey opened here under HKEY_LOCAL_MACHINE and returns
    // its result unchanged, so a failed write shows up as false.
    explicit RegistrySettings(const Sxi::String& path) : key_(HKEY_LOCAL_MACHINE, path) {}
    Sxi::String ReadString(const Sxi::String& name) override { return key_.ReadString(name); }
    uint32_t ReadNumber(const Sxi::String& name) override { return key_.ReadDword(name); }
    bool WriteString(const Sxi::String& name, const Sxi::String& value) override { return key_.WriteString(name, value); }
    bool WriteNumber(const Sxi::String& name, uint32_t value) override { return key_.WriteDword(name, value); }
    bool DeleteValue(const Sxi::String& name) override { return key_.DeleteValue(name); }

private:
    Sxi::RegistryKey key_;
};

// The real prepare step, with what a test does at each of the setup thread's calls from then on
// and before the run checks the unpacked update.
class HookedPrepareWorker : public PrepareSetupWorker {
public:
    HookedPrepareWorker(SetupThread* thread, const RoadHooks& hooks) : PrepareSetupWorker(thread), hooks_(hooks) {}

    // Execute runs on the setup thread, so the id captured here is that thread's. Calls the
    // watcher sees from any other thread are ignored. The watcher stays installed after this
    // returns and is cleared only at the end of RunUi.
    int32_t Execute() override {
        if (hooks_.atEachCall) {
            sim::Machine::Current().failures().SetWatcher(
                [setupThread = std::this_thread::get_id(), hook = hooks_.atEachCall](std::string_view) {
                    if (std::this_thread::get_id() == setupThread) hook();
                });
        }
        // afterUnpack runs after the base step has finished, whatever it returned, but only when
        // it produced an update.
        const int32_t result = PrepareSetupWorker::Execute();
        if (Update() && hooks_.afterUnpack) hooks_.afterUnpack(Utf8(Update()->Folder()));
        return result;
    }

private:
    // The hooks are held by copy, so the worker stays usable however long the factory's lambda
    // outlives the caller's RoadHooks.
    RoadHooks hooks_;
};

}  // namespace

std::shared_ptr<SettingsKey> RoadApplication::OpenSettingsKey(const Sxi::String& path) {
    return std::make_shared<RegistrySettings>(path);
}

Sxi::ByteArray RoadApplication::GetUpdateSigningPublicKey() {
    return Sxi::Crypto::PublicKeyFromPemText(Sxi::String::FromUtf8(updatesim::DevelopmentSigningPublicKeyPem().c_str()));
}

void RoadApplication::SetGlobalBoolProperty(const Sxi::String& name, bool value) {
    // Kept in call order as text, such as "IsUpdate=true", so a report can compare the writes as
    // plain strings.
    globalWrites_.push_back(Utf8(name) + "=" + (value ? "true" : "false"));
}

void RoadApplication::SetGlobalNumberProperty(const Sxi::String& name, int32_t value) {
    // A number is written in decimal, for example "Count=-3".
    globalWrites_.push_back(Utf8(name) + "=" + std::to_string(value));
}

void RoadApplication::SetGlobalStringProperty(const Sxi::String& name, const Sxi::String& value) {
    // The name and value are converted to UTF-8 so the record matches the other two setters' form.
    globalWrites_.push_back(Utf8(name) + "=" + Utf8(value));
}

void RoadApplication::RelaunchUpdate(const Sxi::String& updateFolder) {
    // The new instance takes the single-instance mutex as soon as it starts.
    ReleaseInstanceMutex();
    Relaunch relaunch;
    // The image is Setup.exe inside the update folder, combined by Sxi::Path.
    relaunch.image = Utf8(Sxi::Path::Combine(updateFolder, Sxi::String("Setup.exe")));
    // With a locale whose Lcid() is 1033, the arguments become "-lcid 1033 -isupdate".
    relaunch.arguments = "-lcid " + std::to_string(GetLocale().Lcid()) + " -isupdate";
    // The image is quoted so a folder with spaces stays one token, giving "\"<folder>\Setup.exe\"
    // -lcid 1033 -isupdate".
    relaunch.commandLine = "\"" + relaunch.image + "\" " + relaunch.arguments;
    SetupLog(LogInfo, "Launching setup executable with command-line: %1", relaunch.commandLine.c_str());
    // The hook runs before Start, so at this point no simulated process exists for the image yet.
    if (hooks_.atRelaunch) hooks_.atRelaunch(relaunch.image);
    relaunch.processId = sim::Machine::Current().State<sim::Processes>().Start(relaunch.image);
    // Only the latest relaunch is kept; a second call replaces the first.
    relaunch_ = relaunch;
}

int32_t RoadApplication::RunUi() {
    // As the Windows program starts its UI: what earlier updates left goes first.
    if (Sxi::System::IsElevatedAdmin())
        UpdateTempFolder().RemoveLeftUpdates(Sxi::FileSystem::ExecutableFolder());
    // Nothing on this road talks to a router or sends metrics.
    setuptest::FakeRouter router;
    setuptest::FakeMetrics metrics;
    setuptest::ScriptedSteps steps;
    // The real prepare step is registered first, so the factory set below, when hooks exist,
    // replaces its worker.
    RegisterPrepareStep();
    if (hooks_.afterUnpack || hooks_.atEachCall) {
        SetupSteps::SetWorkerFactory(SetupStep::Prepare, [hooks = hooks_](SetupThread* thread) {
            return std::make_unique<HookedPrepareWorker>(thread, hooks);
        });
    }
    // FinalizeSetup is scripted to ask the foreground thread to show the Success page, and it
    // returns that notification's result.
    steps.Set(SetupStep::FinalizeSetup, [](setuptest::StepContext& step) {
        ShowPageRequest success{SetupPage::Success, false, 0};
        return step.thread.NotifyForegroundThread(SetupNotification::ShowPage, &success);
    });
    steps.AcceptClose(SetupStep::FinalizeSetup);

    setuptest::RecordingSetup host;
    // The EULA page is accepted by checking the box and pressing Next, so a run with no user
    // script still gets past it.
    host.OnPage(SetupPage::Eula, [&host] {
        host.HandleSetupCheckBoxChecked("AcceptedEula", true);
        host.HandleSetupNext();
    });
    // The user script gets the host after the built-in EULA handler is set and before the host is
    // initialized.
    if (user_) user_(host);
    host.Initialize();
    host.Start();
    // RunUntilDone gives false when the setup thread stays silent longer than hangAfter_, and the
    // exit code then becomes 1.
    const bool ended = host.RunUntilDone(hangAfter_);
    host.StopThreads();
    // The watcher's lambda holds a copy of the atEachCall hook and the machine outlives this run,
    // so the watcher is removed here.
    sim::Machine::Current().failures().SetWatcher(nullptr);
    // The results are copied only after the threads have stopped, so no step or page can be added
    // later.
    steps_ = steps.Executed();
    pagesShown_ = host.PagesShown();
    return ended ? 0 : 1;
}

}  // namespace updateroad
