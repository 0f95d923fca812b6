// The self-update on the Mac: the update is the bundle "Setup.app" of the update service
// simulator's Mac archive, taken only when its Info.plist states a newer version than the running
// bundle's, with its executable and daemon files; every file is checked again before the start,
// and an archive with a symbolic link is refused. On Windows the Mac archive holds no program.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/sim/Processes.h"
#include "host/sim/Registry.h"
#include "host/sim/TrustedRoots.h"
#include "setup/engine/PrepareSetup.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/UnpackedUpdate.h"
#include "setup/engine/UpdateProgram.h"
#include "sxi/core/System.h"
#include "tests/setup/engine/support/EngineFixture.h"
#include "tests/support/Platform.h"
#include "tools/updatesim/lib/Certificates.h"
#include "tools/updatesim/lib/MacBundle.h"
#include "tools/updatesim/lib/UpdateServer.h"

namespace {

using setuptest::ContainsInOrder;
using setuptest::Utf8;

const char kMacUpdateBundle[] = "/Applications/Setup.app";

// The real prepare step, then what another program of the user does to the unpacked files before
// the run checks them.
class MacUpdateHookedWorker : public PrepareSetupWorker {
public:
    // afterUnpack receives the unpacked folder as UTF-8 text. An empty function is allowed and
    // simply never called.
    MacUpdateHookedWorker(SetupThread* thread, std::function<void(const std::string&)> afterUnpack)
        : PrepareSetupWorker(thread), afterUnpack_(std::move(afterUnpack)) {}

    // The real prepare step runs first, so the update is downloaded and unpacked before the hook
    // touches its files. Its result is returned unchanged, so the hook can change files but never
    // the step's own outcome.
    int32_t Execute() override {
        const int32_t result = PrepareSetupWorker::Execute();
        // Update() is null when the step refused or failed to unpack, and then the hook is
        // skipped.
        if (Update() && afterUnpack_) afterUnpack_(Utf8(Update()->Folder()));
        return result;
    }

private:
    std::function<void(const std::string&)> afterUnpack_;
};

class MacUpdate : public setuptest::EngineTest {
protected:
    MacUpdate() {
        RegisterPrepareStep();
        // Trusting the simulator's development certificate lets a downloaded archive pass its
        // signature check, which the successful case expects in the log.
        machine->State<sim::TrustedRoots>().AddPem(updatesim::DevelopmentAuthority().certificatePem);
        // Checking the box and pressing Next lets the run get past the licence page without a
        // person.
        host.OnPage(SetupPage::Eula, [this] {
            host.HandleSetupCheckBoxChecked("AcceptedEula", true);
            host.HandleSetupNext();
        });
        if (platform::kIsMac) {
            // The running program: version 1.0.0.0 in its bundle.
            const std::string bundle = kMacUpdateBundle;
            // The process's own path points inside the bundle, where the Info.plist that holds the
            // running version sits.
            machine->State<sim::Processes>().SetOwnPath(bundle + "/Contents/MacOS/Setup");
            platform::WriteMachineFile(*machine, bundle + "/Contents/MacOS/Setup", "running program");
            platform::WriteMachineFile(*machine, bundle + "/Contents/Info.plist",
                                       updatesim::InfoPlistWithVersion(
                                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                                           "<dict>\n<key>CFBundleExecutable</key><string>Setup</string>\n</dict>\n"
                                           "</plist>\n",
                                           "1.0.0.0"));
        }
        // Cached system facts are dropped after the simulated machine changes, so later reads see
        // this bundle and not values left by an earlier test. The destructor drops them again for
        // the next test.
        Sxi::System::ResetCachedFacts();
    }
    ~MacUpdate() override {
        // server is null when a test never called Serve.
        if (server) server->Stop();
        // Forgetting the remembered update keeps one test's unpacked folder from being found by
        // UnpackedUpdateIn in the next.
        RememberUnpackedUpdate(nullptr);
        Sxi::System::ResetCachedFacts();
    }

    // offer is the version the simulator offers, and each fault is a fault text the simulator
    // applies. archivePlatform defaults to the Mac archive; the Windows test keeps that default,
    // which is how a Mac archive reaches Windows.
    void Serve(const std::string& offer, const std::vector<std::string>& faults,
               updatesim::Platform archivePlatform = updatesim::Platform::Mac) {
        updatesim::ServiceConfig config;
        config.platform = archivePlatform;
        config.offerVersion = offer;
        // An ASSERT inside this helper returns from Serve only, so a rejected fault text fails the
        // test, but the test body goes on.
        for (const std::string& fault : faults) ASSERT_TRUE(updatesim::ApplyFault(config.faults, fault, nullptr));
        service = std::make_unique<updatesim::UpdateService>(config);
        server = std::make_unique<updatesim::UpdateServer>(*service);
        // Port 0 lets the system pick a free port on this loopback address.
        ASSERT_TRUE(server->Start("127.2.0.1", 0));
        // The debug key's RedirDomainOverride sends the program's update requests to this server's
        // redirect domain.
        machine->State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine,
                                                  "Software\\Corvane\\Corvane Connect Setup Debug",
                                                  "RedirDomainOverride", server->RedirDomain());
    }

    // With a hook, the prepare step's worker is replaced for this run. Without one, the real step
    // registered by the constructor runs.
    void Run(std::function<void(const std::string&)> afterUnpack = {}) {
        if (afterUnpack) {
            // The lambda captures afterUnpack by value, so the factory keeps its own copy after
            // Run returns.
            SetupSteps::SetWorkerFactory(SetupStep::Prepare, [afterUnpack](SetupThread* thread) {
                return std::make_unique<MacUpdateHookedWorker>(thread, afterUnpack);
            });
        }
        host.Initialize();
        host.Start();
        // A run that does not finish fails the test here, before any result is read.
        ASSERT_TRUE(host.RunUntilDone());
    }

    // The folder of the update the program started, or empty.
    std::string Relaunched() {
        // A start is recorded as the call text "RelaunchUpdate(<folder>)". Cutting the
        // 15-character prefix and the closing parenthesis leaves the folder, so
        // "RelaunchUpdate(/a/b)" gives "/a/b". The first such call wins.
        for (const std::string& call : app.Calls())
            if (call.rfind("RelaunchUpdate(", 0) == 0) return call.substr(15, call.size() - 16);
        return {};
    }

    // service must outlive server, which is built on it. Members are destroyed in reverse order,
    // so server goes first.
    std::unique_ptr<updatesim::UpdateService> service;
    std::unique_ptr<updatesim::UpdateServer> server;
};

#if SXI_PLATFORM_MAC

TEST_F(MacUpdate, ANewerBundleIsUnpackedCheckedAndStarted) {
    Serve("2.0.0.7", {});
    Run();
    const std::string folder = Relaunched();
    std::string all;
    for (const std::string& line : app.LogLines()) all += line + "\n";
    ASSERT_FALSE(folder.empty()) << "the update was started\n" << all;
    // The folder is named after the offered version under the temporary folder, so a folder of an
    // earlier update is not reused.
    EXPECT_NE(folder.find("/-Tmp-/Corvane/Setup-2.0.0.7."), std::string::npos) << "a fresh folder: " << folder;
    // rfind at position 0 is a starts-with test. The daemon installer script must still begin with
    // its interpreter line after unpacking.
    EXPECT_EQ(platform::ReadMachineFile(*machine, folder + "/Setup.app/Contents/Daemon/daemoninstaller.sh")
                  .value_or("")
                  .rfind("#!/bin/bash", 0),
              0u);
    // The signature check must be logged before the unzip into the very folder that was started.
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"2 Downloaded software update passed its signature check.",
                                                 "2 Downloaded software update was successfully unzipped to \"" +
                                                     folder + "\"."}));
    // The unpacked update is remembered under its own folder for the check right before the start.
    // A folder it was not unpacked to, such as the bare temporary folder, finds nothing.
    const auto update = UnpackedUpdateIn(Sxi::String::FromUtf8(folder.c_str()));
    ASSERT_TRUE(update) << "kept for the check right before the start";
    EXPECT_TRUE(update->Holds("Setup.app/Contents/MacOS/Setup"));
    EXPECT_FALSE(UnpackedUpdateIn("/private/tmp/Corvane"));
    // The archive sits beside the unpacked folder. Reading it gives nothing because it is removed
    // once read.
    const std::string archive = folder.substr(0, folder.rfind('/')) + "/Setup-2.0.0.7.zip";
    EXPECT_FALSE(platform::ReadMachineFile(*machine, archive)) << "no list of deletions at restart: gone once read";
}

// Every refusal: the run goes on with the running program and nothing is started.
struct MacUpdateRefusal {
    // Used both as the printed case name and as the test's name suffix.
    const char* name;
    const char* offer;
    std::vector<std::string> faults;
    bool tamper;  // another program rewrites the unpacked daemon before the check
    // A piece of text that at least one log line must contain.
    std::string logged;
};

// gtest prints a failing parameter with PrintTo, so a failure shows the case's name instead of the
// struct's raw bytes.
void PrintTo(const MacUpdateRefusal& refusal, std::ostream* out) { *out << refusal.name; }

class MacUpdateRefused : public MacUpdate, public testing::WithParamInterface<MacUpdateRefusal> {};

TEST_P(MacUpdateRefused, NothingIsStartedAndTheRunGoesOn) {
    const MacUpdateRefusal& refusal = GetParam();
    Serve(refusal.offer, refusal.faults);
    // The hook runs after the real prepare step. Only the tamper case rewrites the daemon, so the
    // check before the start finds a file that differs from what was unpacked.
    Run([&](const std::string& folder) {
        if (refusal.tamper)
            platform::WriteMachineFile(*machine, folder + "/Setup.app/Contents/Daemon/SetupDaemon", "#!/bin/sh\nevil\n");
    });
    EXPECT_TRUE(Relaunched().empty());
    const std::vector<std::string> lines = app.LogLines();
    bool logged = false;
    // Any line containing the text is enough; its position among the lines is not checked.
    for (const std::string& line : lines) logged = logged || line.find(refusal.logged) != std::string::npos;
    EXPECT_TRUE(logged) << refusal.logged;
    // The same executed-step count as in every other refusal shows that refusing the update does
    // not cut the run short.
    EXPECT_EQ(steps.Executed().size(), 6u) << "the other steps ran";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacUpdateRefused,
    testing::Values(
        MacUpdateRefusal{"SameVersion", "1.0.0.0", {}, false,
                         "0 Downloaded software update is not newer than the running version (1.0.0.0 <= 1.0.0.0)."},
        MacUpdateRefusal{"OlderBundle", "0.9.0.0", {}, false,
                         "0 Downloaded software update is not newer than the running version (0.9.0.0 <= 1.0.0.0)."},
        MacUpdateRefusal{"SymbolicLink", "2.0.0.7", {"symlink=Setup.app/Contents/Daemon/SetupDaemon.link"}, false,
                         "0 Downloaded software update could not be unzipped."},
        MacUpdateRefusal{"NoExecutable", "2.0.0.7", {"no-setup-exe"}, false,
                         "0 Downloaded software update holds no \"Setup.app/Contents/MacOS/Setup\"."},
        MacUpdateRefusal{"DaemonChangedAfterUnpacking", "2.0.0.7", {}, true,
                         "/Setup.app/Contents/Daemon/SetupDaemon\" changed after it was unpacked."}),
    [](const testing::TestParamInfo<MacUpdateRefusal>& info) { return std::string(info.param.name); });

#else

// Off the Mac, the served archive is still the Mac one. It holds no Setup.exe, so the update is
// refused while the other steps still run.
TEST_F(MacUpdate, TheMacArchiveHoldsNoWindowsProgram) {
    Serve("2.0.0.7", {});
    Run();
    EXPECT_TRUE(Relaunched().empty());
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"0 Downloaded software update holds no \"Setup.exe\"."}));
    EXPECT_EQ(steps.Executed().size(), 6u) << "the other steps ran";
}

#endif

}  // namespace
