// The adapters, segments, DHCP, ARP and DNS of the simulated network (the network list is in
// NetworkList.cpp, the registry values in NetworkRegistry.cpp).
#include "host/sim/Network.h"

#include <algorithm>
#include <cstdio>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"

namespace sim {

// Reads at most three digits per part, so "1234.0.0.1" fails when the fourth digit sits where a
// '.' must be; leading zeros are allowed ("010" reads as 10).
std::optional<Ipv4> ParseIpv4(std::string_view text) {
    Ipv4 value = 0;
    int parts = 0;
    size_t at = 0;
    while (parts < 4) {
        size_t digits = 0;
        uint32_t part = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
            part = part * 10 + static_cast<uint32_t>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || part > 255) return std::nullopt;
        value = (value << 8) | part;
        if (++parts < 4) {
            if (at >= text.size() || text[at] != '.') return std::nullopt;
            ++at;
        }
    }
    if (at != text.size()) return std::nullopt;
    return value;
}

std::string Ipv4Text(Ipv4 address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    return text;
}

std::optional<Mac> ParseMac(std::string_view text) {
    // The text must be exactly six hex pairs and five separators (17 characters); '-' and ':' may
    // be mixed.
    if (text.size() != 17) return std::nullopt;
    Mac mac{};
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (size_t i = 0; i < 6; ++i) {
        int high = digit(text[i * 3]), low = digit(text[i * 3 + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The sixth pair has no separator after it.
        if (i < 5 && text[i * 3 + 2] != '-' && text[i * 3 + 2] != ':') return std::nullopt;
        mac[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return mac;
}

std::string MacText(const Mac& mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

bool IsSimulatedHostAddress(Ipv4 address) { return (address >> 24) == 127 && ((address >> 16) & 0xFF) >= 1; }

bool IsValidMask(Ipv4 mask) {
    // These two are ruled out first because both would pass the test below (their inverses are
    // 0xFFFFFFFF and 0).
    if (mask == 0 || mask == 0xFFFFFFFFu) return false;
    Ipv4 inverted = ~mask;
    return (inverted & (inverted + 1)) == 0;
}

Network::Network(Machine& machine) : machine_(machine) {
    machine.State<Registry>();  // made first, so that it outlives this state
    // The icon files exist from construction on, before any network is given an icon.
    EnsureStockIcons();
}

uint64_t Network::NowMs() const { return machine_.clock().TickCountMs(); }

uint64_t Network::NowUnixSeconds() const {
    constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;
    uint64_t now = machine_.clock().UtcFileTime();
    // 10^7 hundred-nanosecond FILETIME units make a second; a clock set before 1970 yields 0
    // instead of wrapping.
    return now > kUnixEpochAsFileTime ? (now - kUnixEpochAsFileTime) / 10000000ULL : 0;
}

// ---- Building ----

void Network::AddSegment(Segment segment) {
    // A segment with an existing name replaces the old one, including that segment's leases.
    std::lock_guard lock(mutex_);
    std::string name = segment.name;
    segments_[name] = std::move(segment);
}

void Network::AddAdapter(SimAdapter adapter) {
    std::lock_guard lock(mutex_);
    // The caller's devInst and driverKey are overwritten. Device nodes count up from 0x1000, and
    // the driver key is the adapter's position plus 7 in four digits: the first adapter gets
    // "0007", the second "0008".
    adapter.devInst = nextDevInst_++;
    char key[8];
    std::snprintf(key, sizeof key, "%04u", static_cast<unsigned>(adapters_.size()) + 7);
    adapter.driverKey = key;
    adapters_.push_back(std::move(adapter));
    // The adapter is addressed, and its registry values written, as soon as it is added.
    ApplyAddressingLocked(adapters_.back());
}

bool Network::HasSegment(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return segments_.count(name) != 0;
}

void Network::SetIdentifyMs(uint64_t milliseconds) {
    std::lock_guard lock(mutex_);
    identifyMs_ = milliseconds;
}

void Network::AddArpRow(const ArpRow& row) {
    std::lock_guard lock(mutex_);
    // Only one row is kept per interface and address; a new row replaces the old one and goes to
    // the end.
    auto same = [&](const ArpRow& r) { return r.index == row.index && r.address == row.address; };
    arp_.erase(std::remove_if(arp_.begin(), arp_.end(), same), arp_.end());
    arp_.push_back(row);
}

void Network::AddDnsCacheEntry(std::string name) {
    std::lock_guard lock(mutex_);
    dnsCache_.push_back(std::move(name));
}

bool Network::SetCable(std::string_view id, std::string segment) {
    std::lock_guard lock(mutex_);
    SimAdapter* adapter = FindLocked(id);
    // An empty segment name unplugs the cable; an unknown segment name changes nothing and returns
    // false.
    if (!adapter || (!segment.empty() && !segments_.count(segment))) return false;
    adapter->segment = std::move(segment);
    // Applying the addressing again clears an unplugged adapter's address and makes a DHCP adapter
    // lease on its new segment.
    ApplyAddressingLocked(*adapter);
    return true;
}

// ---- Reading ----

SimAdapter* Network::FindLocked(std::string_view id) {
    // Every ...Locked member expects mutex_ to be held. This lookup also finds adapters that are
    // not present, unlike the connection lookup below.
    for (auto& adapter : adapters_)
        if (EqualsNoCase(adapter.id, id)) return &adapter;
    return nullptr;
}

SimAdapter* Network::FindConnectionLocked(std::string_view name) {
    for (auto& adapter : adapters_)
        if (adapter.present && EqualsNoCase(adapter.connection, name)) return &adapter;
    return nullptr;
}

Segment* Network::SegmentLocked(std::string_view name) {
    auto it = segments_.find(name);
    return it == segments_.end() ? nullptr : &it->second;
}

std::vector<SimAdapter> Network::Adapters() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can walk the adapters without holding the lock.
    return adapters_;
}

namespace {
// Returns a copy of the first adapter that matches, taken while the caller still holds the lock.
template <class Pred>
std::optional<SimAdapter> FindIn(const std::vector<SimAdapter>& adapters, Pred pred) {
    for (auto& adapter : adapters)
        if (pred(adapter)) return adapter;
    return std::nullopt;
}
}  // namespace

std::optional<SimAdapter> Network::FindById(std::string_view id) const {
    std::lock_guard lock(mutex_);
    return FindIn(adapters_, [&](const SimAdapter& a) { return EqualsNoCase(a.id, id); });
}

std::optional<SimAdapter> Network::FindByIndex(uint32_t index) const {
    std::lock_guard lock(mutex_);
    return FindIn(adapters_, [&](const SimAdapter& a) { return a.index == index; });
}

std::optional<SimAdapter> Network::FindByConnection(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return FindIn(adapters_, [&](const SimAdapter& a) { return a.present && EqualsNoCase(a.connection, name); });
}

std::optional<SimAdapter> Network::FindByDevInst(uint32_t devInst) const {
    std::lock_guard lock(mutex_);
    return FindIn(adapters_, [&](const SimAdapter& a) { return a.devInst == devInst; });
}

std::optional<SimAdapter> Network::FindByBsdName(std::string_view name) const {
    // An empty name returns nothing before anything is compared, so adapters without a Mac
    // interface name never match it.
    if (name.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    return FindIn(adapters_, [&](const SimAdapter& a) { return a.bsdName == name; });
}

std::optional<Segment> Network::FindSegment(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = segments_.find(name);
    if (it == segments_.end()) return std::nullopt;
    return it->second;
}

std::vector<ArpRow> Network::ArpTable() const {
    std::lock_guard lock(mutex_);
    // Sorts a copy by interface and then by address; the stored order is the order of insertion.
    std::vector<ArpRow> rows = arp_;
    std::sort(rows.begin(), rows.end(),
              [](const ArpRow& a, const ArpRow& b) { return std::tie(a.index, a.address) < std::tie(b.index, b.address); });
    return rows;
}

std::vector<std::string> Network::DnsCache() const {
    std::lock_guard lock(mutex_);
    return dnsCache_;
}

int Network::DnsFlushes() const {
    std::lock_guard lock(mutex_);
    return dnsFlushes_;
}

// ---- Addressing ----

void Network::ClearAddressLocked(SimAdapter& adapter) {
    // Only the current state is cleared; the configured static settings and DNS list stay as they
    // are.
    adapter.address = adapter.mask = adapter.gateway = 0;
    adapter.dhcpDns.clear();
    adapter.dhcpServer = 0;
    adapter.leaseObtained = adapter.leaseExpires = 0;
}

void Network::SetAddressLocked(SimAdapter& adapter, Ipv4 address, Ipv4 mask, Ipv4 gateway) {
    adapter.address = address;
    adapter.mask = mask;
    adapter.gateway = gateway;
    adapter.addressSinceMs = NowMs();
    // A fresh address may make the segment's gateway known in the ARP table right away.
    LearnGatewayLocked(adapter);
}

void Network::LearnGatewayLocked(const SimAdapter& adapter) {
    Segment* segment = SegmentLocked(adapter.segment);
    // A row is learned only when the adapter's gateway is the segment's own, so a static gateway
    // that points elsewhere learns nothing.
    if (!segment || !adapter.gateway || adapter.gateway != segment->gateway) return;
    ArpRow row{adapter.index, segment->gateway, segment->gatewayMac, 3};
    auto same = [&](const ArpRow& r) { return r.index == row.index && r.address == row.address; };
    arp_.erase(std::remove_if(arp_.begin(), arp_.end(), same), arp_.end());
    arp_.push_back(row);
}

void Network::LeaseLocked(SimAdapter& adapter, Segment& segment) {
    // Callers must ensure segment.dhcp holds a value.
    const DhcpServer& server = *segment.dhcp;
    std::string key = MacText(adapter.mac);
    Ipv4 address = 0;
    // Leases are keyed by MAC text, so the same adapter gets the same address again after a
    // release or a re-cabling.
    if (auto it = segment.leases.find(key); it != segment.leases.end()) {
        address = it->second;
    } else {
        for (Ipv4 candidate = server.first; candidate <= server.last && candidate >= server.first; ++candidate) {
            bool taken = std::any_of(segment.leases.begin(), segment.leases.end(),
                                     [&](const auto& lease) { return lease.second == candidate; });
            if (!taken) {
                address = candidate;
                break;
            }
        }
        if (!address) return AutoconfigureLocked(adapter);  // the pool is exhausted
        segment.leases[key] = address;
    }
    SetAddressLocked(adapter, address, segment.mask, segment.gateway);
    adapter.dhcpDns = server.dns;
    // The lease names the segment's gateway as its DHCP server.
    adapter.dhcpServer = segment.gateway;
    adapter.leaseObtained = NowUnixSeconds();
    // Every lease lasts 86400 seconds, that is, one day.
    adapter.leaseExpires = adapter.leaseObtained + 86400;
}

void Network::AutoconfigureLocked(SimAdapter& adapter) {
    auto part = [](uint8_t byte) { return static_cast<Ipv4>(byte == 0 ? 1 : byte == 255 ? 254 : byte); };
    ClearAddressLocked(adapter);
    SetAddressLocked(adapter, (169u << 24) | (254u << 16) | (part(adapter.mac[4]) << 8) | part(adapter.mac[5]),
                     0xFFFF0000u, 0);
}

void Network::ApplyAddressingLocked(SimAdapter& adapter) {
    // Clearing first means an adapter without a link ends with no address; the registry is written
    // in every case.
    ClearAddressLocked(adapter);
    if (adapter.LinkUp()) {
        if (!adapter.dhcp) {
            SetAddressLocked(adapter, adapter.staticAddress, adapter.staticMask, adapter.staticGateway);
        } else if (Segment* segment = SegmentLocked(adapter.segment); segment && segment->dhcp) {
            LeaseLocked(adapter, *segment);
        } else {
            AutoconfigureLocked(adapter);
        }
    }
    WriteRegistryLocked(adapter);
}

// ---- Changes ----

bool Network::SetEnabled(std::string_view id, bool enable) {
    std::string changed;
    // Listeners are copied under the lock and called after it is released, so a listener can call
    // back into Network without deadlocking on the non-recursive mutex.
    std::vector<std::function<void(const std::string&)>> watchers;
    {
        std::lock_guard lock(mutex_);
        SimAdapter* adapter = FindLocked(id);
        if (!adapter || !adapter->present) return false;
        // Enabling clears only the disabled problem; any other problem stays, so such a device
        // remains not Enabled().
        if (enable && adapter->problem == kProblemDisabled) adapter->problem = 0;
        if (!enable) adapter->problem = kProblemDisabled;
        if (!enable) {
            // Disabling drops every ARP row of the interface.
            auto ours = [&](const ArpRow& r) { return r.index == adapter->index; };
            arp_.erase(std::remove_if(arp_.begin(), arp_.end(), ours), arp_.end());
        }
        // A disabled adapter is not LinkUp(), so this leaves it with no address; an enabled one is
        // addressed again.
        ApplyAddressingLocked(*adapter);
        changed = adapter->id;
        for (auto& [watcher, listener] : watchers_) watchers.push_back(listener);
    }
    for (auto& listener : watchers) listener(changed);
    return true;
}

int Network::WatchAdapters(std::function<void(const std::string& id)> listener) {
    std::lock_guard lock(mutex_);
    // Watcher ids start at 1 and only go up, so an id is never reused.
    int id = nextWatcher_++;
    watchers_[id] = std::move(listener);
    return id;
}

void Network::UnwatchAdapters(int id) {
    std::lock_guard lock(mutex_);
    watchers_.erase(id);
}

template <class Change>
bool Network::ChangeConnection(std::string_view connection, Change change) {
    std::lock_guard lock(mutex_);
    SimAdapter* adapter = FindConnectionLocked(connection);
    if (!adapter) return false;
    // The change answers whether the addressing must be worked out again; if not, only the
    // registry is written.
    if (change(*adapter))
        ApplyAddressingLocked(*adapter);
    else
        WriteRegistryLocked(*adapter);
    return true;
}

bool Network::SetStaticAddress(std::string_view connection, Ipv4 address, Ipv4 mask, Ipv4 gateway) {
    return ChangeConnection(connection, [&](SimAdapter& adapter) {
        adapter.dhcp = false;
        adapter.staticAddress = address;
        adapter.staticMask = mask;
        adapter.staticGateway = gateway;
        // Setting a static address always re-addresses the adapter, even if the values are
        // unchanged.
        return true;
    });
}

bool Network::SetDhcpAddress(std::string_view connection) {
    return ChangeConnection(connection, [](SimAdapter& adapter) {
        // An adapter already on DHCP keeps its current lease; only the registry is rewritten.
        if (adapter.dhcp) return false;
        adapter.dhcp = true;
        adapter.staticAddress = adapter.staticMask = adapter.staticGateway = 0;
        return true;
    });
}

bool Network::SetDnsServer(std::string_view connection, Ipv4 server) {
    return ChangeConnection(connection, [&](SimAdapter& adapter) {
        // DNS changes never touch the address, so they return false and only the registry is
        // written.
        adapter.staticDns = {server};
        return false;
    });
}

bool Network::AddDnsServer(std::string_view connection, Ipv4 server) {
    return ChangeConnection(connection, [&](SimAdapter& adapter) {
        // Adding a server that is already listed changes nothing.
        if (std::find(adapter.staticDns.begin(), adapter.staticDns.end(), server) == adapter.staticDns.end())
            adapter.staticDns.push_back(server);
        return false;
    });
}

bool Network::SetDnsFromDhcp(std::string_view connection) {
    return ChangeConnection(connection, [](SimAdapter& adapter) {
        adapter.staticDns.clear();
        return false;
    });
}

namespace {
// The system's error codes that Release, Renew and FlushArp return.
constexpr uint32_t kErrorNotSupported = 50;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorSemTimeout = 121;
constexpr uint32_t kErrorNotConnected = 2250;
}  // namespace

uint32_t Network::Release(uint32_t index) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(adapters_.begin(), adapters_.end(), [&](const SimAdapter& a) { return a.index == index; });
    // An unknown or disabled interface gives 87, a static one gives 50; the link itself is not
    // checked.
    if (it == adapters_.end() || !it->Enabled()) return kErrorInvalidParameter;
    if (!it->dhcp) return kErrorNotSupported;
    // The adapter stays on DHCP with no address until a renewal or until its addressing is applied
    // again.
    ClearAddressLocked(*it);
    WriteRegistryLocked(*it);
    return 0;
}

uint32_t Network::Renew(uint32_t index) {
    std::string id;
    uint64_t waitMs = 0;
    {
        std::lock_guard lock(mutex_);
        // Every check runs under the lock, and only the id is kept: adapters_ may change while
        // unlocked, so a pointer could become invalid.
        auto it = std::find_if(adapters_.begin(), adapters_.end(), [&](const SimAdapter& a) { return a.index == index; });
        if (it == adapters_.end() || !it->Enabled()) return kErrorInvalidParameter;
        if (!it->dhcp) return kErrorNotSupported;
        if (!it->LinkUp()) return kErrorNotConnected;
        Segment* segment = SegmentLocked(it->segment);
        // The wait is the server's reply time, or kDhcpTimeoutMs (10000 ms) when the segment has
        // no DHCP server.
        waitMs = segment && segment->dhcp ? segment->dhcp->replyMs : kDhcpTimeoutMs;
        id = it->id;
    }
    // The exchange with the server takes its time; nothing is locked meanwhile.
    machine_.clock().Sleep(waitMs);
    std::lock_guard lock(mutex_);
    SimAdapter* adapter = FindLocked(id);
    // The adapter is looked up again because during the wait it may have been removed, unplugged
    // or switched to static.
    if (!adapter || !adapter->LinkUp() || !adapter->dhcp) return kErrorNotConnected;
    Segment* segment = SegmentLocked(adapter->segment);
    if (!segment || !segment->dhcp) {
        // With no server, the adapter falls back to 169.254.x.y and the renewal reports a timeout
        // (121).
        AutoconfigureLocked(*adapter);
        WriteRegistryLocked(*adapter);
        return kErrorSemTimeout;
    }
    LeaseLocked(*adapter, *segment);
    WriteRegistryLocked(*adapter);
    return 0;
}

uint32_t Network::FlushArp(uint32_t index) {
    std::lock_guard lock(mutex_);
    // Disabled interfaces count as unknown here and get 87.
    bool known = std::any_of(adapters_.begin(), adapters_.end(),
                             [&](const SimAdapter& a) { return a.index == index && a.Enabled(); });
    if (!known) return kErrorInvalidParameter;
    arp_.erase(std::remove_if(arp_.begin(), arp_.end(), [&](const ArpRow& r) { return r.index == index; }), arp_.end());
    return 0;
}

void Network::DeleteArpRows(std::optional<Ipv4> address) {
    std::lock_guard lock(mutex_);
    // No address means every row is removed; otherwise every row with that address is removed, on
    // every interface.
    arp_.erase(std::remove_if(arp_.begin(), arp_.end(), [&](const ArpRow& r) { return !address || r.address == *address; }),
               arp_.end());
}

bool Network::BroadcastOnSubnet(Ipv4 broadcast) {
    std::lock_guard lock(mutex_);
    for (auto& adapter : adapters_) {
        if (!adapter.LinkUp() || !adapter.address || (adapter.address | ~adapter.mask) != broadcast) continue;
        Segment* segment = SegmentLocked(adapter.segment);
        // An adapter cabled to a segment name that has no Segment still counts as on the subnet,
        // but nothing is learned.
        if (!segment) return true;
        auto learn = [&](Ipv4 address, const Mac& mac) {
            // Gateways and hosts outside the adapter's subnet do not answer, so they never enter
            // the table.
            if ((address & adapter.mask) != (adapter.address & adapter.mask)) return;
            auto same = [&](const ArpRow& r) { return r.index == adapter.index && r.address == address; };
            arp_.erase(std::remove_if(arp_.begin(), arp_.end(), same), arp_.end());
            arp_.push_back(ArpRow{adapter.index, address, mac, 3});
        };
        if (segment->gateway) learn(segment->gateway, segment->gatewayMac);
        for (auto& host : segment->hosts) learn(host.address, host.mac);
        return true;
    }
    return false;
}

std::optional<Mac> Network::Resolve(Ipv4 address) {
    std::lock_guard lock(mutex_);
    for (auto& adapter : adapters_) {
        // The first linked adapter whose subnet contains the address and whose segment knows it
        // answers; other adapters are not tried after that.
        if (!adapter.LinkUp() || !adapter.address || (address & adapter.mask) != (adapter.address & adapter.mask))
            continue;
        Segment* segment = SegmentLocked(adapter.segment);
        if (!segment) continue;
        std::optional<Mac> found;
        if (segment->gateway == address) found = segment->gatewayMac;
        for (auto& host : segment->hosts)
            if (host.address == address) found = host.mac;
        if (!found) continue;
        auto same = [&](const ArpRow& r) { return r.index == adapter.index && r.address == address; };
        arp_.erase(std::remove_if(arp_.begin(), arp_.end(), same), arp_.end());
        // A resolved address replaces any older row for it on that interface, as a dynamic entry.
        arp_.push_back(ArpRow{adapter.index, address, *found, 3});
        return found;
    }
    return std::nullopt;
}

void Network::FlushDns() {
    std::lock_guard lock(mutex_);
    dnsCache_.clear();
    // The flush count rises even when the cache was already empty.
    ++dnsFlushes_;
}

}  // namespace sim
