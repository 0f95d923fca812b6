#pragma once
// The machine's wireless service: for every present, enabled wireless adapter its capabilities
// (PHY kinds, bands, securities), its radios, its stored profiles, its last scan and its
// association with a network of the air (host/sim/Air.h); and one service thread that carries out
// what happens later on the machine's clock (a scan ends, an association succeeds or fails) and
// delivers the service's notifications, in order, to whoever subscribed.
//
// Attach it with machine.State<sim::Wlan>(). The WLAN API stand-in (host/win/wlanapi.h) and the
// Zelm platform stand-in (host/win/zelm.h) are its front ends; tests change the air and watch the
// association. Associating gives the adapter the segment behind the access point (DHCP lease,
// gateway and the gateway's MAC in the ARP table, an identified network: host/sim/Network.h);
// losing the association (the access point went, changed its name, security or key, the radio
// went off, a disconnect) takes the segment and the address away.
//
// Joining takes the access point's association time on the machine's clock and ends with one of:
// connected; not in range (no such network heard, at once); not compatible (the network does not
// offer the profile's security, at once); wrong key (after the association time). A radio that is
// off refuses the join; an access point that does not answer ("timeout") keeps the adapter
// associating until something else happens.
//
// With auto-configuration on, an idle adapter joins its stored automatic profiles in order,
// except after a disconnect asked for by a client (until the next connect or profile change).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/sim/Air.h"
#include "host/sim/Clock.h"
#include "host/sim/Network.h"

namespace sim {

class Machine;

// A stored profile (or the profile of a connect), with the security words of the profile
// documents: authentication "open", "shared", "WPA", "WPAPSK", "WPA2", "WPA2PSK"; encryption
// "none", "WEP", "TKIP", "AES".
struct WlanProfile {
    std::string name;  // UTF-8
    std::string ssid;  // the name's bytes
    bool nonBroadcast = false;  // the network hides its name: look for it by name
    bool manual = false;        // connect on request only
    std::string authentication = "open";
    std::string encryption = "none";
    bool oneX = false;
    std::string keyType;  // "passPhrase" or "networkKey"; empty without a key
    std::string key;      // the key material, in clear
    bool user = false;    // a profile of the user (not of all users)
    // Elements another program stored in the document that the service keeps without modelling
    // them: written as they are at the end of the profile's root element.
    std::string foreignXml;
};

// The profile a scenario or test describes by the security of the air.
WlanProfile MakeWlanProfile(std::string ssid, WifiSecurity security, std::string key);
// Whether an access point offers a profile's authentication and encryption, and accepts its key.
bool OffersSecurity(const AccessPoint& point, const WlanProfile& profile);
bool AcceptsKey(const AccessPoint& point, const WlanProfile& profile);
// The WPA pre-shared key of a passphrase and an SSID (PBKDF2-HMAC-SHA1, 4096 rounds), 32 bytes.
std::string DerivePsk(std::string_view passphrase, std::string_view ssid);

struct WlanRadio {
    bool software = true;
    bool hardware = true;
    bool On() const { return software && hardware; }
};

// What a wireless adapter can do and how it is set.
struct WlanInterfaceConfig {
    uint32_t phy = kPhyB | kPhyG | kPhyN;  // kPhy* bits
    bool band24 = true, band5 = false;
    std::vector<WifiSecurity> securities{WifiSecurity::Open, WifiSecurity::Wep, WifiSecurity::WpaPskTkip,
                                         WifiSecurity::Wpa2PskAes, WifiSecurity::MixedPsk, WifiSecurity::Wpa2Eap};
    std::vector<WlanRadio> radios;  // one per PHY kind, in the order a, b, g, n; empty: all on
    bool autoConfig = true;
};

enum class WlanState { Disconnected, Associating, Connected };
enum class JoinMode { Profile, Temporary, Auto, Platform };

// Why a join failed or an association ended.
enum class WlanReason {
    None,
    NotInRange,    // no such network heard (or it went away)
    Incompatible,  // the network does not offer the profile's security
    WrongKey,      // the network refused the key
    RadioOff,      // the radio was switched off
    Requested,     // a client disconnected, or the service stopped
    Replaced,      // another join took the adapter
    Changed,       // the network changed its name, security or key
};

struct WlanAssociation {
    WlanState state = WlanState::Disconnected;
    JoinMode mode = JoinMode::Profile;
    WlanProfile profile;  // what the join used
    AccessPoint point;    // the access point (as it was when joined)
    uint64_t sinceMs = 0;
};

struct WlanEvent {
    enum Kind { ScanComplete, ScanFailed, ConnectionStart, ConnectionComplete, ConnectionFailed, Disconnecting, Disconnected };
    Kind kind = ScanComplete;
    std::string adapterId;
    JoinMode mode = JoinMode::Profile;
    std::string profileName;
    std::string ssid;
    bool securityEnabled = false;
    WlanReason reason = WlanReason::None;
    uint32_t scanFailure = 0;  // a failed scan's code
    uint64_t sequence = 0;     // counts every event of the service
};

class Wlan {
public:
    static constexpr uint32_t kDefaultScanMs = 4000;

    explicit Wlan(Machine& machine);
    ~Wlan();
    Wlan(const Wlan&) = delete;
    Wlan& operator=(const Wlan&) = delete;

    // ---- The service ----
    bool Running() const;
    // Stopping drops every association and invalidates the clients (Generation changes).
    void SetRunning(bool running);
    uint64_t Generation() const;
    uint32_t ScanMs() const;
    void SetScanMs(uint32_t milliseconds);

    // ---- Interfaces (the present, enabled wireless adapters) ----
    std::vector<SimAdapter> Interfaces() const;
    std::optional<SimAdapter> Interface(std::string_view adapterId) const;
    WlanInterfaceConfig Config(std::string_view adapterId) const;
    void Configure(std::string_view adapterId, WlanInterfaceConfig config);
    bool RadioOn(std::string_view adapterId) const;
    // Sets one PHY's software radio state (false for no such PHY).
    bool SetSoftwareRadio(std::string_view adapterId, size_t phyIndex, bool on);
    // Switches the hardware radio of every PHY (the radio switch on the computer).
    void SetHardwareRadio(std::string_view adapterId, bool on);
    void SetAutoConfig(std::string_view adapterId, bool on);

    // ---- Profiles (in preference order) ----
    std::vector<WlanProfile> Profiles(std::string_view adapterId) const;
    std::optional<WlanProfile> FindProfile(std::string_view adapterId, std::string_view name) const;
    // Stores a profile: one of the same name (without regard to case) is replaced in its place,
    // a new one goes to the end. False when one exists and overwrite is off.
    bool SetProfile(std::string_view adapterId, WlanProfile profile, bool overwrite);
    bool DeleteProfile(std::string_view adapterId, std::string_view name);
    bool SetProfilePosition(std::string_view adapterId, std::string_view name, size_t position);
    // On a Mac the stored profiles are the remembered networks of the network preferences
    // (host/sim/MacWifiStore.h): whoever changes that store calls this, and the service reads it
    // again (auto-join included).
    void StoredProfilesChanged();
    // The opaque text a stored key is handed out as, and the key behind such a text.
    std::string ProtectKey(std::string_view key);
    std::optional<std::string> UnprotectKey(std::string_view blob) const;

    // ---- Scans ----
    // Starts a scan (a directed one looks for that name among hidden networks too); "complete"
    // follows after the scan time, or "failed" with failureCode when one is given. False when the
    // radio is off or there is no such interface.
    bool Scan(std::string_view adapterId, std::optional<std::string> directedSsid = std::nullopt,
              std::optional<uint32_t> failureCode = std::nullopt);
    // What the adapter heard at its last scan (hidden networks without their name unless a
    // directed scan named them); empty while the radio is off.
    std::vector<AccessPoint> Heard(std::string_view adapterId) const;
    // Every interface hears the air as it is now, as after a background scan (scenarios call it
    // once they have put the air in place).
    void HearNow();

    // ---- Associations ----
    // Starts a join; false at once when the radio is off or there is no such interface. bssids,
    // when given, restricts the access points the join may use.
    bool Join(std::string_view adapterId, JoinMode mode, WlanProfile profile, std::vector<Mac> bssids = {});
    // Ends the association (or the attempt); false when there is no such interface.
    bool Disconnect(std::string_view adapterId);
    WlanAssociation Association(std::string_view adapterId) const;
    // Why the last join or association of the adapter ended (None while it holds).
    WlanReason LastReason(std::string_view adapterId) const;
    // Associated from the start, as a machine found so at boot (scenarios); false when no access
    // point with that SSID is on the air.
    bool AssociateNow(std::string_view adapterId, std::string_view ssid);

    // ---- Notifications ----
    // The listener is called on the service thread with every later event, in order.
    uint64_t Subscribe(std::function<void(const WlanEvent&)> listener);
    // Waits for a call of the listener that is running, unless called from that call.
    void Unsubscribe(uint64_t id);
    // Waits (in real time, at most timeoutMs) until the service thread has nothing left to do now.
    bool Settle(int timeoutMs = 5000);

private:
    struct Iface;
    struct Timed {
        uint64_t due;
        uint64_t order;
        std::function<void()> action;
    };
    class Agent;

    Iface* IfaceLocked(std::string_view adapterId);
    const Iface* IfaceLocked(std::string_view adapterId) const;
    Iface& EnsureIfaceLocked(const SimAdapter& adapter);
    std::vector<AccessPoint> HearableLocked(const Iface& iface, const std::vector<AccessPoint>& air) const;
    bool RadioOnLocked(const Iface& iface) const;
    std::vector<AccessPoint> AudibleLocked(const Iface& iface, const std::vector<AccessPoint>& air) const;
    void EmitLocked(WlanEvent event);
    void ScheduleLocked(uint64_t due, std::function<void()> action);
    void WakeLocked();
    // Drops an association or an attempt (events, segment) for a reason.
    void DropLocked(Iface& iface, WlanReason reason);
    void StartJoinLocked(Iface& iface, JoinMode mode, WlanProfile profile, std::vector<Mac> bssids,
                         const std::vector<AccessPoint>& air);
    void FinishJoin(std::string adapterId, uint64_t attempt);
    void ConnectLocked(Iface& iface, const AccessPoint& point);
    // The segment behind an access point (one without a LAN of ours gets an empty one).
    std::string SegmentFor(const AccessPoint& point);
    // Looks at the air again: drops associations whose network went or changed, joins stored
    // automatic profiles of idle adapters.
    void Reconsider();
    // A Mac's remembered networks by upper-case adapter id (nothing on other machines); read
    // without the service's lock.
    std::optional<std::map<std::string, std::vector<WlanProfile>>> MacStore() const;
    void ReconsiderLocked(const std::vector<AccessPoint>& air);
    void AutoJoinLocked(Iface& iface, const std::vector<AccessPoint>& air);
    void AdapterChanged(const std::string& adapterId);
    void Run();
    // Nothing is due by tickMs that is not done, delivered included.
    bool IdleThroughLocked(uint64_t tickMs) const;
    uint64_t Now() const;

    Machine& machine_;
    Network& network_;
    Air& air_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;     // the service thread
    std::condition_variable settled_;  // waiters for the service thread
    std::map<std::string, std::unique_ptr<Iface>> ifaces_;  // by upper-case id
    bool running_ = true;
    uint64_t generation_ = 1;
    uint32_t scanMs_ = kDefaultScanMs;
    std::vector<Timed> timed_;
    uint64_t nextOrder_ = 0;
    std::vector<WlanEvent> events_;
    uint64_t nextSequence_ = 1;
    std::map<uint64_t, std::pair<uint64_t, std::function<void(const WlanEvent&)>>> listeners_;  // id -> {from sequence, listener}
    uint64_t nextListener_ = 1;
    uint64_t calling_ = 0;  // the listener being called
    bool woken_ = false;
    bool busy_ = false;  // the thread is doing what is due (maybe in a listener, without the lock)
    bool stopping_ = false;
    uint64_t doneThroughMs_ = 0;
    std::optional<uint64_t> processingAt_;  // the service thread's own: the time of what it does  // everything due by then has been done
    std::map<std::string, std::string> protectedKeys_;  // blob -> key
    std::string protectSalt_;
    int airSubscription_ = 0;
    int networkWatch_ = 0;
    std::shared_ptr<Agent> agent_;
    std::thread thread_;
    std::atomic<std::thread::id> threadId_;  // read by callers on any thread
};

}  // namespace sim
