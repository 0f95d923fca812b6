// The scenario section "routers" (linked into the programs and tests that use routersim_world):
//   "routers": [{"id": "cv", "address": "127.1.0.1", "port": 80, "serial": "19A10C345678",
//                "model": "CVR1900", "lanMac": "58-6D-8F-00-00-01", "rebootMs": 45000,
//                "factoryKey": "label-key-1", "ssidPrefix": "Corvane", "password": "kelpo",
//                "signal": 80 | {"default": 80, "{ADAPTER-ID}": 40}, "associationMs": 2000}]
// Each starts a simulated router on its address (127.1.0.0/16 or above; port 80 unless given,
// 0 for a free one) whose radios are on the air and whose LAN is the segment named by its id.
#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/ScenarioFields.h"
#include "host/sim/Wlan.h"
#include "tools/routersim/world/RouterWorld.h"

namespace routersim {

namespace {

using nlohmann::json;
using namespace sim::fields;

void LoadRouters(sim::Machine& machine, const json& section, const sim::ScenarioContext&) {
    if (!section.is_array()) Fail("routers", "must be a list of routers");
    RouterWorld& world = machine.State<RouterWorld>();
    for (size_t i = 0; i < section.size(); ++i) {
        const std::string field = Item("routers", i);
        const json& spec = section[i];
        RequireKeys(spec, field, {"id", "address", "port", "serial", "model", "lanMac", "rebootMs", "factoryKey",
                                  "ssidPrefix", "password", "signal", "associationMs"});
        WorldRouter router;
        router.id = Text(spec.at("id"), field + ".id");
        if (router.id.empty()) Fail(field + ".id", "a router needs an id");
        if (world.FindRouter(router.id)) Fail(field + ".id", "two routers are named '" + router.id + "'");
        router.address = sim::Ipv4Text(HostAddress(spec.at("address"), field + ".address"));
        if (auto v = spec.find("port"); v != spec.end()) {
            uint32_t port = Number(*v, field + ".port");
            if (port > 65535) Fail(field + ".port", "is 0 to 65535");
            router.port = static_cast<int>(port);
        }
        if (auto v = spec.find("serial"); v != spec.end()) router.config.serialNumber = Text(*v, field + ".serial");
        if (auto v = spec.find("model"); v != spec.end()) router.config.modelNumber = Text(*v, field + ".model");
        if (auto v = spec.find("lanMac"); v != spec.end()) router.lanMac = MacAddress(*v, field + ".lanMac");
        if (auto v = spec.find("rebootMs"); v != spec.end())
            router.config.rebootMilliseconds = static_cast<int>(std::min<uint32_t>(Number(*v, field + ".rebootMs"), 86400000));
        if (auto v = spec.find("factoryKey"); v != spec.end()) {
            router.config.factoryKey = Text(*v, field + ".factoryKey");
            if (!IsPassphrase(router.config.factoryKey)) Fail(field + ".factoryKey", "a WPA passphrase has 8 to 63 characters");
        }
        if (auto v = spec.find("ssidPrefix"); v != spec.end()) router.config.factorySsidPrefix = Text(*v, field + ".ssidPrefix");
        if (auto v = spec.find("password"); v != spec.end()) router.config.factoryPassword = Text(*v, field + ".password");
        if (auto v = spec.find("signal"); v != spec.end()) Signal(*v, field + ".signal", &router.signal, &router.signalByAdapter);
        if (auto v = spec.find("associationMs"); v != spec.end()) router.associationMs = Number(*v, field + ".associationMs");
        std::string error;
        if (!world.Add(router, &error)) Fail(field + ".address", error);
    }
    machine.State<sim::Wlan>().HearNow();
}

sim::ScenarioSection routersSection("routers", &LoadRouters, sim::SectionOrder::kDevices - 1);

}  // namespace

}  // namespace routersim
