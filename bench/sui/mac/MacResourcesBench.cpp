// Resource Defaults whose Base lists form cycles: twelve entries, each listing all the others,
// read from a resource file and every id's set built (what the elements of a screen ask for). The
// Base graph is a clique, so the number of its paths grows as the factorial of its size; each id
// is built once, and the work grows with its edges.
#include <benchmark/benchmark.h>

#include <string>

#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "sui/mac/lib/public/SUIInitialize.h"
#include "sui/mac/lib/util/SUIResourcesImp.h"

namespace {

constexpr int kEntries = 12;

std::string CliqueOfDefaults() {
    std::string file = "<?Sui Version=\"1\"?>\n<Resources xmlns=\"urn:schemas:sable-net:sui:resources\">";
    for (int i = 0; i < kEntries; ++i) {
        std::string bases;
        for (int j = 0; j < kEntries; ++j)
            if (j != i) bases += (bases.empty() ? "" : ",") + std::string("D") + std::to_string(j);
        file += "<Defaults Id=\"D" + std::to_string(i) + "\" Base=\"" + bases + "\" MinWidth=\"" + std::to_string(i) + "\"/>";
    }
    return file + "</Resources>";
}

void BM_MacCyclicDefaultsBuild(benchmark::State& state) {
    sim::ScopedMachine machine;
    machine->State<sim::MacProcesses>();
    SUIInitialize();
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    const std::string file = CliqueOfDefaults();
    for (auto _ : state) {
        SUIResourcesImp* resources = SUIResourcesImp::MakeWithHost(nullptr);
        resources->AddResourcesFromBytes(file, "Theme.sui");
        for (int i = 0; i < kEntries; ++i) {
            std::u16string id = u"D";
            for (char digit : std::to_string(i)) id += static_cast<char16_t>(digit);
            benchmark::DoNotOptimize(resources->defaultsForId(id));
        }
        resources->release();
    }
    pool->drain();
    SUIUninitialize();
}
BENCHMARK(BM_MacCyclicDefaultsBuild)->Unit(benchmark::kMillisecond);

}  // namespace
