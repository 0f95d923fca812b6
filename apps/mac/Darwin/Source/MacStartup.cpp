/*
 * Brings the root daemon up at start-up and undoes the run's adapter changes at shut-down, through
 * DaemonClient and the adapter routines.
 */
#include "apps/mac/Darwin/Source/MacStartup.h"

#include "apps/daemon/protocol/DaemonProtocol.h"
#include "host/mac/Gestalt.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/router/AdapterRestoreRecord.h"
#include "setup/router/AutosaveSuspension.h"
#include "setup/router/CorvaneConnectWifiAdapter.h"
#include "sxi/core/Path.h"
#include "sxi/core/System.h"

namespace macsetup {

namespace {

constexpr int32_t kStartupCancelled = static_cast<int32_t>(0x80004004u);

int32_t MacStartupMinorVersion() {
    SInt32 minor = 0;
    // A failed Gestalt reads as minor version 0, which leaves adapter autosave alone.
    return Gestalt(gestaltSystemVersionMinor, &minor) == noErr ? minor : 0;
}

}  // namespace

StartupOutcome EnsureDaemonInstalled(DaemonClient& client, const Sxi::LogFile& log, bool osSupported,
                                     const Sxi::String& userAppFolder) {
    StartupOutcome outcome;
    outcome.startupError = S_E_DID_NOT_ELEVATE_UNEXPECTED;
    if (!osSupported || !Sxi::System::IsUserAdmin()) return outcome;
    client.SetLog(log);
    const int code = client.InstallDaemon();
    // An already installed daemon counts as installed only when it answers the heartbeat;
    // MacShutdown checks that flag before uninstalling.
    if (code == ERROR_DAEMON_INSTALL_ALREADY_INSTALLED) client.SetInstalled(client.HeartBeat());
    if (code == OP_SUCCESS || code == ERROR_DAEMON_INSTALL_ALREADY_INSTALLED) {
        outcome.startupError = 0;
        if (!userAppFolder.IsEmpty())
            SetAdapterRestoreRecordFile(Sxi::Path::Combine(userAppFolder, Sxi::String(kAdapterRestoreRecordName)));
        RestoreRecordedAdapterSettings();
        if (MacStartupMinorVersion() > 6) DisableAdapterAutosave();
    } else if (code == ERROR_DAEMON_INSTALL_CANCELLED) {
        outcome.startupError = kStartupCancelled;
        // Any other failure code keeps the default error and leaves the user interface free to
        // start.
        outcome.uiMayStart = false;
    }
    return outcome;
}

void MacShutdown(DaemonClient& client) {
    ClearCaptiveNetworkSsids();
    RestoreAdapterAutosave();
    if (client.IsInstalled()) client.UninstallDaemon();
}

}  // namespace macsetup
