#pragma once
// The step a headless run registers where the program cannot use its own: a headless run has no
// update server, so OfflinePrepareWorker shows the prepare page, pauses as the real step does and
// finds no update.
#include <cstdint>

#include "setup/engine/SetupWorker.h"

namespace headless {

class OfflinePrepareWorker : public SetupWorker {
public:
    using SetupWorker::SetupWorker;
    int32_t Execute() override;
};

// The program's steps (RegisterSetupSteps) and the prepare step's pages with the offline prepare
// worker.
void RegisterHeadlessSteps();

}  // namespace headless
