// The whole program through its main on the simulated Mac: the daemon installed before any window,
// the wizard launched by the delegate, the ways the process ends, and what the end leaves behind.
#include <gtest/gtest.h>

#include <functional>

#include "apps/mac/Darwin/Source/DaemonClient.h"
#include "host/mac/CaptiveNetwork.h"
#include "host/mac/NSLog.h"
#include "host/sim/MacAuthorization.h"
#include "setup/engine/Setup.h"
#include "setup/router/AdapterRestoreRecord.h"
#include "setup/router/CorvaneConnectWifiAdapter.h"
#include "sxi/core/Library.h"
#include "tests/apps/mac/app/MacAppWorld.h"

namespace {

using macapptest::S;
using macapptest::U8;

class SetupMacRun : public macapptest::MacAppWorld {
protected:
    ~SetupMacRun() override {
        // A process of its own would start with neither.
        ForgetCaptiveNetworkSsidsForTesting();
        SetAdapterRestoreRecordFile(Sxi::String());
        if (target) {
            cancelPreviousPerformRequestsWithTarget(target);
            target->release();
        }
    }

    struct Outcome {
        bool ended = false;      // a terminate ended the process (status 0)
        int returned = -2;       // main's result when it returned
        std::vector<std::string> pages;
        bool acted = false;
    };

    // Runs main; once the wizard's window is up (the first turn of the loop), `act` runs with the
    // application object. An act that leaves the program running stops the loop after it.
    Outcome Run(const std::function<void(MacSetup&)>& act, std::vector<std::string> arguments = {}) {
        Outcome outcome;
        MacSetup::SetPageObserver([&outcome](MacSetup&, int32_t page) { outcome.pages.push_back(U8(Setup::GetPageName(page))); });
        target = NSMutableArray::array()->retain();
        performSelectorAfterDelay(
            target,
            [&] {
                if (MacSetup* app = MacSetup::Running()) {
                    Sxi::LogFile log = app->Log();
                    log.Flush();
                    logPath = U8(log.Path());
                    outcome.acted = true;
                    act(*app);
                }
                NSApplication::sharedApplication()->stop();
            },
            0, {NSRunLoopCommonModes});
        std::vector<std::string> words = {"/Applications/Setup.app/Contents/MacOS/Setup"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argvList;
        for (std::string& word : words) argvList.push_back(word.data());
        argvList.push_back(nullptr);
        try {
            outcome.returned = SetupMacMain(static_cast<int>(words.size()), argvList.data());
        } catch (const hostmac::ProcessExit& exit) {
            outcome.ended = true;
            EXPECT_EQ(exit.status, 0);
        }
        MacSetup::SetPageObserver(nullptr);
        Settle();
        return outcome;
    }

    static bool Autosave() { return CorvaneConnectWifiAdapter(Sxi::String(daemontest::kWifi)).IsAutosaveEnabled(); }
    // The program's log of the last run (its path noted while the program ran).
    std::string Logs() { return logPath.empty() ? std::string("<no log>") : disk().ReadFile(logPath).value_or("<unread>"); }
    static std::string NSLogText() {
        std::string text;
        for (const std::string& line : hostmac::MachineLog()) text += line + "\n";
        return text;
    }
    size_t Prompts() { return machine->State<sim::MacAuthorization>().Prompts().size(); }

    NSObject* target = nullptr;
    std::string logPath;
    static constexpr const char* kDaemonJob = "/Library/LaunchDaemons/com.corvane.corvaneconnect.daemon.plist";
};

TEST_F(SetupMacRun, AnAdministratorOnLionGetsTheDaemonForTheRunAndQuittingUndoesEverything) {
    ASSERT_TRUE(Autosave());
    bool installedDuringRun = false, autosaveDuringRun = true;
    int32_t startupError = -1;
    const Outcome outcome = Run([&](MacSetup& app) {
        installedDuringRun = app.Daemon().IsInstalled() && DaemonPid() != 0;
        autosaveDuringRun = Autosave();
        startupError = app.GetStartupError();
        AddCaptiveNetworkSsid("Corvane45678");
        app.QuitUi();
    });
    EXPECT_TRUE(outcome.acted);
    EXPECT_TRUE(outcome.ended) << "a quit on the licence page is accepted and ends the process";
    EXPECT_EQ(outcome.pages, (std::vector<std::string>{"PrepareSetupPage", "EulaPage"}));
    EXPECT_EQ(Prompts(), 1u);
    EXPECT_TRUE(installedDuringRun);
    EXPECT_FALSE(autosaveDuringRun);
    EXPECT_EQ(startupError, 0);
    // The end: the captive list cleared, autosave back, the daemon gone.
    ASSERT_FALSE(hostmac::CaptiveNetworkLists().empty());
    EXPECT_TRUE(hostmac::CaptiveNetworkLists().back().empty());
    EXPECT_TRUE(Autosave());
    EXPECT_TRUE(DaemonGone());
    EXPECT_FALSE(disk().ReadFile(kDaemonJob).has_value()) << Logs();
    EXPECT_EQ(MacSetup::Running(), nullptr);
    EXPECT_EQ(NSApplication::sharedApplication()->windows().size(), 0u);
}

TEST_F(SetupMacRun, AStandardUserIsToldToAskAnAdministratorAndNothingIsInstalled) {
    machine->State<sim::MacIdentity>().AddUser({"guest", 502, sim::MacIdentity::kStaff, "guest", "/Users/guest"}, false);
    disk().CreateFolder("/Users/guest", {0755, 502, sim::MacIdentity::kStaff});
    // The machine's shared mutex folder, as an administrator's earlier run left it.
    disk().CreateFolder("/Library/Caches/Corvane/SXI Library/Mutexes", {01777, 0, 0});
    ActAs("guest");
    int32_t startupError = 0;
    bool suiStarted = false;
    const Outcome outcome = Run([&](MacSetup& app) {
        startupError = app.GetStartupError();
        suiStarted = app.IsSuiStarted();
    });
    EXPECT_EQ(outcome.pages, (std::vector<std::string>{"PrepareSetupPage", "AdministratorRequiredPage"}));
    EXPECT_EQ(startupError, MacSetup::kStartupErrorNotElevated);
    EXPECT_TRUE(suiStarted);
    EXPECT_EQ(Prompts(), 0u);
    EXPECT_EQ(DaemonPid(), 0u);
    EXPECT_EQ(outcome.returned, 0) << "the stopped loop returns through main" << Logs() << NSLogText();
}

TEST_F(SetupMacRun, ACancelledAuthorizationEndsWithOneAndNoWindow) {
    machine->State<sim::MacAuthorization>().SetAnswer(sim::MacAuthorization::Answer::Cancel);
    const Outcome outcome = Run([](MacSetup&) {});
    EXPECT_FALSE(outcome.ended);
    EXPECT_FALSE(outcome.acted);
    EXPECT_EQ(outcome.returned, 1);
    EXPECT_TRUE(outcome.pages.empty());
    EXPECT_EQ(Prompts(), 1u);
    EXPECT_EQ(DaemonPid(), 0u);
    EXPECT_TRUE(Autosave());
}

TEST_F(SetupMacRun, WithoutTheLibraryNothingStarts) {
    ASSERT_TRUE(Sxi::Initialize());  // already started: the program's own start fails
    const Outcome outcome = Run([](MacSetup&) {});
    Sxi::Uninitialize();
    EXPECT_EQ(outcome.returned, 1);
    EXPECT_TRUE(outcome.pages.empty());
    EXPECT_EQ(Prompts(), 0u);
}

TEST_F(SetupMacRun, ADaemonThatAnswersAlreadyIsAdoptedAndRemovedAtTheEnd) {
    {
        Sxi::Initialize();
        DaemonClient earlier(clientLog, S(folder));
        ASSERT_EQ(earlier.InstallDaemon(), 0);
        earlier.SetInstalled(false);  // an earlier run that ended without its shut-down
        Sxi::Uninitialize();
    }
    Settle();
    ASSERT_TRUE(disk().ReadFile(kDaemonJob).has_value());
    bool adopted = false;
    const Outcome outcome = Run([&](MacSetup& app) {
        adopted = app.Daemon().IsInstalled();
        app.QuitUi();
    });
    EXPECT_TRUE(outcome.ended);
    EXPECT_TRUE(adopted);
    EXPECT_TRUE(DaemonGone());
    AdvanceUntil([&] { return !disk().ReadFile(kDaemonJob).has_value(); }, 10000);
    EXPECT_FALSE(disk().ReadFile(kDaemonJob).has_value()) << Logs();
}

TEST_F(SetupMacRun, ARefusedCloseKeepsTheProgramRunning) {
    bool stillRunning = false;
    const Outcome outcome = Run([&](MacSetup& app) {
        // The licence page's close asks first; the prompt, not confirmed, refuses it.
        app.ShowPage(SetupPage::Connecting);
        app.QuitUi();
        stillRunning = MacSetup::Running() == &app;
    });
    EXPECT_TRUE(stillRunning);
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.returned, 0);
    EXPECT_TRUE(DaemonGone()) << "the daemon still goes when main ends";
}

}  // namespace
