#pragma once
// Setup.app on the simulated Mac: the build's bundle copied into "/Applications" as its user would
// have copied it (the console user's files; the executables and the installer script 0755, the
// rest 0644), with the daemon's two programs bound to their files, and the bundle's own executable
// bound to the program the caller gives (so that a start of it, a relaunch, reaches the caller).
#include <filesystem>
#include <string>

#include "host/sim/MacProcesses.h"

namespace sim {
class Machine;
}

namespace setupmac {

inline constexpr const char* kMacBundlePath = "/Applications/Setup.app";
inline constexpr const char* kMacExecutablePath = "/Applications/Setup.app/Contents/MacOS/Setup";
inline constexpr const char* kMacResourcesPath = "/Applications/Setup.app/Contents/Resources";

class BadBundle : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Copies `hostBundle` (the build's Setup.app) onto the machine; BadBundle when it is missing, holds a
// symbolic link or lacks its executable.
void InstallMacBundle(sim::Machine& machine, const std::filesystem::path& hostBundle, sim::MacProgram executable);

}  // namespace setupmac
