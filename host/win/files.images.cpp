#include "host/win/files.images.h"

#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"

namespace hostwin {

namespace {

namespace fs = std::filesystem;

// The files the running programs were started from, as the disk reaches them now.
std::vector<std::string> RunningImages() {
    sim::Machine& machine = sim::Machine::Current();
    std::vector<std::string> images;
    for (const sim::Process& process : machine.State<sim::Processes>().Running()) {
        if (process.path.empty()) continue;
        const sim::ResolvedPath resolved = machine.disk().Resolve(process.path);
        if (resolved) images.push_back(machine.disk().Reached(resolved.host).string());
    }
    return images;
}

}  // namespace

bool IsRunningImage(const fs::path& host) {
    const std::string file = sim::Machine::Current().disk().Reached(host).string();
    for (const std::string& image : RunningImages())
        if (image == file) return true;
    return false;
}

bool AnyRunningImageUnder(const fs::path& host) {
    // The folder itself as an entry: a junction in its place leads elsewhere and holds no image.
    const std::string folder = sim::Machine::Current().disk().EntryPath(host).string();
    for (const std::string& image : RunningImages())
        if (image.size() > folder.size() && image.compare(0, folder.size(), folder) == 0 && image[folder.size()] == '/')
            return true;
    return false;
}

}  // namespace hostwin
