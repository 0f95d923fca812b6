/*
 * Switches autosave off on wireless adapters and later back on, and bounces enabled PPP services,
 * keeping each switch in the restore record while it is pending. DisableAdapterAutosave records
 * each adapter, switches it and keeps a copy on a process-wide list. RestoreAdapterAutosave drains
 * that list from the back and drops the record entry only after a successful restore. The PPP pass
 * records, disables, re-enables and then forgets each adapter, one adapter at a time.
 */
#include "setup/router/AutosaveSuspension.h"

#include "setup/engine/SetupLog.h"
#include "setup/router/AdapterRestoreRecord.h"
#include "setup/router/CorvaneConnectWiredAdapter.h"
#include "sxi/core/net/Adapter.h"

namespace {

constexpr char kAutosaveEntry[] = "autosave";
constexpr char kPppEntry[] = "ppp";

// A function-local static, created on first use and shared by every function here; it has no lock,
// so callers keep these functions apart.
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
        // Recorded first: a run that ends before the restore leaves the record to the next start.
        if (!RecordAdapterSwitch(kAutosaveEntry, adapter.Id())) continue;
        if (!adapter.SetAutosave(false)) {
            // The switch was not made, so the entry goes; otherwise the next start would switch on
            // an autosave this run never switched off.
            ForgetAdapterSwitch(kAutosaveEntry, adapter.Id());
            continue;
        }
        // The copy is a record of its own, so it outlives the enumeration's.
        Suspended().push_back(adapter);
    }
}

void RestoreAdapterAutosave() {
    std::vector<CorvaneConnectWifiAdapter>& adapters = Suspended();
    while (!adapters.empty()) {
        CorvaneConnectWifiAdapter& adapter = adapters.back();
        // A failed restore keeps its record entry for RestoreRecordedAdapterSettings at the next
        // start; the adapter leaves the list either way.
        if (adapter.SetAutosave(true)) ForgetAdapterSwitch(kAutosaveEntry, adapter.Id());
        adapters.pop_back();
    }
}

const std::vector<CorvaneConnectWifiAdapter>& SuspendedAutosaveAdapters() { return Suspended(); }

void ForgetSuspendedAutosaveForTesting() { Suspended().clear(); }

void DisconnectPppConnections() {
    using Sxi::Networking::Adapter;
    for (const Adapter& adapter : Adapter::EnumerateAdapters(0x7FFFFFFF)) {
        const bool ppp = adapter.Type() == Sxi::Networking::kAdapterPppoe;
        const bool enabled = adapter.IsEnabled();
        SetupLog(LogInfo, "DisconnectPppConnections: Adapter (%1) == %2, ppp(%3), enabled(%4)", adapter.Id(),
                 Sxi::String::Hex(adapter.Type(), 8), Sxi::String(ppp ? "yes" : "no"), Sxi::String(enabled ? "yes" : "no"));
        // Every adapter is logged above, before this filter.
        if (!ppp || !enabled) continue;
        SetupLog(LogInfo, "DisconnectPppConnections: disable/enable ppp adapter");
        CorvaneConnectWiredAdapter service(adapter.Type(), adapter.Id());
        // Recorded around the switch: a crash between the two leaves the service to the next start.
        const bool recorded = RecordAdapterSwitch(kPppEntry, adapter.Id());
        service.SetEnabled(false);
        // The entry goes only when the service came back on and the entry was written; a failed
        // re-enable leaves it to the next start.
        if (service.SetEnabled(true) && recorded) ForgetAdapterSwitch(kPppEntry, adapter.Id());
    }
}
