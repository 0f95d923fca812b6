/*
 * Runs the hang-up on the calling thread: Initialize on the platform's PPPoE object reports
 * whether there is a connection, and HangUpConnection runs only when it returns 0. Failures of
 * either call are logged and swallowed.
 */
#include "setup/steps/HangUpPPPoEConnectionsThread.h"

#include <memory>

#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupPlatform.h"

void HangUpPPPoEConnectionsThread::Execute() {
    // What the finder learns of the connection goes with it, before this returns.
    std::unique_ptr<PPPoEConfig> config = SetupPlatform::Instance().CreatePPPoEConfig();
    const int32_t found = config->Initialize();
    // A positive Initialize result means there is nothing to hang up, and it passes without a log
    // line.
    if (found == 0) {
        const int32_t hungUp = config->HangUpConnection();
        if (hungUp < 0)
            SetupLog(LogError, "HangUpPPPoEConnectionsThread::Execute() - PPPoEConfig::HangUpConnection failed (%1).\r\n",
                     ErrorCodeName(hungUp));
    } else if (found < 0) {
        SetupLog(LogError, "HangUpPPPoEConnectionsThread::Execute() - PPPoEConfig::Initialize failed (%1).\r\n",
                 ErrorCodeName(found));
    }
}
