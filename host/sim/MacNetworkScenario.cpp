// Scenario section of the Mac's network preferences:
//   "networkPreferences": {
//     "currentSet": "SET-1",
//     "sets": [{"id": "SET-1", "name": "Automatic", "serviceOrder": ["SVC-WIFI", "SVC-ETH"]}],
//     "services": [{"id": "SVC-WIFI", "name": "AirPort", "enabled": true,
//                   "interface": {"type": "IEEE80211", "bsdName": "en1",
//                                 "configuration": {"JoinModeFallback": ["Prompt"]}},
//                   "entities": {"IPv4": {"ConfigMethod": "DHCP"}, "DNS": {}}},
//                  {"id": "SVC-PPPOE", "interface": {"type": "PPP", "deviceName": "en0"}}]}
// A service without "interface" has none; an interface without "configuration" has none. An
// interface's "remembered" (Wi-Fi only) lists the networks it remembers, as the system stores them:
// preferred-network entries of its configuration, keys in the system keychain:
//   "remembered": [{"ssid": "Home", "security": "wpa2psk-aes", "key": "..."}], "rememberRecent": true
// An interface's "bsdName" names an adapter of the scenario's "adapters" (their "bsdName"): the
// machine's link, lease, ARP table and DNS cache of that adapter are the service's.
#include "host/sim/MacNetworkPreferences.h"
#include "host/sim/MacWifiStore.h"
#include "host/sim/Scenario.h"
#include "host/sim/ScenarioFields.h"

namespace sim {

namespace {

using nlohmann::json;

[[noreturn]] void MacNetworkScenarioFail(const std::string& what) { throw ScenarioError(what); }

struct RememberedKey {
    std::string ssid, passwordId, key;
};

// The interface's remembered networks into its configuration; their keys are noted for the keychain.
void LoadRemembered(Machine& machine, const json& spec, PlistValue& configuration, std::vector<RememberedKey>& keys) {
    if (!spec.is_array()) MacNetworkScenarioFail("an interface's remembered networks must be a list");
    PlistValue list = PlistValue::Array();
    for (const json& item : spec) {
        if (!item.is_object()) MacNetworkScenarioFail("a remembered network must be an object");
        fields::RequireKeys(item, "remembered", {"ssid", "security", "key"});
        std::string ssid = item.value("ssid", std::string());
        if (ssid.empty() || ssid.size() > 32) MacNetworkScenarioFail("a remembered network needs an SSID of 1 to 32 bytes");
        auto security = ParseWifiSecurity(item.value("security", std::string("open")));
        if (!security) MacNetworkScenarioFail("remembered network '" + ssid + "': unknown security");
        std::string key = item.value("key", std::string());
        std::string passwordId = key.empty() ? std::string() : MacNewGuidText(machine);
        list.items.push_back(MacPreferredEntry(ssid, MacSecurityTypeName(*security), MacNewGuidText(machine), passwordId));
        if (!key.empty()) keys.push_back({ssid, passwordId, key});
    }
    configuration.entries.push_back({"PreferredNetworks", std::move(list)});
}

void LoadNetworkPreferences(Machine& machine, const json& section, const ScenarioContext&) {
    std::vector<RememberedKey> keys;
    if (!section.is_object()) MacNetworkScenarioFail("networkPreferences must be an object");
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
            interface.deviceName = found->value("deviceName", std::string());
            if (auto config = found->find("configuration"); config != found->end()) {
                if (!config->is_object()) MacNetworkScenarioFail("an interface configuration must be an object");
                interface.configuration = fields::PropertyList(*config, "configuration");
            }
            auto remembered = found->find("remembered");
            auto recent = found->find("rememberRecent");
            if ((remembered != found->end() || recent != found->end()) && interface.type != "IEEE80211")
                MacNetworkScenarioFail("only a Wi-Fi interface remembers networks");
            if (remembered != found->end() || recent != found->end()) {
                if (!interface.configuration) interface.configuration = PlistValue::Dictionary();
                if (remembered != found->end()) LoadRemembered(machine, *remembered, *interface.configuration, keys);
                if (recent != found->end()) {
                    if (!recent->is_boolean()) MacNetworkScenarioFail("rememberRecent must be true or false");
                    interface.configuration->entries.push_back({"RememberRecentNetworks", PlistValue::Boolean(recent->get<bool>())});
                }
            }
            service.interface = std::move(interface);
        }
        if (auto entities = item.find("entities"); entities != item.end()) {
            if (!entities->is_object()) MacNetworkScenarioFail("a service's entities must be an object of dictionaries");
            for (auto& [name, value] : entities->items()) {
                if (!value.is_object()) MacNetworkScenarioFail("the entity " + name + " must be a dictionary");
                service.entities.push_back({name, fields::PropertyList(value, "entities." + name)});
            }
        }
        configuration.services.push_back(std::move(service));
    }
    MacNetworkPreferences& preferences = machine.State<MacNetworkPreferences>();
    preferences.Store(configuration);
    for (const RememberedKey& key : keys) MacRememberKey(machine, key.ssid, key.passwordId, key.key);
}

ScenarioSection networkPreferencesSection("networkPreferences", &LoadNetworkPreferences, SectionOrder::kSystem);

}  // namespace

}  // namespace sim
