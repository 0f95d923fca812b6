// A wireless adapter joining a simulated router's factory network with the key on its label, and
// what happens to the association when the router restarts or changes its network; on the
// machine's clock (a sleep moves it).
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/Wlan.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "tools/routersim/world/RouterWorld.h"

namespace {

using namespace Sxi;
using namespace Sxi::Networking;

// These values must match the literals written into World: the adapter id and the router's
// factoryKey.
constexpr char kCard[] = "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}";
constexpr char kLabelKey[] = "corvane-label-5678";
constexpr char kFactorySsid[] = "Corvane45678";

// Windows 7 with one Wi-Fi card beside a router fresh from the factory at `address` (a free port)
// and an open neighbour network.
std::string World(const std::string& address) {
    // The text is split around the address, so each test can give its router its own address.
    // rebootMs and associationMs are the 45000 and 2500 used in the restart test's wait bound.
    return R"({"os": {"version": "6.1.7601", "servicePack": "1.0"},
        "routers": [{"id": "cv", "address": ")" + address + R"(", "port": 0, "serial": "19A10C345678",
                     "lanMac": "58-6D-8F-00-00-01", "factoryKey": "corvane-label-5678", "rebootMs": 45000,
                     "signal": 85, "associationMs": 2500}],
        "adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}", "kind": "wireless", "index": 12,
                      "wlan": {"phy": ["a", "b", "g", "n"], "bands": ["2.4GHz", "5GHz"]}}],
        "air": [{"ssid": "Cafe", "bssid": "00-1F-33-40-00-02", "channel": 1, "signal": 50}]})";
}

// Collects every trace line, to show that no key reaches one.
class WirelessRouterTraceLines : public ITraceCallback {
public:
    void Release() override {}
    // The level is ignored. Every line is appended as UTF-8 followed by a newline, so the
    // destructor can search the whole trace once for the key.
    void Trace(int, const String& message) override {
        ByteArray bytes = message.ToUtf8(EncodeFlag::NoTerminator);
        text.append(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size())).append("\n");
    }
    std::string text;
};

// Fixture for a card beside a simulated router. Each test must call Start first, and card is only
// used after that.
class WirelessRouter : public ::testing::Test {
protected:
    // Start keeps the address and builds the world at it. Like the other fixtures, it resets
    // cached facts between the scenario and Initialize.
    void Start(const std::string& address) {
        address_ = address;
        machine->clock().UseManual(true);
        sim::ApplyScenarioText(*machine, World(address));
        System::ResetCachedFacts();
        Initialize();
        Trace::AddCallback(&traces);
    }
    // The key check runs in every test, before teardown. It fails whenever kLabelKey appears
    // anywhere in the collected text.
    ~WirelessRouter() override {
        EXPECT_EQ(traces.text.find(kLabelKey), std::string::npos) << "a key reached the trace";
        Uninitialize();
        System::ResetCachedFacts();
    }
    routersim::RouterWorld& world() { return machine->State<routersim::RouterWorld>(); }
    sim::Wlan& service() { return machine->State<sim::Wlan>(); }
    uint64_t Now() { return machine->clock().TickCountMs(); }
    // Scans for the factory SSID only and builds a profile from the first beacon found, with
    // kLabelKey added. If nothing is found, it returns an empty profile, which Connect then
    // refuses.
    WLanConnectionProfile FactoryProfile(WirelessIpAdapter& adapter) {
        Array<WLanBeacon> found = adapter.Scan(String(kFactorySsid), Bssid(), false);
        if (found.IsEmpty()) return {};
        WLanConnectionProfile profile = adapter.MakeProfile(found[0]);
        profile.SetKey(String(kLabelKey));
        return profile;
    }
    // Waits on the machine's clock, a second at a time, until the adapter is on the network.
    bool RejoinsWithin(WirelessIpAdapter& adapter, uint64_t ms) {
        // The card is checked at 0, 1000 and so on up to ms. For ms = 49500 that is 50 checks, the
        // last at 49000, with the clock advanced 1000 after each miss. Settle comes first on every
        // round so the service applies pending changes before the check.
        for (uint64_t waited = 0; waited <= ms; waited += 1000) {
            service().Settle();
            if (adapter.IsConnectedTo(Bssid(), String(kFactorySsid))) return true;
            machine->clock().Advance(1000);
        }
        return false;
    }

    sim::ScopedMachine machine;
    WirelessRouterTraceLines traces;
    // The card is made from its id when the fixture is constructed, before Start applies the
    // scenario.
    WirelessIpAdapter card = WirelessIpAdapter::FromId(String(kCard));
    std::string address_;
};

TEST_F(WirelessRouter, TheFactoryNetworkIsJoinedWithTheLabelKeyAndTheRouterGivesTheLease) {
    // Each test starts the router at a different address, and that address is then expected as the
    // gateway.
    Start("127.1.62.1");
    Array<WLanBeacon> beacons = card.Scan(String(), Bssid(), false);
    bool listed = false;
    for (const WLanBeacon& beacon : beacons) {
        if (beacon.GetSsid() != String(kFactorySsid)) continue;
        listed = true;
        bool wpa2Aes = false;
        // Flags whether any of the beacon's securities is the (5, 3, 3) triple.
        for (const WLanSecurity& s : beacon.GetSecurities()) wpa2Aes |= s == WLanSecurity(5, 3, 3);
        EXPECT_TRUE(wpa2Aes);
    }
    ASSERT_TRUE(listed);

    WLanConnectionProfile profile = FactoryProfile(card);
    // MakeProfile picked that same triple from the beacon's offer.
    EXPECT_EQ(profile.GetSecurity(), WLanSecurity(5, 3, 3));
    ASSERT_TRUE(card.Connect(profile));
    EXPECT_TRUE(card.IsConnectedTo(Bssid(), String(kFactorySsid)));
    // Autosave is off: a plain connect stores nothing.
    EXPECT_EQ(card.GetProfileCount(), 0);
    // The lease gives the router's address as both gateway and single DNS server. The gateway MAC
    // is the router's lanMac written with colons.
    EXPECT_EQ(card.GetGateway().ToString(), String("127.1.62.1"));
    ASSERT_EQ(card.GetDnsServers().Count(), 1u);
    EXPECT_EQ(card.GetDnsServers()[0].ToString(), String("127.1.62.1"));
    EXPECT_EQ(card.GetGatewayMacAddress(), Bssid(String("58:6D:8F:00:00:01")));
}

// A restart drops the association and the lease. The stored profile brings the card back within
// the reboot time plus the association time plus 2000 ms of slack.
TEST_F(WirelessRouter, ARestartDropsTheAssociationAndTheStoredProfileRejoinsAfterIt) {
    Start("127.1.62.2");
    ASSERT_TRUE(card.ConnectAndSave(FactoryProfile(card)));
    ASSERT_EQ(card.GetProfileCount(), 1);
    ASSERT_TRUE(world().Restart("cv"));
    service().Settle();
    EXPECT_TRUE(card.GetConnectedBeacon().IsEmpty());
    EXPECT_TRUE(card.GetGateway().IsNull());
    EXPECT_TRUE(RejoinsWithin(card, 45000 + 2500 + 2000));
    EXPECT_EQ(card.GetGateway().ToString(), String("127.1.62.2"));
}

TEST_F(WirelessRouter, ANewNameDropsTheAssociation) {
    Start("127.1.62.3");
    ASSERT_TRUE(card.Connect(FactoryProfile(card)));
    // The first radio is renamed. The world is told of the change, and Settle lets the service see
    // that the network is gone.
    world().FindRouter("cv")->Update([](routersim::RouterState& s) { s.radios[0].ssid = "Home Net"; });
    world().Changed("cv");
    service().Settle();
    EXPECT_TRUE(card.GetConnectedBeacon().IsEmpty());
    // Joining the old name fails now that nobody broadcasts it.
    EXPECT_FALSE(card.Connect(FactoryProfile(card)));
}

// The count 1 makes only the next WlanSetProfile call fail, with the error code 5. The stored
// profile keeps its old key and no second profile appears.
TEST_F(WirelessRouter, ARefusedWriteKeepsTheStoredProfileAndItsKey) {
    Start("127.1.62.4");
    ASSERT_TRUE(card.ConnectAndSave(FactoryProfile(card)));
    WLanConnectionProfile changed = FactoryProfile(card);
    changed.SetKey(String("another-key-99"));
    machine->failures().Fail("WlanSetProfile", 5 /* ERROR_ACCESS_DENIED */, 1);
    EXPECT_FALSE(card.ConnectAndSave(changed));
    auto stored = service().FindProfile(kCard, kFactorySsid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->key, kLabelKey);
    EXPECT_EQ(card.GetProfileCount(), 1);
}

// Registration for notifications is refused on every call. Without notifications the scan takes
// exactly 30000 ms on the manual clock. Connect still returns once the association is made: after
// at least the 2500 ms association time and well before 5000 ms.
TEST_F(WirelessRouter, WithoutNotificationsAScanTakes30sAndAConnectStillSeesTheAssociation) {
    Start("127.1.62.5");
    machine->failures().Fail("WlanRegisterNotification", 5 /* ERROR_ACCESS_DENIED */);
    uint64_t before = Now();
    WLanConnectionProfile profile = FactoryProfile(card);
    EXPECT_EQ(Now() - before, 30000u);
    before = Now();
    ASSERT_TRUE(card.Connect(profile));
    EXPECT_GE(Now() - before, 2500u);
    EXPECT_LT(Now() - before, 5000u);
}

}  // namespace
