/*
 * Keeps the simulated radio environment: access points added by BSSID, source callbacks that
 * contribute more points on each read, listeners, and scheduled change times. Each change takes
 * mutex_ only around the data, then calls Notify, which copies the listeners and runs them with no
 * lock held, so a listener may call back into Air. AccessPoints joins the fixed points with what
 * each source returns at that moment. Scheduled times are read with NextScheduledChange and
 * cleared with TakeDueChanges. Sources and listeners draw their ids from the one nextId_ counter.
 */
#include "host/sim/Air.h"

#include <algorithm>

#include "host/sim/Machine.h"

namespace sim {

namespace {
struct SecurityName {
    WifiSecurity security;
    std::string_view name;
};
// One table serves both directions; names match exactly, case included.
constexpr SecurityName kSecurityNames[] = {
    {WifiSecurity::Open, "open"},           {WifiSecurity::Wep, "wep"},
    {WifiSecurity::WpaPskTkip, "wpapsk-tkip"}, {WifiSecurity::Wpa2PskAes, "wpa2psk-aes"},
    {WifiSecurity::MixedPsk, "mixed-psk"},  {WifiSecurity::Wpa2Eap, "wpa2-eap"},
};
}  // namespace

std::optional<WifiSecurity> ParseWifiSecurity(std::string_view name) {
    for (auto& entry : kSecurityNames)
        if (entry.name == name) return entry.security;
    return std::nullopt;
}

std::string_view WifiSecurityName(WifiSecurity security) {
    for (auto& entry : kSecurityNames)
        if (entry.security == security) return entry.name;
    // Any value missing from the table reads as "?".
    return "?";
}

std::optional<uint32_t> ParsePhy(std::string_view name) {
    if (name == "a") return kPhyA;
    if (name == "b") return kPhyB;
    if (name == "g") return kPhyG;
    if (name == "n") return kPhyN;
    return std::nullopt;
}

bool IsWifiChannel(int channel) {
    return (channel >= 1 && channel <= 14) || (channel >= 34 && channel <= 165) || (channel >= 183 && channel <= 196);
}

uint32_t ChannelFrequencyMhz(int channel) {
    // Channel 6 gives 2437; channel 36 gives 5180; channel 184 gives 4920.
    if (channel >= 1 && channel <= 13) return 2407 + 5 * static_cast<uint32_t>(channel);
    if (channel == 14) return 2484;
    if (channel >= 34 && channel <= 165) return 5000 + 5 * static_cast<uint32_t>(channel);
    if (channel >= 183 && channel <= 196) return 4000 + 5 * static_cast<uint32_t>(channel);
    return 0;
}

// Decided by number alone: every channel from 34 up, including 183–196.
bool Is5GHzChannel(int channel) { return channel >= 34; }

uint32_t AccessPoint::Phy() const {
    // A nonzero phy wins; otherwise channel 36 gives kPhyA | kPhyN and channel 6 gives kPhyB |
    // kPhyG | kPhyN.
    if (phy) return phy;
    return Is5GHzChannel(channel) ? kPhyA | kPhyN : kPhyB | kPhyG | kPhyN;
}

int AccessPoint::SignalFor(std::string_view adapterId) const {
    // The id is upper-cased before lookup, so only upper-case keys can match; other adapters get
    // the point's default signal.
    auto it = signalByAdapter.find(AsciiUpper(adapterId));
    return it == signalByAdapter.end() ? signal : it->second;
}

Air::Air(Machine&) {}

bool Air::Add(AccessPoint point) {
    {
        std::lock_guard lock(mutex_);
        auto same = [&](const AccessPoint& p) { return p.bssid == point.bssid; };
        // A duplicate BSSID is refused, checked against added points only, not against source
        // points.
        if (std::any_of(fixed_.begin(), fixed_.end(), same)) return false;
        fixed_.push_back(std::move(point));
    }
    Notify();
    return true;
}

bool Air::Update(const Mac& bssid, const std::function<void(AccessPoint&)>& change) {
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(fixed_.begin(), fixed_.end(), [&](const AccessPoint& p) { return p.bssid == bssid; });
        if (it == fixed_.end()) return false;
        // change runs while mutex_ is held.
        change(*it);
    }
    Notify();
    return true;
}

bool Air::Remove(const Mac& bssid) {
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(fixed_.begin(), fixed_.end(), [&](const AccessPoint& p) { return p.bssid == bssid; });
        if (it == fixed_.end()) return false;
        fixed_.erase(it);
    }
    Notify();
    return true;
}

int Air::AddSource(Source source) {
    int id;
    {
        std::lock_guard lock(mutex_);
        // Shared with Subscribe, so no source id equals a listener id.
        id = nextId_++;
        sources_[id] = std::move(source);
    }
    Notify();
    return id;
}

void Air::RemoveSource(int id) {
    {
        std::lock_guard lock(mutex_);
        sources_.erase(id);
    }
    Notify();
}

void Air::Changed() { Notify(); }

void Air::ChangesAt(uint64_t tickMs) {
    {
        std::lock_guard lock(mutex_);
        // Repeated times are kept; TakeDueChanges removes all that are due at once.
        scheduled_.push_back(tickMs);
    }
    Notify();
}

std::vector<AccessPoint> Air::AccessPoints() const {
    std::vector<AccessPoint> points;
    std::vector<Source> sources;
    {
        std::lock_guard lock(mutex_);
        // Copies taken under the lock; the sources run afterwards on these copies.
        points = fixed_;
        for (auto& [id, source] : sources_) sources.push_back(source);
    }
    // Sources read their owners' state under their own locks, so none of ours is held.
    for (auto& source : sources)
        for (auto& point : source()) points.push_back(std::move(point));
    return points;
}

std::optional<AccessPoint> Air::Find(const Mac& bssid) const {
    for (auto& point : AccessPoints())
        if (point.bssid == bssid) return point;
    return std::nullopt;
}

int Air::Subscribe(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    int id = nextId_++;
    listeners_[id] = std::move(listener);
    // Subscribing does not call the new listener.
    return id;
}

void Air::Unsubscribe(int id) {
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
}

std::optional<uint64_t> Air::NextScheduledChange() const {
    std::lock_guard lock(mutex_);
    if (scheduled_.empty()) return std::nullopt;
    // The earliest time, which may already have passed.
    return *std::min_element(scheduled_.begin(), scheduled_.end());
}

bool Air::TakeDueChanges(uint64_t tickMs) {
    std::lock_guard lock(mutex_);
    auto due = [&](uint64_t at) { return at <= tickMs; };
    // Reports whether any time was due, then drops every time at or before tickMs.
    bool any = std::any_of(scheduled_.begin(), scheduled_.end(), due);
    scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(), due), scheduled_.end());
    return any;
}

void Air::Notify() {
    std::vector<std::function<void()>> listeners;
    {
        std::lock_guard lock(mutex_);
        // Listeners are copied so they run unlocked and may subscribe or unsubscribe during the
        // call.
        for (auto& [id, listener] : listeners_) listeners.push_back(listener);
    }
    for (auto& listener : listeners) listener();
}

}  // namespace sim
