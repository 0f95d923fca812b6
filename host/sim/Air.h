#pragma once
// The Wi-Fi air around the machine: the access points in range, each with its network name
// (SSID), hardware address (BSSID), channel, PHY kinds, security and key, signal (per adapter when
// given), whether it hides its name, how long joining it takes and the LAN segment it serves.
//
// Attach it with machine.State<sim::Air>(). Access points come from the scenario ("air"), from
// tests (Add, Update, Remove while things run) and from live sources: a simulated router puts its
// radios on the air by a source that reads its state each time the air is looked at. Whoever
// changes what a source reports calls Changed (or schedules it with ChangesAt), so that the
// machine's wireless service (host/sim/Wlan.h) drops associations with networks that went away or
// changed and joins those that came back.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/sim/Network.h"

namespace sim {

class Machine;

// The securities a network can offer.
enum class WifiSecurity { Open, Wep, WpaPskTkip, Wpa2PskAes, MixedPsk, Wpa2Eap };
// "open", "wep", "wpapsk-tkip", "wpa2psk-aes", "mixed-psk", "wpa2-eap".
std::optional<WifiSecurity> ParseWifiSecurity(std::string_view name);
std::string_view WifiSecurityName(WifiSecurity security);

// PHY kinds, as bits.
constexpr uint32_t kPhyA = 0x1, kPhyB = 0x2, kPhyG = 0x4, kPhyN = 0x8;
// "a", "b", "g", "n".
std::optional<uint32_t> ParsePhy(std::string_view name);

// Wi-Fi channels: 1-14 (2.4 GHz), 34-165 (5 GHz), 183-196 (4.9 GHz).
bool IsWifiChannel(int channel);
uint32_t ChannelFrequencyMhz(int channel);  // 0 for no channel
bool Is5GHzChannel(int channel);

enum class AccessPointBehaviour {
    Normal,
    Timeout,  // hears a join but never answers it
};

struct AccessPoint {
    std::string ssid;  // the name's bytes (at most 32)
    Mac bssid{};
    int channel = 6;
    uint32_t phy = 0;  // kPhy* bits; 0: b, g and n on 2.4 GHz, a and n on 5 GHz
    WifiSecurity security = WifiSecurity::Open;
    std::string key;  // passphrase or WEP key; empty for an open network
    int signal = 70;  // link quality 0..100; 0: out of range
    std::map<std::string, int> signalByAdapter;  // by upper-case adapter id
    bool hidden = false;
    uint32_t associationMs = 2000;
    std::string segment;  // the LAN segment behind it; empty: none (the adapter configures itself)
    AccessPointBehaviour behaviour = AccessPointBehaviour::Normal;
    std::string owner;  // who put it on the air (a router's id; empty for the scenario and tests)

    uint32_t Phy() const;  // the PHY kinds, defaults filled in
    int SignalFor(std::string_view adapterId) const;
};

class Air {
public:
    explicit Air(Machine& machine);
    Air(const Air&) = delete;
    Air& operator=(const Air&) = delete;

    // ---- Access points of the scenario and of tests ----
    // False when the BSSID is on the air already.
    bool Add(AccessPoint point);
    // Changes an access point in place (false when there is none with that BSSID).
    bool Update(const Mac& bssid, const std::function<void(AccessPoint&)>& change);
    bool Remove(const Mac& bssid);

    // ---- Live sources ----
    // A source answers the access points it has on the air right now; it is called whenever the
    // air is looked at, without any lock of the air held.
    using Source = std::function<std::vector<AccessPoint>()>;
    int AddSource(Source source);
    void RemoveSource(int id);
    // What a source reports changed: the wireless service looks again now ...
    void Changed();
    // ... or at that tick of the machine's clock (a router's restart ends).
    void ChangesAt(uint64_t tickMs);

    // ---- Reading ----
    // Every access point on the air: the fixed ones, then those of the sources in order.
    std::vector<AccessPoint> AccessPoints() const;
    std::optional<AccessPoint> Find(const Mac& bssid) const;

    // ---- For the wireless service ----
    // Called after every change (outside the air's lock).
    int Subscribe(std::function<void()> listener);
    void Unsubscribe(int id);
    // The earliest scheduled change, and taking those due by a tick.
    std::optional<uint64_t> NextScheduledChange() const;
    bool TakeDueChanges(uint64_t tickMs);

private:
    void Notify();

    mutable std::mutex mutex_;
    std::vector<AccessPoint> fixed_;
    std::map<int, Source> sources_;
    std::map<int, std::function<void()>> listeners_;
    std::vector<uint64_t> scheduled_;
    int nextId_ = 1;
};

}  // namespace sim
