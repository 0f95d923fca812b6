/*
 * Derives the SystemConfiguration dynamic-store view of the network from the stored preferences
 * and the machine's adapters, and pushes the stored preferences onto those adapters. A service is
 * tied to an adapter through its interface's BSD name. Live answers service IPv4 and DNS keys,
 * interface Link keys and the global IPv4 key from the adapter's state at each read.
 * MacDynamicStore checks a test's overrides before the live answer. ApplyMacNetworkPreferences
 * changes the network only where a preference differs from the adapter's state.
 */
#include "host/sim/MacNetworkState.h"

#include <cstdio>

#include "host/sim/MacNetworkPreferences.h"
#include "host/sim/Machine.h"

namespace sim {

namespace {

constexpr std::string_view kServicePrefix = "State:/Network/Service/";
constexpr std::string_view kInterfacePrefix = "State:/Network/Interface/";
constexpr std::string_view kGlobalIpv4 = "State:/Network/Global/IPv4";

// The hardware address as the Mac writes it: lower case, colons.
std::string MacColonText(const Mac& mac) {
    // Seventeen characters plus the terminating NUL fit 18 bytes, e.g. "00:1b:63:0a:bc:de".
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

PlistValue Strings(std::vector<std::string> texts) {
    PlistValue array = PlistValue::Array();
    for (auto& text : texts) array.items.push_back(PlistValue::String(std::move(text)));
    return array;
}

// "A/B" split at the last '/', when the key starts with the prefix: the middle and the last part.
bool SplitKey(std::string_view key, std::string_view prefix, std::string& middle, std::string& last) {
    // E.g. "State:/Network/Service/SVC-1/IPv4" gives "SVC-1" and "IPv4". A nested middle such as
    // "a/b" or an empty middle is refused, and a trailing slash gives an empty last part.
    if (key.substr(0, prefix.size()) != prefix) return false;
    std::string_view rest = key.substr(prefix.size());
    size_t slash = rest.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return false;
    middle = std::string(rest.substr(0, slash));
    last = std::string(rest.substr(slash + 1));
    return middle.find('/') == std::string::npos;
}

std::optional<PlistValue> ServiceIpv4(Machine& machine, const SimAdapter& adapter) {
    // Disabled or unaddressed adapters publish no IPv4 state. The signature is
    // "IPv4.Router=<gateway>", and it gains the router's hardware address only when the adapter's
    // segment has that same gateway.
    if (!adapter.Enabled() || !adapter.address) return std::nullopt;
    std::vector<PlistEntry> entries = {{"Addresses", Strings({Ipv4Text(adapter.address)})},
                                       {"SubnetMasks", Strings({Ipv4Text(adapter.mask)})},
                                       {"InterfaceName", PlistValue::String(adapter.bsdName)}};
    if (adapter.gateway) {
        entries.push_back({"Router", PlistValue::String(Ipv4Text(adapter.gateway))});
        std::string signature = "IPv4.Router=" + Ipv4Text(adapter.gateway);
        auto segment = machine.State<Network>().FindSegment(adapter.segment);
        if (segment && segment->gateway == adapter.gateway)
            signature += ";IPv4.RouterHardwareAddress=" + MacColonText(segment->gatewayMac);
        entries.push_back({"NetworkSignature", PlistValue::String(signature)});
    }
    return PlistValue::Dictionary(std::move(entries));
}

std::optional<PlistValue> ServiceDns(const SimAdapter& adapter) {
    if (!adapter.Enabled() || !adapter.address || adapter.Dns().empty()) return std::nullopt;
    std::vector<std::string> servers;
    for (Ipv4 server : adapter.Dns()) servers.push_back(Ipv4Text(server));
    return PlistValue::Dictionary({{"ServerAddresses", Strings(std::move(servers))}});
}

const MacNetworkSet* CurrentSet(const MacNetworkConfiguration& stored) { return stored.Set(stored.currentSet); }

// Takes a string, or the first element of an array; an array whose first element is not a string
// gives none, even if later elements would parse.
std::optional<Ipv4> FirstAddress(const PlistValue* value) {
    if (!value) return std::nullopt;
    if (value->kind == PlistValue::Kind::String) return ParseIpv4(value->text);
    if (value->kind == PlistValue::Kind::Array && !value->items.empty() &&
        value->items.front().kind == PlistValue::Kind::String)
        return ParseIpv4(value->items.front().text);
    return std::nullopt;
}

const PlistValue* Entity(const MacNetworkService& service, std::string_view name) {
    for (const PlistEntry& entry : service.entities)
        if (entry.key == name) return &entry.value;
    return nullptr;
}

// A missing or unknown ConfigMethod leaves the adapter alone, and DHCP is switched on only when it
// is not already on. Manual needs both an address and a mask and treats a missing router as 0. It
// is applied only when the adapter is on DHCP or a static value differs, so reapplying unchanged
// preferences makes no network call.
void ApplyIpv4(Network& network, const SimAdapter& adapter, const PlistValue& ipv4) {
    const PlistValue* method = ipv4.Find("ConfigMethod");
    if (!method || method->kind != PlistValue::Kind::String) return;
    if (method->text == "DHCP") {
        if (!adapter.dhcp) network.SetDhcpAddress(adapter.connection);
    } else if (method->text == "Manual") {
        auto address = FirstAddress(ipv4.Find("Addresses"));
        auto mask = FirstAddress(ipv4.Find("SubnetMasks"));
        Ipv4 router = FirstAddress(ipv4.Find("Router")).value_or(0);
        if (!address || !mask) return;
        if (adapter.dhcp || adapter.staticAddress != *address || adapter.staticMask != *mask ||
            adapter.staticGateway != router)
            network.SetStaticAddress(adapter.connection, *address, *mask, router);
    }
}

void ApplyDns(Network& network, const SimAdapter& adapter, const PlistValue* dns) {
    std::vector<Ipv4> servers;
    if (const PlistValue* list = dns ? dns->Find("ServerAddresses") : nullptr;
        list && list->kind == PlistValue::Kind::Array) {
        for (const PlistValue& item : list->items)
            if (auto server = item.kind == PlistValue::Kind::String ? ParseIpv4(item.text) : std::nullopt)
                servers.push_back(*server);
    }
    // A list equal to the current static list changes nothing, including an empty list against an
    // empty static list. Otherwise an empty list hands DNS back to DHCP, and a non-empty list is
    // set first and then added to, so its order is kept.
    if (servers == adapter.staticDns) return;
    if (servers.empty()) {
        network.SetDnsFromDhcp(adapter.connection);
        return;
    }
    network.SetDnsServer(adapter.connection, servers.front());
    for (size_t i = 1; i < servers.size(); ++i) network.AddDnsServer(adapter.connection, servers[i]);
}

}  // namespace

// An empty name means no adapter and is never looked up.
std::optional<SimAdapter> AdapterOfBsdName(Machine& machine, std::string_view bsdName) {
    if (bsdName.empty()) return std::nullopt;
    return machine.State<Network>().FindByBsdName(bsdName);
}

std::optional<SimAdapter> AdapterOfService(Machine& machine, std::string_view serviceId) {
    // Works on a copy of the stored configuration, so the preferences mutex is not held while the
    // network is queried.
    MacNetworkConfiguration stored = machine.State<MacNetworkPreferences>().Stored();
    const MacNetworkService* service = stored.Service(serviceId);
    if (!service || !service->interface) return std::nullopt;
    return AdapterOfBsdName(machine, service->interface->bsdName);
}

// Services with no interface, or whose adapter is unknown or not present, are skipped; the enabled
// flag is synced first, then IPv4 and DNS.
void ApplyMacNetworkPreferences(Machine& machine) {
    MacNetworkConfiguration stored = machine.State<MacNetworkPreferences>().Stored();
    Network& network = machine.State<Network>();
    for (const MacNetworkService& service : stored.services) {
        if (!service.interface) continue;
        auto adapter = AdapterOfBsdName(machine, service.interface->bsdName);
        if (!adapter || !adapter->present) continue;
        if (adapter->Enabled() != service.enabled) network.SetEnabled(adapter->id, service.enabled);
        if (const PlistValue* ipv4 = Entity(service, "IPv4")) {
            // `adapter` is a copy taken before ApplyIpv4, so the adapter is looked up again by id
            // before its DNS is compared with the static servers.
            ApplyIpv4(network, *adapter, *ipv4);
            // The DNS entity is the service's once it has IPv4 settings of its own.
            if (auto now = network.FindById(adapter->id)) ApplyDns(network, *now, Entity(service, "DNS"));
        }
    }
}

MacDynamicStore::MacDynamicStore(Machine& machine) : machine_(machine) {}

// An override stored as none hides the live value, and the key reads as absent until Unset. The
// inner scope releases the mutex before Live, which reads the preferences and the network state.
std::optional<PlistValue> MacDynamicStore::Value(std::string_view key) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = overrides_.find(key); it != overrides_.end()) return it->second;
    }
    return Live(key);
}

void MacDynamicStore::Set(std::string key, std::optional<PlistValue> value) {
    std::lock_guard lock(mutex_);
    overrides_[std::move(key)] = std::move(value);
}

void MacDynamicStore::Unset(std::string_view key) {
    std::lock_guard lock(mutex_);
    if (auto it = overrides_.find(key); it != overrides_.end()) overrides_.erase(it);
}

// Service keys answer only IPv4 and DNS, and interface keys answer only Link; an unknown service
// id, adapter or last part gives none.
std::optional<PlistValue> MacDynamicStore::Live(std::string_view key) {
    std::string middle, last;
    if (SplitKey(key, kServicePrefix, middle, last)) {
        auto adapter = AdapterOfService(machine_, middle);
        if (!adapter) return std::nullopt;
        if (last == "IPv4") return ServiceIpv4(machine_, *adapter);
        if (last == "DNS") return ServiceDns(*adapter);
        return std::nullopt;
    }
    if (SplitKey(key, kInterfacePrefix, middle, last)) {
        auto adapter = AdapterOfBsdName(machine_, middle);
        if (!adapter || last != "Link") return std::nullopt;
        return PlistValue::Dictionary({{"Active", PlistValue::Boolean(adapter->LinkUp())}});
    }
    if (key == kGlobalIpv4) {
        MacNetworkConfiguration stored = machine_.State<MacNetworkPreferences>().Stored();
        const MacNetworkSet* set = CurrentSet(stored);
        if (!set) return std::nullopt;
        // The first service in the current set's order whose adapter is enabled and addressed is
        // primary. E.g. with the order [SVC-WIFI, SVC-ETH] and Wi-Fi unaddressed, SVC-ETH is
        // primary. Ids with no stored service or adapter are passed over, and when nothing matches
        // the result is none.
        for (const std::string& id : set->serviceOrder) {
            auto adapter = AdapterOfService(machine_, id);
            if (!adapter || !adapter->Enabled() || !adapter->address) continue;
            std::vector<PlistEntry> entries = {{"PrimaryService", PlistValue::String(id)},
                                               {"PrimaryInterface", PlistValue::String(adapter->bsdName)}};
            if (adapter->gateway) entries.push_back({"Router", PlistValue::String(Ipv4Text(adapter->gateway))});
            // The primary service's signature names the network the computer is on.
            if (auto state = ServiceIpv4(machine_, *adapter))
                if (const PlistValue* signature = state->Find("NetworkSignature")) entries.push_back({"NetworkSignature", *signature});
            return PlistValue::Dictionary(std::move(entries));
        }
    }
    return std::nullopt;
}

}  // namespace sim
