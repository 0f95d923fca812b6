// The Mac program's start-up and shut-down around the real daemon on the 10.7 MacBook: the
// installation, autosave switched off for the run and on again, the captive-network list handed to
// the system, and the daemon gone at the end.
#include <gtest/gtest.h>

#include "apps/mac/Darwin/Source/DaemonAdapterCommands.h"
#include "apps/mac/Darwin/Source/MacStartup.h"
#include "host/mac/CaptiveNetwork.h"
#include "host/sim/MacLibraries.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/router/AdapterRestoreRecord.h"
#include "setup/router/AutosaveSuspension.h"
#include "setup/router/CorvaneConnectWifiAdapter.h"
#include "tests/apps/daemon/DaemonWorld.h"
#include "tests/apps/mac/MacAppTestSupport.h"

namespace {

using mactest::kAppFolder;

class MacStartup : public daemontest::DaemonWorld {
protected:
    // Installs the adapter commands built on the world's client for the fixture's whole life, so
    // that adapter changes made in the tests (autosave, power, DNS flush) have commands to act
    // through.
    MacStartup() : commands(*client) { PrivilegedAdapterCommands::Install(&commands); }
    // Install(nullptr) comes last because the autosave restore before it is itself an adapter
    // change and may still need the installed commands; the restore record's file is also reset so
    // that no test inherits it.
    ~MacStartup() override {
        RestoreAdapterAutosave();
        ForgetCaptiveNetworkSsidsForTesting();
        SetAdapterRestoreRecordFile(Sxi::String());
        PrivilegedAdapterCommands::Install(nullptr);
    }
    // Reads the state afresh from the world's Wi-Fi adapter on each call, so a check before and
    // after a start compares two real readings.
    static bool Autosave() { return CorvaneConnectWifiAdapter(Sxi::String(daemontest::kWifi)).IsAutosaveEnabled(); }
    // Each start is followed by Settle, so the daemon's side has caught up before the outcome, the
    // record file or the adapter are checked.
    macsetup::StartupOutcome Start() {
        macsetup::StartupOutcome outcome = macsetup::EnsureDaemonInstalled(*client, clientLog, true, kAppFolder);
        Settle();
        return outcome;
    }

    // Built from *client, which the base class already holds when this member is constructed.
    DaemonAdapterCommands commands;
};

// Autosave starts on, is off after the start with the adapter named in the restore record, and is
// on again after the shut-down with the record removed; one authorization prompt serves the whole
// run.
TEST_F(MacStartup, OnLionTheRunInstallsSwitchesAutosaveOffAndTheShutDownUndoesEverything) {
    ASSERT_TRUE(Autosave());
    const macsetup::StartupOutcome outcome = Start();
    EXPECT_TRUE(outcome.uiMayStart);
    EXPECT_EQ(outcome.startupError, 0);
    EXPECT_TRUE(client->IsInstalled());
    EXPECT_FALSE(Autosave());
    EXPECT_EQ(disk().ReadFile(std::string(kAppFolder) + "/adapters-to-restore.txt"), "autosave " + std::string(daemontest::kWifi) + "\n");

    // The same SSID is added twice, yet the system is handed it only once; the second list, handed
    // by the end of the run, is empty.
    AddCaptiveNetworkSsid("Corvane45678");
    AddCaptiveNetworkSsid("Corvane45678");
    EXPECT_TRUE(CorvaneConnectWifiAdapter(Sxi::String(daemontest::kWifi)).FlushDnsCache());

    macsetup::MacShutdown(*client);
    Settle();
    EXPECT_TRUE(Autosave());
    const std::vector<std::vector<std::string>> lists = {{"Corvane45678"}, {}};
    EXPECT_EQ(hostmac::CaptiveNetworkLists(), lists);
    EXPECT_FALSE(disk().ReadFile(std::string(kAppFolder) + "/adapters-to-restore.txt").has_value());
    EXPECT_TRUE(DaemonGone());
    EXPECT_FALSE(client->IsInstalled());
    EXPECT_EQ(machine->State<sim::MacAuthorization>().Prompts().size(), 1u);
}

// After an outside uninstall and a refused authorization, the power change fails, and the
// shut-down cannot switch autosave back, so the record stays on disk. The next allowed start reads
// the record and restores autosave, and its shut-down deletes the record.
TEST_F(MacStartup, ADaemonGoneMidRunFailsTheChangesAndLeavesTheRestoreToTheNextStart) {
    ASSERT_EQ(Start().startupError, 0);
    ASSERT_FALSE(Autosave());
    // The daemon goes behind the program's back, and the administrator refuses it again.
    ASSERT_EQ(client->UninstallDaemon(), OP_SUCCESS);
    Settle();
    ASSERT_TRUE(DaemonGone());
    sim::ApplyScenarioText(*machine, R"({"authorization": "cancel"})");
    EXPECT_FALSE(CorvaneConnectWifiAdapter(Sxi::String(daemontest::kWifi)).SetPower(false));
    macsetup::MacShutdown(*client);
    Settle();
    EXPECT_FALSE(Autosave()) << "nobody could switch it back";
    EXPECT_EQ(disk().ReadFile(std::string(kAppFolder) + "/adapters-to-restore.txt"),
              "autosave " + std::string(daemontest::kWifi) + "\n")
        << "kept for the next start";

    // The next start: allowed again, it restores from the record.
    sim::ApplyScenarioText(*machine, R"({"authorization": "allow"})");
    EXPECT_EQ(Start().startupError, 0);
    macsetup::MacShutdown(*client);
    Settle();
    EXPECT_TRUE(Autosave());
    EXPECT_FALSE(disk().ReadFile(std::string(kAppFolder) + "/adapters-to-restore.txt").has_value());
}

// The daemon is already installed, but the client is told it is not; the start finds it answering
// and counts it as installed. On 10.6.8 autosave is left as it was and no adapter is suspended.
TEST_F(MacStartup, AnAnsweringDaemonCountsAsThisRunsAndSnowLeopardKeepsAutosave) {
    sim::ApplyScenarioText(*machine, R"({"os": {"kind": "mac", "version": "10.6.8"}})");
    ASSERT_EQ(Install(), OP_SUCCESS);
    client->SetInstalled(false);
    const bool before = Autosave();
    const macsetup::StartupOutcome outcome = Start();
    EXPECT_EQ(outcome.startupError, 0);
    EXPECT_TRUE(client->IsInstalled());
    EXPECT_EQ(Autosave(), before);
    EXPECT_TRUE(SuspendedAutosaveAdapters().empty());
}

// A cancel gives the error code as listed and keeps the user interface from starting, while a
// denial lets it start to show S_E_DID_NOT_ELEVATE_UNEXPECTED. In both cases nothing is installed,
// autosave is untouched and no daemon process runs.
TEST_F(MacStartup, ACancelledAuthorizationStartsNoUserInterfaceADeniedOneShowsTheError) {
    struct Case {
        const char* answer;
        bool uiMayStart;
        int32_t startupError;
    } cases[] = {
        {"cancel", false, static_cast<int32_t>(0x80004004u)},
        {"deny", true, S_E_DID_NOT_ELEVATE_UNEXPECTED},
    };
    for (const Case& c : cases) {
        sim::ApplyScenarioText(*machine, std::string(R"({"authorization": ")") + c.answer + "\"}");
        const macsetup::StartupOutcome outcome = Start();
        EXPECT_EQ(outcome.uiMayStart, c.uiMayStart) << c.answer;
        EXPECT_EQ(outcome.startupError, c.startupError) << c.answer;
        EXPECT_FALSE(client->IsInstalled()) << c.answer;
        EXPECT_TRUE(Autosave()) << c.answer;
        EXPECT_EQ(DaemonPid(), 0u) << c.answer;
    }
}

// With the user taken out of a copy of the admin group, which is then written back, the start
// gives the elevation error without ever showing a prompt.
TEST_F(MacStartup, AStandardUserInstallsNothingAndGetsTheElevationError) {
    sim::MacIdentity& identity = machine->State<sim::MacIdentity>();
    sim::MacGroup admin = *identity.Group("admin");
    std::erase(admin.members, "anna");
    identity.AddGroup(admin);
    const macsetup::StartupOutcome outcome = Start();
    EXPECT_TRUE(outcome.uiMayStart);
    EXPECT_EQ(outcome.startupError, S_E_DID_NOT_ELEVATE_UNEXPECTED);
    EXPECT_TRUE(machine->State<sim::MacAuthorization>().Prompts().empty());
    EXPECT_EQ(DaemonPid(), 0u);
}

// First only the setter symbol is missing, then the whole library; neither addition reaches the
// system, yet the program's own list keeps both SSIDs.
TEST_F(MacStartup, AMissingCaptiveNetworkLibraryOrSymbolLeavesTheListUnhanded) {
    machine->State<sim::MacLibraries>().RemoveSymbol(kCaptiveNetworkLibraryPath, kCaptiveNetworkSetSupportedSsidsSymbol);
    AddCaptiveNetworkSsid("Corvane45678");
    machine->State<sim::MacLibraries>().RemoveLibrary(kCaptiveNetworkLibraryPath);
    AddCaptiveNetworkSsid("Home");
    EXPECT_TRUE(hostmac::CaptiveNetworkLists().empty());
    EXPECT_EQ(CaptiveNetworkSsids().size(), 2u);
}

}  // namespace
