// The scenario sections of the network surroundings:
//   "segments":    {"lan1": {"gateway": "127.1.9.1", "gatewayMac": "00-11-22-33-44-55",
//                   "mask": "255.255.255.0", "hosts": [{"address": "127.1.9.20", "mac": "..."}],
//                   "dhcp": {"pool": "127.1.9.100-127.1.9.150", "dns": ["127.1.9.1"], "replyMs": 1500}
//                           | null (no server: a renewal times out),
//                   "dnsCache": ["router.example"]}}
//   "adapters":    [{"id": "{8A1C5B52-...}", "kind": "wired"|"wireless"|"bluetooth"|"ieee1394"|"virtual"
//                   | a virtual hardware id ("sun_vboxnetadp", "ms_...", "...vwifimp", "root\\..."),
//                   "description", "connection", "mac": "00-1B-21-...", "hardwareId": "pci\\ven_..&dev_..",
//                   "interfaceType": 6, "index": 11, "medium": 14 | "802.3" | "native802.11" | "none" ...,
//                   "mediaSubType": 2, "present": true, "hidden": false, "problem": 0 | 1 | 22,
//                   "bsdName": "en0" (the interface's name on a Mac, which its network service names),
//                   "cable": "lan1", "ipv4": {"dhcp": true} | {"dhcp": false, "address", "mask",
//                   "gateway", "dns": [...]}, "wlan": {...} (a wireless adapter's, host/sim/WlanScenario.cpp)}]
//   "networkList": {"identifyMs": 3000, "networks": [{"gatewayMac", "id", "name", "description",
//                   "category": "public"|"private"|"domain", "icon": "house"|"office"|"bench"}]}
// Gateways, hosts, DNS servers and the addresses of static adapters are loopback addresses of
// 127.1.0.0/16 or above; anything else is refused, so that no simulated traffic leaves loopback.
#include <algorithm>
#include <set>

#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/sim/Scenario.h"
#include "host/sim/ScenarioFields.h"
#include "host/sim/WlanScenario.h"

namespace sim {

namespace {

using nlohmann::json;
using namespace fields;

// ---- segments ----

DhcpServer Dhcp(const json& value, const std::string& field, const Segment& segment) {
    RequireKeys(value, field, {"pool", "dns", "replyMs"});
    DhcpServer server;
    std::string pool = Text(value.at("pool"), field + ".pool");
    // The pool is split at its first dash, and both ends are parsed as host addresses.
    size_t dash = pool.find('-');
    if (dash == std::string::npos) Fail(field + ".pool", "is FIRST-LAST");
    server.first = HostAddress(pool.substr(0, dash), field + ".pool");
    server.last = HostAddress(pool.substr(dash + 1), field + ".pool");
    if (server.first > server.last || (server.first & segment.mask) != (segment.gateway & segment.mask) ||
        (server.last & segment.mask) != (segment.gateway & segment.mask))
        Fail(field + ".pool", "must be a range inside the segment's subnet");
    // dns and replyMs are optional; a missing one leaves the server's default in place.
    if (auto dns = value.find("dns"); dns != value.end()) server.dns = HostAddresses(*dns, field + ".dns");
    if (auto reply = value.find("replyMs"); reply != value.end()) server.replyMs = Number(*reply, field + ".replyMs");
    return server;
}

void LoadSegments(Machine& machine, const json& section, const ScenarioContext&) {
    if (!section.is_object()) Fail("segments", "must be an object of segments by name");
    Network& network = machine.State<Network>();
    for (auto& [name, spec] : section.items()) {
        // Entries with an empty name, or a name starting with '_', are skipped.
        if (name.empty() || name[0] == '_') continue;
        const std::string field = "segments." + name;
        RequireKeys(spec, field, {"gateway", "gatewayMac", "mask", "hosts", "dhcp", "dnsCache"});
        Segment segment;
        segment.name = name;
        segment.gateway = HostAddress(spec.at("gateway"), field + ".gateway");
        // Mask and gateway are set before the dhcp block is read, because its pool check uses
        // both.
        if (auto mask = spec.find("mask"); mask != spec.end()) segment.mask = Mask(*mask, field + ".mask");
        if (auto mac = spec.find("gatewayMac"); mac != spec.end()) segment.gatewayMac = MacAddress(*mac, field + ".gatewayMac");
        if (auto hosts = spec.find("hosts"); hosts != spec.end()) {
            if (!hosts->is_array()) Fail(field + ".hosts", "must be a list");
            for (size_t i = 0; i < hosts->size(); ++i) {
                const std::string hostField = field + ".hosts[" + std::to_string(i) + "]";
                RequireKeys((*hosts)[i], hostField, {"address", "mac"});
                segment.hosts.push_back(SimHost{HostAddress((*hosts)[i].at("address"), hostField + ".address"),
                                                MacAddress((*hosts)[i].at("mac"), hostField + ".mac")});
            }
        }
        // An explicit null, like a missing key, leaves the segment without a DHCP server.
        if (auto dhcp = spec.find("dhcp"); dhcp != spec.end() && !dhcp->is_null())
            segment.dhcp = Dhcp(*dhcp, field + ".dhcp", segment);
        if (auto cache = spec.find("dnsCache"); cache != spec.end()) {
            if (!cache->is_array()) Fail(field + ".dnsCache", "must be a list of names");
            // dnsCache names go into one cache for the whole network, not into this segment.
            for (auto& entry : *cache) network.AddDnsCacheEntry(Text(entry, field + ".dnsCache"));
        }
        network.AddSegment(std::move(segment));
    }
}

// ---- adapters ----

bool IsVirtualHardwareId(const std::string& id) {
    // Matching works on a lowercased copy, so case does not matter.
    std::string lower = id;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto endsWith = [&](std::string_view end) {
        return lower.size() >= end.size() && lower.compare(lower.size() - end.size(), end.size(), end) == 0;
    };
    size_t slash = lower.rfind('\\');
    // Root-enumerated means a backslash with no '&' after the last one. "root\\virtual" counts;
    // "pci\\ven_10ec&dev_8168" does not.
    bool rootEnumerated = slash != std::string::npos && lower.find('&', slash) == std::string::npos;
    return endsWith("vwifimp") || lower == "sun_vboxnetadp" || lower.rfind("ms_", 0) == 0 || rootEnumerated;
}

struct KindDefaults {
    const char* name;
    AdapterKind kind;
    const char* hardwareId;
    const char* description;
    const char* connection;
    uint32_t interfaceType;
    std::optional<uint32_t> medium;
};

// Defaults per kind, matched by name. LoadAdapters refers to the virtual row by its position,
// index 4.
const KindDefaults kKinds[] = {
    {"wired", AdapterKind::Wired, "pci\\ven_10ec&dev_8168", "Realtek PCIe GBE Family Controller",
     "Local Area Connection", 6, kMedium8023},
    {"wireless", AdapterKind::Wireless, "pci\\ven_168c&dev_002b", "Atheros AR9285 Wireless Network Adapter",
     "Wireless Network Connection", 71, kMediumNative80211},
    {"bluetooth", AdapterKind::Bluetooth, "bth\\ms_bthpan", "Bluetooth Device (Personal Area Network)",
     "Bluetooth Network Connection", 6, kMediumBluetooth},
    {"ieee1394", AdapterKind::Ieee1394, "v1394\\nic1394", "1394 Net Adapter", "1394 Connection", 144, kMedium1394},
    {"virtual", AdapterKind::Virtual, "root\\virtual", "Virtual Adapter", "Local Area Connection", 6, kMedium8023},
};

std::optional<uint32_t> Medium(const json& value, const std::string& field) {
    // Null and "none" both mean no medium. An unsigned number is taken as the medium value itself,
    // and each known name maps to its medium constant.
    if (value.is_null()) return std::nullopt;
    if (value.is_number_unsigned()) return Number(value, field);
    std::string name = Text(value, field);
    if (name == "none") return std::nullopt;
    if (name == "unspecified") return kMediumUnspecified;
    if (name == "wirelessLan") return kMediumWirelessLan;
    if (name == "1394") return kMedium1394;
    if (name == "native802.11") return kMediumNative80211;
    if (name == "bluetooth") return kMediumBluetooth;
    if (name == "802.3") return kMedium8023;
    Fail(field, "unknown medium '" + name + "'");
}

void LoadAdapters(Machine& machine, const json& section, const ScenarioContext&) {
    if (!section.is_array()) Fail("adapters", "must be a list of adapters");
    Network& network = machine.State<Network>();
    std::set<std::string> ids;
    std::set<uint32_t> indexes;
    // Ids and indexes of adapters already present are reserved first, so loaded adapters cannot
    // reuse them. Ids are compared in canonical form.
    for (auto& known : network.Adapters()) {
        ids.insert(CanonicalGuidText(known.id, "adapters"));
        indexes.insert(known.index);
    }
    std::vector<SimAdapter> loaded;
    std::map<std::string, int> connectionsPerKind;
    struct WlanSpec {
        std::string id, field;
        const json* spec;
    };
    std::vector<WlanSpec> wlanSpecs;
    for (size_t i = 0; i < section.size(); ++i) {
        const std::string field = "adapters[" + std::to_string(i) + "]";
        const json& spec = section[i];
        RequireKeys(spec, field,
                    {"id", "kind", "description", "connection", "mac", "hardwareId", "interfaceType", "index", "medium",
                     "mediaSubType", "present", "hidden", "problem", "cable", "ipv4", "wlan", "bsdName"});
        SimAdapter adapter;
        adapter.id = Text(spec.at("id"), field + ".id");
        if (!ids.insert(CanonicalGuidText(adapter.id, field + ".id")).second)
            Fail(field + ".id", adapter.id + " is used by two adapters");

        std::string kind = Text(spec.at("kind"), field + ".kind");
        const KindDefaults* defaults = nullptr;
        for (auto& k : kKinds)
            if (kind == k.name) defaults = &k;
        // A kind that is not a listed name but looks like a virtual hardware id gives a virtual
        // adapter.
        if (!defaults && IsVirtualHardwareId(kind)) defaults = &kKinds[4];
        if (!defaults) Fail(field + ".kind", "unknown kind '" + kind + "'");
        adapter.kind = defaults->kind;
        // Such an adapter keeps the kind text as its hardware id, while the plain "virtual" kind
        // takes the default id.
        adapter.hardwareId = defaults == &kKinds[4] && kind != "virtual" ? kind : defaults->hardwareId;
        adapter.description = defaults->description;
        adapter.interfaceType = defaults->interfaceType;
        adapter.medium = defaults->medium;
        // Wireless adapters default to media subtype 2; a null mediaSubType below removes it.
        if (adapter.kind == AdapterKind::Wireless) adapter.mediaSubType = 2;
        // Default connection names are numbered per name, not per kind. Wired, wired, virtual
        // gives "Local Area Connection", "Local Area Connection 2", "Local Area Connection 3". The
        // counter advances even when an entry sets its own connection.
        int sameKind = ++connectionsPerKind[defaults->connection];
        adapter.connection = defaults->connection + (sameKind > 1 ? " " + std::to_string(sameKind) : std::string());

        if (auto v = spec.find("description"); v != spec.end()) adapter.description = Text(*v, field + ".description");
        if (auto v = spec.find("connection"); v != spec.end()) adapter.connection = Text(*v, field + ".connection");
        if (auto v = spec.find("hardwareId"); v != spec.end()) adapter.hardwareId = Text(*v, field + ".hardwareId");
        if (auto v = spec.find("interfaceType"); v != spec.end()) adapter.interfaceType = Number(*v, field + ".interfaceType");
        if (auto v = spec.find("medium"); v != spec.end()) adapter.medium = Medium(*v, field + ".medium");
        if (auto v = spec.find("mediaSubType"); v != spec.end())
            adapter.mediaSubType = v->is_null() ? std::nullopt : std::optional<uint32_t>(Number(*v, field + ".mediaSubType"));
        if (auto v = spec.find("present"); v != spec.end()) adapter.present = Flag(*v, field + ".present");
        if (auto v = spec.find("bsdName"); v != spec.end()) {
            adapter.bsdName = Text(*v, field + ".bsdName");
            // A bsdName is checked only against adapters earlier in this list.
            for (const SimAdapter& other : loaded)
                if (other.bsdName == adapter.bsdName) Fail(field + ".bsdName", adapter.bsdName + " is used by two adapters");
        }
        if (auto v = spec.find("hidden"); v != spec.end()) adapter.hidden = Flag(*v, field + ".hidden");
        if (auto v = spec.find("problem"); v != spec.end()) adapter.problem = Number(*v, field + ".problem");
        if (auto v = spec.find("index"); v != spec.end()) {
            adapter.index = Number(*v, field + ".index");
            // 0 is refused because it marks an adapter that still has to be given an index below.
            if (adapter.index == 0) Fail(field + ".index", "must be above 0");
            if (!indexes.insert(adapter.index).second)
                Fail(field + ".index", std::to_string(adapter.index) + " is used by two adapters");
        }
        if (auto v = spec.find("cable"); v != spec.end() && !v->is_null()) {
            adapter.segment = Text(*v, field + ".cable");
            // The segment must already be loaded, which the section order below ensures.
            if (!network.HasSegment(adapter.segment)) Fail(field + ".cable", "unknown segment '" + adapter.segment + "'");
        }
        if (auto v = spec.find("mac"); v != spec.end()) {
            adapter.mac = MacAddress(*v, field + ".mac");
        } else {
            // Without a mac, the adapter's position makes one. The first gets 00-1B-21-5A-00-01
            // and the 300th gets 00-1B-21-5A-01-2C; only the low 16 bits of the position are used.
            uint32_t n = static_cast<uint32_t>(i + 1);
            adapter.mac = Mac{0x00, 0x1B, 0x21, 0x5A, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
        }
        if (auto v = spec.find("ipv4"); v != spec.end()) {
            const std::string ipField = field + ".ipv4";
            RequireKeys(*v, ipField, {"dhcp", "address", "mask", "gateway", "dns"});
            // An ipv4 block without dhcp means DHCP. A static block must give address and mask,
            // while gateway is optional.
            adapter.dhcp = v->contains("dhcp") ? Flag(v->at("dhcp"), ipField + ".dhcp") : true;
            if (!adapter.dhcp) {
                adapter.staticAddress = HostAddress(v->at("address"), ipField + ".address");
                adapter.staticMask = Mask(v->at("mask"), ipField + ".mask");
                if (auto gateway = v->find("gateway"); gateway != v->end())
                    adapter.staticGateway = HostAddress(*gateway, ipField + ".gateway");
            }
            // dns is read in both modes and becomes the adapter's static DNS list.
            if (auto dns = v->find("dns"); dns != v->end()) adapter.staticDns = HostAddresses(*dns, ipField + ".dns");
        }
        if (auto v = spec.find("wlan"); v != spec.end()) {
            if (adapter.kind != AdapterKind::Wireless) Fail(field + ".wlan", "only a wireless adapter has one");
            // The wlan block is only remembered here. It is loaded by adapter id after every
            // adapter of the list has been added.
            wlanSpecs.push_back({adapter.id, field + ".wlan", &*v});
        }
        loaded.push_back(std::move(adapter));
    }
    // Adapters without an index take the free ones from 10 on.
    uint32_t next = 10;
    // Free indexes are handed out in list order after all explicit ones are reserved. If the
    // second adapter asks for 10 and the first gives none, the first gets 11.
    for (auto& adapter : loaded) {
        if (adapter.index) continue;
        while (indexes.count(next)) ++next;
        adapter.index = next;
        indexes.insert(next);
    }
    // Adapters are added only after every entry has been read and given an index.
    for (auto& adapter : loaded) network.AddAdapter(std::move(adapter));
    for (auto& wlan : wlanSpecs) LoadAdapterWlan(machine, wlan.id, *wlan.spec, wlan.field);
}

// ---- networkList ----

void LoadNetworkList(Machine& machine, const json& section, const ScenarioContext&) {
    RequireKeys(section, "networkList", {"identifyMs", "networks"});
    Network& network = machine.State<Network>();
    // identifyMs is optional.
    if (auto v = section.find("identifyMs"); v != section.end()) network.SetIdentifyMs(Number(*v, "networkList.identifyMs"));
    auto networks = section.find("networks");
    if (networks == section.end()) return;
    if (!networks->is_array()) Fail("networkList.networks", "must be a list");
    for (size_t i = 0; i < networks->size(); ++i) {
        const std::string field = "networkList.networks[" + std::to_string(i) + "]";
        const json& spec = (*networks)[i];
        RequireKeys(spec, field, {"gatewayMac", "id", "name", "description", "category", "icon"});
        SimNetwork made;
        // gatewayMac is required and is stored in the same MacText form that NetworkOfLocked
        // builds, so matching by gateway MAC finds this network.
        made.gatewayMac = MacText(MacAddress(spec.at("gatewayMac"), field + ".gatewayMac"));
        // A given id is stored in canonical form; without one, AddNetwork hashes one from the
        // gateway MAC.
        if (auto v = spec.find("id"); v != spec.end()) made.id = CanonicalGuidText(Text(*v, field + ".id"), field + ".id");
        if (auto v = spec.find("name"); v != spec.end()) made.name = Text(*v, field + ".name");
        if (auto v = spec.find("description"); v != spec.end()) made.description = Text(*v, field + ".description");
        if (auto v = spec.find("category"); v != spec.end()) {
            std::string category = Text(*v, field + ".category");
            // Categories are stored as 0 for public, 1 for private and 2 for domain.
            if (category == "public")
                made.category = 0;
            else if (category == "private")
                made.category = 1;
            else if (category == "domain")
                made.category = 2;
            else
                Fail(field + ".category", "unknown category '" + category + "'");
        }
        // A gateway MAC already on the list is refused, whether it came earlier in this section or
        // was added before it.
        for (auto& known : network.Networks())
            if (EqualsNoCase(known.gatewayMac, made.gatewayMac)) Fail(field + ".gatewayMac", "names a network twice");
        network.AddNetwork(made);
        if (auto v = spec.find("icon"); v != spec.end()) {
            std::string icon = Text(*v, field + ".icon");
            if (icon != "house" && icon != "office" && icon != "bench") Fail(field + ".icon", "unknown icon '" + icon + "'");
            // AddNetwork appends, so the last network is the one just made, now carrying its final
            // id. The icon name is checked only after the network has been added.
            network.SetNetworkIcon(network.Networks().back().id, icon);
        }
    }
}

// Segments load just before adapters, whose cable must name a known segment, and the network list
// loads just after them.
ScenarioSection segmentsSection("segments", &LoadSegments, SectionOrder::kDevices - 1);
ScenarioSection adaptersSection("adapters", &LoadAdapters, SectionOrder::kDevices);
ScenarioSection networkListSection("networkList", &LoadNetworkList, SectionOrder::kDevices + 1);

}  // namespace

}  // namespace sim
