#pragma once
// Step 2 of the run: shows the cabling instructions (pages 2 to 7) and waits until the user says
// the router is cabled and powered; before that it hangs up the computer's PPPoE dial-up
// connection, if any.
#include "setup/engine/SetupWorker.h"

class WiringInstructionsWorker : public SetupWorker {
public:
    using SetupWorker::SetupWorker;

    // S_OK, a cancel or back code, or a failure of NotifyForegroundThread.
    int32_t Execute() override;
};
