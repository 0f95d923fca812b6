/*
 * Fills the step table with one worker factory and one controller factory per step. Each factory
 * is a captureless lambda that builds a fresh object from the SetupThread or Setup it is handed.
 * Registering therefore creates no worker or controller itself; the table does that later, each
 * time it calls a factory.
 */
#include "setup/steps/RegisterSetupSteps.h"

#include <memory>

#include "setup/engine/SetupSteps.h"
#include "setup/steps/ConfigureLanUI.h"
#include "setup/steps/ConfigureLanWorker.h"
#include "setup/steps/ConfigureWanUI.h"
#include "setup/steps/ConfigureWanWorker.h"
#include "setup/steps/ConnectToHotspotUI.h"
#include "setup/steps/ConnectToHotspotWorker.h"
#include "setup/steps/FinalizeSetupUI.h"
#include "setup/steps/FinalizeSetupWorker.h"
#include "setup/steps/ValidateHotspotSettingsUI.h"
#include "setup/steps/ValidateHotspotSettingsWorker.h"
#include "setup/steps/WiringInstructionsUI.h"
#include "setup/steps/WiringInstructionsWorker.h"

namespace {

// The stored factory returns a unique_ptr to a new Worker, so Worker must be constructible from a
// SetupThread pointer.
template <class Worker>
void RegisterWorker(SetupStep step) {
    SetupSteps::SetWorkerFactory(step, [](SetupThread* thread) { return std::make_unique<Worker>(thread); });
}

// Same pattern for page controllers, which are built from the Setup pointer.
template <class Controller>
void RegisterController(SetupStep step) {
    SetupSteps::SetControllerFactory(step, [](Setup* setup) { return std::make_unique<Controller>(setup); });
}

}  // namespace

// Six steps, each registered once as worker and once as controller under the same SetupStep key;
// calling this again overwrites entries with equal factories.
void RegisterSetupSteps() {
    RegisterWorker<WiringInstructionsWorker>(SetupStep::WiringInstructions);
    RegisterController<WiringInstructionsUI>(SetupStep::WiringInstructions);
    RegisterWorker<ConnectToHotspotWorker>(SetupStep::ConnectToHotspot);
    RegisterController<ConnectToHotspotUI>(SetupStep::ConnectToHotspot);
    RegisterWorker<ValidateHotspotSettingsWorker>(SetupStep::ValidateHotspotSettings);
    RegisterController<ValidateHotspotSettingsUI>(SetupStep::ValidateHotspotSettings);
    RegisterWorker<ConfigureWanWorker>(SetupStep::ConfigureWan);
    RegisterController<ConfigureWanUI>(SetupStep::ConfigureWan);
    RegisterWorker<ConfigureLanWorker>(SetupStep::ConfigureLan);
    RegisterController<ConfigureLanUI>(SetupStep::ConfigureLan);
    RegisterWorker<FinalizeSetupWorker>(SetupStep::FinalizeSetup);
    RegisterController<FinalizeSetupUI>(SetupStep::FinalizeSetup);
}
