/*
 * Maps each setup step to a fixed controller key and page range, and keeps a table of worker and
 * controller factories that the program registers. CreateWorker and CreateController copy the
 * step's factory under the table's mutex and call the copy with the lock released. When no factory
 * is set, or the factory returns null, they fall back to MissingWorker, which logs and answers
 * kNotImplemented, or to PagesOnlyUI, which only associates the step's pages. The step's numeric
 * value indexes both the fixed table and the factory arrays.
 */
#include "setup/engine/SetupSteps.h"

#include <mutex>

#include "setup/engine/ErrorCodes.h"
#include "setup/engine/Setup.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupUI.h"
#include "setup/engine/SetupWorker.h"

namespace {

struct StepInfo {
    const char* key;
    int32_t firstPage;
    int32_t lastPage;
};

// The rows follow the step values in order. The page ranges run without gaps from 0 to 25, so
// ConfigureWan owns pages 19, 20 and 21.
const StepInfo kSteps[kSetupStepCount] = {
    {"PrepareSetupUI", 0, 1},      {"WiringInstructionsUI", 2, 7},
    {"ConnectToHotspotUI", 8, 17}, {"ValidateHotspotSettings", 18, 18},
    {"ConfigureWan", 19, 21},      {"ConfigureLan", 22, 22},
    {"FinalizeSetup", 23, 25},
};

// The step indexes kSteps directly, so it must be one of the kSetupStepCount values.
const StepInfo& Info(SetupStep step) { return kSteps[static_cast<int32_t>(step)]; }

// A step whose code is not part of this build.
class MissingWorker : public SetupWorker {
public:
    MissingWorker(SetupThread* thread, SetupStep step) : SetupWorker(thread), step_(step) {}
    int32_t Execute() override {
        SetupLog(LogError, "%1: no worker is registered for this step.", Info(step_).key);
        return kNotImplemented;
    }

private:
    SetupStep step_;
};

// Registers the step's pages and handles nothing, so the default controller answers for them.
class PagesOnlyUI : public SetupUI {
public:
    PagesOnlyUI(Setup* setup, SetupStep step) : SetupUI(setup), step_(step) {}
    void RegisterPages() override {
        // Each page from firstPage through lastPage is associated with the step's key, both ends
        // included.
        for (int32_t page = Info(step_).firstPage; page <= Info(step_).lastPage; ++page)
            setup_->AssociatePage(Info(step_).key, page);
    }

private:
    SetupStep step_;
};

struct Table {
    std::mutex mutex;
    SetupSteps::WorkerFactory workers[kSetupStepCount];
    SetupSteps::ControllerFactory controllers[kSetupStepCount];
};

Table& TheTable() {
    // A function-local static is built on first use, so a registration made during another static
    // initialization still finds the table built.
    static Table table;
    return table;
}

template <class Factory>
void Store(Factory (&factories)[kSetupStepCount], SetupStep step, Factory factory) {
    std::lock_guard lock(TheTable().mutex);
    factories[static_cast<int32_t>(step)] = std::move(factory);
}

// A copy of the step's factory, so that it runs without the table's lock held.
template <class Factory>
Factory Load(const Factory (&factories)[kSetupStepCount], SetupStep step) {
    std::lock_guard lock(TheTable().mutex);
    return factories[static_cast<int32_t>(step)];
}

}  // namespace

namespace SetupSteps {

const char* ControllerKey(SetupStep step) { return Info(step).key; }
int32_t FirstPage(SetupStep step) { return Info(step).firstPage; }
int32_t LastPage(SetupStep step) { return Info(step).lastPage; }

void SetWorkerFactory(SetupStep step, WorkerFactory factory) {
    Store(TheTable().workers, step, std::move(factory));
}

void SetControllerFactory(SetupStep step, ControllerFactory factory) {
    Store(TheTable().controllers, step, std::move(factory));
}

// Tests a copy of the factory, so the lock is not held while the copy is tested.
bool HasWorkerFactory(SetupStep step) { return static_cast<bool>(Load(TheTable().workers, step)); }

void ResetFactories() {
    // After this call every step uses the fallbacks until factories are registered again.
    std::lock_guard lock(TheTable().mutex);
    for (auto& factory : TheTable().workers) factory = nullptr;
    for (auto& factory : TheTable().controllers) factory = nullptr;
}

std::unique_ptr<SetupWorker> CreateWorker(SetupStep step, SetupThread* thread) {
    WorkerFactory factory = Load(TheTable().workers, step);
    // A registered factory that answers null also gets the MissingWorker fallback.
    std::unique_ptr<SetupWorker> worker = factory ? factory(thread) : nullptr;
    if (!worker) worker = std::make_unique<MissingWorker>(thread, step);
    return worker;
}

std::unique_ptr<SetupUI> CreateController(SetupStep step, Setup* setup) {
    ControllerFactory factory = Load(TheTable().controllers, step);
    // As with workers, a null controller is replaced with the pages-only fallback.
    std::unique_ptr<SetupUI> controller = factory ? factory(setup) : nullptr;
    if (!controller) controller = std::make_unique<PagesOnlyUI>(setup, step);
    return controller;
}

}  // namespace SetupSteps
