// The whole program through its main on the simulated Mac: the daemon installed before any window,
// the wizard launched by the delegate, the ways the process ends, and what the end leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "apps/mac/Darwin/Source/DaemonClient.h"
#include "host/mac/CaptiveNetwork.h"
#include "host/mac/NSException.h"
#include "host/mac/NSLog.h"
#include "host/mac/NSMenu.h"
#include "host/mac/Processes.h"
#include "sxi/core/Guid.h"
#include "sxi/core/NamedMutex.h"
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
        NSException* raised = nullptr;  // an exception that passed through main
    };

    // Runs main; once the wizard's window is up (the first turn of the loop), `act` runs with the
    // application object. An act that leaves the program running stops the loop after it.
    Outcome Run(const std::function<void(MacSetup&)>& act, std::vector<std::string> arguments = {}) {
        Outcome outcome;
        MacSetup::SetPageObserver([&outcome, this](MacSetup&, int32_t page) {
            outcome.pages.push_back(U8(Setup::GetPageName(page)));
            if (raiseOnFirstPage) NSException::exceptionWithName(CFSTR("CorvaneTestException"), CFSTR("the wizard broke"))->raise();
        });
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
        } catch (NSException* exception) {
            outcome.raised = exception;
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
    // The menu bar's titles.
    static std::string MenuBar() {
        std::string titles;
        if (NSMenu* menu = NSApplication::sharedApplication()->mainMenu())
            for (NSMenuItem* top : menu->itemArray()) titles += (titles.empty() ? "" : ", ") + hostmac::Utf8(top->title());
        return titles;
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }
    // The removal script runs on after the daemon has gone; a loaded machine may take long in real
    // time to run its steps, so machine time is given a second at a time until a real deadline.
    bool JobRemoved() {
        const auto removed = [&] { return !disk().ReadFile(kDaemonJob).has_value(); };
        return WaitReally([&] {
            AdvanceUntil(removed, 1000);
            return removed();
        });
    }
    size_t Prompts() { return machine->State<sim::MacAuthorization>().Prompts().size(); }

    NSObject* target = nullptr;
    std::string logPath;
    bool raiseOnFirstPage = false;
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
    const std::vector<uint32_t> front = hostmac::FrontProcesses();
    EXPECT_NE(std::find(front.begin(), front.end(), machine->State<sim::Processes>().OwnId()), front.end())
        << "the program comes to the front with its window";
    EXPECT_TRUE(installedDuringRun);
    EXPECT_FALSE(autosaveDuringRun);
    EXPECT_EQ(startupError, 0);
    // The end: the captive list cleared, autosave back, the daemon gone.
    ASSERT_FALSE(hostmac::CaptiveNetworkLists().empty());
    EXPECT_TRUE(hostmac::CaptiveNetworkLists().back().empty());
    EXPECT_TRUE(Autosave());
    EXPECT_TRUE(DaemonGone());
    // The removal script ends on its own after the daemon.
    EXPECT_TRUE(JobRemoved()) << Logs();
    EXPECT_EQ(MacSetup::Running(), nullptr);
    EXPECT_EQ(NSApplication::sharedApplication()->windows().size(), 0u);
    // The quit the shut-down itself sends again is accepted without asking the page again.
    const std::string log = Logs();
    EXPECT_EQ(Count(log, "HandleSetupClose from page 'EulaPage'"), 1u) << log;
    EXPECT_EQ(Count(log, "Beginning shutdown..."), 1u);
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

// The main nib's menu is the bundle's MainMenu.xml in the language the program started in; one that
// cannot be read is logged and the English menu takes its place.
TEST_F(SetupMacRun, StartedInGermanTheMenuBarIsTheBundlesGermanMenu) {
    std::string menuBar;
    Run([&](MacSetup&) { menuBar = MenuBar(); }, {"-lcid", "1031"});
    EXPECT_EQ(menuBar, "Corvane Connect Setup, Bearbeiten");
    EXPECT_EQ(Count(NSLogText(), "Unable to load the main menu"), 0u) << NSLogText();
}

TEST_F(SetupMacRun, AMenuThatCannotBeReadIsLoggedAndTheEnglishMenuTakesItsPlace) {
    disk().WriteFile(std::string(macapptest::kResources) + "/lcid/1033/MainMenu.xml", "<menu><item title='Edit'", {0644, 501, 20});
    std::string menuBar;
    Run([&](MacSetup&) { menuBar = MenuBar(); });
    EXPECT_EQ(menuBar, "Setup, Edit");
    EXPECT_EQ(Count(NSLogText(), "Unable to load the main menu from MainMenu.xml: "), 1u) << NSLogText();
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
    EXPECT_TRUE(JobRemoved()) << Logs();
}

TEST_F(SetupMacRun, ARefusedCloseKeepsTheProgramRunning) {
    bool runningAfterQuit = false, runningAfterCloseBox = false, windowShown = false;
    const Outcome outcome = Run([&](MacSetup& app) {
        // On a page that works the close asks first; the prompt, left unanswered, refuses it.
        app.ShowPage(SetupPage::Connecting);
        DismissNextPrompt();
        app.QuitUi();
        runningAfterQuit = MacSetup::Running() == &app;
        // The window's close box asks the same question.
        DismissNextPrompt();
        app.Wizard()->window()->performClose();
        runningAfterCloseBox = MacSetup::Running() == &app;
        windowShown = app.Wizard()->window()->isVisible();
    });
    EXPECT_TRUE(runningAfterQuit);
    EXPECT_TRUE(runningAfterCloseBox);
    EXPECT_TRUE(windowShown);
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.returned, 0);
    EXPECT_EQ(Count(Logs(), "HandleSetupClose cancelled from page 'ConnectingPage'"), 2u) << Logs();
    EXPECT_TRUE(DaemonGone()) << "the daemon still goes when main ends";
}

TEST_F(SetupMacRun, ASecondCopyBringsTheFirstToTheFrontAndEndsWithOne) {
    // The first copy runs from the same bundle (until its input ends) and holds the instance mutex.
    processes().Install("/Applications/Setup.app/Contents/MacOS/Setup", [](sim::ProgramContext& context) {
        context.ReadAll(0);
        return 0;
    });
    const uint32_t own = machine->State<sim::Processes>().OwnId();
    int input[2] = {-1, -1};
    ASSERT_EQ(processes().MakePipe(own, input), 0);
    uint32_t first = 0;
    sim::SpawnRequest request;
    request.path = "/Applications/Setup.app/Contents/MacOS/Setup";
    request.actions = {{sim::SpawnFileAction::Kind::Dup2, input[0], 0}};
    request.closeOthers = true;
    ASSERT_EQ(processes().Spawn(own, request, first), 0);
    processes().Close(own, input[0]);
    Sxi::SystemMutex held(Sxi::Guid::Parse("720FB1FF-9101-4CFE-A7AE-E1421B05918A"));
    ASSERT_TRUE(held.TryCreate());

    const Outcome outcome = Run([](MacSetup&) {});
    EXPECT_EQ(outcome.returned, 1);
    EXPECT_FALSE(outcome.acted);
    EXPECT_TRUE(outcome.pages.empty());
    EXPECT_EQ(hostmac::FrontProcesses(), std::vector<uint32_t>{first});
    EXPECT_EQ(Prompts(), 0u);
    held.Unlock();
    processes().Close(own, input[1]);
    EXPECT_TRUE(WaitReally([&] { return processes().StateOf(first) != sim::MacProcesses::State::Running; }));
}

TEST_F(SetupMacRun, AnExceptionIsLoggedWithItsCallStackAndRaisedAgain) {
    // Raised while the delegate launches the wizard (its first page shown).
    raiseOnFirstPage = true;
    const Outcome outcome = Run([](MacSetup&) {});
    ASSERT_NE(outcome.raised, nullptr);
    EXPECT_EQ(hostmac::Utf8(outcome.raised->reason()), "the wizard broke");
    outcome.raised->release();
    EXPECT_EQ(MacSetup::Running(), nullptr) << "main deleted the application object";
    const std::string log = NSLogText();
    EXPECT_NE(log.find("Exception Reason: the wizard broke"), std::string::npos) << log;
    EXPECT_NE(log.find("Exception UserInfo:"), std::string::npos);
    EXPECT_EQ(Count(log, "Exception Return Addy:"), 2u);
    EXPECT_TRUE(DaemonGone()) << "the application object's end removed the daemon";
}

}  // namespace
