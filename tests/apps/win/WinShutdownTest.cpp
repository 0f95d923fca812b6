// Ending while the setup thread runs: shutting down cancels it, answers its pending notification
// and waits for it to end; a thread that does not end keeps the wizard in place; a log-off does the
// same before the session ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "apps/win/WinSetup.h"
#include "apps/win/WinSetupThread.h"
#include "host/win/session.h"
#include "tests/apps/win/WinAppTest.h"
#include "tests/setup/engine/support/ScriptedSteps.h"
#include "tests/setup/engine/support/TestApplication.h"

namespace {

class WinShutdownTest : public wintest::WinAppTest {
protected:
    void SetUp() override {
        WinAppTest::SetUp();
        // Two threads wait on each other here: the clock runs.
        machine->clock().UseRealTime();
    }
    // A setup thread in the middle of a step that runs until it is cancelled.
    void StartRunningThread(WinSetup& wizard) {
        static std::atomic<bool> running;
        running = false;
        steps.Set(SetupStep::Prepare, [](setuptest::StepContext& step) {
            running = true;
            while (!step.thread.IsCancelled()) step.thread.Sleep(200);
            return 0;
        });
        wizard.StartSetupThread();
        for (int i = 0; i < 2000 && !running; ++i) {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(running);
    }
    setuptest::ScriptedSteps steps;
};

TEST_F(WinShutdownTest, ARunningThreadIsCancelledAndEndsBeforeTheWizardGoes) {
    auto* wizard = new WinSetup;
    wizard->Initialize();
    wizard->Window::Create(nullptr, false, true);
    StartRunningThread(*wizard);
    EXPECT_TRUE(wizard->StopSetupThread());
    EXPECT_EQ(wizard->GetSetupThread(), nullptr);
    delete wizard;
}

TEST_F(WinShutdownTest, AThreadThatWillNotEndKeepsTheWizardInPlace) {
    static std::atomic<bool> letGo, entered;
    letGo = false;
    entered = false;
    steps.Set(SetupStep::Prepare, [](setuptest::StepContext& step) {
        // Deaf to the cancel, until the test lets it go.
        entered = true;
        while (!letGo) step.thread.Sleep(50);
        return 0;
    });
    auto* wizard = new WinSetup;
    wizard->Initialize();
    wizard->Window::Create(nullptr, false, true);
    wizard->StartSetupThread();
    for (int i = 0; i < 2000 && !entered; ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(entered);
    wizard->SetThreadStopWait(300);
    EXPECT_FALSE(wizard->StopSetupThread()) << "gave up";
    EXPECT_NE(wizard->GetSetupThread(), nullptr) << "the thread's state is left alone";
    letGo = true;
    EXPECT_TRUE(wizard->StopSetupThread());
    delete wizard;
}

// The setup thread cannot be made: no notification will ever come, so the wizard shows the error page
// with the failure's code at once, holds no thread, and shutting down waits for nothing (the
// object is let go: a leak would show at the program's end).
TEST_F(WinShutdownTest, ARunThatCannotStartShowsTheErrorPageAndHoldsNoThread) {
    std::string pages = "<SableWizard>";
    for (int32_t page = 0; page < SetupPage::Count; ++page)
        pages += "<Text Id=\"" + setuptest::Utf8(Setup::GetPageName(page)) + "\" Text=\"page\"/>";
    WriteResource("lcid\\1033\\Setup.sui", pages + "</SableWizard>");
    auto* wizard = new WinSetup;
    wizard->Initialize();
    wizard->Window::Create(nullptr, false, true);
    machine->failures().Fail("CreateThread", ERROR_NOT_ENOUGH_MEMORY, 1);
    wizard->StartSetupThread();
    EXPECT_EQ(wizard->GetCurrentPageIndex(), SetupPage::Error);
    EXPECT_EQ(wizard->LastErrorCode(), HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_FALSE(wizard->GetBooleanProperty("Working"));
    EXPECT_EQ(wizard->GetSetupThread(), nullptr);
    wizard->SetThreadStopWait(300);
    EXPECT_TRUE(wizard->StopSetupThread()) << "nothing to wait for";
    delete wizard;
}

TEST_F(WinShutdownTest, ALogOffStopsTheRunBeforeTheSessionEnds) {
    ASSERT_EQ(app->CreateEventListenerWindow(), 0);
    ASSERT_TRUE(app->CreateWizard());
    StartRunningThread(*app->GetWizard());
    EXPECT_GT(hostwin::LogOffSession(), 0u);
    Pump();
    EXPECT_TRUE(app->IsShutdownStarted());
    EXPECT_EQ(app->GetWizard()->GetSetupThread(), nullptr) << "the thread ended while the message was handled";
    app->DestroyWizard();
    app->DestroyEventListenerWindow();
}

}  // namespace
