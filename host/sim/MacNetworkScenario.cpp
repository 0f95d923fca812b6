// Scenario section of the Mac's network preferences:
//   "networkPreferences": {
//     "currentSet": "SET-1",
//     "sets": [{"id": "SET-1", "name": "Automatic", "serviceOrder": ["SVC-WIFI", "SVC-ETH"]}],
//     "services": [{"id": "SVC-WIFI", "name": "AirPort", "enabled": true,
//                   "interface": {"type": "IEEE80211", "bsdName": "en1",
//                                 "configuration": {"JoinModeFallback": ["Prompt"]}}}]}
// A service without "interface" has none; an interface without "configuration" has none.
#include "host/sim/MacNetworkPreferences.h"
#include "host/sim/Scenario.h"

namespace sim {

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& what) { throw ScenarioError(what); }

PlistValue Plist(const json& value) {
    switch (value.type()) {
    case json::value_t::string: return PlistValue::String(value.get<std::string>());
    case json::value_t::boolean: return PlistValue::Boolean(value.get<bool>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return PlistValue::Integer(value.get<int64_t>());
    case json::value_t::number_float: return PlistValue::Real(value.get<double>());
    case json::value_t::array: {
        std::vector<PlistValue> items;
        for (const json& item : value) items.push_back(Plist(item));
        return PlistValue::Array(std::move(items));
    }
    case json::value_t::object: {
        std::vector<PlistEntry> entries;
        for (auto& [key, item] : value.items()) entries.push_back(PlistEntry{key, Plist(item)});
        return PlistValue::Dictionary(std::move(entries));
    }
    default: Fail("a network configuration holds no null");
    }
}

void LoadNetworkPreferences(Machine& machine, const json& section, const ScenarioContext&) {
    if (!section.is_object()) Fail("networkPreferences must be an object");
    MacNetworkConfiguration configuration;
    configuration.currentSet = section.value("currentSet", std::string());
    for (const json& item : section.value("sets", json::array())) {
        MacNetworkSet set;
        set.id = item.at("id").get<std::string>();
        set.name = item.value("name", set.id);
        set.serviceOrder = item.value("serviceOrder", std::vector<std::string>());
        configuration.sets.push_back(std::move(set));
    }
    for (const json& item : section.value("services", json::array())) {
        MacNetworkService service;
        service.id = item.at("id").get<std::string>();
        service.name = item.value("name", service.id);
        service.enabled = item.value("enabled", true);
        if (auto found = item.find("interface"); found != item.end()) {
            MacNetworkInterface interface;
            interface.type = found->value("type", interface.type);
            interface.bsdName = found->value("bsdName", std::string());
            if (auto config = found->find("configuration"); config != found->end()) {
                if (!config->is_object()) Fail("an interface configuration must be an object");
                interface.configuration = Plist(*config);
            }
            service.interface = std::move(interface);
        }
        configuration.services.push_back(std::move(service));
    }
    MacNetworkPreferences& preferences = machine.State<MacNetworkPreferences>();
    preferences.Store(configuration);
}

ScenarioSection networkPreferencesSection("networkPreferences", &LoadNetworkPreferences, SectionOrder::kSystem);

}  // namespace

}  // namespace sim
