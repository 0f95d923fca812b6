#pragma once
// The Mac program's start-up and shut-down around its root daemon, as the windowed program and a
// headless run both use them.
//
// EnsureDaemonInstalled: when the system is supported and the user an administrator, installs the
// daemon (an answering one counts as installed by this run, so it goes at the end); once it is
// there, switches back on what an earlier run that ended without its shut-down left switched off
// (the restore record in the user application folder), and on 10.7 and later switches the Wi-Fi
// adapters' remembering of joined networks off for the run. A cancelled authorization means no
// user interface; any other failure leaves the start-up error that the first page then shows.
//
// MacShutdown, in this order: the captive-network list cleared, autosave restored, the daemon
// uninstalled when this run installed it.
#include <cstdint>

#include "apps/mac/Darwin/Source/DaemonClient.h"
#include "sxi/core/LogFile.h"
#include "sxi/core/String.h"

namespace macsetup {

// The name of the restore record in the user application folder.
inline constexpr char kAdapterRestoreRecordName[] = "adapters-to-restore.txt";

struct StartupOutcome {
    bool uiMayStart = true;
    // 0, E_ABORT (cancelled) or S_E_DID_NOT_ELEVATE_UNEXPECTED (not installed, for any reason).
    int32_t startupError = 0;
};

StartupOutcome EnsureDaemonInstalled(DaemonClient& client, const Sxi::LogFile& log, bool osSupported,
                                     const Sxi::String& userAppFolder);
void MacShutdown(DaemonClient& client);

}  // namespace macsetup
