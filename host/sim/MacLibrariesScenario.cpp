// Scenario section of the Mac's run-time libraries, in place of what the release has:
//   "coreWlan": {"present": false}                CoreWLAN cannot be loaded
//   "coreWlan": {"version": 210.0}                present with this version number
//   "coreWlan": {"versionSymbol": false}          present without "CoreWLANFrameworkVersionNumber"
#include "host/sim/MacLibraries.h"
#include "host/sim/Scenario.h"
#include "host/sim/ScenarioFields.h"

namespace sim {

namespace {

using nlohmann::json;

void LoadCoreWlan(Machine& machine, const json& section, const ScenarioContext&) {
    fields::RequireKeys(section, "coreWlan", {"present", "version", "versionSymbol"});
    MacLibraries& libraries = machine.State<MacLibraries>();
    if (auto version = section.find("version"); version != section.end()) {
        if (!version->is_number()) throw ScenarioError("coreWlan.version must be a number");
        libraries.SetCoreWlanVersion(version->get<double>());
    }
    if (!section.value("versionSymbol", true))
        libraries.RemoveSymbol(MacLibraries::kCoreWlanPath, MacLibraries::kCoreWlanVersionSymbol);
    if (!section.value("present", true)) libraries.RemoveLibrary(MacLibraries::kCoreWlanPath);
}

// After "mac" and "os": the release decides the framework first.
ScenarioSection coreWlanSection("coreWlan", &LoadCoreWlan, SectionOrder::kSystem);

}  // namespace

}  // namespace sim
