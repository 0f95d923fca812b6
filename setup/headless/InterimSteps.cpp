/*
 * Replaces only the prepare step's worker with an offline one that finds no update, and keeps the
 * program's prepare page controller and all other registered steps.
 */
#include "setup/headless/InterimSteps.h"

#include <memory>

#include "setup/engine/PrepareSetup.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupSteps.h"
#include "setup/engine/SetupThread.h"
#include "setup/steps/RegisterSetupSteps.h"

namespace headless {

namespace {

int32_t ShowPage(SetupThread& thread, int32_t page) {
    ShowPageRequest request{page, false, 0};
    // A failed notification, such as E_ABORT after Abort, stops the step. Otherwise a cancel or
    // back seen after the page is shown does.
    if (const int32_t failed = thread.NotifyForegroundThread(SetupNotification::ShowPage, &request)) return failed;
    return CheckCancelOrBack(thread);
}

}  // namespace

int32_t OfflinePrepareWorker::Execute() {
    if (const int32_t stop = ShowPage(*setupThread_, SetupPage::PrepareSetup)) return stop;
    // Pauses for 1000 ms as the real step does; a nonzero result stops the step.
    if (const int32_t stop = InterruptibleWait(*setupThread_, 1000)) return stop;
    SetupLog(LogInfo, "PrepareSetup: no update server in a headless run; continuing with this version.");
    return 0;
}

void RegisterHeadlessSteps() {
    // The program's registration runs first, so the two factories set after it replace the prepare
    // step's.
    RegisterSetupSteps();
    SetupSteps::SetWorkerFactory(SetupStep::Prepare,
                                 [](SetupThread* thread) { return std::make_unique<OfflinePrepareWorker>(thread); });
    SetupSteps::SetControllerFactory(SetupStep::Prepare,
                                     [](Setup* setup) { return std::make_unique<PrepareSetupUI>(setup); });
}

}  // namespace headless
