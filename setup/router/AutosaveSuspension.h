#pragma once
// Switching the wireless adapters' autosave off for a while (joining a network then stores nothing
// among the remembered networks) and back on: DisableAdapterAutosave switches it off on every
// wireless adapter where it is on and remembers exactly those; RestoreAdapterAutosave switches
// them on again, the last suspended first, each once, whether that succeeds or not, and forgets
// them. Neither may run beside the other or beside other work on the same adapters. Each switch
// is kept in the restore record (AdapterRestoreRecord.h) from just before it is made until it is
// undone, so a run that ends without its restore leaves it to the next start.
#include <vector>

#include "setup/router/CorvaneConnectWifiAdapter.h"

void DisableAdapterAutosave();
void RestoreAdapterAutosave();

// The adapters suspended now, in the order of their suspension (each a record of its own).
const std::vector<CorvaneConnectWifiAdapter>& SuspendedAutosaveAdapters();
// Forgets the suspended adapters without switching anything (a process that ended without its
// restore; its record stays).
void ForgetSuspendedAutosaveForTesting();

// Hangs up the computer's PPP connections before the router is cabled: every enabled PPP service
// is switched off and on again (the results are only logged); every adapter is logged.
void DisconnectPppConnections();
