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

// Why the program of this build will never ask the scenario's update service, for the one line the
// entry prints before the run (the run then differs from what such a scenario expects); empty when
// it will ask: its build has a signing key compiled in, or is a development build, which takes the
// development key the scenario plants where an administrator would.
std::string UpdateServiceUnaskedWhy(bool keyCompiledIn, bool developmentBuild);

}  // namespace setuprun
