// The wall and CPU time of one whole headless run of the fresh-router scenario, and the number of
// ORLA round trips it makes. Target: under 2 s of wall time per run, so that a table of thirty
// scenarios stays within a minute of CI.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "tools/setup-run/lib/ScenarioRun.h"

namespace {

void BM_SetupRunFreshRouter(benchmark::State& state) {
    const auto file = std::filesystem::path(SXI_SOURCE_DIR) / "tools" / "setup-run" / "scenarios" / "fresh-dhcp.json";
    const setuprun::Scenario scenario = setuprun::LoadScenario(file);
    int roundTrips = 0;
    for (auto _ : state) {
        try {
            const setuprun::RunReport report = setuprun::RunScenario(scenario);
            roundTrips = report.routerRequests;
        } catch (const setuprun::BadScenario& error) {
            // A router that cannot bind port 80 (no network namespace of its own).
            state.SkipWithError(error.what());
            return;
        }
    }
    state.counters["orla_round_trips"] = roundTrips;
}
BENCHMARK(BM_SetupRunFreshRouter)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
