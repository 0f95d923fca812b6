#include "apps/mac/Darwin/Source/DaemonAdapterCommands.h"

#include "apps/mac/Darwin/Source/CaptiveNetworkLib.h"

bool DaemonAdapterCommands::SetCaptiveNetworkSsids(const Sxi::Array<Sxi::String>& ssids) {
    // A library of its own for each hand-over: loaded, called, closed.
    return CaptiveNetworkLib().SetSupportedSsids(ssids);
}
