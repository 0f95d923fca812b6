// The scenario section "routers" (linked into the programs and tests that use routersim_world):
//   "routers": [{"id": "cv", "address": "127.1.0.1", "port": 80, "serial": "19A10C345678",
//                "model": "CVR1900", "lanMac": "58-6D-8F-00-00-01", "rebootMs": 45000,
//                "factoryKey": "label-key-1", "ssidPrefix": "Corvane", "password": "kelpo",
//                "signal": 80 | {"default": 80, "{ADAPTER-ID}": 40}, "associationMs": 2000,
//                "line": "dhcp" | "none" | "pppoe", "pppoeUser": "user@isp", "pppoePassword": "secret",
//                "wanCable": true, "wanDetectMs": 0, "wanDetectPolls": 0,
//                "wanDetectStatus": "indeterminate" | "connecting",
//                "adminPassword": "Chosen-1", "ssids": ["Home", "Home 5"], "wifiKey": "house-key-9",
//                "newFirmware": "1.0.3.7", "firmwareFailure": "check" | "download:2" | "install",
//                "firmwarePolicy": "manual" | "check" | "install", "ownedNetworkId": "net-1234",
//                "uiSettings": true, "computerName": "DESKTOP",
//                "timeZones": [{"id": "CET-1CEST", "offset": 60, "dst": true, "description": "Berlin"}],
//                "timeZone": "PST8PDT", "faults": ["GetWANStatus:result=_ErrorNotReady:count=4"]}]
// Each starts a simulated router on its address (127.1.0.0/16 or above; port 80 unless given,
// 0 for a free one) whose radios are on the air and whose LAN is the segment named by its id.
// "line" is what its internet port is plugged into (a DHCP line, a line without service or a PPPoE
// line that accepts the given credentials); "wanCable" false starts with the cable pulled out; the
// "wanDetect" fields make the router report that it is still detecting the line. "adminPassword",
// "ssids" (per radio: 2.4 GHz, then 5 GHz; an empty name keeps the factory one) and "wifiKey"
// (every radio secured with WPA2) describe a router that was set up before.
// "newFirmware" is offered by the update server; "firmwareFailure" makes that firmware-update stage
// fail (every time, or COUNT times), reported as the last operation's failure; "firmwarePolicy" is
// a fresh router's firmware-update policy; "ownedNetworkId" makes the network belong to a cloud
// account already; "uiSettings" false leaves out the ui Settings service (remote management);
// "timeZones" replaces the zones the router offers and "timeZone" is the one it starts in; "faults"
// are scripted misbehaviours in routersim's fault text (a text it refuses is a scenario error).
//
// The section "internet" starts the simulated internet and points the program's internet check at
// it (HKEY_LOCAL_MACHINE\Software\Corvane\Corvane Connect Setup Debug, "InternetCheckHostOverride"):
//   "internet": {"address": "127.1.255.42", "port": 80, "rootStatus": 200,
//                "rootBody": ["The answer", " is 42"], "metrics": "ok" | "not-found" | "time-out" | "redirect"}
#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/sim/Scenario.h"
#include "host/sim/ScenarioFields.h"
#include "host/sim/Wlan.h"
#include "tools/routersim/world/RouterWorld.h"

namespace routersim {

namespace {

using nlohmann::json;
using namespace sim::fields;

// Milliseconds up to a day.
int Milliseconds(const json& value, const std::string& field) {
    return static_cast<int>(std::min<uint32_t>(Number(value, field), 86400000));
}

void LoadWan(const json& spec, const std::string& field, RouterConfig& config) {
    if (auto v = spec.find("line"); v != spec.end()) {
        const std::string line = Text(*v, field + ".line");
        if (line == "dhcp") config.isp.kind = Isp::kDhcp;
        else if (line == "none") config.isp.kind = Isp::kNone;
        else if (line == "pppoe") config.isp.kind = Isp::kPppoe;
        else Fail(field + ".line", "is dhcp, none or pppoe");
    }
    if (auto v = spec.find("pppoeUser"); v != spec.end()) config.isp.pppoeUser = Text(*v, field + ".pppoeUser");
    if (auto v = spec.find("pppoePassword"); v != spec.end())
        config.isp.pppoePassword = Text(*v, field + ".pppoePassword");
    if (auto v = spec.find("wanCable"); v != spec.end()) config.wanCablePlugged = Flag(*v, field + ".wanCable");
    if (auto v = spec.find("wanDetectMs"); v != spec.end())
        config.wanDetectMilliseconds = Milliseconds(*v, field + ".wanDetectMs");
    if (auto v = spec.find("wanDetectPolls"); v != spec.end())
        config.wanDetectPolls = static_cast<int>(std::min<uint32_t>(Number(*v, field + ".wanDetectPolls"), 1000000));
    if (auto v = spec.find("wanDetectStatus"); v != spec.end()) {
        const std::string status = Text(*v, field + ".wanDetectStatus");
        if (status == "indeterminate") config.wanStatusWhileDetecting = 0;
        else if (status == "connecting") config.wanStatusWhileDetecting = 3;
        else Fail(field + ".wanDetectStatus", "is indeterminate or connecting");
    }
}

void LoadEarlierSetup(const json& spec, const std::string& field, EarlierSetup& earlier) {
    if (auto v = spec.find("adminPassword"); v != spec.end()) {
        earlier.adminPassword = Text(*v, field + ".adminPassword");
        if (earlier.adminPassword.size() > 63) Fail(field + ".adminPassword", "has at most 63 characters");
    }
    if (auto v = spec.find("ssids"); v != spec.end()) {
        if (!v->is_array() || v->size() > 2) Fail(field + ".ssids", "is a list of at most two names (2.4 GHz, 5 GHz)");
        for (size_t i = 0; i < v->size(); ++i) {
            std::string ssid = Text((*v)[i], Item(field + ".ssids", i));
            if (ssid.size() > 32) Fail(Item(field + ".ssids", i), "a Wi-Fi name has at most 32 characters");
            earlier.ssids.push_back(std::move(ssid));
        }
    }
    if (auto v = spec.find("wifiKey"); v != spec.end()) {
        earlier.wifiKey = Text(*v, field + ".wifiKey");
        if (!IsPassphrase(earlier.wifiKey)) Fail(field + ".wifiKey", "a WPA passphrase has 8 to 63 characters");
    }
}

void LoadFirmware(const json& spec, const std::string& field, RouterConfig& config) {
    if (auto v = spec.find("newFirmware"); v != spec.end()) config.newFirmwareVersion = Text(*v, field + ".newFirmware");
    if (auto v = spec.find("firmwareFailure"); v != spec.end()) {
        static const char* const kStages[] = {"check", "download", "install"};  // FirmwareOperation
        const std::string text = Text(*v, field + ".firmwareFailure");
        const size_t colon = text.find(':');
        const std::string stage = text.substr(0, colon);
        int32_t operation = -1;
        for (int32_t i = 0; i < 3; ++i)
            if (stage == kStages[i]) operation = i;
        int count = -1;
        if (colon != std::string::npos) {
            const std::string digits = text.substr(colon + 1);
            count = digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos
                        ? 0
                        : std::stoi(digits);
        }
        if (operation < 0 || count == 0)
            Fail(field + ".firmwareFailure", "is check, download or install, optionally followed by :COUNT");
        config.firmwareFailure = FirmwareFailure{operation, count};
    }
    if (auto v = spec.find("firmwarePolicy"); v != spec.end()) {
        static const char* const kPolicies[] = {"manual", "check", "install"};  // FirmwareUpdatePolicy
        const std::string text = Text(*v, field + ".firmwarePolicy");
        int32_t policy = -1;
        for (int32_t i = 0; i < 3; ++i)
            if (text == kPolicies[i]) policy = i;
        if (policy < 0) Fail(field + ".firmwarePolicy", "is manual, check or install");
        config.firmwareUpdatePolicy = policy;
    }
}

void LoadAccountAndZones(const json& spec, const std::string& field, RouterConfig& config) {
    if (auto v = spec.find("ownedNetworkId"); v != spec.end()) {
        config.ownedNetworkID = Text(*v, field + ".ownedNetworkId");
        if (config.ownedNetworkID.empty()) Fail(field + ".ownedNetworkId", "an owned network has an id");
    }
    if (auto v = spec.find("uiSettings"); v != spec.end()) config.uiSettingsService = Flag(*v, field + ".uiSettings");
    if (auto v = spec.find("computerName"); v != spec.end()) config.computer.name = Text(*v, field + ".computerName");
    if (auto v = spec.find("timeZones"); v != spec.end()) {
        if (!v->is_array() || v->empty()) Fail(field + ".timeZones", "is a list of at least one time zone");
        config.timeZones.clear();
        for (size_t i = 0; i < v->size(); ++i) {
            const std::string item = Item(field + ".timeZones", i);
            const json& zone = (*v)[i];
            RequireKeys(zone, item, {"id", "offset", "dst", "description"});
            if (!zone.contains("id") || !zone.contains("offset")) Fail(item, "a time zone has an id and an offset");
            const json& offset = zone.at("offset");
            if (!offset.is_number_integer() || offset.get<int64_t>() < -720 || offset.get<int64_t>() > 840)
                Fail(item + ".offset", "is minutes from UTC, -720 to 840");
            TimeZone parsed{Text(zone.at("id"), item + ".id"), static_cast<int32_t>(offset.get<int64_t>()), false, ""};
            if (auto d = zone.find("dst"); d != zone.end()) parsed.observesDST = Flag(*d, item + ".dst");
            if (auto d = zone.find("description"); d != zone.end()) parsed.description = Text(*d, item + ".description");
            config.timeZones.push_back(std::move(parsed));
        }
        config.timeZoneID = config.timeZones.front().id;
    }
    if (auto v = spec.find("timeZone"); v != spec.end()) config.timeZoneID = Text(*v, field + ".timeZone");
}

void LoadInternet(sim::Machine& machine, const json& section, const sim::ScenarioContext&) {
    if (!section.is_object()) Fail("internet", "must be an object");
    RequireKeys(section, "internet", {"address", "port", "rootStatus", "rootBody", "metrics"});
    InternetConfig config;
    if (auto v = section.find("address"); v != section.end())
        config.address = sim::Ipv4Text(HostAddress(*v, "internet.address"));
    if (auto v = section.find("port"); v != section.end()) {
        uint32_t port = Number(*v, "internet.port");
        if (port > 65535) Fail("internet.port", "is 0 to 65535");
        config.port = static_cast<int>(port);
    }
    if (auto override = RouterWorld::ScenarioPortOverride()) config.port = *override;
    if (auto v = section.find("rootStatus"); v != section.end()) {
        uint32_t status = Number(*v, "internet.rootStatus");
        if (status < 100 || status > 599) Fail("internet.rootStatus", "is an HTTP status (100 to 599)");
        config.rootStatus = static_cast<int>(status);
    }
    if (auto v = section.find("rootBody"); v != section.end()) {
        if (!v->is_array()) Fail("internet.rootBody", "is a list of the body's pieces");
        config.rootBody.clear();
        for (size_t i = 0; i < v->size(); ++i) config.rootBody.push_back(Text((*v)[i], Item("internet.rootBody", i)));
    }
    if (auto v = section.find("metrics"); v != section.end()) {
        if (!ParseMetricsAnswer(Text(*v, "internet.metrics"), &config.metricsAnswer))
            Fail("internet.metrics", "is ok, not-found, time-out or redirect");
    }
    RouterWorld& world = machine.State<RouterWorld>();
    std::string error;
    if (!world.StartInternet(config, &error)) Fail("internet.address", error);
    machine.State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine,
                                              "Software\\Corvane\\Corvane Connect Setup Debug",
                                              "InternetCheckHostOverride", world.Internet()->Host());
}

void LoadRouters(sim::Machine& machine, const json& section, const sim::ScenarioContext&) {
    if (!section.is_array()) Fail("routers", "must be a list of routers");
    RouterWorld& world = machine.State<RouterWorld>();
    for (size_t i = 0; i < section.size(); ++i) {
        const std::string field = Item("routers", i);
        const json& spec = section[i];
        RequireKeys(spec, field, {"id", "address", "port", "serial", "model", "lanMac", "rebootMs", "factoryKey",
                                  "ssidPrefix", "password", "signal", "associationMs", "line", "pppoeUser",
                                  "pppoePassword", "wanCable", "wanDetectMs", "wanDetectPolls", "wanDetectStatus",
                                  "adminPassword", "ssids", "wifiKey", "newFirmware", "firmwareFailure",
                                  "firmwarePolicy", "ownedNetworkId", "uiSettings", "computerName", "timeZones",
                                  "timeZone", "faults"});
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
        LoadWan(spec, field, router.config);
        LoadEarlierSetup(spec, field, router.config.earlier);
        LoadFirmware(spec, field, router.config);
        LoadAccountAndZones(spec, field, router.config);
        std::vector<Fault> faults;
        if (auto v = spec.find("faults"); v != spec.end()) {
            if (!v->is_array()) Fail(field + ".faults", "is a list of fault texts");
            for (size_t f = 0; f < v->size(); ++f) {
                const std::string item = Item(field + ".faults", f);
                Fault fault;
                std::string error;
                if (!ParseFault(Text((*v)[f], item), &fault, &error)) Fail(item, error);
                faults.push_back(fault);
            }
        }
        std::string error;
        if (!world.Add(router, &error)) Fail(field + ".address", error);
        for (const Fault& fault : faults) world.FindRouter(router.id)->AddFault(fault);
    }
    machine.State<sim::Wlan>().HearNow();
}

sim::ScenarioSection routersSection("routers", &LoadRouters, sim::SectionOrder::kDevices - 1);
sim::ScenarioSection internetSection("internet", &LoadInternet, sim::SectionOrder::kDevices);

}  // namespace

}  // namespace routersim
