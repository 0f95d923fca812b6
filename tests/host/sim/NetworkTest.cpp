/*
 * Tests the simulated network that a scenario builds from segments and adapters: DHCP leases, the
 * registry values that follow adapter settings, checks of bad scenarios, renewal timed on the
 * machine's clock, enabling and disabling, ARP and DNS caches, and network identification. Each
 * test starts from the fixture's machine, which has a manual clock and kLan already applied. In
 * kLan, lan1 has a DHCP server, dark has none, and the wireless adapter starts with a problem
 * code. Adapters come back by value, so a test fetches one again after each change instead of
 * keeping an old copy.
 */
#include "host/sim/Network.h"

#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/sim/Scenario.h"

namespace {

using Root = sim::Registry::Root;

// lan1's pool holds two addresses, and the wired adapter leases the first, 127.1.9.100. replyMs
// and identifyMs are the simulated delays that the renewal and identification tests measure. The
// null dhcp of the dark segment leaves the adapter cabled to it with no server.
const char kLan[] = R"({
    "segments": {"lan1": {"gateway": "127.1.9.1", "gatewayMac": "00-11-22-33-44-55", "mask": "255.255.255.0",
                          "hosts": [{"address": "127.1.9.20", "mac": "00-1B-21-0A-0B-0C"}],
                          "dhcp": {"pool": "127.1.9.100-127.1.9.101", "dns": ["127.1.9.1"], "replyMs": 1500},
                          "dnsCache": ["router.lan"]},
                 "dark": {"gateway": "127.1.30.1", "gatewayMac": "00-11-22-33-44-66", "dhcp": null}},
    "adapters": [
        {"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}", "kind": "wired", "connection": "Local Area Connection",
         "hardwareId": "pci\\ven_10ec&dev_8168", "index": 11, "cable": "lan1", "ipv4": {"dhcp": true}},
        {"id": "{3f2b7c10-5d4e-4a8b-9e61-0c7d2a9b4e02}", "kind": "wireless", "problem": 22},
        {"id": "{C4D5E6F7-0819-4A2B-8C3D-4E5F60718203}", "kind": "wired", "cable": "dark", "mac": "00-1E-4F-00-12-34"}
    ],
    "networkList": {"identifyMs": 3000}
})";

class SimNetwork : public ::testing::Test {
protected:
    // The clock is made manual before the scenario loads, so simulated waits such as the DHCP
    // reply move time only as far as the tests check.
    void SetUp() override {
        machine->clock().UseManual(true);
        sim::ApplyScenarioText(*machine, kLan);
    }
    sim::Network& network() { return machine->State<sim::Network>(); }
    sim::Registry& registry() { return machine->State<sim::Registry>(); }
    // The FindById result is dereferenced without a check, so this id must stay in kLan. The
    // caller gets a copy that does not follow later changes.
    sim::SimAdapter Wired() { return *network().FindById("{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}"); }

    sim::ScopedMachine machine;
};

TEST_F(SimNetwork, ScenarioAdaptersLeaseAndKeepTheirRegistryValues) {
    sim::SimAdapter wired = Wired();
    EXPECT_EQ(sim::Ipv4Text(wired.address), "127.1.9.100");
    EXPECT_EQ(sim::Ipv4Text(wired.gateway), "127.1.9.1");
    EXPECT_EQ(wired.medium, sim::kMedium8023);
    EXPECT_EQ(wired.interfaceType, 6u);

    // The lookup uses upper case while kLan wrote the id in lower case.
    auto wireless = network().FindById("{3F2B7C10-5D4E-4A8B-9E61-0C7D2A9B4E02}");
    ASSERT_TRUE(wireless) << "ids match without regard to case";
    EXPECT_EQ(wireless->id, "{3f2b7c10-5d4e-4a8b-9e61-0c7d2a9b4e02}") << "kept as the system stores it";
    EXPECT_FALSE(wireless->Enabled());
    EXPECT_EQ(wireless->connection, "Wireless Network Connection");
    EXPECT_EQ(wireless->index, 10u) << "the first free index";

    auto dark = network().FindById("{C4D5E6F7-0819-4A2B-8C3D-4E5F60718203}");
    // The wired adapter already holds the plain connection name, so this adapter gets the numbered
    // form.
    EXPECT_EQ(dark->connection, "Local Area Connection 2");
    // The two last parts, 18 and 52, are the last two bytes of the adapter's MAC, 0x12 and 0x34,
    // written in decimal.
    EXPECT_EQ(sim::Ipv4Text(dark->address), "169.254.18.52") << "no DHCP server: an address of its own";

    // The key lies under the network adapter device class, and the adapter's own driverKey is
    // appended to it.
    const std::string driver = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\" +
                               wired.driverKey;
    EXPECT_EQ(registry().GetString(Root::LocalMachine, driver, "NetCfgInstanceId"), wired.id);
    EXPECT_EQ(registry().GetString(Root::LocalMachine, driver, "MatchingDeviceId"), "pci\\ven_10ec&dev_8168");
    // The Connection subkey sits under the adapter's id in the Network class key.
    const std::string connection = "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\" +
                                   wireless->id + "\\Connection";
    EXPECT_EQ(registry().GetString(Root::LocalMachine, connection, "Name"), "Wireless Network Connection");
    EXPECT_EQ(registry().GetDword(Root::LocalMachine, connection, "MediaSubType"), 2u);
    const std::string tcpip = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\" + wired.id;
    EXPECT_EQ(registry().GetDword(Root::LocalMachine, tcpip, "EnableDHCP"), 1u);
    EXPECT_EQ(registry().GetString(Root::LocalMachine, tcpip, "DhcpIPAddress"), "127.1.9.100");
    EXPECT_EQ(registry().GetString(Root::LocalMachine, tcpip, "DhcpNameServer"), "127.1.9.1");

    // The registry follows a change.
    ASSERT_TRUE(network().SetStaticAddress("local area connection", 0x7F010932, 0xFFFFFF00, 0x7F010901));
    // The static address above was found through a lower-case connection name. SetDnsServer
    // replaces the server list and AddDnsServer appends to it, which gives the two comma-joined
    // entries checked below.
    ASSERT_TRUE(network().SetDnsServer("Local Area Connection", 0x7F010901));
    ASSERT_TRUE(network().AddDnsServer("Local Area Connection", 0x7F010902));
    EXPECT_EQ(registry().GetDword(Root::LocalMachine, tcpip, "EnableDHCP"), 0u);
    EXPECT_EQ(registry().GetString(Root::LocalMachine, tcpip, "NameServer"), "127.1.9.1,127.1.9.2");
    auto address = registry().GetValue(Root::LocalMachine, tcpip, "IPAddress");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(address->data.data()), address->data.size() / 2),
              std::u16string(u"127.1.9.50\0\0", 12));
    // A fresh copy is needed here, because wired was taken before the change.
    EXPECT_EQ(sim::Ipv4Text(Wired().address), "127.1.9.50");
}

TEST_F(SimNetwork, BadScenariosNameTheirSectionAndField) {
    // Each message only has to appear somewhere in the error text. SetUp has already applied kLan,
    // so the second and third cases collide with the id and index the wired adapter got there.
    const struct {
        const char* scenario;
        const char* message;
    } kCases[] = {
        {R"({"adapters": [{"id": "{8A1C5B52-93D7}", "kind": "wired"}]})", "section 'adapters': adapters[0].id"},
        {R"({"adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}", "kind": "wired"}]})",
         "adapters[0].id: {8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01} is used by two adapters"},
        {R"({"adapters": [{"id": "{00000000-0000-0000-0000-000000000001}", "kind": "wired", "index": 11}]})",
         "adapters[0].index: 11 is used by two adapters"},
        {R"({"adapters": [{"id": "{00000000-0000-0000-0000-000000000001}", "kind": "modem"}]})",
         "adapters[0].kind: unknown kind 'modem'"},
        {R"({"adapters": [{"id": "{00000000-0000-0000-0000-000000000001}", "kind": "wired", "cable": "lan9"}]})",
         "adapters[0].cable: unknown segment 'lan9'"},
        {R"({"adapters": [{"id": "{00000000-0000-0000-0000-000000000001}", "kind": "wired", "speed": 1}]})",
         "adapters[0].speed: is not a known field"},
        {R"({"adapters": [{"id": "{00000000-0000-0000-0000-000000000001}", "kind": "wired",
                           "ipv4": {"dhcp": false, "address": "192.168.1.5", "mask": "255.255.255.0"}}]})",
         "adapters[0].ipv4.address: 192.168.1.5 is not a loopback address"},
        {R"({"segments": {"s": {"gateway": "192.168.1.1"}}})", "section 'segments': segments.s.gateway: 192.168.1.1"},
        {R"({"segments": {"s": {"gateway": "8.8.8.8"}}})", "segments.s.gateway: 8.8.8.8 is not a loopback"},
        {R"({"segments": {"s": {"gateway": "127.0.0.1"}}})", "segments.s.gateway: 127.0.0.1 is not a loopback"},
        {R"({"segments": {"s": {"gateway": "127.1.1.1", "mask": "255.0.255.0"}}})", "segments.s.mask: 255.0.255.0 is not a subnet mask"},
        {R"({"segments": {"s": {"gateway": "127.1.1.1", "dhcp": {"pool": "127.1.2.5-127.1.2.9"}}}})",
         "segments.s.dhcp.pool: must be a range inside the segment's subnet"},
        {R"({"segments": {"s": {"gateway": "127.1.1.1", "dhcp": {"pool": "127.1.1.5-127.1.1.9", "dns": ["10.0.0.1"]}}}})",
         "segments.s.dhcp.dns[0]: 10.0.0.1 is not a loopback"},
        {R"({"networkList": {"networks": [{"gatewayMac": "00-11-22-33-44-55", "category": "cafe"}]}})",
         "section 'networkList': networkList.networks[0].category: unknown category 'cafe'"},
        {R"({"tools": {"C:\\netsh.exe": {}}})", "section 'tools': tools.C:\\netsh.exe: a tool is named by its file name"},
        {R"({"tools": {"netsh.exe": {"exitCode": "one"}}})", "tools.netsh.exe.exitCode: not a field of a tool"},
    };
    // A case that does not throw ScenarioError is reported with its scenario text.
    for (auto& c : kCases) {
        try {
            sim::ApplyScenarioText(*machine, c.scenario);
            ADD_FAILURE() << "accepted: " << c.scenario;
        } catch (const sim::ScenarioError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST_F(SimNetwork, RenewalWaitsForTheServerOnTheMachinesClock) {
    const uint32_t index = Wired().index;
    // Release returns 0 and clears the address.
    EXPECT_EQ(network().Release(index), 0u);
    EXPECT_EQ(Wired().address, 0u);
    uint64_t before = machine->clock().TickCountMs();
    EXPECT_EQ(network().Renew(index), 0u);
    // The clock is manual, so the difference is exactly lan1's replyMs.
    EXPECT_EQ(machine->clock().TickCountMs() - before, 1500u) << "the server's reply time";
    EXPECT_EQ(sim::Ipv4Text(Wired().address), "127.1.9.100") << "the same lease again";

    auto dark = *network().FindById("{C4D5E6F7-0819-4A2B-8C3D-4E5F60718203}");
    before = machine->clock().TickCountMs();
    // With no server on dark, the wait is kDhcpTimeoutMs, and the call returns 121.
    EXPECT_EQ(network().Renew(dark.index), 121u) << "no server: the semaphore time-out";
    EXPECT_EQ(machine->clock().TickCountMs() - before, sim::Network::kDhcpTimeoutMs);
    // 999 is not an index of any adapter.
    EXPECT_EQ(network().Renew(999), 87u);
    ASSERT_TRUE(network().SetStaticAddress("Local Area Connection", 0x7F010932, 0xFFFFFF00, 0x7F010901));
    // After a static address is set, renewing the same index returns 50 instead of 0.
    EXPECT_EQ(network().Renew(index), 50u) << "a static adapter has no lease";
}

TEST_F(SimNetwork, DisablingTakesTheLinkTheAddressAndTheArpRowsAway) {
    // The lease has already put a row in the table, so the test below can see it disappear.
    EXPECT_FALSE(network().ArpTable().empty()) << "the gateway is known after the lease";
    // SetEnabled finds the adapter by id, not by its index.
    ASSERT_TRUE(network().SetEnabled(Wired().id, false));
    EXPECT_EQ(Wired().problem, sim::kProblemDisabled);
    EXPECT_FALSE(Wired().LinkUp());
    EXPECT_EQ(Wired().address, 0u);
    EXPECT_TRUE(network().ArpTable().empty());
    // Enabling again runs a new lease.
    ASSERT_TRUE(network().SetEnabled(Wired().id, true));
    EXPECT_EQ(sim::Ipv4Text(Wired().address), "127.1.9.100");
    // An id that no adapter has returns false and changes nothing.
    EXPECT_FALSE(network().SetEnabled("{00000000-0000-0000-0000-000000000009}", true));
}

TEST_F(SimNetwork, ABroadcastWakesTheSegmentAndFlushesAreByInterface) {
    const uint32_t index = Wired().index;
    EXPECT_FALSE(network().BroadcastOnSubnet(0x7F0A0AFF)) << "no adapter on that subnet";
    // The broadcast address of lan1's /24 subnet reaches the host listed in lan1's hosts.
    EXPECT_TRUE(network().BroadcastOnSubnet(0x7F0109FF));
    auto rows = network().ArpTable();
    ASSERT_EQ(rows.size(), 2u);
    // The listed host appears as the second row, tagged with the wired adapter's index.
    EXPECT_EQ(sim::Ipv4Text(rows[1].address), "127.1.9.20");
    EXPECT_EQ(rows[1].index, index);
    // An index no adapter has gives 87. The wired adapter's index gives 0 and empties the table.
    EXPECT_EQ(network().FlushArp(12345), 87u);
    EXPECT_EQ(network().FlushArp(index), 0u);
    EXPECT_TRUE(network().ArpTable().empty());
    // The DNS cache starts as the dnsCache list of lan1. FlushDns empties it and counts the flush.
    EXPECT_EQ(network().DnsCache(), std::vector<std::string>{"router.lan"});
    network().FlushDns();
    EXPECT_TRUE(network().DnsCache().empty());
    EXPECT_EQ(network().DnsFlushes(), 1);
}

TEST_F(SimNetwork, NetworksAreIdentifiedByTheirGatewayAfterAWhile) {
    auto network1 = network().NetworkOf(Wired().id);
    ASSERT_TRUE(network1);
    EXPECT_EQ(network1->name, "Network");
    // The network is named Network and stays in the identifying class until identifyMs has passed
    // since the lease.
    EXPECT_EQ(network().NetworkClass(network1->id), sim::kNetworkIdentifying);
    // 2999 ms is one short of identifyMs, which is 3000.
    machine->clock().Advance(2999);
    EXPECT_EQ(network().NetworkClass(network1->id), sim::kNetworkIdentifying);
    machine->clock().Advance(1);
    EXPECT_EQ(network().NetworkClass(network1->id), sim::kNetworkIdentified);
    // Asking again after identification gives the same network id, not a new one.
    EXPECT_EQ(network().NetworkOf(Wired().id)->id, network1->id) << "the same network again";

    // A gateway that is not the segment's: an unidentified network of the adapter's own.
    ASSERT_TRUE(network().SetStaticAddress("Local Area Connection", 0x7F010932, 0xFFFFFF00, 0x7F010963));
    auto unidentified = network().NetworkOf(Wired().id);
    EXPECT_EQ(unidentified->name, "Unidentified network");
    machine->clock().Advance(3000);
    EXPECT_EQ(network().NetworkClass(unidentified->id), sim::kNetworkUnidentified);
    EXPECT_FALSE(network().NetworkOf("{3F2B7C10-5D4E-4A8B-9E61-0C7D2A9B4E02}")) << "disabled: no network";
}

TEST_F(SimNetwork, SeededNetworksAndStockIcons) {
    // This applies a second scenario on top of kLan, adding a remembered network keyed by lan1's
    // gateway MAC.
    sim::ApplyScenarioText(*machine, R"({"networkList": {"networks": [
        {"gatewayMac": "00:11:22:33:44:55", "id": "{5a1c0000-0000-4000-8000-000000000001}", "name": "Office",
         "category": "private", "icon": "office"}]}})");
    EXPECT_EQ(network().NetworkOf("{C4D5E6F7-0819-4A2B-8C3D-4E5F60718203}")->name, "Unidentified network")
        << "an autoconfigured adapter reaches no gateway";
    // The seeded MAC is written with colons and still matches lan1's hyphenated gatewayMac.
    auto seeded = network().NetworkOf(Wired().id);
    ASSERT_TRUE(seeded);
    // The seeded lower-case id comes back in upper case.
    EXPECT_EQ(seeded->id, "{5A1C0000-0000-4000-8000-000000000001}");
    EXPECT_EQ(seeded->name, "Office");
    // The category private is stored as 1.
    EXPECT_EQ(seeded->category, 1u);
    // The network's icon file has the same bytes as the stock office icon of that size.
    EXPECT_EQ(machine->disk().ReadFile(network().NetworkIconFile(seeded->id, 32)),
              machine->disk().ReadFile(network().StockIconFile("office", 32)));
    std::set<std::string> contents;
    for (const char* name : {"house", "office", "bench"})
        for (int size : {16, 24, 32, 48}) contents.insert(*machine->disk().ReadFile(network().StockIconFile(name, size)));
    EXPECT_EQ(contents.size(), 12u) << "every stock icon file differs";
}

}  // namespace
