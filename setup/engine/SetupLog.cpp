/*
 * Writes one info-level line of asterisks through SetupLog.
 */
#include "setup/engine/SetupLog.h"

void SetupLogStars() {
    SetupLog(LogInfo, "*********************************************************************************");
}
