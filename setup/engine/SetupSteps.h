#pragma once
// The table of the seven steps: each step's controller key, its pages, and the factories of its
// worker (setup thread) and its page controller (UI thread). The steps' own code registers its
// factories at start-up; a step without factories gets the placeholders below (a worker that fails
// with E_NOTIMPL, a controller that only registers the step's pages), so a missing step is seen
// at once. Tests fill the table with scripted workers and controllers.
#include <cstdint>
#include <functional>
#include <memory>

class Setup;
class SetupThread;
class SetupUI;
class SetupWorker;

enum class SetupStep : int32_t {
    Prepare = 0,
    WiringInstructions,
    ConnectToHotspot,
    ValidateHotspotSettings,
    ConfigureWan,
    ConfigureLan,
    FinalizeSetup,
};
constexpr int32_t kSetupStepCount = 7;

namespace SetupSteps {

using WorkerFactory = std::function<std::unique_ptr<SetupWorker>(SetupThread* thread)>;
using ControllerFactory = std::function<std::unique_ptr<SetupUI>(Setup* setup)>;

// The key under which Setup keeps the step's controller; also the text of notification 1.
const char* ControllerKey(SetupStep step);
// The step's pages, first and last index.
int32_t FirstPage(SetupStep step);
int32_t LastPage(SetupStep step);

// Registration (an empty factory restores the placeholder).
void SetWorkerFactory(SetupStep step, WorkerFactory factory);
void SetControllerFactory(SetupStep step, ControllerFactory factory);
// Whether the step has a worker of its own (not the placeholder).
bool HasWorkerFactory(SetupStep step);
// Every step back to its placeholders.
void ResetFactories();

std::unique_ptr<SetupWorker> CreateWorker(SetupStep step, SetupThread* thread);
std::unique_ptr<SetupUI> CreateController(SetupStep step, Setup* setup);

}  // namespace SetupSteps
