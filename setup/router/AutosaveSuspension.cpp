#include "setup/router/AutosaveSuspension.h"

namespace {

std::vector<CorvaneConnectWifiAdapter>& Suspended() {
    static std::vector<CorvaneConnectWifiAdapter> adapters;
    return adapters;
}

}  // namespace

void DisableAdapterAutosave() {
    for (const Sxi::Networking::WirelessIpAdapter& enumerated :
         Sxi::Networking::WirelessIpAdapter::EnumerateWirelessAdapters()) {
        CorvaneConnectWifiAdapter adapter(enumerated);
        if (!adapter.IsAutosaveEnabled()) continue;
        if (!adapter.SetAutosave(false)) continue;
        // The copy is a record of its own, so it outlives the enumeration's.
        Suspended().push_back(adapter);
    }
}

void RestoreAdapterAutosave() {
    std::vector<CorvaneConnectWifiAdapter>& adapters = Suspended();
    while (!adapters.empty()) {
        adapters.back().SetAutosave(true);
        adapters.pop_back();
    }
}

const std::vector<CorvaneConnectWifiAdapter>& SuspendedAutosaveAdapters() { return Suspended(); }
