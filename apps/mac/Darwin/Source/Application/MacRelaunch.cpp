// Placeholder relaunches: they are logged and start nothing.
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "setup/engine/SetupLog.h"

void MacSetup::RelaunchForLanguage(Sxi::Locale locale) {
    SetupLog(LogInfo, "Relaunch in language %1 is not available", static_cast<int32_t>(locale.Lcid()));
}

void MacSetup::RelaunchUpdate(const Sxi::String& updateFolder) {
    SetupLog(LogInfo, "Update relaunch from %1 is not available", updateFolder);
}
