// Whole runs: the real setup thread runs DoSetup with scripted steps against the recording host,
// and a scripted user answers the pages. The clock stands still and moves only by the thread's
// sleeps, so the run's waits take no real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupMetrics.h"
#include "setup/engine/SetupThread.h"
#include "setup/engine/SetupWorker.h"
#include "setup/engine/UpdateProgram.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "tests/setup/engine/support/EngineFixture.h"

namespace {

using setuptest::ContainsInOrder;
using setuptest::StepContext;
using setuptest::Utf8;
using SetupRunStrings = std::vector<std::string>;
using Codes = std::vector<int32_t>;

// A problem page from a step: notification 2, then the check point.
int32_t ShowPageFromStep(SetupThread& thread, int32_t page, bool wait) {
    // The third field is the error code to show with the page; 0 leaves the host's last error code
    // as it is.
    ShowPageRequest request{page, wait, 0};
    // A failure of the notification itself, such as an aborted wait, is returned unchanged and the
    // check point is skipped.
    if (const int32_t failed = thread.NotifyForegroundThread(SetupNotification::ShowPage, &request)) return failed;
    // The check point turns a cancel or Back that the user gave while the page was up into the
    // step's result.
    return CheckCancelOrBack(thread);
}

// A step's own notification (taken by its scripted controller), then the check point.
int32_t AskTheUser(SetupThread& thread, int32_t code) {
    // A scratch payload for the controller; the step never reads it back.
    int32_t record = 0;
    if (const int32_t failed = thread.NotifyForegroundThread(code, &record)) return failed;
    return CheckCancelOrBack(thread);
}

// Tags each step name with its pass. For example, Pass(2, {"Prepare"}) gives {"Prepare#2"}, the
// form in which steps.Executed() records the steps that ran.
SetupRunStrings Pass(int pass, std::initializer_list<const char*> steps) {
    SetupRunStrings names;
    for (const char* step : steps) names.push_back(std::string(step) + "#" + std::to_string(pass));
    return names;
}

// The seven steps of one full pass in run order. A run that skips a step or stops early records
// fewer names than this list.
SetupRunStrings AllSteps(int pass) {
    return Pass(pass, {"Prepare", "WiringInstructions", "ConnectToHotspot", "ValidateHotspotSettings", "ConfigureWan",
                       "ConfigureLan", "FinalizeSetup"});
}

// Takes the first list by value and appends to it, so runs that go back and repeat can be compared
// as pass 1 followed by pass 2.
SetupRunStrings Join(SetupRunStrings a, const SetupRunStrings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The fixture for whole runs. Each step succeeds by default, the finalize step ends on the success
// page, and a scripted user accepts the licence, so a test changes only the steps or pages it is
// about.
class SetupRun : public setuptest::EngineTest {
protected:
    SetupRun() {
        // The finalize step ends on the success page, which lets the wizard close.
        steps.Set(SetupStep::FinalizeSetup,
                  [](StepContext& step) { return ShowPageFromStep(step.thread, SetupPage::Success, false); });
        // Lets the finalize step's controller accept the close that the success page leads to, so
        // the end of a good run closes the wizard without the cancel prompt.
        steps.AcceptClose(SetupStep::FinalizeSetup);
        // The licence page comes first in a normal run. Ticking the box and pressing Next is what
        // starts the setup thread, so a test that replaces this handler must start the run another
        // way.
        host.OnPage(SetupPage::Eula, [this] {
            host.HandleSetupCheckBoxChecked("AcceptedEula", true);
            host.HandleSetupNext();
        });
    }

    // From the licence page to the end of the run.
    void Run() {
        // Initialize must come before Start: it sets up the wizard properties and controllers that
        // the first page shown by Start relies on.
        host.Initialize();
        host.Start();
        // An assertion rather than an expectation, so a hung run ends the test instead of going on
        // to inspect a half-finished run.
        ASSERT_TRUE(host.RunUntilDone()) << "the run hung";
        ASSERT_NE(host.Thread(), nullptr);
    }

    // Valid only after Run, whose assertion guarantees that the host has a thread.
    setuptest::TestSetupThread& thread() { return *host.Thread(); }
    // The notification codes the setup thread sent to the UI side, in the order they were sent.
    Codes Sent() { return thread().SentCodes(); }
    // Notification 1 for each step, in order.
    static Codes Steps(int count) { return Codes(static_cast<size_t>(count), SetupNotification::CurrentStep); }
};

TEST_F(SetupRun, ASuccessfulRunEndsOnTheSuccessPageAndClosesTheWizard) {
    Run();
    EXPECT_EQ(steps.Executed(), AllSteps(1));
    // Traced: seven CurrentStep notifications, one ShowPage from the finalize step for the success
    // page, then RunEnded, which makes nine codes in all.
    Codes expected = Steps(7);
    expected.push_back(SetupNotification::ShowPage);
    expected.push_back(SetupNotification::RunEnded);
    EXPECT_EQ(Sent(), expected);
    // The threads are stopped before the thread's final state is read.
    host.StopThreads();
    EXPECT_TRUE(thread().IsFinished());
    EXPECT_EQ(thread().RunResult(), 0);
    EXPECT_EQ(host.PagesShown(), (std::vector<int32_t>{SetupPage::Eula, SetupPage::PrepareSetup, SetupPage::Success}));
    EXPECT_TRUE(host.WindowClosed());
    EXPECT_TRUE(app.IsShutdownStarted());
    EXPECT_EQ(host.cancelPrompts, 0);
    // The end of the run releases the thread exactly once, and the host then no longer holds it.
    EXPECT_EQ(thread().ReleaseCount(), 1);
    EXPECT_EQ(host.GetSetupThread(), nullptr);
    // Each step's controller was current while its worker ran; the last one is the finalize step's.
    EXPECT_EQ(setuptest::Utf8(host.CurrentControllerKey()), "FinalizeSetup");
    // The router is given the thread once. A good run ends by deleting the factory profile and the
    // device, with no undo call.
    EXPECT_EQ(router.Calls(), (SetupRunStrings{"SetSetupThread", "DeleteFactoryProfile", "DeleteDevice"}));
    EXPECT_EQ(router.thread, &thread());
    // The manual clock never moved, so the setup time is recorded as "0" seconds.
    EXPECT_EQ(metrics.Values(), (std::map<int32_t, std::string>{{MetricKey::SetupTime, "0"}}));
    EXPECT_TRUE(metrics.Events().empty());  // the internet did not work: no complete event
    EXPECT_TRUE(metrics.Errors().empty());
    EXPECT_TRUE(ContainsInOrder(app.LogLines(),
                                {"2 Transitioning from page 'EulaPage' to page 'PrepareSetupPage'",
                                 "2 RecordSetupTime: Setup took 0 seconds", "2 Setup completed successfully.",
                                 "2 HandleSetupClose accepted from page 'SuccessPage'", "2 Beginning shutdown..."}));
}

TEST_F(SetupRun, WithAWorkingInternetTheRunSendsTheCompleteEvent) {
    // The locale number is later expected back as the UI language metric, written as a decimal
    // string.
    app.UseLocale(1036);
    steps.Set(SetupStep::ConfigureWan, [](StepContext& step) {
        // The WAN step's confirmation lives on the thread, and the finalize step reads it back
        // from there.
        step.thread.SetInternetConfirmed(true);
        return 0;
    });
    steps.Set(SetupStep::FinalizeSetup, [this](StepContext& step) {
        EXPECT_TRUE(step.thread.IsInternetConfirmed());
        metrics.SetString(MetricKey::InternetWorked, "true");
        // Setup takes 95 seconds of the machine's time.
        machine->clock().Advance(95 * 1000);
        return ShowPageFromStep(step.thread, SetupPage::Success, false);
    });
    Run();
    const auto values = metrics.Values();
    EXPECT_EQ(values.at(MetricKey::SetupTime), "95");
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"2 RecordSetupTime: Setup took 95 seconds"}));
    EXPECT_EQ(values.at(MetricKey::UiLanguage), "1036");
    EXPECT_EQ(values.at(MetricKey::ModelNumber), "C7000");
    // Unlike the first test, here the InternetWorked metric is set to "true", and the run sends
    // the Complete event.
    EXPECT_EQ(metrics.Events(), Codes{MetricEvent::Complete});
}

TEST_F(SetupRun, ProgressRequestsOfAStepAnimateTheBar) {
    steps.Set(SetupStep::ConnectToHotspot, [](StepContext& step) {
        // The arguments are scaled by 10 on the host side: an end of 40 shows up below as end
        // position 400, in the same way that a start of 10 becomes 100 elsewhere.
        EXPECT_EQ(step.thread.ShowProgress(10, 40, 30, "Searching"), 0);
        return 0;
    });
    steps.Set(SetupStep::ValidateHotspotSettings, [](StepContext& step) { return step.thread.StopProgress(); });
    // Checks the bar at the moment the request arrives, which is before the next step stops it.
    host.OnNotification(SetupNotification::ShowProgress, [this] {
        EXPECT_TRUE(host.TimerRunning());
        EXPECT_EQ(host.StringProperty("ProgressBarTitleText"), "Searching");
        EXPECT_EQ(host.Progress().EndPosition(), 400);
        EXPECT_TRUE(host.BoolProperty("Working"));  // the thread works on after the request
    });
    Run();
    // After StopProgress the animation timer is off and the bar is detached from the host.
    EXPECT_FALSE(host.TimerRunning());
    EXPECT_FALSE(host.Progress().IsAttached());
}

TEST_F(SetupRun, BackDuringTheWanStepUndoesThePassAndStartsAgainAfterASecond) {
    steps.Set(SetupStep::ValidateHotspotSettings, [](StepContext& step) {
        // Only the first pass marks the router as configured, so the second pass can show that the
        // flag was reset.
        step.routerConfigured = step.pass == 1;
        return 0;
    });
    steps.Set(SetupStep::ConfigureWan, [this](StepContext& step) {
        // The second pass goes straight through, so the run can reach the success page.
        if (step.pass > 1) return 0;
        app.SetDebugString("NewSsid", "Chosen");
        EXPECT_TRUE(step.thread.IsRouterConfigured());
        // wait=true keeps the step blocked on this page until the user acts, and the Back then
        // comes out through the check point.
        return ShowPageFromStep(step.thread, SetupPage::WanCableInstructions, true);
    });
    steps.Set(SetupStep::Prepare, [this](StepContext& step) {
        if (step.pass == 2) {
            // The second pass starts clean, one second after the Back.
            EXPECT_FALSE(app.HasDebugValue("NewSsid"));
            EXPECT_FALSE(step.thread.IsRouterConfigured());
            EXPECT_FALSE(step.thread.IsBackRequested());
            // By the time the second pass starts, the thread has slept 1000 ms in total, spread
            // over five sleeps, on the still clock.
            EXPECT_EQ(host.Thread()->SleptMilliseconds(), 1000);
            EXPECT_EQ(host.Thread()->SleepCount(), 5);
            // Back undoes the first pass with UndoChangesAndReconnect, not with plain UndoChanges.
            EXPECT_EQ(router.Count("UndoChangesAndReconnect"), 1);
        }
        return 0;
    });
    // The Back prompt is counted and the run does go back, so the host's prompt answer accepts by
    // default.
    host.OnPage(SetupPage::WanCableInstructions, [this] { host.HandleSetupBack(); });
    Run();
    EXPECT_EQ(host.backPrompts, 1);
    EXPECT_TRUE(ContainsInOrder(app.LogLines(),
                                {"2 User clicked Back. Restarting setup...", "2 Setup completed successfully."}));
    // The first pass stops at ConfigureWan, where Back was pressed; the second pass runs all seven
    // steps.
    EXPECT_EQ(
        steps.Executed(),
        Join(Pass(1, {"Prepare", "WiringInstructions", "ConnectToHotspot", "ValidateHotspotSettings", "ConfigureWan"}),
             AllSteps(2)));
    EXPECT_EQ(router.Count("UndoChangesAndReconnect"), 1);
    EXPECT_EQ(router.Count("UndoChanges"), 0);
    // The profile deletion and the thread hand-over each happen once per pass, and there were two
    // passes.
    EXPECT_EQ(router.Count("DeleteFactoryProfile"), 2);
    EXPECT_EQ(router.Count("SetSetupThread"), 2);
    EXPECT_TRUE(host.WindowClosed());
    host.StopThreads();
    EXPECT_EQ(thread().RunResult(), 0);
}

TEST_F(SetupRun, CancelDuringAStepUndoesTheChangesAndEndsTheRun) {
    // Code 5 is routed to ConnectToHotspot's scripted controller, so the step's notification waits
    // on the UI side until the user acts.
    steps.TakeNotifications(SetupStep::ConnectToHotspot, {5});
    steps.Set(SetupStep::ConnectToHotspot, [](StepContext& step) { return AskTheUser(step.thread, 5); });
    // Closing while the step waits prompts the user. The cancel then releases the wait, and the
    // step's check point returns the cancelled code.
    host.OnNotification(5, [this] { host.HandleSetupClose(); });
    Run();
    EXPECT_EQ(host.cancelPrompts, 1);
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"2 User cancelled. Exiting setup thread..."}));
    EXPECT_EQ(steps.Executed(), Pass(1, {"Prepare", "WiringInstructions", "ConnectToHotspot"}));
    // A cancel undoes with plain UndoChanges, unlike Back, which uses UndoChangesAndReconnect.
    EXPECT_EQ(router.Count("UndoChanges"), 1);
    EXPECT_EQ(router.Count("UndoChangesAndReconnect"), 0);
    EXPECT_EQ(Sent().back(), SetupNotification::RunEnded);
    EXPECT_EQ(host.PagesShown().back(), SetupPage::Cancelling);
    EXPECT_TRUE(host.WindowClosed());  // the end of the run closes the cancelling page
    // A cancel by the user is not recorded as a metrics error.
    EXPECT_TRUE(metrics.Errors().empty());
    host.StopThreads();
    EXPECT_EQ(thread().RunResult(), S_E_OPERATION_CANCELLED_BY_USER);  // the last check point still sees it
}

TEST_F(SetupRun, CancelWaitsWhileSuppressedAndSuppressionNests) {
    steps.TakeNotifications(SetupStep::ConfigureWan, {11, 12});
    Codes checks;
    steps.Set(SetupStep::ConfigureWan, [&checks](StepContext& step) {
        // Suppression nests. Two true calls need two false calls before a pending cancel is
        // reported, which gives the checks 0 and 0 while suppressed, 0 after the first release,
        // and cancelled after the second.
        step.thread.SuppressCancel(true);
        step.thread.SuppressCancel(true);
        checks.push_back(AskTheUser(step.thread, 11));  // the user cancels here
        // A notification sent after the cancel is completed at once, and no page reacts to it.
        checks.push_back(AskTheUser(step.thread, 12));
        step.thread.SuppressCancel(false);
        // One level of suppression is still held, so this check point still answers 0.
        checks.push_back(CheckCancelOrBack(step.thread));
        step.thread.SuppressCancel(false);
        // Now fully released, the cancel that has been pending since notification 11 is reported.
        checks.push_back(CheckCancelOrBack(step.thread));
        return checks.back();
    });
    host.OnNotification(11, [this] { host.HandleSetupClose(); });
    Run();
    EXPECT_EQ(checks, (Codes{0, 0, 0, S_E_OPERATION_CANCELLED_BY_USER}));
    // The WAN page never saw notification 12 (only the end of the run after it).
    EXPECT_EQ(steps.ControllerNotifications(SetupStep::ConfigureWan), (Codes{11, SetupNotification::RunEnded}));
    EXPECT_EQ(host.NotificationsReceived().back(), SetupNotification::RunEnded);
    EXPECT_EQ(steps.Executed().back(), "ConfigureWan#1");
    // Suppression delayed the cancel but did not drop it: the router changes are still undone
    // once.
    EXPECT_EQ(router.Count("UndoChanges"), 1);
}

// The program an update of this platform starts ("Setup.exe", or the bundle's executable).
std::string UpdateProgramFile() { return Utf8(PlatformUpdateProgram().requiredFiles[0]); }

TEST_F(SetupRun, ADownloadedUpdateEndsTheRunAndRelaunches) {
    // A scratch folder on the simulated machine, into which the update is unpacked.
    const Sxi::String folder = platform::Scratch("CorvaneUpdate");
    steps.Set(SetupStep::Prepare, [&folder](StepContext& step) {
        // The update holds two files, the program to start and a resource. Setting step.update is
        // what makes the run end with a relaunch.
        step.update = setuptest::MakeUnpackedUpdate(folder, {{UpdateProgramFile(), "new program"}, {"model.txt", "CVR1900"}});
        return ShowPageFromStep(step.thread, SetupPage::DownloadingUpdate, false);
    });
    Run();
    // Only Prepare ran: the run ends right after the step that produced the update.
    EXPECT_EQ(steps.Executed(), Pass(1, {"Prepare"}));
    // The update folder is relaunched, and then the UI quits, in that order.
    EXPECT_EQ(app.Calls(), (SetupRunStrings{"RelaunchUpdate(" + Utf8(folder) + ")", "QuitUi"}));
    EXPECT_EQ(host.cancelPrompts, 0);
    // The router changes are left in place, while the device is still deleted as on any close.
    EXPECT_EQ(router.Count("UndoChanges"), 0);
    EXPECT_EQ(router.Count("DeleteDevice"), 1);
    EXPECT_TRUE(metrics.Errors().empty());
    host.StopThreads();
    // The thread keeps the path of the update it produced.
    EXPECT_EQ(thread().GetUpdatePath(), folder);
}

// Another program of the user changes a file of the unpacked update before it is started: the
// update is not started and the run goes on with this program, from the wiring step on.
class ChangedUpdate : public SetupRun {
protected:
    // Builds a path inside the update folder from a relative UTF-8 name, with its separators
    // converted to the platform's own.
    Sxi::String Path(const std::string& relative) {
        return Sxi::Path::Combine(folder, Sxi::Path::ToNativeSeparators(Sxi::String::FromUtf8(relative.c_str())));
    }

    // The change runs inside Prepare, right after the update is unpacked and before anything tries
    // to start it. The step then returns 0, so the run carries on through all seven steps.
    void RunWithChange(const std::function<void()>& change) {
        steps.Set(SetupStep::Prepare, [this, change](StepContext& step) {
            step.update = setuptest::MakeUnpackedUpdate(folder, {{UpdateProgramFile(), "new program"}, {"model.txt", "CVR1900"}});
            change();
            return 0;
        });
        Run();
        EXPECT_EQ(steps.Executed(), AllSteps(1));
        // No relaunch of any kind was attempted.
        for (const std::string& call : app.Calls()) EXPECT_EQ(call.find("RelaunchUpdate"), std::string::npos);
    }

    // Every test of this fixture uses the same scratch folder name.
    const Sxi::String folder = platform::Scratch("CorvaneUpdate");
};

TEST_F(ChangedUpdate, AReplacedProgram) {
    // The replacement differs from the unpacked program in both length and content.
    RunWithChange([this] { Sxi::File::WriteAll(Path(UpdateProgramFile()), Sxi::ByteArray("evil", 4)); });
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"0 Software update refused: \"" + Utf8(Path(UpdateProgramFile())) +
                                                 "\" changed after it was unpacked."}));
}

TEST_F(ChangedUpdate, AChangedResource) {
    // Same length as the original ("CVR1200" against "CVR1900", 7 bytes each), so the refusal
    // shows that the check looks at content, not just size.
    RunWithChange([this] { Sxi::File::WriteAll(Path("model.txt"), Sxi::ByteArray("CVR1200", 7)); });
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"0 Software update refused: \"" + Utf8(Path("model.txt")) +
                                                 "\" changed after it was unpacked."}));
}

TEST_F(ChangedUpdate, ADeletedProgram) {
    // A missing file gives its own message: it could not be opened for the check.
    RunWithChange([this] { Sxi::FileSystem::DeleteFile(Path(UpdateProgramFile())); });
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"0 Software update refused: \"" + Utf8(Path(UpdateProgramFile())) +
                                                 "\" could not be opened to be checked before its start."}));
}

TEST_F(SetupRun, AFailedStepShowsTheErrorPageUntilTheUserClosesIt) {
    // The step fails outright with an error code, without showing a page itself.
    steps.Set(SetupStep::ConnectToHotspot, [](StepContext&) { return S_E_NO_SSIDS_FOUND; });
    host.OnPage(SetupPage::Error, [this] {
        // The error page is handed the step's code, and the thread's ShowPage request is still
        // pending, so the thread is waiting on this page.
        EXPECT_EQ(host.LastErrorCode(), S_E_NO_SSIDS_FOUND);
        EXPECT_EQ(host.PendingNotificationCode(), SetupNotification::ShowPage);
        // Next on the error page closes the wizard.
        host.HandleSetupNext();
    });
    Run();
    EXPECT_EQ(steps.Executed(), Pass(1, {"Prepare", "WiringInstructions", "ConnectToHotspot"}));
    // A failed step undoes the router changes once.
    EXPECT_EQ(router.Count("UndoChanges"), 1);
    // The metrics record the error by its name.
    EXPECT_EQ(metrics.Errors(), SetupRunStrings{"S_E_NO_SSIDS_FOUND"});
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"2 Setup returned S_E_NO_SSIDS_FOUND.",
                                                 "2 Transitioning from page 'PrepareSetupPage' to page 'ErrorPage'"}));
    EXPECT_TRUE(host.WindowClosed());
    EXPECT_EQ(host.cancelPrompts, 0);
    // The thread still waits on the error page when the application ends; the end aborts the wait.
    EXPECT_EQ(Sent().back(), SetupNotification::ShowPage);
    host.StopThreads();
    EXPECT_EQ(thread().RunResult(), setuptest::kAborted);
}

TEST_F(SetupRun, TheWanStepsCannotConfigureLetsTheRunGoOn) {
    // This code is tolerated: the run goes on through every step, ends with result 0 and records
    // no error.
    steps.Set(SetupStep::ConfigureWan, [](StepContext&) { return S_E_CANNOT_CONFIGURE_WAN; });
    Run();
    EXPECT_EQ(steps.Executed(), AllSteps(1));
    host.StopThreads();
    EXPECT_EQ(thread().RunResult(), 0);
    EXPECT_TRUE(metrics.Errors().empty());
    EXPECT_TRUE(ContainsInOrder(
        app.LogLines(), {"2 ConfigureWan: The WAN connection could not be configured, but setup will continue."}));
}

TEST_F(SetupRun, AnAlreadyConfiguredRouterSkipsTheLanStep) {
    steps.Set(SetupStep::ValidateHotspotSettings, [](StepContext& step) {
        // The router counts as configured, but its wireless network is not secured.
        step.routerConfigured = true;
        step.wirelessSecured = false;
        return 0;
    });
    bool secured = true;
    steps.Set(SetupStep::FinalizeSetup, [&secured](StepContext& step) {
        secured = step.thread.IsWirelessSecured();
        EXPECT_TRUE(step.thread.IsRouterConfigured());
        return ShowPageFromStep(step.thread, SetupPage::Success, false);
    });
    Run();
    EXPECT_EQ(steps.Executed(), Pass(1, {"Prepare", "WiringInstructions", "ConnectToHotspot", "ValidateHotspotSettings",
                                         "ConfigureWan", "FinalizeSetup"}));
    // With the LAN step skipped, the wireless network stays unsecured, as ValidateHotspotSettings
    // reported.
    EXPECT_FALSE(secured);
    // Six steps announced themselves: no notification for the skipped one.
    Codes sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), SetupNotification::CurrentStep), 6);
}

TEST_F(SetupRun, APositiveResultOfTheLastStepIsSuccess) {
    steps.Set(SetupStep::FinalizeSetup, [](StepContext& step) {
        const int32_t shown = ShowPageFromStep(step.thread, SetupPage::Success, false);
        // A failed page request is kept as the result; otherwise the step returns 1, and a
        // positive result counts as success with no undo.
        return shown ? shown : 1;
    });
    Run();
    EXPECT_EQ(router.Count("UndoChanges"), 0);
    EXPECT_TRUE(metrics.Errors().empty());
    EXPECT_TRUE(ContainsInOrder(app.LogLines(), {"2 Setup completed successfully."}));
    EXPECT_TRUE(host.WindowClosed());
}

TEST_F(SetupRun, ASuccessfulLanStepSecuresTheWirelessNetwork) {
    steps.Set(SetupStep::ValidateHotspotSettings, [](StepContext& step) {
        step.wirelessSecured = false;
        return 0;
    });
    steps.Set(SetupStep::ConfigureLan, [](StepContext& step) {
        EXPECT_FALSE(step.thread.IsWirelessSecured());
        return 1;  // success with "nothing to do"
    });
    bool secured = false;
    steps.Set(SetupStep::FinalizeSetup, [&secured](StepContext& step) {
        secured = step.thread.IsWirelessSecured();
        return ShowPageFromStep(step.thread, SetupPage::Success, false);
    });
    Run();
    // The LAN step's success marks the wireless network as secured even though it returned 1 and
    // not 0.
    EXPECT_TRUE(secured);
}

TEST_F(SetupRun, AStressRunAnnouncesItselfAndLeavesTheRouterAsItIsOnFailure) {
    // A stress run is unattended; it also needs the simulated serial number, as a silent run does.
    app.SetDebugBool("RunStressTest", true);
    app.SetDebugString("SimulateSerialNumber", "SN-42");
    steps.Set(SetupStep::ConfigureLan, [](StepContext&) { return S_E_ORLARESULT_NOTREADY; });
    host.OnPage(SetupPage::Eula, [] {});  // the unattended run accepts the licence itself
    host.OnPage(SetupPage::Error, [this] { host.HandleSetupNext(); });
    Run();
    // The licence was accepted by the unattended run itself.
    EXPECT_EQ(Sent().front(), SetupNotification::StressRun);
    // The title carries the number of the stress pass.
    EXPECT_EQ(app.GlobalString("Title"), "C7000 (stress run #1)");
    // After the run, the stress counter reads 0.
    EXPECT_EQ(app.GetDebugInt("StressTestCount"), 0);
    EXPECT_TRUE(ContainsInOrder(
        app.LogLines(), {"2 DoSetup: Stress test #1 starting...", "2 Setup returned S_E_ORLARESULT_NOTREADY."}));
    // In a stress run a failure leaves the router as it is: no UndoChanges call.
    EXPECT_EQ(router.Count("UndoChanges"), 0);
    // The failure is still recorded as a metrics error.
    EXPECT_EQ(metrics.Errors(), SetupRunStrings{"S_E_ORLARESULT_NOTREADY"});
}

TEST_F(SetupRun, CancelDuringThePauseAfterBackStillEndsTheRun) {
    steps.Set(SetupStep::WiringInstructions, [](StepContext& step) {
        if (step.pass > 1) return 0;
        // wait=true, so the Back given on this page reaches the step through its check point.
        return ShowPageFromStep(step.thread, SetupPage::WiringInstructionsPowerup, true);
    });
    host.OnPage(SetupPage::WiringInstructionsPowerup, [this] { host.HandleSetupBack(); });
    // The user cancels while the run undoes the pass.
    router.onUndoChangesAndReconnect = [this] { host.Thread()->Cancel(); };
    Run();
    EXPECT_EQ(steps.Executed(), Pass(1, {"Prepare", "WiringInstructions"}));
    // The cancel adds a plain UndoChanges after the Back's own undo.
    EXPECT_EQ(router.Count("UndoChanges"), 1);
    EXPECT_EQ(Sent().back(), SetupNotification::RunEnded);
    EXPECT_TRUE(host.WindowClosed());
    // The pause ended at its first check point.
    EXPECT_EQ(thread().SleepCount(), 1);
}

TEST_F(SetupRun, AFailedNotificationEndsTheRunWithoutTheEndNotification) {
    steps.TakeNotifications(SetupStep::WiringInstructions, {4});
    steps.Set(SetupStep::WiringInstructions, [](StepContext& step) { return AskTheUser(step.thread, 4); });
    // The notification mechanism fails (the application is ending) while the step waits.
    host.OnNotification(4, [this] { host.Thread()->Abort(); });
    Run();
    host.StopThreads();
    // The aborted wait becomes the run's result.
    EXPECT_EQ(thread().RunResult(), setuptest::kAborted);
    const Codes sent = Sent();
    // No end notification was sent, so nothing closed the window.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), SetupNotification::RunEnded), 0);
    EXPECT_FALSE(host.WindowClosed());
}

TEST_F(SetupRun, AStepWithoutAWorkerFailsTheRun) {
    // The last registration wins: the factory returns no worker, so ConfigureWan fails before
    // running and ValidateHotspotSettings is the last step recorded.
    SetupSteps::SetWorkerFactory(SetupStep::ConfigureWan, nullptr);
    SetupSteps::SetWorkerFactory(SetupStep::ConfigureWan, [](SetupThread*) { return nullptr; });
    host.OnPage(SetupPage::Error, [this] { host.HandleSetupNext(); });
    Run();
    // The error page is given the not-implemented code.
    EXPECT_EQ(host.LastErrorCode(), setuptest::kNotImplemented);
    EXPECT_TRUE(ContainsInOrder(
        app.LogLines(), {"0 ConfigureWan: no worker is registered for this step.", "2 Setup returned 80004001."}));
    EXPECT_EQ(steps.Executed().back(), "ValidateHotspotSettings#1");
}

// The sleep of the test binding refuses -1, as the Windows binding does.
TEST_F(SetupRun, SleepRefusesMinusOne) {
    // A thread bound to the host's queue but never started.
    setuptest::TestSetupThread idle(host.Queue());
    EXPECT_EQ(idle.Sleep(-1), setuptest::kInvalidArgument);
    // A refused sleep is not counted.
    EXPECT_EQ(idle.SleepCount(), 0);
}

}  // namespace
