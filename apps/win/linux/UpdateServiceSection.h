#pragma once
// The software-update service of a scenario ("updateService"): the update simulator runs in this
// process, on HTTPS at the address the program's redirect domain names (the internet's address on
// port 443, or 127.2.0.1 without an internet), and the simulated computer is made ready for it as
// a development machine would be: it trusts the simulator's development authority, and the
// program's debug settings carry the development signing key (a development build without a
// built-in key takes it from there).
#include <memory>
#include <ostream>
#include <string>

#include "tools/setup-run/lib/SetupScenario.h"

namespace sim {
class Machine;
}
namespace updatesim {
class UpdateServer;
class UpdateService;
}

namespace setupapp {

class EntryUpdateService {
public:
    // Starts the service; setuprun::BadScenario for a fault the simulator does not know, and
    // std::runtime_error when it cannot listen. `shippedTree` is what the offered archive holds
    // beside its Setup.exe. `freePorts`: the world serves its addresses on free ports (FreePorts.h),
    // and so does the service, announced as the internet address's port 443.
    EntryUpdateService(sim::Machine& machine, const setuprun::UpdateServiceSettings& settings, const std::string& shippedTree,
                       const std::string& model, bool freePorts);
    ~EntryUpdateService();
    EntryUpdateService(const EntryUpdateService&) = delete;
    EntryUpdateService& operator=(const EntryUpdateService&) = delete;

    // Before an unpacked update runs from `programFolder`: the junction the scenario plants there
    // (leading to a folder of the computer that holds a file of its own), if it names one.
    void PrepareUnpackedUpdate(const std::string& programFolder);
    // "update service: 1 query, 1 archive, 1 signature".
    void Report(std::ostream& out) const;

private:
    sim::Machine& machine_;
    setuprun::UpdateServiceSettings settings_;
    std::unique_ptr<updatesim::UpdateService> service_;
    std::unique_ptr<updatesim::UpdateServer> server_;
    std::string installedFolder_;
    bool junctionPlanted_ = false;
};

}  // namespace setupapp
