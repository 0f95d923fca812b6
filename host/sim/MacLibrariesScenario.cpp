// Scenario section of the Mac's run-time libraries, in place of what the release has:
//   "coreWlan": {"present": false}                CoreWLAN cannot be loaded
//   "coreWlan": {"version": 210.0}                present with this version number
//   "coreWlan": {"versionSymbol": false}          present without "CoreWLANFrameworkVersionNumber"
//   "coreWlan": {"missing": ["kCWScanKeyMerge"]}  present without these exports (classes, key objects)
#include "host/sim/MacLibraries.h"
#include "host/sim/Scenario.h"
#include "host/sim/ScenarioFields.h"

namespace sim {

namespace {

using nlohmann::json;

void LoadCoreWlan(Machine& machine, const json& section, const ScenarioContext&) {
    fields::RequireKeys(section, "coreWlan", {"present", "version", "versionSymbol", "missing"});
    MacLibraries& libraries = machine.State<MacLibraries>();
    if (auto version = section.find("version"); version != section.end()) {
        if (!version->is_number()) throw ScenarioError("coreWlan.version must be a number");
        libraries.SetCoreWlanVersion(version->get<double>());
    }
    if (!section.value("versionSymbol", true))
        libraries.RemoveSymbol(MacLibraries::kCoreWlanPath, MacLibraries::kCoreWlanVersionSymbol);
    if (auto missing = section.find("missing"); missing != section.end()) {
        if (!missing->is_array()) throw ScenarioError("coreWlan.missing must be a list of export names");
        for (const json& name : *missing) {
            if (!name.is_string()) throw ScenarioError("coreWlan.missing must be a list of export names");
            libraries.RemoveSymbol(MacLibraries::kCoreWlanPath, name.get<std::string>());
        }
    }
    if (!section.value("present", true)) libraries.RemoveLibrary(MacLibraries::kCoreWlanPath);
}

// After "mac" and "os": the release decides the framework first.
ScenarioSection coreWlanSection("coreWlan", &LoadCoreWlan, SectionOrder::kSystem);

}  // namespace

}  // namespace sim
