/*
 * Checks how a scenario's JSON text becomes a RouterWorld on a simulated machine: each router is
 * served on a loopback address, its radios appear as access points on the air, and its LAN appears
 * as a network segment with DHCP. A WAN line and a simulated internet decide whether the internet
 * answers. The RouterWorldTest fixture applies kWorld to a machine with a manual clock and points
 * a QUILL device at the router's server. Tests therefore move time with Advance and reach the
 * router only over a simulated link to its LAN. The remaining tests apply scenarios of their own
 * on fresh machines and expect each bad field in their tables to throw a ScenarioError naming its
 * path.
 */
#include "tools/routersim/world/RouterWorld.h"

#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/sim/Registry.h"
#include "host/sim/Scenario.h"
#include "host/sim/Wlan.h"
#include "quill/client/Client.h"
#include "quill/generated/Orla.h"
#include "tests/tools/routersim/Served.h"

namespace {

using routertest::Eventually;
using routertest::kTimeout;

// The same id names the wireless adapter in kWorld and keys its signal override, so State, Adapter
// and the signal check all refer to this one card.
constexpr char kAdapter[] = "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}";

// A router on 127.1.60.1 (a free port), its networks secured with the label key, and a Wi-Fi card
// that remembers the 2.4 GHz network.
const char kWorld[] = R"({
    "routers": [{"id": "cv", "address": "127.1.60.1", "port": 0, "serial": "19A10C345678",
                 "lanMac": "58-6D-8F-00-00-01", "factoryKey": "corvane-label-5678", "rebootMs": 40000,
                 "signal": {"default": 80, "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}": 65}, "associationMs": 3000}],
    "adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}", "kind": "wireless", "index": 12,
                  "wlan": {"phy": ["a", "b", "g", "n"], "bands": ["2.4GHz", "5GHz"],
                           "profiles": [{"ssid": "Corvane45678", "security": "wpa2psk-aes", "key": "corvane-label-5678"}]}}]
})";

class RouterWorldTest : public ::testing::Test {
protected:
    // The manual clock is switched on before the scenario is applied, so the 3000 ms association
    // and the 40000 ms reboot in kWorld run only on Advance. The scenario starts the server, and
    // the port is read from it because kWorld asks for port 0, a free one.
    RouterWorldTest() {
        machine->clock().UseManual();
        sim::ApplyScenarioText(*machine, kWorld);
        server = world().FindServer("cv");
        QUILL::IPAddressValue host;
        host.Parse("127.1.60.1");
        device.SetHostAddress(host);
        device.SetPort(static_cast<uint16_t>(server->Port()));
        device.SetUsername("kelpo");
        device.SetPassword("kelpo");
    }
    routersim::RouterWorld& world() { return machine->State<routersim::RouterWorld>(); }
    sim::Wlan& wlan() { return machine->State<sim::Wlan>(); }
    // The adapter is returned by value, so call this again after each change to see its new
    // address.
    sim::SimAdapter Adapter() { return *machine->State<sim::Network>().FindById(kAdapter); }
    sim::WlanState State() { return wlan().Association(kAdapter).state; }
    // Returns the client's code, not the router's result: QUILL_CLIENT_CONNECTION when there is no
    // link to the router's LAN.
    int DeviceInfo() {
        QUILL::Velmor_orla_core::GetDeviceInfoResponseStruct info;
        int result = -2;
        return QUILL::Velmor_orla_core::GetDeviceInfo(&device, &info, &result, kTimeout);
    }

    // Members are built in declaration order, so the machine exists before the constructor body
    // uses it.
    sim::ScopedMachine machine;
    routersim::RouterServer* server = nullptr;
    QUILL::Device device;
};

// Each enabled radio is one access point. The first is the 2.4 GHz network on automatic channel 6,
// with the radio's BSSID and the adapter's signal override of 65 instead of the default 80. The
// second is the 5 GHz network, named with the "_5GHz" suffix, on channel 36.
TEST_F(RouterWorldTest, TheRadiosAreOnTheAirAndTheLanIsASegment) {
    ASSERT_TRUE(server);
    EXPECT_EQ(server->Address(), "127.1.60.1");

    auto points = machine->State<sim::Air>().AccessPoints();
    ASSERT_EQ(points.size(), 2u);
    routersim::RouterState state = world().FindRouter("cv")->State();
    EXPECT_EQ(points[0].ssid, "Corvane45678");
    EXPECT_EQ(points[0].channel, 6) << "automatic";
    EXPECT_EQ(points[0].security, sim::WifiSecurity::Wpa2PskAes);
    EXPECT_EQ(points[0].key, "corvane-label-5678");
    EXPECT_EQ(points[0].bssid, (sim::Mac{state.radios[0].bssid[0], state.radios[0].bssid[1], state.radios[0].bssid[2],
                                         state.radios[0].bssid[3], state.radios[0].bssid[4], state.radios[0].bssid[5]}));
    EXPECT_EQ(points[0].SignalFor(kAdapter), 65);
    EXPECT_EQ(points[0].segment, "cv");
    EXPECT_EQ(points[1].ssid, "Corvane45678_5GHz");
    EXPECT_EQ(points[1].channel, 36);

    // The LAN becomes a segment named after the router id, with the router's address and LAN MAC
    // as gateway and a DHCP pool starting at .100.
    auto segment = machine->State<sim::Network>().FindSegment("cv");
    ASSERT_TRUE(segment);
    EXPECT_EQ(sim::Ipv4Text(segment->gateway), "127.1.60.1");
    EXPECT_EQ(sim::MacText(segment->gatewayMac), "58-6D-8F-00-00-01");
    ASSERT_TRUE(segment->dhcp);
    EXPECT_EQ(sim::Ipv4Text(segment->dhcp->first), "127.1.60.100");

    // With the guest network on and the 5 GHz radio off there are still two points, the second now
    // the open guest network. Changed makes the air read the router's state again after Update.
    world().FindRouter("cv")->Update([](routersim::RouterState& s) {
        s.guest.isEnabled = true;
        s.radios[1].isEnabled = false;
    });
    world().Changed("cv");
    points = machine->State<sim::Air>().AccessPoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].ssid, "Corvane45678-Guest") << "the guest network, open, while enabled";
    EXPECT_EQ(points[1].security, sim::WifiSecurity::Open);
}

// The router answers the computer only over a link to its LAN: an association with one of its
// networks or a cable into its segment. Without one the request fails as a connection failure and
// never reaches the router.
TEST_F(RouterWorldTest, TheRouterAnswersOnlyOverALinkToItsLan) {
    routersim::Router* router = world().FindRouter("cv");
    ASSERT_EQ(State(), sim::WlanState::Associating);
    EXPECT_EQ(DeviceInfo(), QUILL_CLIENT_CONNECTION) << "still associating";
    machine->clock().Advance(3000);
    ASSERT_EQ(State(), sim::WlanState::Connected);
    EXPECT_EQ(DeviceInfo(), QUILL_CLIENT_OK);
    // One request is counted: only the one made after the 3000 ms association.
    EXPECT_EQ(router->Requests().size(), 1u) << "the request without a link never arrived";

    // Taking the router off the air drops the association at once while its server keeps running.
    ASSERT_TRUE(world().SetOnAir("cv", false));
    EXPECT_EQ(State(), sim::WlanState::Disconnected);
    EXPECT_EQ(DeviceInfo(), QUILL_CLIENT_CONNECTION) << "the router's networks are off the air";
    EXPECT_TRUE(server->IsOnline()) << "the router itself stays up";

    // A wired adapter and a second segment with its own gateway tell a cable into the router's
    // segment apart from a cable into another.
    sim::Network& network = machine->State<sim::Network>();
    sim::SimAdapter wired;
    wired.id = "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B09}";
    wired.connection = "Local Area Connection";
    wired.mac = {0x00, 0x24, 0xD7, 0x60, 0x00, 0x09};
    network.AddAdapter(wired);
    sim::Segment elsewhere;
    elsewhere.name = "elsewhere";
    elsewhere.gateway = *sim::ParseIpv4("127.1.61.1");
    network.AddSegment(elsewhere);
    ASSERT_TRUE(network.SetCable(wired.id, "cv"));
    EXPECT_EQ(DeviceInfo(), QUILL_CLIENT_OK) << "a cable into the router's LAN is a link too";
    ASSERT_TRUE(network.SetCable(wired.id, "elsewhere"));
    EXPECT_EQ(DeviceInfo(), QUILL_CLIENT_CONNECTION) << "a link to another LAN is none";
    // Two requests in all: the one over Wi-Fi and the one over the cable into cv. The ones without
    // a link or over the other segment were never counted.
    EXPECT_EQ(router->Requests().size(), 2u);
}

// 3000 ms after the scenario, the stored profile has joined. The lease is the first address of the
// pool, the router serves as gateway and DNS, and the ARP table holds just the router's LAN MAC.
TEST_F(RouterWorldTest, AnAssociatedAdapterLeasesInTheRoutersSubnet) {
    EXPECT_EQ(State(), sim::WlanState::Associating) << "auto-configuration joins the stored profile";
    machine->clock().Advance(3000);
    ASSERT_EQ(State(), sim::WlanState::Connected);
    sim::SimAdapter adapter = Adapter();
    EXPECT_EQ(sim::Ipv4Text(adapter.address), "127.1.60.100");
    EXPECT_EQ(sim::Ipv4Text(adapter.gateway), "127.1.60.1");
    ASSERT_EQ(adapter.Dns().size(), 1u);
    EXPECT_EQ(sim::Ipv4Text(adapter.Dns()[0]), "127.1.60.1") << "the router is the DNS server";
    auto arp = machine->State<sim::Network>().ArpTable();
    ASSERT_EQ(arp.size(), 1u);
    EXPECT_EQ(sim::MacText(arp[0].mac), "58-6D-8F-00-00-01");
}

// A factory reset over QUILL still returns OK, then drops the association, clears the lease,
// empties the air and takes the server offline. The server goes offline in real time, hence
// Eventually.
TEST_F(RouterWorldTest, ARestartDropsTheAssociationAndTheStoredProfileRejoinsAfterIt) {
    machine->clock().Advance(3000);
    ASSERT_EQ(State(), sim::WlanState::Connected);
    QUILL::Velmor_orla_core::FactoryResetResponseStruct reply;
    int result = -2;
    ASSERT_EQ(QUILL::Velmor_orla_core::FactoryReset(&device, &reply, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_EQ(State(), sim::WlanState::Disconnected) << "dropped as the reply went out";
    EXPECT_EQ(Adapter().address, 0u);
    EXPECT_TRUE(world().IsRestarting("cv"));
    EXPECT_TRUE(machine->State<sim::Air>().AccessPoints().empty());
    ASSERT_TRUE(Eventually([&] { return !server->IsOnline(); }));

    // rebootMs in kWorld is 40000: at 39999 ms the air is still empty, at 40000 ms the stored
    // profile starts to associate, and 3000 ms later it is connected.
    machine->clock().Advance(39999);
    EXPECT_EQ(State(), sim::WlanState::Disconnected);
    machine->clock().Advance(1);
    EXPECT_EQ(State(), sim::WlanState::Associating) << "back on the air: the stored profile joins";
    machine->clock().Advance(3000);
    EXPECT_EQ(State(), sim::WlanState::Connected);
    ASSERT_TRUE(Eventually([&] { return server->IsOnline(); }));
    EXPECT_EQ(DeviceInfo(), QUILL_CLIENT_OK);

    // A restart asked for by a tool: the same.
    ASSERT_TRUE(world().Restart("cv"));
    EXPECT_EQ(State(), sim::WlanState::Disconnected);
    ASSERT_TRUE(Eventually([&] { return !server->IsOnline(); }));
    // 43000 = 40000 ms of reboot plus 3000 ms of association.
    machine->clock().Advance(43000);
    EXPECT_EQ(State(), sim::WlanState::Connected);
    ASSERT_TRUE(Eventually([&] { return server->IsOnline(); }));
}

TEST_F(RouterWorldTest, ANewNameOrKeyDropsTheAssociationAtOnce) {
    machine->clock().Advance(3000);
    ASSERT_EQ(State(), sim::WlanState::Connected);
    world().FindRouter("cv")->Update([](routersim::RouterState& s) { s.radios[0].ssid = "Home Net"; });
    // A reply with side effects (here scripted) makes the air look at the router again.
    ASSERT_TRUE(world().FindRouter("cv")->AddFault("GetDeviceInfo:side-effects=WirelessInterruption", nullptr));
    ASSERT_EQ(DeviceInfo(), QUILL_CLIENT_OK);
    // The rename is seen once that reply is out: the association drops with reason Changed and the
    // lease is cleared.
    EXPECT_EQ(State(), sim::WlanState::Disconnected);
    EXPECT_EQ(wlan().LastReason(kAdapter), sim::WlanReason::Changed);
    EXPECT_EQ(Adapter().address, 0u);

    // Renaming back and calling Changed lets the stored profile rejoin within the 3000 ms
    // association.
    world().FindRouter("cv")->Update([](routersim::RouterState& s) { s.radios[0].ssid = "Corvane45678"; });
    world().Changed("cv");
    machine->clock().Advance(3000);
    ASSERT_EQ(State(), sim::WlanState::Connected);
    // A new passphrase also drops the association. The profile's key no longer matches, so no
    // connection is made 3000 ms later.
    world().FindRouter("cv")->Update([](routersim::RouterState& s) { s.radios[0].passphrase = "a-new-key-99"; });
    world().Changed("cv");
    EXPECT_EQ(wlan().LastReason(kAdapter), sim::WlanReason::Changed);
    machine->clock().Advance(3000);
    EXPECT_NE(State(), sim::WlanState::Connected) << "the stored key is the old one";
}

TEST(RouterWorldScenario, RoutersListenOnlyOnSimulatedHostAddresses) {
    const struct {
        const char* scenario;
        const char* message;
    } kCases[] = {
        {R"({"routers": [{"id": "cv", "address": "192.168.1.1"}]})", "routers[0].address: 192.168.1.1 is not a loopback address"},
        {R"({"routers": [{"id": "cv", "address": "127.0.0.1"}]})", "routers[0].address: 127.0.0.1 is not a loopback address"},
        {R"({"routers": [{"id": "cv", "address": "127.1.61.1", "port": 0}, {"id": "cv", "address": "127.1.61.2", "port": 0}]})",
         "routers[1].id: two routers are named 'cv'"},
        {R"({"routers": [{"id": "cv", "address": "127.1.61.1", "port": 0, "factoryKey": "short"}]})",
         "routers[0].factoryKey: a WPA passphrase"},
        {R"({"routers": [{"id": "cv", "address": "127.1.61.1", "port": 0, "colour": "red"}]})", "routers[0].colour: is not a known field"},
    };
    // Each case gets a fresh machine, so a router started by an earlier case cannot clash with the
    // next.
    for (auto& c : kCases) {
        sim::ScopedMachine machine;
        try {
            sim::ApplyScenarioText(*machine, c.scenario);
            // Reached only when the scenario was applied without throwing.
            ADD_FAILURE() << "accepted: " << c.scenario;
        } catch (const sim::ScenarioError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// The shipped scenarios are loaded with the port override set to 0, which is cleared afterwards.
// Each must have one router cv on a port other than 80 and one Wi-Fi interface that hears the
// router's 2.4 GHz network.
TEST(RouterWorldScenario, ShippedWifiScenariosLoad) {
    routersim::RouterWorld::OverrideScenarioPort(0);  // never port 80 here: other tests may hold it
    for (const char* name : {"windows7-wifi", "windowsxp-wifi", "windowsxp-zelm"}) {
        SCOPED_TRACE(name);
        // The loaded machine is wrapped in a ScopedMachine for the rest of the iteration.
        auto machine = sim::LoadScenarioFile(sim::NamedScenarioFile(name));
        sim::ScopedMachine scoped(machine);
        auto& world = machine->State<routersim::RouterWorld>();
        ASSERT_EQ(world.Ids(), std::vector<std::string>{"cv"});
        EXPECT_NE(world.FindServer("cv")->Port(), 80);
        auto interfaces = machine->State<sim::Wlan>().Interfaces();
        ASSERT_EQ(interfaces.size(), 1u);
        bool heardTheRouter = false;
        for (auto& point : machine->State<sim::Wlan>().Heard(interfaces[0].id)) heardTheRouter |= point.ssid == "Corvane45678";
        EXPECT_TRUE(heardTheRouter);
    }
    routersim::RouterWorld::OverrideScenarioPort(std::nullopt);
}

// A router on a PPPoE line whose WAN cable starts pulled out, set up before (password, a renamed
// 5 GHz network, secured radios), the computer cabled to its LAN, and the simulated internet.
const char kWanWorld[] = R"({
    "routers": [{"id": "cv", "address": "127.1.62.1", "port": 0, "line": "pppoe", "pppoeUser": "anna@isp",
                 "pppoePassword": "isp-pass", "wanCable": false, "wanDetectMs": 20000, "wanDetectStatus": "connecting",
                 "adminPassword": "Chosen-1", "ssids": ["", "Attic"], "wifiKey": "house-key-9", "rebootMs": 30000}],
    "adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B03}", "kind": "wired", "cable": "cv"}],
    "internet": {"address": "127.1.62.42", "port": 0, "rootBody": ["The answer", " is 42"]}
})";

// The scenario's WAN fields land in two places: the line and detection settings in the router's
// config, and the earlier setup (admin password, names, Wi-Fi key, cable) in its state.
TEST(RouterWorldWan, ScenarioFieldsDescribeTheLineAndAnEarlierSetup) {
    sim::ScopedMachine machine;
    machine->clock().UseManual();
    sim::ApplyScenarioText(*machine, kWanWorld);
    auto& world = machine->State<routersim::RouterWorld>();
    routersim::Router* router = world.FindRouter("cv");
    ASSERT_TRUE(router);
    const routersim::RouterConfig config = router->Config();
    EXPECT_EQ(config.isp.kind, routersim::Isp::kPppoe);
    EXPECT_EQ(config.isp.pppoeUser, "anna@isp");
    EXPECT_EQ(config.isp.pppoePassword, "isp-pass");
    EXPECT_EQ(config.wanDetectMilliseconds, 20000);
    // 3 is the value of "connecting" for wanDetectStatus, the same status that CurrentWan reports
    // below once the cable is in.
    EXPECT_EQ(config.wanStatusWhileDetecting, 3);
    const routersim::RouterState state = router->State();
    EXPECT_EQ(state.adminPassword, "Chosen-1");
    ASSERT_EQ(state.radios.size(), 2u);
    EXPECT_EQ(state.radios[0].ssid, "Corvane45678") << "an empty name keeps the factory one";
    EXPECT_EQ(state.radios[1].ssid, "Attic");
    EXPECT_EQ(state.radios[1].passphrase, "house-key-9");
    EXPECT_FALSE(state.wan.cablePlugged);
    EXPECT_EQ(router->CurrentWan().status, 1) << "Disconnected";

    // SetWanCable by router id starts the detection and reports Connecting, as the scenario asks;
    // an unknown id returns false.
    EXPECT_TRUE(world.SetWanCable("cv", true));
    EXPECT_TRUE(router->CurrentWan().detecting) << "plugging in starts the detection";
    EXPECT_EQ(router->CurrentWan().status, 3);
    EXPECT_FALSE(world.SetWanCable("nobody", true));

    // The program's internet check is pointed at the simulated internet.
    ASSERT_TRUE(world.Internet());
    // The registry value under LocalMachine carries the simulated internet's host, and rootBody
    // keeps its parts in order.
    EXPECT_EQ(machine->State<sim::Registry>().GetString(sim::Registry::Root::LocalMachine,
                                                        "Software\\Corvane\\Corvane Connect Setup Debug",
                                                        "InternetCheckHostOverride"),
              world.Internet()->Host());
    EXPECT_EQ(world.Internet()->Config().rootBody, (std::vector<std::string>{"The answer", " is 42"}));
}

// InternetReachable needs the WAN cable in, the detection past, the router's PPPoE settings
// matching the line's credentials, the router not restarting and the computer linked to the
// router's LAN. Each condition is turned off and on in turn.
TEST(RouterWorldWan, TheInternetAnswersOnlyWhileTheComputersRouterIsUpWithItsWanConnected) {
    sim::ScopedMachine machine;
    machine->clock().UseManual();
    sim::ApplyScenarioText(*machine, kWanWorld);
    auto& world = machine->State<routersim::RouterWorld>();
    routersim::Router* router = world.FindRouter("cv");
    auto& network = machine->State<sim::Network>();
    const char* adapter = "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B03}";

    EXPECT_FALSE(world.InternetReachable()) << "the WAN cable is out";
    world.SetWanCable("cv", true);
    machine->clock().Advance(20000);
    // The line's credentials are in the config, but the router's state does not carry them yet, so
    // the login is refused after the 20000 ms detection.
    EXPECT_FALSE(world.InternetReachable()) << "the PPPoE login is refused without the ISP's credentials";
    // Writing the PPPoE settings into the state makes the internet reachable at once, with no
    // further Advance.
    router->Update([](routersim::RouterState& state) {
        state.wan.wanType = 1;  // PPPoE
        state.wan.hasPppoe = true;
        state.wan.pppoeUser = "anna@isp";
        state.wan.pppoePassword = "isp-pass";
    });
    EXPECT_TRUE(world.InternetReachable());

    EXPECT_TRUE(world.Restart("cv"));
    EXPECT_FALSE(world.InternetReachable()) << "restarting";
    // 30000 ms is the scenario's rebootMs, and the internet is reachable again right at that
    // point.
    machine->clock().Advance(30000);
    EXPECT_TRUE(world.InternetReachable());

    // An empty segment name pulls the computer's cable out.
    ASSERT_TRUE(network.SetCable(adapter, ""));
    EXPECT_FALSE(world.InternetReachable()) << "the computer is not linked to the router";
    ASSERT_TRUE(network.SetCable(adapter, "cv"));
    EXPECT_TRUE(world.InternetReachable());

    std::string error;
    routersim::InternetConfig second;
    second.address = "127.1.62.43";
    second.port = 0;
    // Only one simulated internet runs per world; a second start fails and names the reason in
    // error.
    EXPECT_FALSE(world.StartInternet(second, &error));
    EXPECT_EQ(error, "the simulated internet runs already");
}

// Each bad WAN or internet field is named by its path, together with the values it accepts.
TEST(RouterWorldWan, BadWanFieldsAreNamed) {
    const struct {
        const char* scenario;
        const char* message;
    } kCases[] = {
        {R"({"routers": [{"id": "cv", "address": "127.1.63.1", "port": 0, "line": "cable"}]})",
         "routers[0].line: is dhcp, none or pppoe"},
        {R"({"routers": [{"id": "cv", "address": "127.1.63.1", "port": 0, "wanDetectStatus": "up"}]})",
         "routers[0].wanDetectStatus: is indeterminate or connecting"},
        {R"({"routers": [{"id": "cv", "address": "127.1.63.1", "port": 0, "wifiKey": "short"}]})",
         "routers[0].wifiKey: a WPA passphrase"},
        {R"({"routers": [{"id": "cv", "address": "127.1.63.1", "port": 0, "ssids": ["a", "b", "c"]}]})",
         "routers[0].ssids: is a list of at most two names"},
        {R"({"internet": {"address": "127.0.0.1", "port": 0}})", "internet.address: 127.0.0.1 is not a loopback address"},
        {R"({"internet": {"address": "127.1.63.42", "port": 0, "metrics": "maybe"}})",
         "internet.metrics: is ok, not-found, time-out or redirect"},
        {R"({"internet": {"address": "127.1.63.42", "port": 0, "rootStatus": 42}})", "internet.rootStatus: is an HTTP status"},
    };
    for (auto& c : kCases) {
        sim::ScopedMachine machine;
        try {
            sim::ApplyScenarioText(*machine, c.scenario);
            ADD_FAILURE() << "accepted: " << c.scenario;
        } catch (const sim::ScenarioError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(RouterWorldScenario, FirmwareAccountAndZoneFieldsReachTheRouter) {
    sim::ScopedMachine machine;
    machine->clock().UseManual();
    sim::ApplyScenarioText(*machine, R"({"routers": [{"id": "cv", "address": "127.1.64.1", "port": 0,
        "newFirmware": "1.0.3.7", "firmwareFailure": "download:2", "firmwarePolicy": "install",
        "ownedNetworkId": "net-1234", "uiSettings": false, "computerName": "KITCHEN-PC",
        "timeZones": [{"id": "JST-9", "offset": 540, "description": "(GMT+09:00) Tokyo"},
                      {"id": "UTC0", "offset": 0, "dst": false}],
        "faults": ["GetWANStatus:result=_ErrorNotReady:count=4"]}]})");
    routersim::Router* router = machine->State<routersim::RouterWorld>().FindRouter("cv");
    ASSERT_TRUE(router);
    const routersim::RouterConfig config = router->Config();
    EXPECT_EQ(config.newFirmwareVersion, "1.0.3.7");
    // "download:2" is stored as operation 1 with count 2, and the router's state carries the same
    // failure.
    EXPECT_EQ(config.firmwareFailure.operation, 1) << "Downloading";
    EXPECT_EQ(config.firmwareFailure.count, 2);
    // firmwarePolicy "install" is stored as 2 in both the config and the firmware state.
    EXPECT_EQ(config.firmwareUpdatePolicy, 2) << "AutomaticallyCheckAndInstall";
    EXPECT_FALSE(config.uiSettingsService);
    EXPECT_EQ(config.computer.name, "KITCHEN-PC");
    ASSERT_EQ(config.timeZones.size(), 2u);
    EXPECT_EQ(config.timeZones[0].utcOffsetMinutes, 540);
    // With no zone id named, the first listed zone, JST-9, is chosen.
    EXPECT_EQ(config.timeZoneID, "JST-9") << "the first listed zone unless one is named";
    const routersim::RouterState state = router->State();
    EXPECT_EQ(state.ownedNetworkID, "net-1234");
    EXPECT_EQ(state.firmware.updatePolicy, 2);
    EXPECT_EQ(state.firmware.failure.operation, 1);
}

// Each field text is spliced into a router object, so it must be one complete key and value. A
// count of 0 in "check:0", an empty list of zones and an offset of 5000 are each refused with the
// field's path.
TEST(RouterWorldScenario, BadFirmwareAccountZoneAndFaultFieldsAreNamed) {
    const struct {
        const char* field;
        const char* message;
    } kCases[] = {
        {R"("firmwareFailure": "flash")", "routers[0].firmwareFailure: is check, download or install"},
        {R"("firmwareFailure": "check:0")", "routers[0].firmwareFailure"},
        {R"("firmwarePolicy": "sometimes")", "routers[0].firmwarePolicy: is manual, check or install"},
        {R"("ownedNetworkId": "")", "routers[0].ownedNetworkId"},
        {R"("timeZones": [])", "routers[0].timeZones"},
        {R"("timeZones": [{"id": "X", "offset": 5000}])", "routers[0].timeZones[0].offset"},
        {R"("faults": ["GetWANStatus:count=x"])", "routers[0].faults[0]"},
        {R"("faults": "GetWANStatus")", "routers[0].faults: is a list"},
    };
    for (auto& c : kCases) {
        sim::ScopedMachine machine;
        try {
            // The object is closed right after the field, so the field text must not end with a
            // comma.
            sim::ApplyScenarioText(*machine, std::string(R"({"routers": [{"id": "cv", "address": "127.1.64.2", "port": 0, )") +
                                                 c.field + "}]}");
            ADD_FAILURE() << "accepted: " << c.field;
        } catch (const sim::ScenarioError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
