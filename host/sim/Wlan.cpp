// The machine's wireless service: interfaces, profiles, scans, joins and the service thread that
// carries out what happens later on the machine's clock.
#include "host/sim/Wlan.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "host/sim/MacWifiStore.h"
#include "host/sim/Machine.h"

namespace sim {

// ---- Profiles and keys ----

namespace {

// True for empty text as well; callers check the length first.
bool IsHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Reads pairs of hex digits, so 10 digits give 5 bytes; callers pass only even lengths already
// checked by IsHex.
std::string HexBytes(std::string_view text) {
    std::string bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// A WEP key's bytes: 10 or 26 hexadecimal digits, or 5 or 13 characters; nothing otherwise.
std::optional<std::string> WepKeyBytes(std::string_view key) {
    // Both key forms come down to 5 or 13 bytes, so a hexadecimal key can match its character
    // form.
    if ((key.size() == 10 || key.size() == 26) && IsHex(key)) return HexBytes(key);
    if (key.size() == 5 || key.size() == 13) return std::string(key);
    return std::nullopt;
}

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

// Every join derives the keys of both sides, and 4096 rounds of HMAC are the most of a join's
// work (most of a Wi-Fi test's processor time in a sanitizer build, enough to stall a loaded run),
// so the keys already derived are remembered: the function is pure, and a test machine meets only
// a handful of passphrases.
std::string DerivePsk(std::string_view passphrase, std::string_view ssid) {
    // The cache is shared by every Wlan in the process and guarded by its own mutex; at 256
    // entries it is emptied as a whole, not trimmed.
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::string> derived;
    constexpr size_t kMaxRemembered = 256;
    std::pair<std::string, std::string> inputs{std::string(passphrase), std::string(ssid)};
    {
        std::lock_guard lock(mutex);
        // No lock is held during derivation, so two threads may derive the same pair; both get the
        // same bytes, and emplace keeps the first.
        if (auto found = derived.find(inputs); found != derived.end()) return found->second;
    }
    unsigned char key[32];
    // PBKDF2-HMAC-SHA1 over passphrase and SSID with 4096 rounds and 32 output bytes, the WPA
    // passphrase-to-key derivation.
    PKCS5_PBKDF2_HMAC_SHA1(passphrase.data(), static_cast<int>(passphrase.size()),
                           reinterpret_cast<const unsigned char*>(ssid.data()), static_cast<int>(ssid.size()), 4096,
                           sizeof key, key);
    std::string psk(reinterpret_cast<const char*>(key), sizeof key);
    std::lock_guard lock(mutex);
    if (derived.size() >= kMaxRemembered) derived.clear();
    derived.emplace(std::move(inputs), psk);
    return psk;
}

WlanProfile MakeWlanProfile(std::string ssid, WifiSecurity security, std::string key) {
    WlanProfile profile;
    profile.name = ssid;
    profile.ssid = std::move(ssid);
    // Open leaves authentication and encryption at the profile's defaults, and WEP sets only the
    // encryption. A mixed network gets a WPA2/AES profile, which OffersSecurity accepts for it.
    switch (security) {
        case WifiSecurity::Open:
            break;
        case WifiSecurity::Wep:
            profile.encryption = "WEP";
            break;
        case WifiSecurity::WpaPskTkip:
            profile.authentication = "WPAPSK";
            profile.encryption = "TKIP";
            break;
        case WifiSecurity::Wpa2PskAes:
        case WifiSecurity::MixedPsk:
            profile.authentication = "WPA2PSK";
            profile.encryption = "AES";
            break;
        case WifiSecurity::Wpa2Eap:
            profile.authentication = "WPA2";
            profile.encryption = "AES";
            profile.oneX = true;
            break;
    }
    // Only key-based securities keep a key. A WEP key or 64 hex digits (a raw key) is a network
    // key, and any other text is a passphrase; EAP gets no key.
    if (security != WifiSecurity::Open && security != WifiSecurity::Wpa2Eap) {
        profile.keyType = security == WifiSecurity::Wep || (key.size() == 64 && IsHex(key)) ? "networkKey" : "passPhrase";
        profile.key = std::move(key);
    }
    return profile;
}

// Compares only the profile's authentication and encryption pair with what the point's security
// offers; the key is not looked at.
bool OffersSecurity(const AccessPoint& point, const WlanProfile& profile) {
    const std::string& auth = profile.authentication;
    const std::string& encryption = profile.encryption;
    switch (point.security) {
        case WifiSecurity::Open:
            return auth == "open" && encryption == "none";
        case WifiSecurity::Wep:
            return OneOf(auth, {"open", "shared"}) && encryption == "WEP";
        case WifiSecurity::WpaPskTkip:
            return auth == "WPAPSK" && encryption == "TKIP";
        case WifiSecurity::Wpa2PskAes:
            return auth == "WPA2PSK" && encryption == "AES";
        case WifiSecurity::MixedPsk:
            return OneOf(auth, {"WPAPSK", "WPA2PSK"}) && OneOf(encryption, {"TKIP", "AES"});
        case WifiSecurity::Wpa2Eap:
            return auth == "WPA2" && encryption == "AES";
    }
    return false;
}

bool AcceptsKey(const AccessPoint& point, const WlanProfile& profile) {
    switch (point.security) {
        case WifiSecurity::Open:
            return true;
        case WifiSecurity::Wep: {
            // Both sides are turned into bytes, so a 10-digit hex key matches the five characters
            // it encodes; an invalid key on either side refuses.
            auto mine = WepKeyBytes(profile.key), theirs = WepKeyBytes(point.key);
            return mine && theirs && *mine == *theirs;
        }
        case WifiSecurity::WpaPskTkip:
        case WifiSecurity::Wpa2PskAes:
        case WifiSecurity::MixedPsk: {
            // An empty key on either side refuses, even when both are empty.
            if (point.key.empty() || profile.key.empty()) return false;
            if (profile.key == point.key) return true;
            auto psk = [&](const std::string& key) {
                // 64 hex digits are taken as the key bytes and anything else as a passphrase
                // derived with this SSID, so a passphrase matches the raw key derived from it.
                return key.size() == 64 && IsHex(key) ? HexBytes(key) : DerivePsk(key, point.ssid);
            };
            return psk(profile.key) == psk(point.key);
        }
        case WifiSecurity::Wpa2Eap:
            return false;  // no credentials of an authentication server are simulated
    }
    return false;
}

// ---- The service ----

struct Wlan::Iface {
    std::string id;  // as the network stores it
    WlanInterfaceConfig config;
    std::vector<WlanProfile> profiles;
    // What the last scan or HearNow found, with hidden names cleared; emptied when the radio goes
    // off.
    std::vector<AccessPoint> heard;
    WlanAssociation association;
    std::vector<Mac> bssids;  // the access points the current join may use
    uint64_t attempt = 0;     // counts joins; a finish scheduled for an older one is void
    // Why the last association or join ended; None again once connected.
    WlanReason lastReason = WlanReason::None;
    bool autoSuppressed = false;           // a client disconnected
    std::set<std::string> autoFailed;      // automatic profiles that failed since the air changed
};

// Lets the clock's movers wait for the service thread.
class Wlan::Agent : public ClockAgent {
public:
    explicit Agent(Wlan& wlan) : wlan_(wlan) {}
    // Called when the clock is moved to tickMs: it wakes the service thread and waits until all
    // work due through that tick is done. On the service thread it returns at once, since that
    // thread would be waiting on itself.
    void CatchUp(uint64_t tickMs) override {
        if (std::this_thread::get_id() == wlan_.threadId_) return;
        std::unique_lock lock(wlan_.mutex_);
        wlan_.WakeLocked();
        // Bounded in real time, so that a callback that never returns shows as a failing test
        // rather than a hang.
        wlan_.settled_.wait_for(lock, std::chrono::seconds(30), [&] { return wlan_.IdleThroughLocked(tickMs); });
    }

private:
    Wlan& wlan_;
};

Wlan::Wlan(Machine& machine)
    : machine_(machine), network_(machine.State<Network>()), air_(machine.State<Air>()) {
    // A random salt per instance makes ProtectKey's blobs differ between machines even for the
    // same key.
    unsigned char salt[16];
    RAND_bytes(salt, sizeof salt);
    protectSalt_.assign(reinterpret_cast<const char*>(salt), sizeof salt);
    airSubscription_ = air_.Subscribe([this] { Reconsider(); });
    networkWatch_ = network_.WatchAdapters([this](const std::string& id) { AdapterChanged(id); });
    agent_ = std::make_shared<Agent>(*this);
    machine_.clock().AddAgent(agent_);
    // Nothing is due before construction, so the service starts caught up to the current tick.
    doneThroughMs_ = Now();
    thread_ = std::thread([this] { Run(); });
    // Run also stores the id first thing, so it is in place before the thread can call back,
    // whichever assignment comes first.
    threadId_ = thread_.get_id();
    // Runs once the thread exists, so the events and timed actions it queues are carried out;
    // HearNow then fills every interface's heard list without a scan.
    Reconsider();
    HearNow();
}

Wlan::~Wlan() {
    // Subscriptions end first, so no air or adapter callback arrives while the object is being
    // torn down.
    air_.Unsubscribe(airSubscription_);
    network_.UnwatchAdapters(networkWatch_);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        wake_.notify_all();
        // Both waits are woken: the loop sees stopping_, and Settle and CatchUp waiters return
        // because IdleThroughLocked holds once stopping.
        settled_.notify_all();
    }
    thread_.join();
}

uint64_t Wlan::Now() const {
    // While the service thread does something that was due, it is that time for it.
    if (std::this_thread::get_id() == threadId_.load() && processingAt_) return *processingAt_;
    return machine_.clock().TickCountMs();
}

bool Wlan::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

uint64_t Wlan::Generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

// generation_ changes only on a real switch. Stopping drops every association with reason
// Requested, and starting reconsiders, which lets auto-join reconnect.
void Wlan::SetRunning(bool running) {
    {
        std::lock_guard lock(mutex_);
        if (running_ == running) return;
        running_ = running;
        ++generation_;
        if (!running)
            for (auto& [id, iface] : ifaces_) DropLocked(*iface, WlanReason::Requested);
    }
    if (running) Reconsider();
}

uint32_t Wlan::ScanMs() const {
    std::lock_guard lock(mutex_);
    return scanMs_;
}

void Wlan::SetScanMs(uint32_t milliseconds) {
    std::lock_guard lock(mutex_);
    scanMs_ = milliseconds;
}

// ---- Interfaces ----

std::vector<SimAdapter> Wlan::Interfaces() const {
    std::vector<SimAdapter> interfaces;
    // Only wireless adapters that are enabled count as interfaces.
    for (auto& adapter : network_.Adapters())
        if (adapter.kind == AdapterKind::Wireless && adapter.Enabled()) interfaces.push_back(adapter);
    return interfaces;
}

std::optional<SimAdapter> Wlan::Interface(std::string_view adapterId) const {
    auto adapter = network_.FindById(adapterId);
    if (!adapter || adapter->kind != AdapterKind::Wireless || !adapter->Enabled()) return std::nullopt;
    return adapter;
}

Wlan::Iface* Wlan::IfaceLocked(std::string_view adapterId) {
    // Keys are upper-cased adapter ids, so lookups ignore case.
    auto it = ifaces_.find(AsciiUpper(adapterId));
    return it == ifaces_.end() ? nullptr : it->second.get();
}

const Wlan::Iface* Wlan::IfaceLocked(std::string_view adapterId) const {
    auto it = ifaces_.find(AsciiUpper(adapterId));
    return it == ifaces_.end() ? nullptr : it->second.get();
}

// Creates the entry on first use, keeping the id as the network spells it.
Wlan::Iface& Wlan::EnsureIfaceLocked(const SimAdapter& adapter) {
    auto& slot = ifaces_[AsciiUpper(adapter.id)];
    if (!slot) {
        slot = std::make_unique<Iface>();
        slot->id = adapter.id;
    }
    return *slot;
}

WlanInterfaceConfig Wlan::Config(std::string_view adapterId) const {
    std::lock_guard lock(mutex_);
    const Iface* iface = IfaceLocked(adapterId);
    return iface ? iface->config : WlanInterfaceConfig();
}

void Wlan::Configure(std::string_view adapterId, WlanInterfaceConfig config) {
    auto adapter = network_.FindById(adapterId);
    if (!adapter) return;
    {
        std::lock_guard lock(mutex_);
        Iface& iface = EnsureIfaceLocked(*adapter);
        iface.config = std::move(config);
        // A radio now off ends any join or association with reason RadioOff and forgets what was
        // heard.
        if (!RadioOnLocked(iface)) {
            DropLocked(iface, WlanReason::RadioOff);
            iface.heard.clear();
        }
    }
    Reconsider();
}

bool Wlan::RadioOnLocked(const Iface& iface) const {
    // True when every radio is on, so an interface with no radios listed counts as on.
    return std::all_of(iface.config.radios.begin(), iface.config.radios.end(), [](const WlanRadio& r) { return r.On(); });
}

bool Wlan::RadioOn(std::string_view adapterId) const {
    std::lock_guard lock(mutex_);
    const Iface* iface = IfaceLocked(adapterId);
    // An adapter the service holds no state for counts as on.
    return !iface || RadioOnLocked(*iface);
}

namespace {
size_t PhyCount(uint32_t phy) {
    size_t count = 0;
    // Counts the PHY bits set; B|G|N gives 3.
    for (uint32_t bit : {kPhyA, kPhyB, kPhyG, kPhyN}) count += (phy & bit) ? 1 : 0;
    return count;
}
}  // namespace

bool Wlan::SetSoftwareRadio(std::string_view adapterId, size_t phyIndex, bool on) {
    auto adapter = Interface(adapterId);
    if (!adapter) return false;
    {
        std::lock_guard lock(mutex_);
        Iface& iface = EnsureIfaceLocked(*adapter);
        auto& radios = iface.config.radios;
        // The radio list is sized to one per PHY bit, at least one, before the index is checked:
        // with B|G|N, indices 0..2 are valid and 3 fails.
        radios.resize(std::max<size_t>(PhyCount(iface.config.phy), 1));
        if (phyIndex >= radios.size()) return false;
        radios[phyIndex].software = on;
        if (!RadioOnLocked(iface)) {
            DropLocked(iface, WlanReason::RadioOff);
            iface.heard.clear();
        }
    }
    Reconsider();
    return true;
}

void Wlan::SetHardwareRadio(std::string_view adapterId, bool on) {
    // Unlike the software switch this takes any known adapter, enabled or not, and sets the
    // hardware switch of every radio.
    auto adapter = network_.FindById(adapterId);
    if (!adapter) return;
    {
        std::lock_guard lock(mutex_);
        Iface& iface = EnsureIfaceLocked(*adapter);
        auto& radios = iface.config.radios;
        radios.resize(std::max<size_t>(PhyCount(iface.config.phy), 1));
        for (auto& radio : radios) radio.hardware = on;
        // Switching on adds nothing here; Reconsider below may auto-join.
        if (!on) {
            DropLocked(iface, WlanReason::RadioOff);
            iface.heard.clear();
        }
    }
    Reconsider();
}

void Wlan::SetAutoConfig(std::string_view adapterId, bool on) {
    auto adapter = network_.FindById(adapterId);
    if (!adapter) return;
    {
        std::lock_guard lock(mutex_);
        EnsureIfaceLocked(*adapter).config.autoConfig = on;
    }
    Reconsider();
}

// ---- Profiles ----

std::vector<WlanProfile> Wlan::Profiles(std::string_view adapterId) const {
    // On a Mac machine the profiles come from the remembered store, keyed by upper-cased adapter
    // id, not from this service's lists.
    if (auto store = MacStore()) {
        auto found = store->find(AsciiUpper(adapterId));
        return found == store->end() ? std::vector<WlanProfile>() : found->second;
    }
    std::lock_guard lock(mutex_);
    const Iface* iface = IfaceLocked(adapterId);
    return iface ? iface->profiles : std::vector<WlanProfile>();
}

std::optional<WlanProfile> Wlan::FindProfile(std::string_view adapterId, std::string_view name) const {
    if (MacStore()) {
        for (auto& profile : Profiles(adapterId))
            if (EqualsNoCase(profile.name, name)) return profile;
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    const Iface* iface = IfaceLocked(adapterId);
    if (!iface) return std::nullopt;
    for (auto& profile : iface->profiles)
        if (EqualsNoCase(profile.name, name)) return profile;
    return std::nullopt;
}

bool Wlan::SetProfile(std::string_view adapterId, WlanProfile profile, bool overwrite) {
    auto adapter = network_.FindById(adapterId);
    if (!adapter) return false;
    {
        std::lock_guard lock(mutex_);
        Iface& iface = EnsureIfaceLocked(*adapter);
        auto it = std::find_if(iface.profiles.begin(), iface.profiles.end(),
                               [&](const WlanProfile& p) { return EqualsNoCase(p.name, profile.name); });
        // Names match without regard to case, and an existing profile is replaced only when
        // overwrite is set.
        if (it != iface.profiles.end()) {
            if (!overwrite) return false;
            *it = std::move(profile);
        } else {
            iface.profiles.push_back(std::move(profile));
        }
        // A new or changed profile lifts the suppression left by Disconnect and clears past
        // auto-join failures, so Reconsider gives it a chance.
        iface.autoSuppressed = false;
        iface.autoFailed.clear();
    }
    Reconsider();
    return true;
}

bool Wlan::DeleteProfile(std::string_view adapterId, std::string_view name) {
    std::lock_guard lock(mutex_);
    Iface* iface = IfaceLocked(adapterId);
    if (!iface) return false;
    auto it = std::find_if(iface->profiles.begin(), iface->profiles.end(),
                           [&](const WlanProfile& p) { return EqualsNoCase(p.name, name); });
    if (it == iface->profiles.end()) return false;
    iface->profiles.erase(it);
    return true;
}

bool Wlan::SetProfilePosition(std::string_view adapterId, std::string_view name, size_t position) {
    std::lock_guard lock(mutex_);
    Iface* iface = IfaceLocked(adapterId);
    if (!iface) return false;
    auto& profiles = iface->profiles;
    auto it = std::find_if(profiles.begin(), profiles.end(), [&](const WlanProfile& p) { return EqualsNoCase(p.name, name); });
    // The position is an index into the list as it stands, so the moved profile ends at exactly
    // that index: A,B,C with A moved to 2 gives B,C,A. AutoJoinLocked tries profiles in this
    // order.
    if (it == profiles.end() || position >= profiles.size()) return false;
    WlanProfile moved = std::move(*it);
    profiles.erase(it);
    profiles.insert(profiles.begin() + static_cast<std::ptrdiff_t>(position), std::move(moved));
    return true;
}

std::string Wlan::ProtectKey(std::string_view key) {
    unsigned char digest[32];
    unsigned int length = sizeof digest;
    // HMAC-SHA256 under the instance salt, written as upper-case hex after a fixed eight-character
    // prefix; the same key gives the same blob within one Wlan.
    HMAC(EVP_sha256(), protectSalt_.data(), static_cast<int>(protectSalt_.size()),
         reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest, &length);
    std::string blob = "01000000";
    char hex[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", digest[i]);
        blob += hex;
    }
    std::lock_guard lock(mutex_);
    // The blob maps back to its key only in this table. UnprotectKey upper-cases its input, so
    // lower-case hex of a blob resolves too.
    protectedKeys_[blob] = std::string(key);
    return blob;
}

std::optional<std::string> Wlan::UnprotectKey(std::string_view blob) const {
    std::lock_guard lock(mutex_);
    auto it = protectedKeys_.find(AsciiUpper(blob));
    if (it == protectedKeys_.end()) return std::nullopt;
    return it->second;
}

// ---- The air as an interface hears it ----

std::vector<AccessPoint> Wlan::AudibleLocked(const Iface& iface, const std::vector<AccessPoint>& air) const {
    std::vector<AccessPoint> audible;
    // A radio that is off hears nothing.
    if (!RadioOnLocked(iface)) return audible;
    const WlanInterfaceConfig& config = iface.config;
    for (auto& point : air) {
        if (point.SignalFor(iface.id) <= 0) continue;
        // A 5 GHz channel needs band5 and an A or N PHY, any other channel needs band24 and a B, G
        // or N PHY, and the point must share a PHY bit with the adapter.
        bool band = Is5GHzChannel(point.channel) ? config.band5 && (config.phy & (kPhyA | kPhyN))
                                                  : config.band24 && (config.phy & (kPhyB | kPhyG | kPhyN));
        if (!band || !(point.Phy() & config.phy)) continue;
        audible.push_back(point);
    }
    return audible;
}

bool Wlan::Scan(std::string_view adapterId, std::optional<std::string> directedSsid, std::optional<uint32_t> failureCode) {
    auto adapter = Interface(adapterId);
    if (!adapter) return false;
    std::lock_guard lock(mutex_);
    Iface& iface = EnsureIfaceLocked(*adapter);
    // Fails at once when the service is stopped or the radio is off; otherwise the result arrives
    // scanMs_ later as an event.
    if (!running_ || !RadioOnLocked(iface)) return false;
    std::string id = adapter->id;
    ScheduleLocked(Now() + scanMs_, [this, id, directedSsid, failureCode] {
        // Runs on the service thread at the due tick and re-checks the interface, radio and
        // service state as they are then.
        std::vector<AccessPoint> air = air_.AccessPoints();
        std::lock_guard lock(mutex_);
        Iface* iface = IfaceLocked(id);
        if (!iface) return;
        WlanEvent event;
        event.adapterId = iface->id;
        // A given failureCode forces a failed scan with that code; a radio or service turned off
        // meanwhile fails with code 0 and reason RadioOff.
        if (failureCode || !RadioOnLocked(*iface) || !running_) {
            event.kind = WlanEvent::ScanFailed;
            event.scanFailure = failureCode.value_or(0);
            event.reason = failureCode ? WlanReason::None : WlanReason::RadioOff;
            return EmitLocked(event);
        }
        iface->heard = HearableLocked(*iface, air);
        // A directed scan reveals a hidden point's name only when the air has that BSSID under the
        // asked SSID.
        if (directedSsid)
            for (auto& point : iface->heard)
                if (point.hidden && point.ssid.empty())
                    for (auto& named : air)
                        if (named.bssid == point.bssid && named.ssid == *directedSsid) point.ssid = named.ssid;
        event.kind = WlanEvent::ScanComplete;
        EmitLocked(event);
    });
    return true;
}

std::vector<AccessPoint> Wlan::HearableLocked(const Iface& iface, const std::vector<AccessPoint>& air) const {
    std::vector<AccessPoint> heard = AudibleLocked(iface, air);
    for (auto& point : heard)
        if (point.hidden) point.ssid.clear();  // a hidden network's beacons carry no name
    return heard;
}

void Wlan::HearNow() {
    std::vector<AccessPoint> air = air_.AccessPoints();
    std::vector<SimAdapter> interfaces = Interfaces();
    std::lock_guard lock(mutex_);
    for (auto& adapter : interfaces) {
        Iface& iface = EnsureIfaceLocked(adapter);
        iface.heard = HearableLocked(iface, air);
    }
}

std::vector<AccessPoint> Wlan::Heard(std::string_view adapterId) const {
    std::lock_guard lock(mutex_);
    const Iface* iface = IfaceLocked(adapterId);
    if (!iface || !RadioOnLocked(*iface)) return {};
    std::vector<AccessPoint> heard = iface->heard;
    // The network the adapter is on is always among what it hears.
    const WlanAssociation& association = iface->association;
    if (association.state == WlanState::Connected &&
        std::none_of(heard.begin(), heard.end(), [&](const AccessPoint& p) { return p.bssid == association.point.bssid; }))
        heard.push_back(association.point);
    return heard;
}

// ---- Joins ----

bool Wlan::Join(std::string_view adapterId, JoinMode mode, WlanProfile profile, std::vector<Mac> bssids) {
    auto adapter = Interface(adapterId);
    if (!adapter) return false;
    std::vector<AccessPoint> air = air_.AccessPoints();
    std::lock_guard lock(mutex_);
    Iface& iface = EnsureIfaceLocked(*adapter);
    // An explicit join lifts the suppression left by Disconnect.
    if (!running_ || !RadioOnLocked(iface)) return false;
    iface.autoSuppressed = false;
    StartJoinLocked(iface, mode, std::move(profile), std::move(bssids), air);
    return true;
}

void Wlan::StartJoinLocked(Iface& iface, JoinMode mode, WlanProfile profile, std::vector<Mac> bssids,
                           const std::vector<AccessPoint>& air) {
    WlanAssociation& association = iface.association;
    // An empty BSSID list allows every access point.
    auto allowed = [&](const AccessPoint& point) {
        return bssids.empty() || std::find(bssids.begin(), bssids.end(), point.bssid) != bssids.end();
    };
    WlanEvent event;
    event.adapterId = iface.id;
    event.mode = mode;
    event.profileName = profile.name;
    event.ssid = profile.ssid;
    event.securityEnabled = profile.authentication != "open" || profile.encryption != "none";

    // Asked again for the network it is on, with the same security and key: confirmed at once.
    if (association.state == WlanState::Connected && association.point.ssid == profile.ssid &&
        allowed(association.point) && association.profile.authentication == profile.authentication &&
        association.profile.encryption == profile.encryption && association.profile.key == profile.key) {
        // Nothing is dropped or re-associated: only mode and profile are updated, and start and
        // complete are reported together.
        association.mode = mode;
        association.profile = profile;
        event.kind = WlanEvent::ConnectionStart;
        EmitLocked(event);
        event.kind = WlanEvent::ConnectionComplete;
        EmitLocked(event);
        return;
    }
    // A current join or association ends as Replaced; a join still in progress ends without an
    // event.
    if (association.state != WlanState::Disconnected) DropLocked(iface, WlanReason::Replaced);

    // Each join takes a fresh attempt number, so finishes scheduled for older ones find a mismatch
    // and do nothing.
    uint64_t attempt = ++iface.attempt;
    association = WlanAssociation{WlanState::Associating, mode, profile, AccessPoint{}, Now()};
    iface.bssids = bssids;
    event.kind = WlanEvent::ConnectionStart;
    EmitLocked(event);

    // The strongest access point of that name it may use; hidden ones only for a profile that
    // looks for them by name.
    std::optional<AccessPoint> best;
    for (auto& point : AudibleLocked(iface, air)) {
        if (point.ssid != profile.ssid || !allowed(point) || (point.hidden && !profile.nonBroadcast)) continue;
        if (!best || point.SignalFor(iface.id) > best->SignalFor(iface.id)) best = point;
    }
    std::string id = iface.id;
    uint64_t now = Now();
    // With no suitable point, or a point whose security does not match, the join still fails on
    // the service thread, at once, through FinishJoin. That reports NotInRange or Incompatible,
    // and the mismatched point is kept so the check can see it.
    if (!best || !OffersSecurity(*best, profile)) {
        if (best) association.point = *best;
        ScheduleLocked(now, [this, id, attempt] { FinishJoin(id, attempt); });
        return;
    }
    association.point = *best;
    if (best->behaviour == AccessPointBehaviour::Timeout) return;  // nobody answers
    // Otherwise the result comes after the point's association time, for instance 300 ms from now
    // when associationMs is 300.
    ScheduleLocked(now + best->associationMs, [this, id, attempt] { FinishJoin(id, attempt); });
}

void Wlan::FinishJoin(std::string adapterId, uint64_t attempt) {
    std::vector<AccessPoint> air = air_.AccessPoints();
    std::lock_guard lock(mutex_);
    Iface* iface = IfaceLocked(adapterId);
    // A finish for a superseded or already ended join does nothing.
    if (!iface || iface->attempt != attempt || iface->association.state != WlanState::Associating) return;
    WlanAssociation& association = iface->association;
    std::optional<AccessPoint> point;
    // A default BSSID means StartJoinLocked found no point, which ends as NotInRange.
    if (association.point.bssid != Mac{})
        for (auto& audible : AudibleLocked(*iface, air))
            if (audible.bssid == association.point.bssid && audible.ssid == association.profile.ssid) point = audible;
    WlanReason failure = WlanReason::None;
    // Checks run in this order. The chosen point must still be audible under the profile's SSID
    // and still offer its security. It must also answer, and a point set to time out leaves the
    // join associating. Last, it must accept the key.
    if (!point)
        failure = WlanReason::NotInRange;
    else if (!OffersSecurity(*point, association.profile))
        failure = WlanReason::Incompatible;
    else if (point->behaviour == AccessPointBehaviour::Timeout)
        return;
    else if (!AcceptsKey(*point, association.profile))
        failure = WlanReason::WrongKey;
    if (failure == WlanReason::None) return ConnectLocked(*iface, *point);
    // The failed profile of an automatic join is skipped by AutoJoinLocked until the air is
    // reconsidered or a connection succeeds.
    if (association.mode == JoinMode::Auto) iface->autoFailed.insert(association.profile.name);
    DropLocked(*iface, failure);
    // An automatic join that failed goes on with the next stored profile.
    AutoJoinLocked(*iface, air);
}

std::string Wlan::SegmentFor(const AccessPoint& point) {
    if (!point.segment.empty() && network_.HasSegment(point.segment)) return point.segment;
    // A network without a LAN of ours: the adapter ends up with an address of its own.
    std::string dark = "wifi " + MacText(point.bssid);
    // Each such point gets its own segment named by its BSSID, created once and reused on later
    // joins.
    if (!network_.HasSegment(dark)) {
        Segment segment;
        segment.name = dark;
        network_.AddSegment(segment);
    }
    return dark;
}

void Wlan::ConnectLocked(Iface& iface, const AccessPoint& point) {
    WlanAssociation& association = iface.association;
    association.state = WlanState::Connected;
    association.point = point;
    association.sinceMs = Now();
    iface.lastReason = WlanReason::None;
    // A success clears every auto-join failure.
    iface.autoFailed.clear();
    // Cabling the adapter to the segment is what puts it on that network.
    network_.SetCable(iface.id, SegmentFor(point));
    WlanEvent event;
    event.kind = WlanEvent::ConnectionComplete;
    event.adapterId = iface.id;
    event.mode = association.mode;
    event.profileName = association.profile.name;
    event.ssid = point.ssid;
    // securityEnabled here follows the point's security, not the profile's.
    event.securityEnabled = point.security != WifiSecurity::Open;
    EmitLocked(event);
}

// Ending an association bumps attempt, which voids any finish still scheduled, and records the
// reason. On a disconnected interface it does nothing, not even record the reason.
void Wlan::DropLocked(Iface& iface, WlanReason reason) {
    WlanAssociation& association = iface.association;
    WlanEvent event;
    event.adapterId = iface.id;
    event.mode = association.mode;
    event.profileName = association.profile.name;
    event.ssid = association.profile.ssid;
    event.securityEnabled = association.profile.authentication != "open" || association.profile.encryption != "none";
    event.reason = reason;
    // A connected adapter reports Disconnecting, loses its cable, then reports Disconnected.
    if (association.state == WlanState::Connected) {
        event.kind = WlanEvent::Disconnecting;
        EmitLocked(event);
        network_.SetCable(iface.id, "");
        association.state = WlanState::Disconnected;
        event.kind = WlanEvent::Disconnected;
        EmitLocked(event);
    } else if (association.state == WlanState::Associating) {
        association.state = WlanState::Disconnected;
        // A join that another one replaces ends without a word.
        if (reason != WlanReason::Replaced) {
            event.kind = WlanEvent::ConnectionFailed;
            EmitLocked(event);
        }
    } else {
        return;
    }
    ++iface.attempt;
    iface.lastReason = reason;
}

bool Wlan::Disconnect(std::string_view adapterId) {
    auto adapter = Interface(adapterId);
    if (!adapter) return false;
    std::lock_guard lock(mutex_);
    Iface& iface = EnsureIfaceLocked(*adapter);
    if (!running_) return false;
    // Keeps auto-join from reconnecting at once; Join, SetProfile and StoredProfilesChanged lift
    // it.
    iface.autoSuppressed = true;
    DropLocked(iface, WlanReason::Requested);
    return true;
}

WlanAssociation Wlan::Association(std::string_view adapterId) const {
    std::lock_guard lock(mutex_);
    const Iface* iface = IfaceLocked(adapterId);
    return iface ? iface->association : WlanAssociation();
}

WlanReason Wlan::LastReason(std::string_view adapterId) const {
    std::lock_guard lock(mutex_);
    const Iface* iface = IfaceLocked(adapterId);
    return iface ? iface->lastReason : WlanReason::None;
}

bool Wlan::AssociateNow(std::string_view adapterId, std::string_view ssid) {
    auto adapter = Interface(adapterId);
    if (!adapter) return false;
    std::vector<AccessPoint> air = air_.AccessPoints();
    std::lock_guard lock(mutex_);
    Iface& iface = EnsureIfaceLocked(*adapter);
    std::optional<AccessPoint> best;
    for (auto& point : AudibleLocked(iface, air))
        if (point.ssid == ssid && (!best || point.SignalFor(iface.id) > best->SignalFor(iface.id))) best = point;
    if (!best) return false;
    // Without a stored profile for the SSID, one is built from the point's own security and key
    // and the mode is Profile; a stored one makes it Auto. No key check, delay or event takes
    // place.
    WlanProfile profile = MakeWlanProfile(best->ssid, best->security, best->key);
    JoinMode mode = JoinMode::Profile;
    for (auto& stored : iface.profiles)
        if (stored.ssid == best->ssid) {
            profile = stored;
            mode = JoinMode::Auto;
            break;
        }
    if (iface.association.state != WlanState::Disconnected) DropLocked(iface, WlanReason::Replaced);
    // attempt moves on so that no earlier join's finish can touch this association.
    ++iface.attempt;
    // Found so at boot: nobody was listening, so the association is there without a word.
    iface.association = WlanAssociation{WlanState::Connected, mode, profile, *best, Now()};
    iface.lastReason = WlanReason::None;
    network_.SetCable(iface.id, SegmentFor(*best));
    return true;
}

// ---- Looking at the air again ----

std::optional<std::map<std::string, std::vector<WlanProfile>>> Wlan::MacStore() const {
    // Only a Mac machine has a remembered-profile store.
    if (machine_.os.kind != OsKind::Mac) return std::nullopt;
    return MacRememberedProfiles(machine_);
}

void Wlan::StoredProfilesChanged() {
    {
        std::lock_guard lock(mutex_);
        // A changed store lifts the Disconnect suppression of every interface.
        for (auto& [key, iface] : ifaces_) iface->autoSuppressed = false;
    }
    Reconsider();
}

void Wlan::Reconsider() {
    // Air, interfaces and store are gathered before the service lock is taken.
    std::vector<AccessPoint> air = air_.AccessPoints();
    std::vector<SimAdapter> interfaces = Interfaces();
    auto store = MacStore();
    std::lock_guard lock(mutex_);
    for (auto& adapter : interfaces) {
        Iface& iface = EnsureIfaceLocked(adapter);
        // Failed automatic profiles are forgotten on each look at the air, so they may be tried
        // again.
        iface.autoFailed.clear();
        if (store) {
            auto found = store->find(AsciiUpper(adapter.id));
            // On a Mac the store replaces this interface's profiles wholesale.
            iface.profiles = found == store->end() ? std::vector<WlanProfile>() : found->second;
        }
    }
    ReconsiderLocked(air);
}

void Wlan::ReconsiderLocked(const std::vector<AccessPoint>& air) {
    for (auto& [key, iface] : ifaces_) {
        WlanAssociation& association = iface->association;
        auto audible = AudibleLocked(*iface, air);
        auto current = std::find_if(audible.begin(), audible.end(),
                                    [&](const AccessPoint& p) { return p.bssid == association.point.bssid; });
        // A connected adapter is dropped when its BSSID is gone (NotInRange) or now carries
        // another SSID, security or key (Changed); a join in progress is dropped when its chosen
        // point is gone.
        if (association.state == WlanState::Connected) {
            if (current == audible.end()) {
                DropLocked(*iface, WlanReason::NotInRange);
            } else if (current->ssid != association.point.ssid || current->security != association.point.security ||
                       current->key != association.point.key) {
                DropLocked(*iface, WlanReason::Changed);
            }
        } else if (association.state == WlanState::Associating && association.point.bssid != Mac{} &&
                   current == audible.end()) {
            DropLocked(*iface, WlanReason::NotInRange);
        }
        // Every interface then gets an auto-join chance, including one just dropped.
        AutoJoinLocked(*iface, air);
    }
}

void Wlan::AutoJoinLocked(Iface& iface, const std::vector<AccessPoint>& air) {
    // Auto-join needs the service running, autoConfig on, no Disconnect suppression, an idle
    // association and the radio on.
    if (!running_ || !iface.config.autoConfig || iface.autoSuppressed ||
        iface.association.state != WlanState::Disconnected || !RadioOnLocked(iface))
        return;
    auto adapter = network_.FindById(iface.id);
    if (!adapter || !adapter->Enabled()) return;
    auto audible = AudibleLocked(iface, air);
    // Profiles are tried in list order. The first one that is not manual, has not failed, and has
    // an audible point of its SSID offering its security starts a join, and only that one.
    for (auto& profile : iface.profiles) {
        if (profile.manual || iface.autoFailed.count(profile.name)) continue;
        bool inRange = std::any_of(audible.begin(), audible.end(), [&](const AccessPoint& point) {
            return point.ssid == profile.ssid && (!point.hidden || profile.nonBroadcast) && OffersSecurity(point, profile);
        });
        if (inRange) return StartJoinLocked(iface, JoinMode::Auto, profile, {}, air);
    }
}

void Wlan::AdapterChanged(const std::string& adapterId) {
    auto adapter = network_.FindById(adapterId);
    if (!adapter || adapter->kind != AdapterKind::Wireless) return;
    // A disabled adapter's join or association ends as Requested.
    if (!adapter->Enabled()) {
        std::lock_guard lock(mutex_);
        if (Iface* iface = IfaceLocked(adapterId)) DropLocked(*iface, WlanReason::Requested);
        return;
    }
    Reconsider();
}

// ---- Notifications and the service thread ----

void Wlan::EmitLocked(WlanEvent event) {
    // Events are numbered and queued; only the service thread delivers them, never the emitter.
    event.sequence = nextSequence_++;
    events_.push_back(std::move(event));
    WakeLocked();
}

void Wlan::ScheduleLocked(uint64_t due, std::function<void()> action) {
    // order keeps actions with the same due tick in the order they were scheduled.
    timed_.push_back(Timed{due, nextOrder_++, std::move(action)});
    WakeLocked();
}

void Wlan::WakeLocked() {
    woken_ = true;
    wake_.notify_all();
}

uint64_t Wlan::Subscribe(std::function<void(const WlanEvent&)> listener) {
    std::lock_guard lock(mutex_);
    uint64_t id = nextListener_++;
    // A listener sees only events emitted after it subscribed: with nextSequence_ at 5 it stores
    // 4, so event 5 is delivered and an event 4 still queued is not.
    listeners_[id] = {nextSequence_ - 1, std::move(listener)};
    return id;
}

void Wlan::Unsubscribe(uint64_t id) {
    std::unique_lock lock(mutex_);
    listeners_.erase(id);
    // On the service thread a wait would be for its own call, so it returns at once. Elsewhere it
    // waits until the listener is not being called, after which it is never called again.
    if (std::this_thread::get_id() == threadId_) return;
    settled_.wait(lock, [&] { return calling_ != id; });
}

bool Wlan::Settle(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // Idle means nothing queued or running and everything due through the tick current at this
    // call done; false after timeoutMs.
    uint64_t now = Now();
    WakeLocked();
    return settled_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return IdleThroughLocked(now); });
}

bool Wlan::IdleThroughLocked(uint64_t tickMs) const {
    // Stopping counts as idle, so waiters return during destruction.
    return stopping_ || (!busy_ && !woken_ && events_.empty() && doneThroughMs_ >= tickMs);
}

void Wlan::Run() {
    threadId_ = std::this_thread::get_id();  // before anything can call back from here
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // woken_ is cleared before the pass, so anything arriving during it sets woken_ again and
        // forces another pass.
        woken_ = false;
        busy_ = true;
        uint64_t now = Now();
        // What is due, in the order of its time, each done as at its own time (so that what it
        // starts is timed from then, however far the clock was moved at once).
        for (;;) {
            // Searched again each round, since actions may add timed entries while the lock is
            // released.
            auto due = std::min_element(timed_.begin(), timed_.end(), [](const Timed& a, const Timed& b) {
                return std::tie(a.due, a.order) < std::tie(b.due, b.order);
            });
            uint64_t timedAt = due == timed_.end() ? Clock::kInfinite : due->due;
            uint64_t airAt = air_.NextScheduledChange().value_or(Clock::kInfinite);
            uint64_t at = std::min(timedAt, airAt);
            if (at > now) break;
            processingAt_ = at;
            // On a tie the air change goes first, so an action due at the same tick sees the new
            // air.
            if (airAt <= timedAt) {
                air_.TakeDueChanges(airAt);
                lock.unlock();
                Reconsider();
            } else {
                // The action is moved out and erased before the lock is released, because it takes
                // the lock itself and may schedule more.
                std::function<void()> action = std::move(due->action);
                timed_.erase(due);
                lock.unlock();
                action();
            }
            lock.lock();
            processingAt_.reset();
        }
        while (!events_.empty() && !stopping_) {
            WlanEvent event = std::move(events_.front());
            events_.erase(events_.begin());
            std::vector<uint64_t> ids;
            // Only listeners that subscribed before this event's number are called.
            for (auto& [id, entry] : listeners_)
                if (entry.first < event.sequence) ids.push_back(id);
            for (uint64_t id : ids) {
                auto it = listeners_.find(id);
                if (it == listeners_.end()) continue;  // unsubscribed meanwhile
                // A copy is called with the lock released, so the listener may call back into the
                // service; calling_ lets Unsubscribe wait for the call to end.
                std::function<void(const WlanEvent&)> listener = it->second.second;
                calling_ = id;
                lock.unlock();
                listener(event);
                lock.lock();
                calling_ = 0;
                settled_.notify_all();
            }
        }
        if (woken_) continue;  // something came in meanwhile
        busy_ = false;
        // doneThroughMs_ never moves backwards.
        doneThroughMs_ = std::max(doneThroughMs_, now);
        settled_.notify_all();
        uint64_t deadline = Clock::kInfinite;
        for (auto& timed : timed_) deadline = std::min(deadline, timed.due);
        if (auto change = air_.NextScheduledChange()) deadline = std::min(deadline, *change);
        // Sleeps until woken or stopping, with the earliest timed action or air change passed to
        // the clock as the deadline.
        machine_.clock().WaitUntil(lock, wake_, deadline, [&] { return woken_ || stopping_; });
    }
}

}  // namespace sim
