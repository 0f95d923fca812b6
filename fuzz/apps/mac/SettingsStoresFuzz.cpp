// Any bytes as the Mac program's property lists in the user's application folder (the settings,
// the debug list and the metrics list alike) and as the machine's own debug list (where a
// development build reads its update key), read as the program reads them: the stores hold what
// they could read and never fail; the redirect host is never empty; the metrics over those stores
// keep their promises whatever the lists held: a known phase, error names and counts that stay
// paired, and a metrics address without a blank or a line break.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "apps/mac/Darwin/Source/MacSettings.h"
#include "fuzz/FuzzCheck.h"
#include "host/sim/MacDisk.h"
#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "setup/engine/Metrics.h"
#include "setup/engine/UpdateSigningKey.h"

namespace {

using fuzzsupport::Check;
using Sxi::String;

// The paired error lists read as the metrics keep them: both empty, or as many names as counts.
bool ErrorListsPaired(Metrics& metrics) {
    const String names = metrics.GetString(MetricKey::ErrorNames);
    const String counts = metrics.GetString(MetricKey::ErrorCounts);
    if (names.IsEmpty() || counts.IsEmpty()) return names.IsEmpty() && counts.IsEmpty();
    return names.Split(',').Count() == counts.Split(',').Count();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One simulated Mac for the run: each input rewrites every list it reads.
    static std::shared_ptr<sim::Machine> machine = sim::LoadScenarioFile(sim::NamedScenarioFile("mac106"));
    static sim::ScopedMachine* scoped = new sim::ScopedMachine(machine);
    (void)scoped;
    static const String folder = macsetup::GetUserAppFolder();
    Check(!folder.IsEmpty());
    if (size > (1 << 16)) return 0;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const Sxi::ByteArray folderUtf8 = folder.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    const std::string base(reinterpret_cast<const char*>(folderUtf8.Data()), static_cast<size_t>(folderUtf8.Size()));
    sim::MacDisk& disk = machine->State<sim::MacDisk>();
    for (const char* name : {macsetup::kSettingsPlistName, macsetup::kDebugPlistName, macsetup::kMetricsPlistName})
        disk.WriteFile(base + "/" + name, bytes, {0644, 501, 20});
    disk.WriteFile(kMachineDebugPlist, bytes, {0644, 0, 0});

    const macsetup::MacSettingsStores stores = macsetup::LoadSettingsPlists(folder);
    (void)stores.settings->ReadString(String("Language"));
    (void)stores.settings->ReadNumber(String("Language"));
    Check(!macsetup::GetMacRedirDomain(folder).IsEmpty());
    (void)PlatformUpdateSigningPublicKey();

    Metrics metrics(macsetup::LoadMetricsPlist(folder), stores.settings);
    const int32_t phase = metrics.GetPhase();
    Check(phase >= MetricEvent::Start && phase <= MetricEvent::Uninstall);
    for (const MetricKeyEntry& entry : MetricKeyTable()) {
        if (entry.kind == MetricKind::Number) metrics.IncrementNumber(entry.key);
        else (void)metrics.GetBool(entry.key);
    }
    metrics.RecordError(String("ErrorRouterNotFound"));
    Check(ErrorListsPaired(metrics));
    metrics.RecordError(String("ErrorRouterNotFound"));
    Check(ErrorListsPaired(metrics));
    const String url = metrics.BuildMetricsUrl(MetricEvent::Complete);
    for (const uint32_t unit : {u' ', u'\r', u'\n'}) Check(url.IndexOf(unit, 0) < 0);
    return 0;
}
