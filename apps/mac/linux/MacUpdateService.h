#pragma once
// The software-update service of a Mac scenario ("updateService"): the update simulator runs in this
// process with the Mac archive (the build's Setup.app), on HTTPS at the simulated internet's
// address, which the program's debug list names as its redirect domain. The
// simulated Mac is made ready as a development machine would be: it trusts the simulator's
// development authority, and root's list kMachineDebugPlist carries the development signing key (a
// development build without a key of its own reads it there).
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <ostream>
#include <string>

#include "tools/setup-run/lib/SetupScenario.h"

namespace sim {
class Machine;
}
namespace updatesim {
class UpdateServer;
class UpdateService;
}  // namespace updatesim

namespace setupmac {

class MacUpdateService {
public:
    // Starts the service; setuprun::BadScenario for a fault the simulator does not know or a
    // scenario without an internet, std::runtime_error when it cannot listen. `bundleFolder`: the
    // host folder of the bundle's content the archive carries; `debugPlist`: the program's debug
    // list's path on the Mac, written with the redirect domain.
    MacUpdateService(sim::Machine& machine, const setuprun::UpdateServiceSettings& settings, const std::string& bundleFolder,
                     const std::string& model, const std::string& debugPlist);
    ~MacUpdateService();
    MacUpdateService(const MacUpdateService&) = delete;
    MacUpdateService& operator=(const MacUpdateService&) = delete;

    // "update service: 1 query, 1 archive, 1 signature".
    void Report(std::ostream& out) const;

private:
    // An update the program unpacks into its temporary folder is the same program: its bundle's
    // executable and daemon files run what the installed bundle's run, so that the relaunch starts
    // the next instance. Watched until the service ends.
    void BindUnpackedUpdates();

    sim::Machine& machine_;
    std::string tempFolder_;
    mutable std::mutex boundMutex_;
    std::set<std::string> bound_;
    std::atomic<bool> stop_{false};
    std::thread binder_;
    std::unique_ptr<updatesim::UpdateService> service_;
    std::unique_ptr<updatesim::UpdateServer> server_;
};

}  // namespace setupmac
