#pragma once
// The update simulator's configuration for a scenario's "updateService" section, shared by the
// program entries that serve it in process (Windows and Mac): the offered version (or nothing
// offered), the section's faults, the development signing key.
#include <string>

#include "tools/setup-run/lib/SetupScenario.h"
#include "tools/updatesim/lib/UpdateService.h"

namespace setuprun {

// setuprun::BadScenario for a fault the simulator does not know.
updatesim::ServiceConfig UpdateServiceConfigFor(const UpdateServiceSettings& settings, const std::string& model);

}  // namespace setuprun
