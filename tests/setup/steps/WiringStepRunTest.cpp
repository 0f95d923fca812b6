// Whole runs with the real wiring step (worker and pages) and every other step scripted, on the
// simulated machine's manual clock: its wired adapters come from the machine's "adapters" and
// "segments", its dial-up connections from "dialUp", and the Windows platform hangs them up.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "host/sim/DialUp.h"
#include "host/sim/Network.h"
#include "host/sim/Scenario.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupPlatform.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/engine/SetupWorker.h"
#include "setup/steps/ConfigureLanUI.h"
#include "setup/steps/ConfigureLanWorker.h"
#include "setup/steps/ConfigureWanUI.h"
#include "setup/steps/ConfigureWanWorker.h"
#include "setup/steps/ConnectToHotspotUI.h"
#include "setup/steps/ConnectToHotspotWorker.h"
#include "setup/steps/FinalizeSetupUI.h"
#include "setup/steps/FinalizeSetupWorker.h"
#include "setup/steps/RegisterSetupSteps.h"
#include "setup/steps/StepNotifications.h"
#include "setup/steps/ValidateHotspotSettingsUI.h"
#include "setup/steps/ValidateHotspotSettingsWorker.h"
#include "setup/steps/WiringInstructionsUI.h"
#include "setup/steps/WiringInstructionsWorker.h"
#include "setup/win/WinSetupPlatform.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "tests/setup/engine/support/EngineFixture.h"

namespace {

using setuptest::ContainsInOrder;
using setuptest::StepContext;
using WiringStepRunPages = std::vector<int32_t>;
using WiringStepRunStrings = std::vector<std::string>;

// Short names for the page numbers that the expected page lists below are built from.
constexpr int32_t kEula = SetupPage::Eula;
constexpr int32_t kPrepare = SetupPage::PrepareSetup;
constexpr int32_t kSuccess = SetupPage::Success;
// The constructor answers every page number from kOverview through kIntoModem, so the wiring pages
// are expected to lie within that range.
constexpr int32_t kOverview = SetupPage::WiringInstructions;
constexpr int32_t kUnplugFromPC = SetupPage::WiringInstructionsWiredUnplugFromPC;
constexpr int32_t kUnplugFromModem = SetupPage::WiringInstructionsWiredUnplugFromModem;
constexpr int32_t kPowerUp = SetupPage::WiringInstructionsPowerup;
constexpr int32_t kIntoRouter = SetupPage::WiringInstructionsPlugIncludedIntoHotspot;
constexpr int32_t kIntoModem = SetupPage::WiringInstructionsPlugIncludedIntoModem;

// A LAN with a DHCP server; the computer's wired adapter is cabled to it (an address), unplugged or
// switched off.
std::string WiredScenario(const char* adapter) {
    // The adapter text is spliced into the "adapters" array, so an empty adapter gives "adapters":
    // [] and a machine with no wired adapter at all.
    return std::string(R"({"segments": {"lan1": {"gateway": "127.1.9.1", "gatewayMac": "00-11-22-33-44-55",
                                          "dhcp": {"pool": "127.1.9.100-127.1.9.150"}}},
                           "adapters": [)") +
           adapter + "]}";
}
// The one wired adapter's id, shared by all three adapter texts and passed to SetCable by the
// "plug" move.
constexpr char kWiringStepRunWiredId[] = "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}";
constexpr char kCabled[] = R"({"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}", "kind": "wired", "cable": "lan1"})";
// No "cable" field, so the adapter sits on no segment until a "plug" move cables it to lan1.
constexpr char kUnplugged[] = R"({"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}", "kind": "wired"})";
// Cabled like kCabled but with a "problem" value; the details walks expect it to start at the
// modem page, as the unplugged adapter does.
constexpr char kSwitchedOff[] =
    R"({"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}", "kind": "wired", "cable": "lan1", "problem": 22})";
// One PPPoE broadband entry whose hang-up takes 3000 ms on the manual clock; the hang-up test
// expects exactly that much time in the wiring step.
constexpr char kHomeDsl[] =
    R"({"dialUp": [{"entry": "Home DSL", "deviceType": "PPPoE", "entryType": "broadband", "hangUpMs": 3000}]})";

// Shared by the TEST_F cases and, through the two parameterised subclasses below, by the walk and
// failure tables.
class WiringStepRun : public setuptest::EngineTest {
protected:
    WiringStepRun() {
        // The platform library, started as the program starts it (its network half needs it).
        Sxi::System::ResetCachedFacts();
        Sxi::Initialize();
        // Registration comes before the Script calls, which name only steps after the wiring one,
        // so the wiring step keeps its registered worker and pages.
        RegisterSetupSteps();
        steps.Script(SetupStep::ConnectToHotspot);
        steps.Script(SetupStep::ValidateHotspotSettings);
        steps.Script(SetupStep::ConfigureWan);
        steps.Script(SetupStep::ConfigureLan);
        steps.Script(SetupStep::FinalizeSetup);
        // Installed for every test; one test installs nullptr again to see the hang-up skipped.
        SetupPlatform::Install(&WinSetupPlatform::Instance());
        // The finalize step ends on the success page, which lets the wizard close.
        steps.Set(SetupStep::FinalizeSetup, [](StepContext& step) {
            ShowPageRequest success{SetupPage::Success, false, 0};
            // The step's result is whatever NotifyForegroundThread returns for the success page
            // request.
            return step.thread.NotifyForegroundThread(SetupNotification::ShowPage, &success);
        });
        steps.AcceptClose(SetupStep::FinalizeSetup);
        // The time the wiring step took, on the machine's clock.
        steps.Set(SetupStep::Prepare, [this](StepContext&) {
            // Prepare runs before the wiring pages and ConnectToHotspot after them, so the
            // difference of the two ticks is the wiring step's time; with nothing advancing the
            // clock it stays 0.
            wiringStartMs = machine->clock().TickCountMs();
            return 0;
        });
        steps.Set(SetupStep::ConnectToHotspot, [this](StepContext&) {
            wiringMs = machine->clock().TickCountMs() - wiringStartMs;
            return 0;
        });
        host.OnPage(kEula, [this] {
            // Accepts the licence and moves on, so no test spends a move on the licence page.
            host.HandleSetupCheckBoxChecked("AcceptedEula", true);
            host.HandleSetupNext();
        });
        // The user's moves on the wiring pages, one each time a page shows while the worker waits.
        for (int32_t page = kOverview; page <= kIntoModem; ++page) host.OnPage(page, [this] { NextMove(); });
    }
    // Undoes the constructor in reverse: the platform first, then the library, then the cached
    // facts, so the next test starts with nothing installed.
    ~WiringStepRun() override {
        SetupPlatform::Install(nullptr);
        Sxi::Uninitialize();
        Sxi::System::ResetCachedFacts();
    }

    // Applies scenario JSON to the simulated machine; tests call it before Run so the steps see
    // its adapters and dial-up entries.
    void Load(const std::string& scenario) { sim::ApplyScenarioText(*machine, scenario); }

    // From the licence page to the end of the run.
    void Run() {
        host.Initialize();
        host.Start();
        ASSERT_TRUE(host.RunUntilDone()) << "the run hung";
        // Reached only when the run finished, since the failed ASSERT_TRUE returns from Run.
        host.StopThreads();
    }

    // "next", "back", "details" (the WAN cable details) or "cancel"; "plug" before one of them
    // cables the wired adapter to the LAN first.
    void NextMove() {
        // Acts only while a Wiring notification is pending and moves remain; any other page show
        // leaves the queue untouched.
        if (host.PendingNotificationCode() != StepNotification::Wiring || moves.empty()) return;
        // A "plug" consumes itself and the move after it in the same call, so {"plug", "details"}
        // cables the adapter and then asks for the details on one page.
        if (moves.front() == "plug") {
            moves.pop_front();
            EXPECT_TRUE(machine->State<sim::Network>().SetCable(kWiringStepRunWiredId, "lan1"));
        }
        // Copied before pop_front, because popping destroys the front element a reference would
        // point to.
        const std::string move = moves.front();
        moves.pop_front();
        // A word other than the four listed is popped and ignored.
        if (move == "next") {
            EXPECT_TRUE(host.UserClicksNext());
        } else if (move == "back") {
            EXPECT_TRUE(host.UserClicksBack()) << "Back on page " << host.GetCurrentPageIndex();
        } else if (move == "details") {
            host.HandleSetupButtonClicked("WanCableDetails");
        } else if (move == "cancel") {
            // Closing the wizard; the cancel test expects one cancel prompt and a cancelled
            // result.
            host.HandleSetupClose();
        }
    }

    // The wiring pages shown, from the licence page on.
    WiringStepRunPages Shown() { return host.PagesShown(); }
    // The run's result from the setup thread; the finished runs here expect 0.
    int32_t Result() { return host.Thread()->RunResult(); }
    sim::DialUp& dialUp() { return machine->State<sim::DialUp>(); }
    // Matches one whole line through ContainsInOrder, while LoggedAnything below accepts any line
    // holding the part as a substring.
    bool Logged(const std::string& line) { return ContainsInOrder(app.LogLines(), {line}); }
    bool LoggedAnything(const std::string& part) {
        for (const std::string& line : app.LogLines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // Fed to NextMove from the front; the details test expects the queue to end empty.
    std::deque<std::string> moves;
    // Both ticks come from the manual clock, so they count only time the simulation advanced.
    uint64_t wiringStartMs = 0;
    uint64_t wiringMs = 0;
};

TEST_F(WiringStepRun, NextOnTheOverviewLeavesTheStepAtOnceWithoutADialUpConnection) {
    moves = {"next"};
    Run();
    EXPECT_EQ(Result(), 0);
    // The overview shows twice and no other wiring page appears, because Next on the overview ends
    // the step.
    EXPECT_EQ(Shown(), (WiringStepRunPages{kEula, kPrepare, kOverview, kOverview, kSuccess}));
    EXPECT_FALSE(host.BoolProperty("BackButtonEnabled")) << "the overview has no Back";
    EXPECT_TRUE(Logged("2 User claims to have followed setup instructions. Continuing..."));
    EXPECT_EQ(steps.ControllerNotifications(SetupStep::WiringInstructions), std::vector<int32_t>{})
        << "the real controller, not the scripted one, took the step's pages";
    // With no dial-up entries in the scenario the step only lists connections, and nothing about
    // PPPoE is logged.
    EXPECT_EQ(dialUp().Calls(), WiringStepRunStrings{"RasEnumConnectionsW"});
    EXPECT_FALSE(LoggedAnything("PPPoE"));
    EXPECT_EQ(wiringMs, 0u) << "no time passed in the step";
}

// One walk through the wiring pages: the adapter text, the moves fed to NextMove and the pages
// expected between the prepare and success pages.
struct DetailsCase {
    const char* name;
    const char* adapter;  // empty: the computer has no wired adapter
    std::vector<std::string> moves;
    WiringStepRunPages pages;  // after the licence and prepare pages, up to the success page
};

class WiringDetails : public WiringStepRun, public ::testing::WithParamInterface<DetailsCase> {};

TEST_P(WiringDetails, TheDetailsBeginByTheWiredAddressAndBackRetracesThem) {
    const DetailsCase& c = GetParam();
    Load(WiredScenario(c.adapter));
    moves.assign(c.moves.begin(), c.moves.end());
    Run();
    EXPECT_EQ(Result(), 0);
    // For CabledWalksFromUnplugging the expected list is kEula, kPrepare, the case's seven pages
    // and kSuccess, ten pages in all.
    WiringStepRunPages expected{kEula, kPrepare};
    expected.insert(expected.end(), c.pages.begin(), c.pages.end());
    expected.push_back(kSuccess);
    EXPECT_EQ(Shown(), expected);
    EXPECT_TRUE(moves.empty()) << "moves left over";
    // Every case asks for the details at least once, so at least 1000 ms must pass on the clock
    // inside the step.
    EXPECT_GE(wiringMs, 1000u) << "a second passes after each request for the details";
}

// Only the cabled adapter, which gets an address from the LAN's DHCP pool, adds the unplug-from-PC
// page; unplugged, switched-off and missing adapters start at the modem page. Each case is named
// by its name field.
INSTANTIATE_TEST_SUITE_P(
    Walks, WiringDetails,
    ::testing::Values(
        DetailsCase{"CabledWalksFromUnplugging", kCabled, {"details", "next", "next", "next", "next", "next"},
                    {kOverview, kOverview, kUnplugFromPC, kUnplugFromModem, kPowerUp, kIntoRouter, kIntoModem}},
        DetailsCase{"UnpluggedBeginsAtTheModem", kUnplugged, {"details", "next", "next", "next", "next"},
                    {kOverview, kOverview, kUnplugFromModem, kPowerUp, kIntoRouter, kIntoModem}},
        DetailsCase{"SwitchedOffBeginsAtTheModem", kSwitchedOff, {"details", "next", "next", "next", "next"},
                    {kOverview, kOverview, kUnplugFromModem, kPowerUp, kIntoRouter, kIntoModem}},
        DetailsCase{"NoWiredAdapterBeginsAtTheModem", "", {"details", "next", "next", "next", "next"},
                    {kOverview, kOverview, kUnplugFromModem, kPowerUp, kIntoRouter, kIntoModem}},
        // Back from the last page to the first one that was shown, then Next on the overview.
        DetailsCase{"CabledBackToTheOverview",
                    kCabled,
                    {"details", "next", "next", "next", "next", "back", "back", "back", "back", "back", "next"},
                    {kOverview, kOverview, kUnplugFromPC, kUnplugFromModem, kPowerUp, kIntoRouter, kIntoModem,
                     kIntoRouter, kPowerUp, kUnplugFromModem, kUnplugFromPC, kOverview}},
        DetailsCase{"UnpluggedBackFromTheModemPage", kUnplugged, {"details", "back", "next"},
                    {kOverview, kOverview, kUnplugFromModem, kOverview}},
        // Asking again after plugging the cable in: the second look finds the address.
        DetailsCase{"DetailsAgainAfterPluggingIn",
                    kUnplugged,
                    {"details", "back", "plug", "details", "next", "next", "next", "next", "next"},
                    {kOverview, kOverview, kUnplugFromModem, kOverview, kUnplugFromPC, kUnplugFromModem, kPowerUp,
                     kIntoRouter, kIntoModem}}),
    [](const auto& info) { return std::string(info.param.name); });

// Back is tried while the worker waits on the overview: the user's click reports false, the
// handler reports true with no back prompt, and the page stays the overview.
TEST_F(WiringStepRun, TheOverviewHasNoBack) {
    moves = {"next"};
    host.OnNotification(StepNotification::Wiring, [this] {
        EXPECT_FALSE(host.UserClicksBack());
        EXPECT_TRUE(host.HandleSetupBack()) << "handled: nothing happens";
        EXPECT_EQ(host.backPrompts, 0);
        EXPECT_EQ(host.GetCurrentPageIndex(), kOverview);
    });
    Run();
    EXPECT_EQ(Result(), 0);
}

TEST_F(WiringStepRun, AnActivePPPoEConnectionIsHungUpBeforeTheInstructionsWait) {
    Load(kHomeDsl);
    moves = {"next"};
    Run();
    EXPECT_EQ(Result(), 0);
    EXPECT_TRUE(dialUp().Connections().empty());
    // The calls show the entry looked up, hung up and then its status asked for, in that order,
    // with other calls allowed between them.
    EXPECT_TRUE(ContainsInOrder(dialUp().Calls(), {"RasEnumConnectionsW", "RasGetEntryPropertiesW(Home DSL)",
                                                  "RasHangUpW(Home DSL)", "RasGetConnectStatusW(Home DSL)",
                                                  "RasGetConnectStatusW(?)"}));
    // Equals kHomeDsl's hangUpMs of 3000, so the step waited out the whole hang-up.
    EXPECT_EQ(wiringMs, 3000u) << "the step waited for the line to go";
    // When the hang-up succeeds, no log line names the hang-up thread.
    EXPECT_FALSE(LoggedAnything("HangUpPPPoEConnectionsThread"));
}

// One way to make the hang-up fail, with the log line expected for it.
struct HangUpFailureCase {
    const char* name;
    const char* point;  // empty: no switch
    // The switch's error; the log shows it behind 8007, e.g. 668 is 0x29C and appears as 8007029C.
    uint32_t error;
    // Passed to Fail as its last argument; only the status case sets it, to 2.
    int skip;
    const char* scenario;
    const char* logLine;
};

class WiringHangUpFailures : public WiringStepRun, public ::testing::WithParamInterface<HangUpFailureCase> {};

TEST_P(WiringHangUpFailures, AFailedHangUpIsLoggedAndTheStepGoesOn) {
    const HangUpFailureCase& c = GetParam();
    Load(c.scenario);
    // A non-empty point arms one failure for that call with the case's error and skip.
    if (*c.point) machine->failures().Fail(c.point, c.error, 1, c.skip);
    moves = {"next"};
    Run();
    EXPECT_EQ(Result(), 0);
    // Whatever failed, the pages and the result are those of a plain Next on the overview.
    EXPECT_EQ(Shown(), (WiringStepRunPages{kEula, kPrepare, kOverview, kOverview, kSuccess}));
    EXPECT_TRUE(Logged(c.logLine)) << c.logLine;
}

// NeverGoes arms no switch: its entry takes 600000 ms to hang up, and the logged code is one that
// no case passes in.
INSTANTIATE_TEST_SUITE_P(
    Points, WiringHangUpFailures,
    ::testing::Values(
        HangUpFailureCase{"Listing", "RasEnumConnectionsW", 668, 0, kHomeDsl,
                          "0 HangUpPPPoEConnectionsThread::Execute() - PPPoEConfig::Initialize failed (8007029C)."},
        HangUpFailureCase{"Entry", "RasGetEntryPropertiesW", 623, 0, kHomeDsl,
                          "0 HangUpPPPoEConnectionsThread::Execute() - PPPoEConfig::Initialize failed (8007026F)."},
        HangUpFailureCase{"HangUp", "RasHangUpW", 5, 0, kHomeDsl,
                          "0 HangUpPPPoEConnectionsThread::Execute() - PPPoEConfig::HangUpConnection failed (80070005)."},
        HangUpFailureCase{"Status", "RasGetConnectStatusW", 668, 2, kHomeDsl,
                          "0 HangUpPPPoEConnectionsThread::Execute() - PPPoEConfig::HangUpConnection failed (8007029C)."},
        HangUpFailureCase{"NeverGoes", "", 0, 0,
                          R"({"dialUp": [{"entry": "Home DSL", "deviceType": "PPPoE", "hangUpMs": 600000}]})",
                          "0 HangUpPPPoEConnectionsThread::Execute() - PPPoEConfig::HangUpConnection failed (800705B4)."}),
    [](const auto& info) { return std::string(info.param.name); });

// Overrides the constructor's install; the destructor installs nullptr again either way. The
// listing then fails with 80004001 and the connection stays up, size 1.
TEST_F(WiringStepRun, WithoutPlatformServicesTheHangUpIsSkippedWithAnError) {
    SetupPlatform::Install(nullptr);
    Load(kHomeDsl);
    moves = {"next"};
    Run();
    EXPECT_EQ(Result(), 0);
    EXPECT_TRUE(Logged("0 HangUpPPPoEConnectionsThread::Execute() - PPPoEConfig::Initialize failed (80004001)."));
    EXPECT_EQ(dialUp().Connections().size(), 1u);
}

// Cancel comes on the page after the first Next of the details walk; among the scripted steps only
// Prepare ran, and the router's UndoChanges ran once.
TEST_F(WiringStepRun, CancelOnTheInstructionsEndsTheRunAsCancelled) {
    moves = {"details", "next", "cancel"};
    Load(WiredScenario(kCabled));
    Run();
    EXPECT_EQ(Result(), S_E_OPERATION_CANCELLED_BY_USER);
    EXPECT_EQ(host.cancelPrompts, 1);
    EXPECT_EQ(router.Count("UndoChanges"), 1);
    EXPECT_EQ(steps.Executed(), (WiringStepRunStrings{"Prepare#1"})) << "no later step ran";
}

TEST_F(WiringStepRun, AnUnattendedRunPassesTheInstructionsByItself) {
    // Replaces the constructor's licence handler with one that does nothing, and no moves are
    // given, so NextMove never acts; the run must still end with 0 and log the line a Next on the
    // overview gives.
    host.OnPage(kEula, [] {});  // the licence accepts itself
    app.SetDebugBool("RunSilentSetup", true);
    app.SetDebugString("SimulateSerialNumber", "A1B2C");
    Run();
    EXPECT_EQ(Result(), 0);
    EXPECT_TRUE(Logged("2 User claims to have followed setup instructions. Continuing..."));
}

// The first two checks show the wiring step's real worker and controller coming from the table
// while other steps are scripted; after the table is cleared and filled again, each other step's
// factories yield their real classes too.
TEST_F(WiringStepRun, TheTableHoldsTheStepsBuiltSoFar) {
    setuptest::TestSetupThread thread(host.Queue());
    EXPECT_NE(dynamic_cast<WiringInstructionsWorker*>(SetupSteps::CreateWorker(SetupStep::WiringInstructions, &thread).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<WiringInstructionsUI*>(SetupSteps::CreateController(SetupStep::WiringInstructions, &host).get()),
              nullptr);
    SetupSteps::ResetFactories();
    RegisterSetupSteps();
    EXPECT_NE(dynamic_cast<ConnectToHotspotUI*>(SetupSteps::CreateController(SetupStep::ConnectToHotspot, &host).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<ValidateHotspotSettingsWorker*>(
                  SetupSteps::CreateWorker(SetupStep::ValidateHotspotSettings, &thread).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<ValidateHotspotSettingsUI*>(
                  SetupSteps::CreateController(SetupStep::ValidateHotspotSettings, &host).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<ConfigureWanWorker*>(SetupSteps::CreateWorker(SetupStep::ConfigureWan, &thread).get()), nullptr);
    EXPECT_NE(dynamic_cast<ConfigureWanUI*>(SetupSteps::CreateController(SetupStep::ConfigureWan, &host).get()), nullptr);
    EXPECT_NE(dynamic_cast<ConfigureLanWorker*>(SetupSteps::CreateWorker(SetupStep::ConfigureLan, &thread).get()), nullptr);
    EXPECT_NE(dynamic_cast<ConfigureLanUI*>(SetupSteps::CreateController(SetupStep::ConfigureLan, &host).get()), nullptr);
    EXPECT_NE(dynamic_cast<FinalizeSetupWorker*>(SetupSteps::CreateWorker(SetupStep::FinalizeSetup, &thread).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<FinalizeSetupUI*>(SetupSteps::CreateController(SetupStep::FinalizeSetup, &host).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<ConnectToHotspotWorker*>(SetupSteps::CreateWorker(SetupStep::ConnectToHotspot, &thread).get()),
              nullptr);
}

}  // namespace
