// Whole runs with the real finalize step (worker and pages) against a router simulator served on
// port 80 of its own loopback address; the earlier steps are scripted and leave the router object
// discovered. The internet probe is a fake platform whose answer each test sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/win/com.h"
#include "quill/generated/Orla.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupMetrics.h"
#include "setup/engine/SetupPlatform.h"
#include "setup/engine/SetupSteps.h"
#include "setup/router/HotspotSetupRouter.h"
#include "setup/steps/FinalizeSetupUI.h"
#include "setup/steps/FinalizeSetupWorker.h"
#include "setup/steps/StepNotifications.h"
#include "tests/setup/engine/support/EngineFixture.h"
#include "tests/setup/router/support/RouterTest.h"

namespace {

using setuptest::ContainsInOrder;
using setuptest::StepContext;
using setuptest::Utf8;
using FinalizeStepRunPages = std::vector<int32_t>;
using FinalizeStepRunStrings = std::vector<std::string>;

// This is the path where the worker writes the desktop settings file. Tests that pre-create this
// file, its ".new" sibling or the shortcut beside it steer the writing into failure.
constexpr char kDesktopFile[] = "C:\\Users\\tester\\Desktop\\Corvane Skyport.txt";
// These are update policy values as the router simulator stores them; kPolicyCheckAndInstall is
// what a checked automatic-updates box sets on a fresh router. The FirmwarePolicy cases also use
// 1, a policy the step never writes.
constexpr int32_t kPolicyManual = 0;
constexpr int32_t kPolicyCheckAndInstall = 2;

// The platform's internet probe, answering what the test says and counting the probes.
class ProbePlatform : public SetupPlatform {
public:
    // No test here reaches PPPoE, so no config object is offered.
    std::unique_ptr<PPPoEConfig> CreatePPPoEConfig() override { return nullptr; }
    // Each call counts as one probe, so a test can tell whether the worker retried. Only
    // WithoutInternetTheHomeAddressOpensAndTheOwnerIsNotAsked changes answer from 0, setting it to
    // 1, and that run counts as no internet.
    int32_t HasInternetConnection() override {
        ++probes;
        return answer;
    }
    int32_t answer = 0;
    int probes = 0;
};

class FinalizeStepRun : public setuptest::EngineTest {
protected:
    // Registers the real worker and controller for the finalize step, then installs the router
    // singleton and this fixture's probe. It resets the hotspot object so nothing discovered by an
    // earlier test carries over.
    FinalizeStepRun() {
        SetupSteps::SetWorkerFactory(SetupStep::FinalizeSetup,
                                     [](SetupThread* thread) { return std::make_unique<FinalizeSetupWorker>(thread); });
        SetupSteps::SetControllerFactory(SetupStep::FinalizeSetup,
                                         [](::Setup* setup) { return std::make_unique<FinalizeSetupUI>(setup); });
        SetupRouter::Install(&HotspotSetupRouter::ForInstance());
        SetupPlatform::Install(&probe);
        Hotspot::Instance().Reset();
        // The earlier steps leave the router object discovered and, on the setup thread, COM
        // started for the shortcut.
        steps.Set(SetupStep::ConfigureLan, [](StepContext& step) {
            // This is copied into the step context, so the later steps see a secured wireless
            // network.
            step.wirelessSecured = true;
            return 0;
        });
        // The lambdas capture this and read the fields when the step runs, not when it is
        // registered. A test can therefore change the fields after construction, as long as it
        // does so before Run().
        steps.Set(SetupStep::ValidateHotspotSettings, [this](StepContext& step) {
            step.routerConfigured = routerConfigured;
            return 0;
        });
        steps.Set(SetupStep::ConfigureWan, [this](StepContext& step) {
            // The internet answer is set on the setup thread.
            // WithoutInternetTheHomeAddressOpensAndTheOwnerIsNotAsked shows that a false answer
            // here cuts the finalize step to a single probe.
            step.thread.SetInternetConfirmed(internetConfirmed);
            // COM is started on the setup thread itself, which the finalize worker's shortcut
            // creation runs on.
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            const int32_t found =
                Hotspot::Instance().DiscoverAt(Sxi::Networking::Ip4Address(Sxi::String(address.c_str())));
            // A negative result from discovery is returned as this step's result. In that case
            // remote management is never touched.
            if (found >= 0 && remoteManagementBefore) Hotspot::Instance().SetRemoteSettingEnabled(true);
            return found;
        });
        // Each page handler stands in for the user. Without these handlers, RunUntilDone would
        // wait on a page forever.
        host.OnPage(SetupPage::Eula, [this] {
            host.HandleSetupCheckBoxChecked("AcceptedEula", true);
            host.HandleSetupNext();
        });
        host.OnPage(SetupPage::Success, [this] {
            // The handler acts only while a SuccessPage notification is pending, and otherwise
            // leaves the page untouched.
            if (host.PendingNotificationCode() != StepNotification::SuccessPage) return;
            host.SetCheckBoxChecked("SuccessEnableAutomaticUpdates", automaticUpdates);
            host.UserClicksNext();
        });
        host.OnPage(SetupPage::CreateAccount, [this] {
            host.SetCheckBoxChecked("DeclinedAccountCreation", declineAccount);
            host.UserClicksNext();
        });
        // A failing run passes its error page, so it ends instead of hanging.
        host.OnPage(SetupPage::Error, [this] { host.HandleSetupNext(); });
    }
    // probe is a member that dies with the fixture, so it is uninstalled first. The hotspot object
    // is reset again for the next test.
    ~FinalizeStepRun() override {
        SetupPlatform::Install(nullptr);
        Hotspot::Instance().Reset();
    }

    // Each test serves its router on an address of its own, so that cases run side by side.
    ::testing::AssertionResult Serve(const std::string& at, routersim::RouterConfig config = {}) {
        // The address must be stored before ServedRouter is built, because the ConfigureWan script
        // later discovers the router at this same address. A non-empty Error() means the simulator
        // could not serve, and its message is carried into the failed assertion.
        address = at;
        served = std::make_unique<routertest::ServedRouter>(address, std::move(config));
        if (!served->Error().empty()) return ::testing::AssertionFailure() << served->Error();
        return ::testing::AssertionSuccess();
    }
    // Initialize, Start, wait and stop must run in this order. A false from RunUntilDone means the
    // run never finished.
    void Run() {
        host.Initialize();
        host.Start();
        ASSERT_TRUE(host.RunUntilDone()) << "the run hung";
        host.StopThreads();
    }
    int32_t Result() { return host.Thread()->RunResult(); }
    // The pages from the success page's first show on.
    FinalizeStepRunPages FinalPages() {
        // started latches on the first Success or FirmwareUpdate page. For example, [Eula,
        // Success, CreateAccount, Success] yields [Success, CreateAccount, Success].
        FinalizeStepRunPages pages;
        bool started = false;
        for (int32_t page : host.PagesShown()) {
            started = started || page == SetupPage::Success || page == SetupPage::FirmwareUpdate;
            if (started) pages.push_back(page);
        }
        return pages;
    }
    FinalizeStepRunStrings Browser() {
        FinalizeStepRunStrings opened;
        for (const std::string& call : app.Calls())
            if (call.rfind("LaunchWebBrowser(", 0) == 0) opened.push_back(call.substr(17, call.size() - 18));
        return opened;
    }
    routersim::RouterState RouterNow() { return served->router.State(); }

    ProbePlatform probe;
    std::string address;
    std::unique_ptr<routertest::ServedRouter> served;
    bool routerConfigured = false;
    bool internetConfirmed = true;
    bool automaticUpdates = true;
    bool declineAccount = false;
    bool remoteManagementBefore = false;
};

// The defaults describe an unconfigured router with internet: automatic updates checked, account
// not declined, probe answering 0.
TEST_F(FinalizeStepRun, AFreshRouterWithInternetEndsOnTheClosingPageWithTheAccountOffered) {
    ASSERT_TRUE(Serve("127.1.71.1"));
    Run();
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(FinalPages(), (FinalizeStepRunPages{SetupPage::Success, SetupPage::CreateAccount, SetupPage::Success}));
    // The browser gets the plain account address, with nothing appended.
    EXPECT_EQ(Browser(), FinalizeStepRunStrings{kCloudCreateAccountAddress}) << "no secret in the address";
    EXPECT_EQ(metrics.Values()[MetricKey::InternetWorked], "true");
    // On a fresh router, the checked box writes check-and-install. Remote management is switched
    // on because the account was kept.
    EXPECT_EQ(RouterNow().firmware.updatePolicy, kPolicyCheckAndInstall);
    EXPECT_TRUE(RouterNow().remoteSettingEnabled) << "switched on: the account was not declined";
    EXPECT_EQ(served->Count("GetOwnedNetworkID"), 1);
    EXPECT_TRUE(host.BoolProperty("InternetConnected"));
    EXPECT_TRUE(host.BoolProperty("DesktopSettingsSaved"));

    const auto file = machine->disk().ReadFile(kDesktopFile);
    ASSERT_TRUE(file);
    // The file must begin with the three-byte UTF-8 byte order mark.
    EXPECT_EQ(file->rfind("\xEF\xBB\xBF", 0), 0u) << "UTF-8 with its mark";
    EXPECT_NE(file->find(Utf8(Hotspot::Instance().GetSsid())), std::string::npos);
    // The last 28 characters are the address that ends DesktopSettingsText.
    EXPECT_EQ(file->substr(file->size() - 28), "https://skyport.corvane.com/");
    // The file is first written under a ".new" name, which must be gone after a successful write.
    EXPECT_FALSE(machine->disk().Exists(std::string(kDesktopFile) + ".new")) << "no temporary file left";
    EXPECT_TRUE(machine->disk().Exists("C:\\Users\\tester\\Desktop\\Corvane Skyport.lnk"));
}

TEST_F(FinalizeStepRun, WithoutInternetTheHomeAddressOpensAndTheOwnerIsNotAsked) {
    internetConfirmed = false;
    probe.answer = 1;
    ASSERT_TRUE(Serve("127.1.71.2"));
    Run();
    EXPECT_EQ(Result(), 0);
    // The owner and the firmware status are never queried, because without internet the step skips
    // both.
    EXPECT_EQ(probe.probes, 1) << "one probe, no retries when the WAN step found no internet";
    EXPECT_EQ(served->Count("GetOwnedNetworkID"), 0);
    EXPECT_EQ(served->Count("GetFirmwareUpdateStatus"), 0);
    EXPECT_EQ(Browser(), FinalizeStepRunStrings{kCloudHomeAddress});
    EXPECT_EQ(metrics.Values()[MetricKey::InternetWorked], "false");
    EXPECT_FALSE(host.BoolProperty("InternetConnected"));
}

TEST_F(FinalizeStepRun, ADeclineSwitchesRemoteManagementOffAndOpensTheHomeAddress) {
    declineAccount = true;
    remoteManagementBefore = true;
    ASSERT_TRUE(Serve("127.1.71.3"));
    Run();
    EXPECT_EQ(Result(), 0);
    EXPECT_FALSE(RouterNow().remoteSettingEnabled);
    // The count includes the scripted switch-on from ConfigureWan, so the finalize step itself
    // wrote once.
    EXPECT_EQ(served->Count("SetRemoteSetting"), 2) << "on before the step, off in it";
    EXPECT_EQ(Browser(), FinalizeStepRunStrings{kCloudHomeAddress});
}

TEST_F(FinalizeStepRun, ADeclineWithRemoteManagementAlreadyOffStillSkipsTheAccount) {
    declineAccount = true;
    ASSERT_TRUE(Serve("127.1.71.4"));
    Run();
    EXPECT_EQ(Result(), 0);
    EXPECT_FALSE(RouterNow().remoteSettingEnabled);
    // With remote management already off, the decline causes no write, yet the account page still
    // leads to the home address.
    EXPECT_EQ(served->Count("SetRemoteSetting"), 0);
    EXPECT_EQ(Browser(), FinalizeStepRunStrings{kCloudHomeAddress});
}

TEST_F(FinalizeStepRun, AnOwnedRouterGetsTheHomeAddress) {
    routersim::RouterConfig config;
    // A router that already reports an owned network gets the home address instead of the account
    // one.
    config.ownedNetworkID = "net-1234";
    ASSERT_TRUE(Serve("127.1.71.5", config));
    Run();
    EXPECT_EQ(Browser(), FinalizeStepRunStrings{kCloudHomeAddress});
}

TEST_F(FinalizeStepRun, AConfiguredRouterKeepsItsFirmwarePolicy) {
    // routerConfigured reaches the worker through ValidateHotspotSettings. Its firmware settings
    // are then never read, even though the box is unchecked here.
    routerConfigured = true;
    automaticUpdates = false;
    ASSERT_TRUE(Serve("127.1.71.6"));
    Run();
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(served->Count("GetFirmwareUpdateSettings"), 0);
    EXPECT_EQ(RouterNow().firmware.updatePolicy, 1) << "AutomaticallyCheck, as it was";
}

TEST_F(FinalizeStepRun, AFailingFirmwareCheckIsRetriedForTwoMinutesThenSkipped) {
    routersim::RouterConfig config;
    config.newFirmwareVersion = "1.0.3.7";
    // Every firmware check fails, and an update is on offer. The step still finishes with result
    // 0.
    config.firmwareFailure = {QUILL::Velmor_orla_firmwareupdate::FirmwareOperation::kChecking, -1};
    ASSERT_TRUE(Serve("127.1.71.7", config));
    Run();
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(FinalPages(), (FinalizeStepRunPages{SetupPage::Success, SetupPage::CreateAccount, SetupPage::Success}))
        << "no firmware page";
    // The check is logged at least twice as failing and retried. The firmware page never appears,
    // and the version is not replaced by the offered one.
    EXPECT_TRUE(ContainsInOrder(app.LogLines(),
                                {"0 PollForFirmwareUpdateAvailable: firmware update check failed, retrying in case the "
                                 "Internet is down temporarily.",
                                 "0 PollForFirmwareUpdateAvailable: firmware update check failed, retrying in case the "
                                 "Internet is down temporarily."}));
    EXPECT_EQ(RouterNow().firmwareVersion, "1.0.2.120");
}

// name becomes the test's suffix, so it must be a valid gtest name. address gives each case its
// own loopback address. before is the simulator's starting policy, automatic is the box, and after
// and writes are the expected policy and the expected number of SetFirmwareUpdateSettings calls.
struct PolicyCase {
    const char* name;
    const char* address;
    int32_t before;
    bool automatic;
    int32_t after;
    int writes;
};

class FirmwarePolicy : public FinalizeStepRun, public ::testing::WithParamInterface<PolicyCase> {};

// Checking without installing counts as no automatic install, and it is never written.
TEST_P(FirmwarePolicy, ANewPolicyIsWrittenOnlyWhenTheChoiceDiffers) {
    const PolicyCase& c = GetParam();
    automaticUpdates = c.automatic;
    routersim::RouterConfig config;
    config.firmwareUpdatePolicy = c.before;
    ASSERT_TRUE(Serve(c.address, config));
    Run();
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(RouterNow().firmware.updatePolicy, c.after);
    EXPECT_EQ(served->Count("SetFirmwareUpdateSettings"), c.writes);
}

// A write happens only when the box disagrees with whether the policy is already
// check-and-install. For example, 1 with the box checked writes 2 once, while 1 with the box
// unchecked stays 1 with no write.
INSTANTIATE_TEST_SUITE_P(Choices, FirmwarePolicy,
                         ::testing::Values(PolicyCase{"CheckOnlyStaysWhenManualChosen", "127.1.72.1", 1, false, 1, 0},
                                           PolicyCase{"CheckOnlyBecomesAutomatic", "127.1.72.2", 1, true, kPolicyCheckAndInstall, 1},
                                           PolicyCase{"AutomaticBecomesManual", "127.1.72.3", kPolicyCheckAndInstall, false,
                                                      kPolicyManual, 1},
                                           PolicyCase{"AutomaticStays", "127.1.72.4", kPolicyCheckAndInstall, true,
                                                      kPolicyCheckAndInstall, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinalizeStepRun, AFailedSettingsFileKeepsTheOldOneAndTheRunSucceeds) {
    // The older content must survive. The DesktopSettingsText checks show that the real file is
    // replaced only through the ".new" file.
    machine->disk().WriteFile(kDesktopFile, "an older file");
    // The temporary file's name is taken by a folder, so it cannot be written.
    machine->disk().CreateFolder(std::string(kDesktopFile) + ".new");
    ASSERT_TRUE(Serve("127.1.71.9"));
    Run();
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(machine->disk().ReadFile(kDesktopFile), std::optional<std::string>("an older file"));
    // The failure clears DesktopSettingsSaved and logs a line, but the run still returns 0.
    EXPECT_FALSE(host.BoolProperty("DesktopSettingsSaved"));
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"0 CreateDesktopSettings: File creation failed!"}));
}

TEST_F(FinalizeStepRun, AFailedShortcutIsLoggedAndTheStepGoesOn) {
    // The shortcut's name is taken by a folder, so the link cannot be saved.
    machine->disk().CreateFolder("C:\\Users\\tester\\Desktop\\Corvane Skyport.lnk");
    ASSERT_TRUE(Serve("127.1.71.10"));
    Run();
    EXPECT_EQ(Result(), 0);
    EXPECT_EQ(FinalPages(), (FinalizeStepRunPages{SetupPage::Success, SetupPage::CreateAccount, SetupPage::Success}));
    EXPECT_TRUE(host.BoolProperty("DesktopSettingsSaved")) << "the settings file is still written";
    bool logged = false;
    for (const std::string& line : app.LogLines())
        logged = logged || (line.rfind("0 CreateShortcut: Failed with ", 0) == 0 && line.find("going on") != std::string::npos);
    EXPECT_TRUE(logged) << "an error line naming the code";
}

}  // namespace
