/*
 * Places simulated routers in a simulated machine and keeps each router's LAN segment, access
 * points and restart window in step with its state. Add builds a Router, a RouterServer on the
 * router's loopback address and a segment, then lists the entry in a shared Core. The air pulls
 * access points through a source that calls Core::OnAir. Each reply with side effects comes back
 * through the router's listener to start a restart, refresh the segment and tell the air to look
 * again. RestartAgent holds back clock moves until the servers' real-time ports follow. Callbacks
 * hold the Core weakly and check closing.
 */
#include "tools/routersim/world/RouterWorld.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "host/sim/Air.h"
#include "host/sim/Machine.h"
#include "host/sim/Wlan.h"
#include "quill/generated/Orla.h"

namespace routersim {

namespace {

using namespace QUILL::Velmor_orla_wirelessap;

// Process-wide rather than per world: every RouterWorld's Add reads the same override, under this
// mutex.
std::mutex overrideMutex;
std::optional<int> portOverride;

// Maps the router's wireless security code to the air's kind; any code not listed falls to
// Wpa2Eap, which OnAir gives an empty key.
sim::WifiSecurity SecurityOf(int32_t security) {
    switch (security) {
        case WirelessSecurity::kNone:
            return sim::WifiSecurity::Open;
        case WirelessSecurity::kWEP:
            return sim::WifiSecurity::Wep;
        case WirelessSecurity::kWPA_Personal:
            return sim::WifiSecurity::WpaPskTkip;
        case WirelessSecurity::kWPA2_Personal:
            return sim::WifiSecurity::Wpa2PskAes;
        case WirelessSecurity::kWPA_Mixed_Personal:
            return sim::WifiSecurity::MixedPsk;
        default:
            return sim::WifiSecurity::Wpa2Eap;  // the enterprise kinds: a key the computer cannot give
    }
}

// Maps the router's radio mode to a bit set of PHYs, combining bits for mixed modes, e.g.
// 802.11bgn gives kPhyB | kPhyG | kPhyN.
uint32_t PhyOf(int32_t mode) {
    switch (mode) {
        case RadioMode::k802_11a:
            return sim::kPhyA;
        case RadioMode::k802_11b:
            return sim::kPhyB;
        case RadioMode::k802_11g:
            return sim::kPhyG;
        case RadioMode::k802_11n:
            return sim::kPhyN;
        case RadioMode::k802_11bg:
            return sim::kPhyB | sim::kPhyG;
        case RadioMode::k802_11bn:
            return sim::kPhyB | sim::kPhyN;
        case RadioMode::k802_11gn:
            return sim::kPhyG | sim::kPhyN;
        case RadioMode::k802_11bgn:
            return sim::kPhyB | sim::kPhyG | sim::kPhyN;
        default:
            return sim::kPhyA | sim::kPhyN;  // ac, an and anac: 5 GHz with HT
    }
}

// Reads exactly six bytes, so the caller must pass a buffer at least that long.
sim::Mac MacOf(const uint8_t* bytes) {
    sim::Mac mac;
    std::copy(bytes, bytes + 6, mac.begin());
    return mac;
}

// Packs four bytes with the first byte highest, e.g. {192,168,1,1} gives 0xC0A80101.
sim::Ipv4 Ipv4Of(const uint8_t* bytes) {
    return (sim::Ipv4{bytes[0]} << 24) | (sim::Ipv4{bytes[1]} << 16) | (sim::Ipv4{bytes[2]} << 8) | bytes[3];
}

}  // namespace

// State shared by the world, its restart agent, the air's source and each router's callbacks;
// mutex guards entries and every entry's restart, onAir and segment fields, while closing is read
// without it from other threads.
struct RouterWorld::Core {
    struct Entry {
        WorldRouter spec;
        std::unique_ptr<Router> router;
        std::unique_ptr<RouterServer> server;
        // Machine-clock milliseconds at which the current restart ends; 0 means none, and since
        // Now() is unsigned the router counts as up.
        uint64_t restartEnd = 0;
        bool restartOver = true;  // the port was seen open again after the last restart
        bool onAir = true;
        sim::Mac lanMac{};
        sim::Segment segment;  // as last given to the network
    };

    // Set by the RouterWorld constructor right after the Core is made.
    sim::Machine* machine;
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<Entry>> entries;
    std::atomic<bool> closing{false};

    uint64_t Now() const { return machine->clock().TickCountMs(); }

    // Linear search by id; callers hold mutex. Entries sit behind unique_ptrs, so a returned
    // pointer survives the vector growing.
    Entry* Find(const std::string& id) {
        for (auto& entry : entries)
            if (entry->spec.id == id) return entry.get();
        return nullptr;
    }

    // The router restarts: radios off the air until the end (a restart time of 0 is no restart).
    void BeginRestart(const std::string& id) {
        // The end is computed and stored under the lock, and the air is told only after the lock
        // is released; e.g. Now 10000 and a restart time of 30000 give end 40000, when the air
        // looks again.
        uint64_t end = 0;
        {
            std::lock_guard lock(mutex);
            Entry* entry = Find(id);
            if (!entry || entry->spec.config.rebootMilliseconds <= 0) return;
            end = Now() + static_cast<uint64_t>(entry->spec.config.rebootMilliseconds);
            entry->restartEnd = end;
            entry->restartOver = false;
        }
        machine->State<sim::Air>().ChangesAt(end);
    }

    // The router's LAN as a segment of the machine's network, given again only when it changed
    // (giving it again starts its leases afresh).
    void UpdateSegment(Entry& entry) {
        // The new segment is built from the router's state outside the world's lock; comparing and
        // storing happen under it.
        RouterState state = entry.router->State();
        sim::Segment segment;
        segment.name = entry.spec.id;
        segment.gateway = Ipv4Of(state.lan.ipAddress);
        segment.gatewayMac = entry.lanMac;
        // Clamping keeps the shift within 1..31: prefix 24 gives 1<<8 = 256, minus 1 is 0xFF,
        // inverted 0xFFFFFF00; prefix 0 would otherwise shift by 32.
        int prefix = std::clamp(state.lan.networkPrefixLength, 1, 31);
        segment.mask = ~((sim::Ipv4{1} << (32 - prefix)) - 1);
        if (state.lan.isDHCPEnabled) {
            sim::DhcpServer dhcp;
            dhcp.first = Ipv4Of(state.lan.firstClient);
            dhcp.last = Ipv4Of(state.lan.lastClient);
            // Clients are given the gateway as their DNS server.
            dhcp.dns = {segment.gateway};
            segment.dhcp = dhcp;
        }
        sim::Network& network = machine->State<sim::Network>();
        std::lock_guard lock(mutex);
        const sim::Segment& known = entry.segment;
        // Only gateway, mask and the DHCP range are compared, so a change in gatewayMac alone does
        // not give the segment again.
        bool same = known.gateway == segment.gateway && known.mask == segment.mask &&
                    known.dhcp.has_value() == segment.dhcp.has_value() &&
                    (!segment.dhcp || (known.dhcp->first == segment.dhcp->first && known.dhcp->last == segment.dhcp->last));
        // A segment the network no longer has is given again even when nothing changed.
        if (same && network.HasSegment(segment.name)) return;
        entry.segment = segment;
        network.AddSegment(segment);
    }

    // The segments the computer's adapters have a link to now: a cable, or a Wi-Fi association
    // (the wireless service plugs an associated card into its network's segment).
    std::vector<std::string> LinkedSegments() const {
        std::vector<std::string> linked;
        // Each adapter with its link up adds its segment name; duplicates are kept, which the
        // callers' find does not mind.
        for (const sim::SimAdapter& adapter : machine->State<sim::Network>().Adapters())
            if (adapter.LinkUp()) linked.push_back(adapter.segment);
        return linked;
    }

    // The computer has a path to the router's LAN (its segment bears the router's id).
    bool Linked(const std::string& id) const {
        const std::vector<std::string> linked = LinkedSegments();
        return std::find(linked.begin(), linked.end(), id) != linked.end();
    }

    // A router the computer is linked to is up and has its WAN connected.
    bool InternetReachable() {
        // Linked segments are listed before the mutex is taken; routers are gathered under it and
        // their WAN state read after it is released.
        const std::vector<std::string> linked = LinkedSegments();
        std::vector<Router*> routers;
        {
            std::lock_guard lock(mutex);
            const uint64_t now = Now();
            // A router still inside its restart window (now below restartEnd) is skipped even when
            // linked.
            for (auto& entry : entries)
                if (now >= entry->restartEnd &&
                    std::find(linked.begin(), linked.end(), entry->spec.id) != linked.end())
                    routers.push_back(entry->router.get());
        }
        for (Router* router : routers)
            if (router->CurrentWan().connected) return true;
        return false;
    }

    // Takes the mutex for the search alone; callers use the returned pointer after the lock is
    // gone.
    Entry* FindLocked(const std::string& id) {
        std::lock_guard lock(mutex);
        return Find(id);
    }

    // The access points of every router that is up, from its state as it is now.
    std::vector<sim::AccessPoint> OnAir() {
        std::vector<Entry*> live;
        // Now is read once, so every router is judged against the same instant; router states are
        // read after the lock is released.
        uint64_t now = Now();
        {
            std::lock_guard lock(mutex);
            for (auto& entry : entries)
                if (entry->onAir && now >= entry->restartEnd) live.push_back(entry.get());
        }
        std::vector<sim::AccessPoint> points;
        for (Entry* entry : live) {
            RouterState state = entry->router->State();
            // Fields shared by a radio and the guest network: channel 0 becomes 36 on 5 GHz and 6
            // otherwise, and the SSID is cut to its first 32 bytes, the 802.11 limit.
            auto point = [&](const std::string& ssid, const uint8_t* bssid, int channel, bool fiveGHz) {
                sim::AccessPoint made;
                made.ssid = ssid.substr(0, 32);
                made.bssid = MacOf(bssid);
                made.channel = channel ? channel : fiveGHz ? 36 : 6;
                made.signal = entry->spec.signal;
                made.signalByAdapter = entry->spec.signalByAdapter;
                made.associationMs = entry->spec.associationMs;
                // Segment and owner both carry the router id, the same name UpdateSegment gives
                // the router's LAN segment.
                made.segment = entry->spec.id;
                made.owner = entry->spec.id;
                return made;
            };
            for (const Radio& radio : state.radios) {
                if (!radio.isEnabled) continue;
                sim::AccessPoint made = point(radio.ssid, radio.bssid, radio.channel, radio.band == RadioBand::k5GHz);
                made.phy = PhyOf(radio.mode);
                made.security = SecurityOf(radio.security);
                // WEP sends the key picked by wepTxKey clamped to 1..4: 2 reads wepKeys[1], 0
                // reads wepKeys[0], 9 reads wepKeys[3]; open and Wpa2Eap networks get an empty
                // key, every other kind the passphrase.
                made.key = made.security == sim::WifiSecurity::Wep ? radio.wepKeys[std::clamp(radio.wepTxKey, 1, 4) - 1]
                           : made.security == sim::WifiSecurity::Open || made.security == sim::WifiSecurity::Wpa2Eap
                               ? std::string()
                               : radio.passphrase;
                made.hidden = !radio.broadcastSSID;
                points.push_back(made);
            }
            if (state.guest.isEnabled && !state.radios.empty()) {
                // The guest network shares the first radio under an address of its own; it is open
                // (its password belongs to the guests' sign-in page).
                const Radio& first = state.radios.front();
                uint8_t bssid[6];
                std::copy(first.bssid, first.bssid + 6, bssid);
                // Setting bit 1 of the first byte marks the address locally administered, and
                // flipping a bit of the last byte keeps it apart from the first radio's BSSID.
                bssid[0] |= 0x02;
                bssid[5] ^= 0x10;
                sim::AccessPoint made = point(state.guest.ssid, bssid, first.channel, first.band == RadioBand::k5GHz);
                // Only phy and hidden are set beyond the shared fields, so security and key keep
                // the AccessPoint defaults.
                made.phy = PhyOf(first.mode);
                made.hidden = !state.guest.broadcastSSID;
                points.push_back(made);
            }
        }
        return points;
    }
};

// The servers open and close their ports on threads of their own, in real time. Whoever moves the
// machine's clock waits here until each restarting router's port is closed while its restart lasts
// and open again once it has passed, so that code sleeping through a restart on a manual clock
// neither reaches a router that is restarting nor misses one that is back.
class RouterWorld::RestartAgent : public sim::ClockAgent {
public:
    explicit RestartAgent(std::weak_ptr<Core> core) : core_(std::move(core)) {}

    // Called as the clock moves to tickMs. Entries whose restart is not confirmed over are
    // collected under the lock, then polled each real millisecond without it until the server's
    // online state matches: offline while tickMs is before restartEnd, online from then on. E.g.
    // restartEnd 40000: a move to 39000 waits for the port to close, a move to 40000 waits for it
    // to open and marks the restart over.
    void CatchUp(uint64_t tickMs) override {
        auto core = core_.lock();
        if (!core || core->closing) return;
        std::vector<std::pair<Core::Entry*, bool>> waits;  // the entry, and whether to wait for it up
        {
            std::lock_guard lock(core->mutex);
            for (auto& entry : core->entries) {
                if (entry->restartOver) continue;
                waits.emplace_back(entry.get(), tickMs >= entry->restartEnd);
            }
        }
        for (auto& [entry, up] : waits) {
            // Each entry gets its own five seconds of real time; the wait also ends when closing
            // is set, and for an entry waited on up, restartOver is set whether or not the port
            // opened in time.
            const auto deadline = std::chrono::steady_clock::now() + kPortChangeLimit;
            while (entry->server->IsOnline() != up && std::chrono::steady_clock::now() < deadline && !core->closing)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (up) {
                std::lock_guard lock(core->mutex);
                entry->restartOver = true;
            }
        }
    }

private:
    // How long a port may take to open or close in real time.
    static constexpr auto kPortChangeLimit = std::chrono::seconds(5);
    // Weak, so the agent registered with the clock does not keep the Core alive after the world is
    // gone.
    std::weak_ptr<Core> core_;
};

RouterWorld::RouterWorld(sim::Machine& machine) : machine_(machine), core_(std::make_shared<Core>()) {
    core_->machine = &machine;
    restartAgent_ = std::make_shared<RestartAgent>(core_);
    machine.clock().AddAgent(restartAgent_);
    machine.State<sim::Wlan>();  // made first (with the air and the network), so that they outlive this
    std::weak_ptr<Core> weak = core_;
    // The source holds the Core weakly and returns no access points once the Core is gone or
    // closing; source_ is the handle RemoveSource needs.
    source_ = machine.State<sim::Air>().AddSource([weak] {
        auto core = weak.lock();
        return core && !core->closing ? core->OnAir() : std::vector<sim::AccessPoint>();
    });
}

RouterWorld::~RouterWorld() {
    // Closing is set first so that listeners, reachability checks, the air's source and the
    // restart agent return at once while everything shuts down.
    core_->closing = true;
    if (internet_) internet_->Stop();
    machine_.State<sim::Air>().RemoveSource(source_);
    // Entry pointers are copied under the lock and the servers stopped after it is released, so
    // the mutex is not held while each server stops.
    std::vector<Core::Entry*> entries;
    {
        std::lock_guard lock(core_->mutex);
        for (auto& entry : core_->entries) entries.push_back(entry.get());
    }
    for (Core::Entry* entry : entries) entry->server->Stop();
}

void RouterWorld::OverrideScenarioPort(std::optional<int> port) {
    std::lock_guard lock(overrideMutex);
    portOverride = port;
}

std::optional<int> RouterWorld::ScenarioPortOverride() {
    std::lock_guard lock(overrideMutex);
    return portOverride;
}

bool RouterWorld::Add(WorldRouter spec, std::string* error) {
    // The address must parse and pass IsSimulatedHostAddress before anything is built; on any
    // failure nothing is added and *error says why.
    auto address = sim::ParseIpv4(spec.address);
    if (!address || !sim::IsSimulatedHostAddress(*address)) {
        *error = "'" + spec.address + "' is not a loopback address of 127.1.0.0/16 or above";
        return false;
    }
    {
        std::lock_guard lock(core_->mutex);
        // The duplicate check holds the lock briefly; the entry is listed under it again at the
        // end.
        if (core_->Find(spec.id)) {
            *error = "a router '" + spec.id + "' exists already";
            return false;
        }
    }
    auto entry = std::make_unique<Core::Entry>();
    sim::Clock* clock = &machine_.clock();
    // The router's clocks become the machine's: elapsedMs is the tick count, now is whole seconds
    // since the Unix epoch.
    spec.config.elapsedMs = [clock] { return clock->TickCountMs(); };
    spec.config.now = [clock] {
        // FILETIME counts 100 ns ticks, so after subtracting the Unix epoch's offset, dividing by
        // 10,000,000 gives seconds.
        constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;
        return static_cast<int64_t>((clock->UtcFileTime() - kUnixEpochAsFileTime) / 10000000ULL);
    };
    spec.config.lanAddress = spec.address;
    entry->spec = spec;
    entry->router = std::make_unique<Router>(spec.config);
    // Without a given MAC the LAN MAC is the first device's, so the router's state must list at
    // least one device.
    entry->lanMac = spec.lanMac ? *spec.lanMac : MacOf(entry->router->State().devices.front().mac);
    if (spec.lanMac) {
        // The router's own entry in its device list shows the same LAN MAC.
        entry->router->Update([&](RouterState& state) {
            for (DeviceEntry& device : state.devices)
                if (device.isAuthority) std::copy(spec.lanMac->begin(), spec.lanMac->end(), device.mac);
        });
    }
    std::weak_ptr<Core> weak = core_;
    std::string id = spec.id;
    // After a reply with side effects, DeviceRestart starts the restart window before the segment
    // is refreshed and the air told to look again, so the air reads the router as restarting.
    entry->router->SetSideEffectListener([weak, id](const std::string&, const std::vector<std::string>& effects) {
        auto core = weak.lock();
        if (!core || core->closing) return;
        if (std::find(effects.begin(), effects.end(), "DeviceRestart") != effects.end()) core->BeginRestart(id);
        if (Core::Entry* entry = core->FindLocked(id)) core->UpdateSegment(*entry);
        core->machine->State<sim::Air>().Changed();
    });
    entry->server = std::make_unique<RouterServer>(*entry->router);
    // The computer reaches the router's LAN address only over a link to its LAN.
    entry->server->SetReachable([weak, id] {
        auto core = weak.lock();
        return core && !core->closing && core->Linked(id);
    });
    // A set override wins over the spec's port for every router added while it is set.
    int port = ScenarioPortOverride().value_or(spec.port);
    // When binding fails the entry, its router and server are destroyed here and the world is
    // unchanged.
    if (!entry->server->Start(spec.address, port)) {
        *error = "cannot listen on " + spec.address + ":" + std::to_string(port) + ": " + entry->server->BindError();
        return false;
    }
    // The segment is given before the entry is listed, so the router's LAN exists by the time the
    // air can offer its access points.
    core_->UpdateSegment(*entry);
    {
        std::lock_guard lock(core_->mutex);
        core_->entries.push_back(std::move(entry));
    }
    machine_.State<sim::Air>().Changed();
    return true;
}

std::vector<std::string> RouterWorld::Ids() const {
    std::lock_guard lock(core_->mutex);
    std::vector<std::string> ids;
    for (auto& entry : core_->entries) ids.push_back(entry->spec.id);
    return ids;
}

Router* RouterWorld::FindRouter(const std::string& id) {
    std::lock_guard lock(core_->mutex);
    Core::Entry* entry = core_->Find(id);
    return entry ? entry->router.get() : nullptr;
}

RouterServer* RouterWorld::FindServer(const std::string& id) {
    std::lock_guard lock(core_->mutex);
    Core::Entry* entry = core_->Find(id);
    return entry ? entry->server.get() : nullptr;
}

std::optional<sim::Mac> RouterWorld::LanMac(const std::string& id) const {
    std::lock_guard lock(core_->mutex);
    Core::Entry* entry = core_->Find(id);
    if (!entry) return std::nullopt;
    return entry->lanMac;
}

// The server closes its port for the restart time and BeginRestart sets the matching window; with
// a restart time of 0 or below BeginRestart leaves the entry unchanged.
bool RouterWorld::Restart(const std::string& id) {
    Core::Entry* entry = core_->FindLocked(id);
    if (!entry) return false;
    entry->server->Restart(entry->spec.config.rebootMilliseconds);
    core_->BeginRestart(id);
    machine_.State<sim::Air>().Changed();
    return true;
}

// restartEnd starts at 0, so a router never restarted reports false.
bool RouterWorld::IsRestarting(const std::string& id) const {
    std::lock_guard lock(core_->mutex);
    Core::Entry* entry = core_->Find(id);
    return entry && core_->Now() < entry->restartEnd;
}

// Only the flag changes; the segment and server stay as they are.
bool RouterWorld::SetOnAir(const std::string& id, bool onAir) {
    {
        std::lock_guard lock(core_->mutex);
        Core::Entry* entry = core_->Find(id);
        if (!entry) return false;
        entry->onAir = onAir;
    }
    machine_.State<sim::Air>().Changed();
    return true;
}

// An unknown id still makes the air look again.
void RouterWorld::Changed(const std::string& id) {
    if (Core::Entry* entry = core_->FindLocked(id)) core_->UpdateSegment(*entry);
    machine_.State<sim::Air>().Changed();
}

bool RouterWorld::SetWanCable(const std::string& id, bool plugged) {
    Router* router = FindRouter(id);
    if (!router) return false;
    router->SetWanCable(plugged);
    return true;
}

// Checks run in order: already running, bad address, failed bind; internet_ is set only once Start
// succeeds, so a failed start can be tried again.
bool RouterWorld::StartInternet(InternetConfig config, std::string* error) {
    if (internet_) {
        *error = "the simulated internet runs already";
        return false;
    }
    auto address = sim::ParseIpv4(config.address);
    if (!address || !sim::IsSimulatedHostAddress(*address)) {
        *error = "'" + config.address + "' is not a loopback address of 127.1.0.0/16 or above";
        return false;
    }
    auto internet = std::make_unique<InternetServer>(std::move(config));
    std::weak_ptr<Core> weak = core_;
    // Reachability is asked on each request and reads false once the Core is gone or closing.
    internet->SetReachable([weak] {
        auto core = weak.lock();
        return core && !core->closing && core->InternetReachable();
    });
    if (!internet->Start()) {
        *error = "cannot listen: " + internet->BindError();
        return false;
    }
    internet_ = std::move(internet);
    return true;
}

InternetServer* RouterWorld::Internet() { return internet_.get(); }

bool RouterWorld::InternetReachable() const { return core_->InternetReachable(); }

}  // namespace routersim
