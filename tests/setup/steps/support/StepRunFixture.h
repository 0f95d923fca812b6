#pragma once
// The fixture of the whole runs with real steps over the Windows platform, on the simulated
// machine's manual clock: the platform library started as the program starts it, the process's
// router object installed (and kept for the next test), the finalize step scripted to end on the
// success page, the licence accepted and the error page passed. Each test scripts the other steps
// and answers its own pages.
#include "setup/engine/Setup.h"
#include "setup/engine/SetupPlatform.h"
#include "setup/engine/SetupRouter.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/router/Hotspot.h"
#include "setup/router/HotspotSetupRouter.h"
#include "setup/steps/RegisterSetupSteps.h"
#include "setup/win/WinSetupPlatform.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "tests/setup/engine/support/EngineFixture.h"

namespace steptest {

// The router object of a run; the close path's drop of the protocol device is only noted, so that
// the process's router object serves the next test too.
class KeptDeviceRouter : public HotspotSetupRouter {
public:
    KeptDeviceRouter() : HotspotSetupRouter(Hotspot::Instance()) {}
    void DeleteDevice() override { deviceDropped = true; }
    bool deviceDropped = false;
};

class StepRunTest : public setuptest::EngineTest {
public:
    StepRunTest() {
        Sxi::System::ResetCachedFacts();
        Sxi::Initialize();
        Hotspot::Instance().Reset();
        SetupRouter::Install(&hotspotRouter);
        SetupPlatform::Install(&WinSetupPlatform::Instance());
        RegisterSetupSteps();
        steps.Script(SetupStep::FinalizeSetup);
        steps.Set(SetupStep::FinalizeSetup, [](setuptest::StepContext& step) {
            ShowPageRequest success{SetupPage::Success, false, 0};
            return step.thread.NotifyForegroundThread(SetupNotification::ShowPage, &success);
        });
        steps.AcceptClose(SetupStep::FinalizeSetup);
        host.OnPage(SetupPage::Eula, [this] {
            host.HandleSetupCheckBoxChecked("AcceptedEula", true);
            host.HandleSetupNext();
        });
        host.OnPage(SetupPage::Error, [this] { host.HandleSetupNext(); });
    }
    ~StepRunTest() override {
        SetupPlatform::Install(nullptr);
        SetupRouter::Install(nullptr);
        Hotspot::Instance().Reset();
        Sxi::Uninitialize();
        Sxi::System::ResetCachedFacts();
    }

    // From the licence page to the end of the run.
    void Run() {
        host.Initialize();
        host.Start();
        const bool done = host.RunUntilDone();
        host.StopThreads();
        ASSERT_TRUE(done) << "the run hung";
    }

    KeptDeviceRouter hotspotRouter;
};

}  // namespace steptest
