// The networks of the network list: a network is known by its gateway's hardware address, found
// behind every adapter that has an address on a segment whose gateway it uses; an adapter without
// a reachable gateway sits on an unidentified network of its own. A network is identifying for
// the first identifyMs after its adapter got the address.
#include <algorithm>
#include <cstdio>

#include "host/sim/Machine.h"
#include "host/sim/Network.h"

namespace sim {

namespace {

// A stable GUID for a key, so a network keeps its id from one run to the next.
std::string GuidFor(std::string_view key) {
    uint64_t high = 1469598103934665603ULL, low = 1099511628211ULL;
    for (char c : key) {
        high = (high ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
        low = (low ^ static_cast<uint8_t>(c)) * 6364136223846793005ULL + 1442695040888963407ULL;
    }
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-4%03X-8%03X-%012llX}", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFF),
                  static_cast<unsigned>((low >> 48) & 0xFFF), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
}

constexpr const char* kStockIcons[] = {"house", "office", "bench"};
constexpr int kIconSizes[] = {16, 24, 32, 48};

}  // namespace

// A network given without an id gets one hashed from its gateway MAC, or from its adapterId when
// it has no gateway MAC. Either way the stored id is uppercased, including one the caller
// supplied.
void Network::AddNetwork(SimNetwork network) {
    std::lock_guard lock(mutex_);
    if (network.id.empty()) network.id = GuidFor(network.gatewayMac.empty() ? network.adapterId : network.gatewayMac);
    network.id = AsciiUpper(network.id);
    networks_.push_back(std::move(network));
}

SimNetwork* Network::NetworkOfLocked(const SimAdapter& adapter) {
    // Expects mutex_ to be held. An adapter whose link is down, or that has no address, is on no
    // network.
    if (!adapter.LinkUp() || !adapter.address) return nullptr;
    Segment* segment = SegmentLocked(adapter.segment);
    std::string gatewayMac;
    // The gateway's MAC counts only when the adapter uses exactly its segment's gateway. An
    // adapter with another gateway, or none, falls to the unidentified branch.
    if (segment && adapter.gateway && adapter.gateway == segment->gateway) gatewayMac = MacText(segment->gatewayMac);
    for (auto& network : networks_) {
        // An identified network is matched by gateway MAC. An unidentified one is matched only by
        // the adapter id it was made for, so each gateway-less adapter gets a network of its own.
        if (!gatewayMac.empty() ? EqualsNoCase(network.gatewayMac, gatewayMac)
                                : network.gatewayMac.empty() && EqualsNoCase(network.adapterId, adapter.id))
            return &network;
    }
    SimNetwork made;
    made.gatewayMac = gatewayMac;
    if (gatewayMac.empty()) {
        made.adapterId = adapter.id;
        made.name = "Unidentified network";
    } else {
        // This is counted before the new network is added. With none identified yet the name is
        // "Network"; with two already it becomes "Network 3".
        auto named = std::count_if(networks_.begin(), networks_.end(), [](const SimNetwork& n) { return !n.gatewayMac.empty(); });
        made.name = named ? "Network " + std::to_string(named + 1) : "Network";
    }
    // Unidentified ids hash "unidentified " plus the uppercased adapter id, so the id stays the
    // same whatever case the adapter id is written in.
    made.id = GuidFor(gatewayMac.empty() ? "unidentified " + AsciiUpper(adapter.id) : gatewayMac);
    networks_.push_back(std::move(made));
    // The pointer is into networks_, and a later push_back can invalidate it. Callers must finish
    // with it before another network can be created.
    return &networks_.back();
}

// Returns a copy taken under the lock, so the caller never holds the pointer from NetworkOfLocked.
// Looking up an adapter can also create its network.
std::optional<SimNetwork> Network::NetworkOf(std::string_view adapterId) {
    std::lock_guard lock(mutex_);
    SimAdapter* adapter = FindLocked(adapterId);
    SimNetwork* network = adapter ? NetworkOfLocked(*adapter) : nullptr;
    if (!network) return std::nullopt;
    return *network;
}

std::optional<SimNetwork> Network::FindNetwork(std::string_view networkId) const {
    std::lock_guard lock(mutex_);
    for (auto& network : networks_)
        if (EqualsNoCase(network.id, networkId)) return network;
    return std::nullopt;
}

std::vector<SimNetwork> Network::Networks() const {
    std::lock_guard lock(mutex_);
    // A snapshot copy; networks created afterwards do not show in it.
    return networks_;
}

std::vector<SimAdapter> Network::AdaptersOf(std::string_view networkId) {
    std::lock_guard lock(mutex_);
    std::vector<SimAdapter> result;
    for (auto& adapter : adapters_) {
        // Each adapter's network is worked out afresh, which also creates networks for adapters
        // not yet on one.
        SimNetwork* network = NetworkOfLocked(adapter);
        if (network && EqualsNoCase(network->id, networkId)) result.push_back(adapter);
    }
    return result;
}

uint32_t Network::NetworkClass(std::string_view networkId) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(networks_.begin(), networks_.end(),
                           [&](const SimNetwork& n) { return EqualsNoCase(n.id, networkId); });
    // 0 marks an id that is not on the list.
    if (it == networks_.end()) return 0;
    const bool identified = !it->gatewayMac.empty();
    std::string id = it->id;  // the vector may grow below
    for (auto& adapter : adapters_) {
        SimNetwork* network = NetworkOfLocked(adapter);
        // Any adapter on this network that got its address less than identifyMs_ ago makes it
        // identifying. With identifyMs_ 3000, an address taken 1200 ms ago still counts.
        if (network && network->id == id && NowMs() - adapter.addressSinceMs < identifyMs_) return kNetworkIdentifying;
    }
    return identified ? kNetworkIdentified : kNetworkUnidentified;
}

namespace {
// Changes only the first network whose id matches case-insensitively, and returns false when none
// does.
template <class Change>
bool ChangeNetwork(std::vector<SimNetwork>& networks, std::string_view id, Change change) {
    for (auto& network : networks)
        if (EqualsNoCase(network.id, id)) {
            change(network);
            return true;
        }
    return false;
}
}  // namespace

bool Network::SetNetworkName(std::string_view networkId, std::string name) {
    std::lock_guard lock(mutex_);
    return ChangeNetwork(networks_, networkId, [&](SimNetwork& n) { n.name = std::move(name); });
}

bool Network::SetNetworkDescription(std::string_view networkId, std::string text) {
    std::lock_guard lock(mutex_);
    return ChangeNetwork(networks_, networkId, [&](SimNetwork& n) { n.description = std::move(text); });
}

bool Network::SetNetworkCategory(std::string_view networkId, uint32_t category) {
    std::lock_guard lock(mutex_);
    return ChangeNetwork(networks_, networkId, [&](SimNetwork& n) { n.category = category; });
}

// ---- Icons ----

std::string Network::IconFolder() const { return machine_.Folder("system") + "\\NetworkList\\Icons"; }

std::string Network::StockIconFile(std::string_view name, int size) const {
    // Stock icons live in a StockIcons subfolder, named NAME_SIZE.bin, for example house_16.bin.
    return IconFolder() + "\\StockIcons\\" + std::string(name) + "_" + std::to_string(size) + ".bin";
}

std::string Network::NetworkIconFile(std::string_view networkId, int size) const {
    // Per-network icons are keyed by the uppercased id, so the same id in any case names the same
    // file.
    return IconFolder() + "\\" + AsciiUpper(networkId) + "_" + std::to_string(size) + ".bin";
}

void Network::EnsureStockIcons() {
    // Only Windows Vista or later gets stock icons; on anything else nothing is written.
    if (machine_.os.kind != OsKind::Windows || !machine_.os.IsVistaOrLater()) return;
    for (const char* name : kStockIcons)
        for (int size : kIconSizes) {
            std::string file = StockIconFile(name, size);
            // Existing files are left alone, so repeated calls write only the missing ones.
            if (!machine_.disk().Exists(file))
                machine_.disk().WriteFile(file, "stock icon " + std::string(name) + " " + std::to_string(size) + "\n");
        }
}

void Network::SetNetworkIcon(std::string_view networkId, std::string_view stockName) {
    EnsureStockIcons();
    for (int size : kIconSizes) {
        auto bytes = machine_.disk().ReadFile(StockIconFile(stockName, size));
        // A size whose stock file cannot be read is skipped without error. This happens for an
        // unknown stock name, or when no stock icons were written.
        if (bytes) machine_.disk().WriteFile(NetworkIconFile(networkId, size), *bytes);
    }
}

}  // namespace sim
