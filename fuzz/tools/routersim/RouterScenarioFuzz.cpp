// An input is a scenario's text, of which the sections "routers" and "internet" are applied to a
// fresh simulated machine (other sections have targets of their own). Each section loads or is
// refused with a ScenarioError naming the field, never anything else; what loaded starts its
// routers on loopback addresses for simulated hosts, each id once, and points the internet check at
// the running internet. Every listener takes a free port, so that runs side by side never collide.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/sim/Registry.h"
#include "host/sim/Scenario.h"
#include "tools/routersim/world/RouterWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzsupport::Check;
    static const bool freePorts = [] {
        routersim::RouterWorld::OverrideScenarioPort(0);
        return true;
    }();
    (void)freePorts;
    if (size > (1 << 14)) return 0;
    const nlohmann::json document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (!document.is_object()) return 0;
    nlohmann::json sections = nlohmann::json::object();
    for (const char* name : {"routers", "internet"})
        if (document.contains(name)) sections[name] = document[name];
    // The routers listen from their own threads: no more of them than a scenario would hold.
    if (sections.contains("routers") && sections["routers"].is_array() && sections["routers"].size() > 8) return 0;

    sim::ScopedMachine machine;
    try {
        sim::ApplyScenario(*machine, sections);
    } catch (const sim::ScenarioError& error) {
        Check(error.what()[0] != 0);
        return 0;
    }
    routersim::RouterWorld& world = machine->State<routersim::RouterWorld>();
    const std::vector<std::string> ids = world.Ids();
    Check(std::set<std::string>(ids.begin(), ids.end()).size() == ids.size());
    for (const std::string& id : ids) Check(world.FindRouter(id) != nullptr && world.LanMac(id).has_value());
    if (sections.contains("internet")) {
        Check(world.Internet() != nullptr);
        const auto host = machine->State<sim::Registry>().GetString(
            sim::Registry::Root::LocalMachine, "Software\\Corvane\\Corvane Connect Setup Debug", "InternetCheckHostOverride");
        Check(host.has_value() && *host == world.Internet()->Host());
    }
    return 0;
}
