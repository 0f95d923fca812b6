#pragma once
// What surrounds the program on the simulated computer beyond the machine itself: the update
// service it asks, the instances it starts of itself, and the scenario's events of the program.
// The entry makes it once the machine and the shipped resources are in place, runs the program
// through it and prints its report after its own.
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "apps/win/linux/NextInstance.h"
#include "apps/win/linux/ScenarioEvents.h"
#include "apps/win/linux/UpdateServiceSection.h"
#include "tools/setup-run/lib/SetupScenario.h"

namespace sim {
class Machine;
}

namespace setupapp {

class EntrySurroundings {
public:
    // setuprun::BadScenario for a section it cannot act out (exit 2); std::runtime_error when the
    // update service cannot start. `freePorts`: the world listens on free ports (FreePorts.h).
    EntrySurroundings(sim::Machine& machine, const setuprun::Scenario& scenario, const std::string& shippedTree,
                      bool freePorts);
    ~EntrySurroundings();
    EntrySurroundings(const EntrySurroundings&) = delete;
    EntrySurroundings& operator=(const EntrySurroundings&) = delete;

    // WinMain over the switches, then each instance it started of itself; the last exit code.
    int Run(const std::u16string& switches);
    // Called from the page observer with each page shown.
    static void PageShown(int32_t page);
    void Report(std::ostream& out);

private:
    std::optional<EntryUpdateService> updates_;
    EntryInstances instances_;
    EntryEvents events_;
};

}  // namespace setupapp
