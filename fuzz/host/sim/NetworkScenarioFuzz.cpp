// Any bytes as a scenario with network and dial-up sections, and as a command line: the loader
// either applies the scenario or refuses it with a ScenarioError, never anything else, and what it
// applied keeps every simulated host on loopback and names every dial-up entry and its device;
// splitting a command line never fails.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/sim/DialUp.h"
#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/sim/Scenario.h"
#include "host/sim/Tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sim::SplitCommandLine(text);
    sim::ScopedMachine machine;
    try {
        sim::ApplyScenarioText(*machine, text);
    } catch (const sim::ScenarioError&) {
        return 0;
    }
    sim::Network& network = machine->State<sim::Network>();
    for (const sim::SimAdapter& adapter : network.Adapters()) {
        if (adapter.segment.empty()) continue;
        auto segment = network.FindSegment(adapter.segment);
        fuzzsupport::Check(segment.has_value());
        fuzzsupport::Check(sim::IsSimulatedHostAddress(segment->gateway));
    }
    for (const sim::DialUpConnection& connection : machine->State<sim::DialUp>().Connections())
        fuzzsupport::Check(connection.handle != 0 && !connection.entry.name.empty() && !connection.entry.deviceType.empty());
    return 0;
}
