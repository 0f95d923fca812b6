/*
 * Tests the simulated WLAN service against a scenario world with several access points. It covers
 * automatic joins through a stored profile, failed joins with their reasons and timing, loss of an
 * association and rejoining, scans of the air, key checks, and the order and threading of
 * notifications. WlanWorld builds a machine whose clock stands still, so association, scan and
 * identification delays pass only through Advance, and it records every event the service sends.
 * Address, gateway, ARP table and network identification are read back through the Network state
 * to show that joining Home hands the adapter its segment.
 */
#include "host/sim/Wlan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"

namespace {

// This is the id of the scenario's only adapter, written in upper case, while some sections key it
// in lower case.
constexpr char kAdapter[] = "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}";
// Home's BSSID, used to remove and update that access point.
const sim::Mac kHome = *sim::ParseMac("00-24-01-AA-BB-01");
const sim::Mac kHidden = *sim::ParseMac("00-24-01-AA-BB-04");

// Home is the stored profile's network and is joined after 2500 ms; Cafe is open; Stuck never
// answers; Attic is hidden; Fast is on channel 36, in 5 GHz; Far has signal 60 by default but 0
// for this adapter. Identifying a joined network takes 3000 ms.
const char kWorld[] = R"({
    "segments": {"lan1": {"gateway": "127.1.9.1", "gatewayMac": "00-11-22-33-44-55",
                          "dhcp": {"pool": "127.1.9.100-127.1.9.150", "dns": ["127.1.9.1"]}}},
    "adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}", "kind": "wireless", "index": 12,
                  "wlan": {"phy": ["b", "g", "n"],
                           "profiles": [{"ssid": "Home", "security": "wpa2psk-aes", "key": "test-pass-1"}]}}],
    "air": [{"ssid": "Home", "bssid": "00-24-01-AA-BB-01", "channel": 11, "security": "wpa2psk-aes",
             "key": "test-pass-1", "signal": 70, "segment": "lan1", "associationMs": 2500},
            {"ssid": "Cafe", "bssid": "00-24-01-AA-BB-02", "channel": 1, "associationMs": 1000},
            {"ssid": "Stuck", "bssid": "00-24-01-AA-BB-03", "channel": 6, "behaviour": "timeout"},
            {"ssid": "Attic", "bssid": "00-24-01-AA-BB-04", "channel": 6, "hidden": true},
            {"ssid": "Fast", "bssid": "00-24-01-AA-BB-05", "channel": 36},
            {"ssid": "Far", "bssid": "00-24-01-AA-BB-06", "channel": 6, "signal": {"default": 60, "{8a1c5b52-93d7-4e1a-9c0b-6f2d7e3a1b02}": 0}}],
    "networkList": {"identifyMs": 3000}
})";

// The events a listener saw, in order.
class Recorder {
public:
    // Events may arrive on a thread other than the test's, so every access takes the lock.
    void operator()(const sim::WlanEvent& event) {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    std::vector<sim::WlanEvent::Kind> Kinds() {
        std::lock_guard lock(mutex_);
        std::vector<sim::WlanEvent::Kind> kinds;
        for (auto& event : events_) kinds.push_back(event.kind);
        return kinds;
    }
    // Returns a copy of the newest event.
    sim::WlanEvent Last() {
        std::lock_guard lock(mutex_);
        return events_.back();
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<sim::WlanEvent> events_;
};

// A machine with the world above, its clock standing still, and a recorder of the service's events.
class WlanWorld {
public:
    // The subscription starts after the scenario is applied, so events raised while applying it
    // are not recorded.
    WlanWorld() {
        machine->clock().UseManual();
        sim::ApplyScenarioText(*machine, kWorld);
        subscription_ = wlan().Subscribe([this](const sim::WlanEvent& event) { recorder(event); });
    }
    // Unsubscribing in the body runs before the recorder and the machine are destroyed, so no
    // callback can reach a destroyed recorder.
    ~WlanWorld() { wlan().Unsubscribe(subscription_); }

public:
    sim::Wlan& wlan() { return machine->State<sim::Wlan>(); }
    sim::Air& air() { return machine->State<sim::Air>(); }
    sim::Network& network() { return machine->State<sim::Network>(); }
    sim::WlanState State() { return wlan().Association(kAdapter).state; }
    sim::SimAdapter Adapter() { return *network().FindById(kAdapter); }
    void Advance(uint64_t ms) { machine->clock().Advance(ms); }
    // Joined to Home with its stored profile, nothing recorded yet.
    void OnHome() {
        // 2500 ms is Home's associationMs, the time the automatic join needs.
        Advance(2500);
        ASSERT_EQ(State(), sim::WlanState::Connected);
        // Clearing here leaves only the events the test itself causes.
        recorder.Clear();
    }

    sim::ScopedMachine machine;
    Recorder recorder;
    uint64_t subscription_ = 0;
};

// Each TEST_F gets its own world, built by WlanWorld's constructor.
class SimWlan : public ::testing::Test, public WlanWorld {};

using Kinds = std::vector<sim::WlanEvent::Kind>;

TEST_F(SimWlan, AutoConfigurationJoinsTheStoredProfileAndTheAdapterGetsTheSegment) {
    // Applying the scenario already started the join, and the recorder subscribed afterwards, so
    // only the completion appears below.
    EXPECT_EQ(State(), sim::WlanState::Associating) << "the stored profile's network is in range";
    EXPECT_EQ(Adapter().address, 0u);
    // One millisecond short of Home's associationMs the join is still pending, and the last
    // millisecond completes it.
    Advance(2499);
    EXPECT_EQ(State(), sim::WlanState::Associating);
    Advance(1);
    // Advance returns once the service has done what was due: no waiting in real time.
    EXPECT_EQ(State(), sim::WlanState::Connected);
    EXPECT_EQ(recorder.Kinds(), Kinds{sim::WlanEvent::ConnectionComplete});
    EXPECT_EQ(recorder.Last().profileName, "Home");
    EXPECT_TRUE(recorder.Last().securityEnabled);

    sim::SimAdapter adapter = Adapter();
    EXPECT_EQ(sim::Ipv4Text(adapter.address), "127.1.9.100") << "a DHCP lease of the segment behind the access point";
    EXPECT_EQ(sim::Ipv4Text(adapter.gateway), "127.1.9.1");
    // The ARP table holds a single entry, for the segment's gateway.
    auto arp = network().ArpTable();
    ASSERT_EQ(arp.size(), 1u);
    EXPECT_EQ(sim::MacText(arp[0].mac), "00-11-22-33-44-55") << "the gateway's MAC";
    auto identified = network().NetworkOf(kAdapter);
    ASSERT_TRUE(identified);
    // The joined network stays identifying until identifyMs, 3000 ms, has passed.
    EXPECT_EQ(network().NetworkClass(identified->id), sim::kNetworkIdentifying);
    Advance(3000);
    EXPECT_EQ(network().NetworkClass(identified->id), sim::kNetworkIdentified);
}

TEST_F(SimWlan, JoinsFailWithTheirReasonAtTheirTime) {
    OnHome();
    wlan().SetAutoConfig(kAdapter, false);  // otherwise the stored profile is joined again after each
    const struct {
        const char* what;
        sim::WlanProfile profile;
        uint64_t failsAfterMs;  // 0: at once
        sim::WlanReason reason;
    } kCases[] = {
        {"wrong key", sim::MakeWlanProfile("Home", sim::WifiSecurity::Wpa2PskAes, "wrong-pass-1"), 2500, sim::WlanReason::WrongKey},
        {"no such network", sim::MakeWlanProfile("Nowhere", sim::WifiSecurity::Open, ""), 0, sim::WlanReason::NotInRange},
        {"out of this adapter's range", sim::MakeWlanProfile("Far", sim::WifiSecurity::Open, ""), 0, sim::WlanReason::NotInRange},
        {"5 GHz on a 2.4 GHz card", sim::MakeWlanProfile("Fast", sim::WifiSecurity::Open, ""), 0, sim::WlanReason::NotInRange},
        {"hidden, not looked for by name", sim::MakeWlanProfile("Attic", sim::WifiSecurity::Open, ""), 0, sim::WlanReason::NotInRange},
        {"security not offered", sim::MakeWlanProfile("Home", sim::WifiSecurity::WpaPskTkip, "test-pass-1"), 0,
         sim::WlanReason::Incompatible},
    };
    for (auto& c : kCases) {
        SCOPED_TRACE(c.what);
        recorder.Clear();
        // Join accepts the request even when it will fail, and the failure shows in the state and
        // the events; joining while connected to Home drops that connection first.
        ASSERT_TRUE(wlan().Join(kAdapter, sim::JoinMode::Temporary, c.profile));
        EXPECT_EQ(Adapter().address, 0u) << "leaving Home took the address";
        // A delayed failure stays Associating until its last millisecond.
        if (c.failsAfterMs) {
            Advance(c.failsAfterMs - 1);
            EXPECT_EQ(State(), sim::WlanState::Associating);
        }
        // For the immediate failures this advances by zero, so the clock stays where it is.
        Advance(c.failsAfterMs ? 1 : 0);
        EXPECT_EQ(State(), sim::WlanState::Disconnected);
        EXPECT_EQ(wlan().LastReason(kAdapter), c.reason);
        EXPECT_EQ(recorder.Kinds().back(), sim::WlanEvent::ConnectionFailed);
        EXPECT_EQ(recorder.Last().reason, c.reason);
    }
}

TEST_F(SimWlan, AnAccessPointThatDoesNotAnswerKeepsTheAdapterAssociating) {
    ASSERT_TRUE(wlan().Join(kAdapter, sim::JoinMode::Temporary, sim::MakeWlanProfile("Stuck", sim::WifiSecurity::Open, "")));
    // After ten minutes on the clock, Stuck still has not answered.
    Advance(600000);
    EXPECT_EQ(State(), sim::WlanState::Associating);
    // Update returns true when the BSSID is found; setting the signal to 0 puts Stuck out of
    // range.
    ASSERT_TRUE(air().Update(*sim::ParseMac("00-24-01-AA-BB-03"), [](sim::AccessPoint& p) { p.signal = 0; }));
    EXPECT_EQ(wlan().LastReason(kAdapter), sim::WlanReason::NotInRange) << "gone out of range meanwhile";
    // Auto-configuration stayed on in this test, so after the failure it went back to Home.
    EXPECT_EQ(wlan().Association(kAdapter).profile.ssid, "Home") << "auto-configuration went back to the stored profile";
}

TEST(SimWlanLoss, LosingTheAssociationClearsTheAddressAndNotifies) {
    const struct {
        const char* what;
        // Each case loses the association in its own way.
        std::function<void(WlanWorld&)> lose;
        sim::WlanReason reason;
        bool rejoins;  // auto-configuration joins again at once
    } kCases[] = {
        {"access point gone", [](WlanWorld& w) { w.air().Remove(kHome); }, sim::WlanReason::NotInRange, false},
        {"key changed", [](WlanWorld& w) { w.air().Update(kHome, [](sim::AccessPoint& p) { p.key = "other-pass-2"; }); },
         sim::WlanReason::Changed, true},
        {"radio switched off", [](WlanWorld& w) { w.wlan().SetSoftwareRadio(kAdapter, 1, false); }, sim::WlanReason::RadioOff, false},
        {"hardware switch", [](WlanWorld& w) { w.wlan().SetHardwareRadio(kAdapter, false); }, sim::WlanReason::RadioOff, false},
        {"a client disconnects", [](WlanWorld& w) { w.wlan().Disconnect(kAdapter); }, sim::WlanReason::Requested, false},
        {"adapter disabled", [](WlanWorld& w) { w.network().SetEnabled(kAdapter, false); }, sim::WlanReason::Requested, false},
        {"service stopped", [](WlanWorld& w) { w.wlan().SetRunning(false); }, sim::WlanReason::Requested, false},
    };
    for (auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh world joined to Home, because each loss leaves the adapter in a
        // different state.
        WlanWorld world;
        world.OnHome();
        c.lose(world);
        world.wlan().Settle();
        Kinds expected{sim::WlanEvent::Disconnecting, sim::WlanEvent::Disconnected};
        // After a changed key, auto-configuration starts a new join at once; no time passes
        // afterwards, so only the start of that join is seen.
        if (c.rejoins) expected.push_back(sim::WlanEvent::ConnectionStart);
        EXPECT_EQ(world.recorder.Kinds(), expected);
        EXPECT_EQ(world.wlan().LastReason(kAdapter), c.reason);
        // Every loss clears the address and the adapter's segment.
        EXPECT_EQ(world.Adapter().address, 0u);
        EXPECT_TRUE(world.Adapter().segment.empty());
    }
}

TEST_F(SimWlan, AReturningNetworkIsJoinedAgainButNotAfterAClientsDisconnect) {
    OnHome();
    sim::AccessPoint home = *air().Find(kHome);
    air().Remove(kHome);
    // Removing the access point disconnects at once, without any Advance.
    EXPECT_EQ(State(), sim::WlanState::Disconnected);
    air().Add(home);
    EXPECT_EQ(State(), sim::WlanState::Associating) << "the stored automatic profile";
    Advance(2500);
    EXPECT_EQ(State(), sim::WlanState::Connected);

    wlan().Disconnect(kAdapter);
    // Signalling a change of the air would otherwise let auto-configuration look for the stored
    // network again.
    air().Changed();
    EXPECT_EQ(State(), sim::WlanState::Disconnected) << "a client's disconnect holds";
    // An explicit join with the stored profile ends the hold; FindProfile looks the name up
    // without regard to case.
    ASSERT_TRUE(wlan().Join(kAdapter, sim::JoinMode::Profile, *wlan().FindProfile(kAdapter, "home")));
    Advance(2500);
    EXPECT_EQ(State(), sim::WlanState::Connected);
}

TEST_F(SimWlan, ScansHearTheAirAsItWasAndNameHiddenNetworksOnlyWhenAsked) {
    // The SSIDs from the adapter's last scan, in the order heard; a hidden network shows as an
    // empty name.
    auto names = [&] {
        std::vector<std::string> heard;
        for (auto& point : wlan().Heard(kAdapter)) heard.push_back(point.ssid);
        return heard;
    };
    using Names = std::vector<std::string>;
    OnHome();
    EXPECT_EQ(names(), (Names{"Home", "Cafe", "Stuck", ""})) << "as at start: no 5 GHz, not out of range, hidden unnamed";
    air().Remove(*sim::ParseMac("00-24-01-AA-BB-02"));
    // Heard keeps the last scan's list, so Cafe's removal shows only after the next scan.
    EXPECT_EQ(names().size(), 4u) << "the last scan's list";

    recorder.Clear();
    wlan().SetScanMs(3000);
    // A directed scan for Attic; with scanMs set to 3000, its result arrives after exactly that
    // time.
    ASSERT_TRUE(wlan().Scan(kAdapter, std::string("Attic")));
    Advance(2999);
    EXPECT_TRUE(recorder.Kinds().empty());
    Advance(1);
    EXPECT_EQ(recorder.Kinds(), Kinds{sim::WlanEvent::ScanComplete});
    // Cafe is gone now, and Attic appears by name.
    EXPECT_EQ(names(), (Names{"Home", "Stuck", "Attic"})) << "a directed scan names the hidden one";

    // The third argument makes the scan fail with that code once the scan time has passed.
    ASSERT_TRUE(wlan().Scan(kAdapter, std::nullopt, 0x2800Au));
    Advance(3000);
    EXPECT_EQ(recorder.Last().kind, sim::WlanEvent::ScanFailed);
    EXPECT_EQ(recorder.Last().scanFailure, 0x2800Au);

    // Turning off radio 0 stops scans, empties the heard list and makes joins refused.
    wlan().SetSoftwareRadio(kAdapter, 0, false);
    EXPECT_FALSE(wlan().Scan(kAdapter));
    EXPECT_TRUE(wlan().Heard(kAdapter).empty());
    EXPECT_FALSE(wlan().Join(kAdapter, sim::JoinMode::Temporary, sim::MakeWlanProfile("Cafe", sim::WifiSecurity::Open, "")))
        << "a radio that is off refuses";
}

TEST_F(SimWlan, KeysAreCheckedAsTheNetworkDoes) {
    sim::AccessPoint point;
    // The SSID takes part in deriving a WPA2 key, so this point's name matters.
    point.ssid = "IEEE";
    point.security = sim::WifiSecurity::Wpa2PskAes;
    point.key = "password";
    // The pre-shared key of "password" and "IEEE", as published with IEEE 802.11i.
    const std::string psk = "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e";
    EXPECT_TRUE(sim::AcceptsKey(point, sim::MakeWlanProfile("IEEE", sim::WifiSecurity::Wpa2PskAes, "password")));
    // A 64-digit hex key is taken as the pre-shared key itself.
    EXPECT_TRUE(sim::AcceptsKey(point, sim::MakeWlanProfile("IEEE", sim::WifiSecurity::Wpa2PskAes, psk)));
    // Passphrases are case-sensitive.
    EXPECT_FALSE(sim::AcceptsKey(point, sim::MakeWlanProfile("IEEE", sim::WifiSecurity::Wpa2PskAes, "Password")));
    // Derived keys are remembered by passphrase and SSID together.
    EXPECT_NE(sim::DerivePsk("password", "IEEE"), sim::DerivePsk("password", "IEEF"));
    EXPECT_FALSE(sim::AcceptsKey(point, sim::MakeWlanProfile("IEEE", sim::WifiSecurity::Wpa2PskAes, "password1")));
    point.security = sim::WifiSecurity::Wep;
    point.key = "abcde";  // the same five bytes as 6162636465
    // A WEP key may be given as text or as the hex of the same bytes.
    EXPECT_TRUE(sim::AcceptsKey(point, sim::MakeWlanProfile("IEEE", sim::WifiSecurity::Wep, "6162636465")));
    EXPECT_FALSE(sim::AcceptsKey(point, sim::MakeWlanProfile("IEEE", sim::WifiSecurity::Wep, "6162636466")));
    point.security = sim::WifiSecurity::Wpa2Eap;
    // A WPA2-EAP point is refused for this profile with an empty key.
    EXPECT_FALSE(sim::AcceptsKey(point, sim::MakeWlanProfile("IEEE", sim::WifiSecurity::Wpa2Eap, "")));
}

TEST_F(SimWlan, NotificationsComeInOrderAndUnsubscribingWaitsForARunningCall) {
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    std::atomic<int> calls{0};
    // The first call signals that it has started and then blocks until released; any later call
    // returns at once.
    uint64_t blocking = wlan().Subscribe([&](const sim::WlanEvent&) {
        if (calls++ == 0) {
            entered.set_value();
            released.wait();
        }
    });
    wlan().Disconnect(kAdapter);  // ends the automatic join: an event
    // The wait returns while Disconnect has already returned, so the callback runs on another
    // thread, not inside the Disconnect call.
    entered.get_future().wait();
    std::atomic<bool> unsubscribed{false};
    std::thread unsubscriber([&] {
        wlan().Unsubscribe(blocking);
        unsubscribed = true;
    });
    // The 50 ms give Unsubscribe time to return if it did not wait, and it must still be blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(unsubscribed) << "the callback still runs";
    release.set_value();
    unsubscriber.join();
    EXPECT_TRUE(unsubscribed);
    // The callback ran only once: after Unsubscribe returned, no further event reached it.
    EXPECT_EQ(calls, 1);

    recorder.Clear();
    // The fixture's recorder is still subscribed and sees a whole join and disconnect in order.
    ASSERT_TRUE(wlan().Join(kAdapter, sim::JoinMode::Profile, *wlan().FindProfile(kAdapter, "Home")));
    Advance(2500);
    wlan().Disconnect(kAdapter);
    wlan().Settle();
    EXPECT_EQ(recorder.Kinds(), (Kinds{sim::WlanEvent::ConnectionStart, sim::WlanEvent::ConnectionComplete,
                                       sim::WlanEvent::Disconnecting, sim::WlanEvent::Disconnected}));
}

}  // namespace
