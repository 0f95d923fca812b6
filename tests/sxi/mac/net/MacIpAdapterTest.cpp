// An adapter's IP state and settings on the Mac: what the preferences and the dynamic store say,
// DHCP on, lease renewal, manual settings, each change under the preferences lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "host/mac/SystemConfiguration.h"
#include "host/sim/MacLibraries.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "tests/sxi/mac/net/MacNetMachine.h"

namespace {

using namespace Sxi::Networking;
using namespace macnet;
using Sxi::Array;
using Sxi::String;

// Library path whose loads MacLibraries counts. The cases below remove this library or its renewal
// symbol.
const char kFramework[] = "/System/Library/Frameworks/SystemConfiguration.framework/SystemConfiguration";

// Parses each text into an address, keeping the given order.
Array<Ip4Address> Servers(std::initializer_list<const char*> texts) {
    Array<Ip4Address> servers;
    for (const char* text : texts) servers.Append(Ip4Address(String(text)));
    return servers;
}

class MacIpAdapter : public MacNetMachine {
protected:
    // Built after the MacNetMachine base is constructed, since base classes initialise before
    // members.
    IpNetworkAdapter ethernet = IpNetworkAdapter::FromId(kEthernet);

    std::string Address(const Ip4Address& address) { return Text(address.ToString()); }
    std::vector<std::string> Addresses(const Array<Ip4Address>& list) {
        std::vector<std::string> texts;
        for (const Ip4Address& address : list) texts.push_back(Address(address));
        return texts;
    }
    // A plist array of strings, the form used for Addresses, SubnetMasks and ServerAddresses.
    sim::PlistValue Strings(std::vector<std::string> texts) {
        sim::PlistValue array = sim::PlistValue::Array();
        for (auto& text : texts) array.items.push_back(sim::PlistValue::String(text));
        return array;
    }
    // Removes every entry with this key from the service's stored entities. It then appends the
    // value if one is given, so nullopt only deletes. The whole configuration is stored back.
    void StoreEntity(const char* serviceId, const char* entity, std::optional<sim::PlistValue> value) {
        sim::MacNetworkConfiguration stored = preferences().Stored();
        auto& entities = stored.Service(serviceId)->entities;
        entities.erase(std::remove_if(entities.begin(), entities.end(), [&](const sim::PlistEntry& e) { return e.key == entity; }),
                       entities.end());
        if (value) entities.push_back({entity, *value});
        preferences().Store(stored);
    }
    // Dynamic-store key of one of the Ethernet service's state entities. State("IPv4") gives
    // "State:/Network/Service/" + kEthernet + "/IPv4".
    std::string State(const std::string& key) { return "State:/Network/Service/" + std::string(kEthernet) + "/" + key; }
};

TEST_F(MacIpAdapter, TheLeasedStateIsReadFromTheStoreAndThePreferences) {
    IpConfiguration configuration = ethernet.GetIpConfiguration();
    EXPECT_EQ(Address(configuration.GetAddress()), "127.1.9.100");
    EXPECT_EQ(Address(configuration.GetSubnetMask()), "255.255.255.0");
    EXPECT_EQ(Address(configuration.GetGateway()), "127.1.9.1");
    EXPECT_EQ(Addresses(configuration.GetDnsServers()), std::vector<std::string>{"127.1.9.1"});
    EXPECT_TRUE(ethernet.IsDhcpEnabled());
    EXPECT_TRUE(ethernet.IsConnected());
    EXPECT_EQ(Text(ethernet.GetMacAddress().ToString()), "00:25:4B:A1:B2:C3");
    EXPECT_EQ(Text(ethernet.GetGatewayMacAddress().ToString()), "00:11:22:33:44:55");

    // Changes the adapter's cable in the simulated network. Link, address and gateway MAC all
    // follow.
    ASSERT_TRUE(network().SetCable(kEthernetAdapter, ""));
    EXPECT_FALSE(ethernet.IsConnected()) << "the link follows the cable";
    EXPECT_TRUE(ethernet.GetIpConfiguration().GetAddress().IsNull());
    EXPECT_TRUE(ethernet.GetGatewayMacAddress().IsZero());

    // A default adapter, an unknown id and the PPPoE service each give an empty configuration, no
    // DHCP, no link and a zero MAC.
    for (const IpNetworkAdapter& nothing : {IpNetworkAdapter(), IpNetworkAdapter::FromId("NO-SUCH-SERVICE"),
                                            IpNetworkAdapter::FromId(kPppoe)}) {
        EXPECT_TRUE(nothing.GetIpConfiguration().IsEmpty());
        EXPECT_FALSE(nothing.IsDhcpEnabled());
        EXPECT_FALSE(nothing.IsConnected());
        EXPECT_TRUE(nothing.GetMacAddress().IsZero());
    }
}

TEST_F(MacIpAdapter, AManualServiceTakesItsRouterFromTheLastPairOfTheNetworkSignature) {
    // Setting the method to Manual makes the gateway come from the network signature rather than
    // the state's Router.
    StoreEntity(kEthernet, "IPv4", sim::PlistValue::Dictionary({{"ConfigMethod", sim::PlistValue::String("Manual")}}));
    store().Set(State("IPv4"),
                sim::PlistValue::Dictionary(
                    {{"Addresses", Strings({"127.1.9.60"})},
                     {"SubnetMasks", sim::PlistValue::String("255.255.255.0")},
                     {"Router", sim::PlistValue::String("127.1.9.254")},
                     {"NetworkSignature", sim::PlistValue::String(
                                              "IPv4.Router=127.1.9.2;IPv4.RouterHardwareAddress=00:aa:00:00:00:01; "
                                              "IPv4.Router = 127.1.9.3 ;bad;x=y=z;IPv4.RouterHardwareAddress=0:b:0:0:0:2")}}));
    IpConfiguration configuration = ethernet.GetIpConfiguration();
    EXPECT_FALSE(ethernet.IsDhcpEnabled());
    EXPECT_EQ(Address(configuration.GetAddress()), "127.1.9.60");
    EXPECT_EQ(Address(configuration.GetSubnetMask()), "255.255.255.0") << "one text serves as well as an array";
    EXPECT_EQ(Address(configuration.GetGateway()), "127.1.9.3") << "not the state's router";
    EXPECT_EQ(Text(ethernet.GetGatewayMacAddress().ToString()), "00:0B:00:00:00:02");

    // Without a method the service counts as DHCP for its router, but DHCP is not on.
    StoreEntity(kEthernet, "IPv4", sim::PlistValue::Dictionary());
    // An empty IPv4 dictionary has no method, so the gateway falls back to the state's Router
    // 127.1.9.254.
    EXPECT_EQ(Address(ethernet.GetIpConfiguration().GetGateway()), "127.1.9.254");
    EXPECT_FALSE(ethernet.IsDhcpEnabled());
}

TEST_F(MacIpAdapter, DnsServersComeFromTheStoreElseFromThePreferencesWhileThereIsAnAddress) {
    // Servers exist only in the preferences once the state DNS is removed, so the preferences list
    // is used.
    StoreEntity(kEthernet, "DNS", sim::PlistValue::Dictionary({{"ServerAddresses", Strings({"127.1.9.53", "127.1.9.54"})}}));
    store().Set(State("DNS"), std::nullopt);
    EXPECT_EQ(Addresses(ethernet.GetDnsServers()), (std::vector<std::string>{"127.1.9.53", "127.1.9.54"}));
    // With the state IPv4 gone there is no address, and the preferences' servers are no longer
    // returned.
    store().Set(State("IPv4"), std::nullopt);
    EXPECT_TRUE(ethernet.GetDnsServers().IsEmpty()) << "no address: no servers";
    // A state DNS holding a single string counts as one server. It is returned even with no
    // address and overrides the preferences.
    store().Set(State("DNS"), sim::PlistValue::Dictionary({{"ServerAddresses", sim::PlistValue::String("127.1.9.9")}}));
    EXPECT_EQ(Addresses(ethernet.GetDnsServers()), std::vector<std::string>{"127.1.9.9"});
}

TEST_F(MacIpAdapter, DhcpOnAManualServiceWritesOnlyTheMethodAndAnEmptyDnsAndLeases) {
    // Puts the service on manual settings first, so EnableDhcp has a change to make.
    ASSERT_TRUE(ethernet.SetIpConfiguration(Ip4Address(String("127.1.9.60")), Ip4Address(String("255.255.255.0")),
                                            Ip4Address(String("127.1.9.1")), Servers({"127.1.9.1"})));
    EXPECT_FALSE(ethernet.IsDhcpEnabled());
    // GetIpAddress shows the applied address. GetIpConfigurationFromRegistry shows the stored one.
    EXPECT_EQ(Address(ethernet.GetIpAddress()), "127.1.9.60") << "applied to the machine";
    EXPECT_EQ(Address(ethernet.GetIpConfigurationFromRegistry().GetAddress()), "127.1.9.60");

    uint64_t before = machine->clock().TickCountMs();
    EXPECT_TRUE(ethernet.EnableDhcp());
    EXPECT_TRUE(ethernet.IsDhcpEnabled());
    // IPv4 keeps only the method; the manual Addresses, Router and SubnetMasks are gone.
    EXPECT_EQ(*Entity(kEthernet, "IPv4"), sim::PlistValue::Dictionary({{"ConfigMethod", sim::PlistValue::String("DHCP")}}));
    // DNS becomes an empty dictionary, dropping the manual servers.
    EXPECT_EQ(*Entity(kEthernet, "DNS"), sim::PlistValue::Dictionary());
    // After renewal the address is the first of the pool, 127.1.9.100.
    EXPECT_EQ(Address(ethernet.GetIpAddress()), "127.1.9.100");
    EXPECT_GE(machine->clock().TickCountMs() - before, 2500u) << "the renewal's reply and its second";
    // Holder 0 means the preferences lock was released.
    EXPECT_EQ(preferences().Holder(), 0u);

    // Already on DHCP: true, and nothing is locked.
    int locks = machine->failures().Calls("SCPreferencesLock");
    // The service is already on DHCP, so the call returns true without taking the lock.
    EXPECT_TRUE(ethernet.EnableDhcp());
    EXPECT_EQ(machine->failures().Calls("SCPreferencesLock"), locks);
}

TEST_F(MacIpAdapter, ManualSettingsAreWrittenAsTheSystemKeepsThemAndRefusedWhenNotValid) {
    ASSERT_TRUE(ethernet.SetIpConfiguration(Ip4Address(String("127.1.9.61")), Ip4Address(String("255.255.255.0")),
                                            Ip4Address(String("127.1.9.1")),
                                            Servers({"127.1.9.1", "127.1.9.2"})));
    // Addresses and SubnetMasks are written as arrays, Router as a single string.
    EXPECT_EQ(*Entity(kEthernet, "IPv4"),
              sim::PlistValue::Dictionary({{"ConfigMethod", sim::PlistValue::String("Manual")},
                                           {"Addresses", Strings({"127.1.9.61"})},
                                           {"Router", sim::PlistValue::String("127.1.9.1")},
                                           {"SubnetMasks", Strings({"255.255.255.0"})}}));
    EXPECT_EQ(*Entity(kEthernet, "DNS"),
              sim::PlistValue::Dictionary({{"ServerAddresses", Strings({"127.1.9.1", "127.1.9.2"})}}));
    IpConfiguration configured = ethernet.GetIpConfigurationFromRegistry();
    EXPECT_EQ(Address(configured.GetGateway()), "127.1.9.1");
    EXPECT_EQ(Addresses(configured.GetDnsServers()), (std::vector<std::string>{"127.1.9.1", "127.1.9.2"}));
    // The live DNS list now matches the manual servers.
    EXPECT_EQ(Addresses(ethernet.GetDnsServers()), (std::vector<std::string>{"127.1.9.1", "127.1.9.2"}));

    int commits = preferences().Commits();
    EXPECT_FALSE(ethernet.SetIpConfiguration(Ip4Address(String("127.1.9.62")), Ip4Address(String("255.255.255.0")),
                                             Ip4Address(String("127.1.9.1")), {}))
        << "no DNS server";
    EXPECT_FALSE(ethernet.SetIpConfiguration(Ip4Address(String("127.1.9.62")), Ip4Address(String("255.255.255.0")),
                                             Ip4Address(String("127.1.8.1")), Servers({"127.1.9.1"})))
        << "a router outside the subnet";
    EXPECT_EQ(preferences().Commits(), commits) << "nothing written";
}

TEST_F(MacIpAdapter, AFailedWriteCommitOrApplyOfASettingIsReportedAndLeavesNoLock) {
    const sim::PlistValue manual = sim::PlistValue::Dictionary({{"ConfigMethod", sim::PlistValue::String("Manual")}});
    // Each point fails once with 1001. A null line means the failure leaves no message of its own.
    const struct {
        const char* point;
        const char* line;  // null: no line of its own
    } kCases[] = {
        {"SCPreferencesCommitChanges", "0 Failed to save SCPrefs when tyring to  SCNetworkInterfaceForceConfigurationRefresh!\n\t  "
                                       "SCError == 1001, SCErrorString == \"Failed!\""},
        {"SCPreferencesApplyChanges", "0 Failed to save SCPrefs when tyring to  SCNetworkInterfaceForceConfigurationRefresh!\n\t  "
                                      "SCError == 1001, SCErrorString == \"Failed!\""},
        {"SCPreferencesPathSetValue", nullptr},
    };
    for (const auto& c : kCases) {
        // Resets the service to Manual on each pass, so EnableDhcp always has a write to make.
        StoreEntity(kEthernet, "IPv4", manual);
        TraceLines traces;
        machine->failures().Fail(c.point, 1001, 1);
        EXPECT_FALSE(ethernet.EnableDhcp()) << c.point;
        if (c.line) EXPECT_TRUE(traces.Has(c.line)) << c.point;
        // Every failure path must release the preferences lock.
        EXPECT_EQ(preferences().Holder(), 0u) << c.point;
    }
    TraceLines traces;
    // The same commit failure during a manual write has a message of its own.
    machine->failures().Fail("SCPreferencesCommitChanges", 1001, 1);
    EXPECT_FALSE(ethernet.SetIpConfiguration(Ip4Address(String("127.1.9.62")), Ip4Address(String("255.255.255.0")),
                                             Ip4Address(String("127.1.9.1")), Servers({"127.1.9.1"})));
    EXPECT_TRUE(traces.Has("0 Failed to save SCPreferences when settings Static IP Settings!\n\t  SCError == 1001, "
                           "SCErrorString == \"Failed!\""));
    EXPECT_EQ(preferences().Holder(), 0u);
}

TEST_F(MacIpAdapter, WithoutRootEveryChangeFailsAtTheLock) {
    // Acting as uid 501 rather than root makes the lock fail with 1003, so no change reaches a
    // commit.
    ActAs(501);
    TraceLines traces;
    StoreEntity(kEthernet, "IPv4", sim::PlistValue::Dictionary({{"ConfigMethod", sim::PlistValue::String("Manual")}}));
    int commits = preferences().Commits();
    EXPECT_FALSE(ethernet.EnableDhcp());
    EXPECT_FALSE(ethernet.RefreshDhcpLease());
    EXPECT_FALSE(ethernet.SetIpConfiguration(Ip4Address(String("127.1.9.62")), Ip4Address(String("255.255.255.0")),
                                             Ip4Address(String("127.1.9.1")), Servers({"127.1.9.1"})));
    EXPECT_EQ(preferences().Commits(), commits);
    EXPECT_TRUE(traces.Has("0 Failed to lock SCPreferences!\n\tSCError == 1003, SCErrorString == \"Permission denied\""));
}

TEST_F(MacIpAdapter, TheRenewalIsFoundAtRunTimeAndEachFailureIsReported) {
    uint64_t before = machine->clock().TickCountMs();
    // Renewal waits at least 2500 ms of machine time.
    EXPECT_TRUE(ethernet.RefreshDhcpLease());
    EXPECT_GE(machine->clock().TickCountMs() - before, 2500u);
    // The load count returns to 0 after the renewal.
    EXPECT_EQ(machine->State<sim::MacLibraries>().Loads(kFramework), 0) << "the framework is closed again";

    // Each case arranges one failure and lists the prefixes expected in the trace. An empty list
    // checks no line.
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> lines;
    } kCases[] = {
        {"no framework", [&] { machine->State<sim::MacLibraries>().RemoveLibrary(kFramework); },
         {"0 Couldn't load the SystemConfiguration framework dynamically!"}},
        {"no function", [&] { machine->State<sim::MacLibraries>().RemoveSymbol(kFramework, "SCNetworkInterfaceForceConfigurationRefresh"); },
         {"0 Failed to load SCNetworkInterfaceForceConfigurationRefresh function!  Error = ",
          "0 Failed to perform SCNetworkInterfaceForceConfigurationRefresh!\n\t  SCError == "}},
        {"refused", [&] { machine->failures().Fail("SCNetworkInterfaceForceConfigurationRefresh", 1001, 1); },
         {"0 Failed to perform SCNetworkInterfaceForceConfigurationRefresh!\n\t  SCError == 1001, SCErrorString == \"Failed!\""}},
        {"lock refused", [&] { machine->failures().Fail("SCPreferencesLock", 3002, 1); }, {}},
    };
    // The cases run in turn on one machine.
    for (const auto& c : kCases) {
        c.arrange();
        TraceLines traces;
        EXPECT_FALSE(ethernet.RefreshDhcpLease()) << c.what;
        for (const auto& line : c.lines) EXPECT_TRUE(traces.HasStart(line)) << c.what << ": " << line;
        EXPECT_EQ(preferences().Holder(), 0u) << c.what;
        // Puts the renewal symbol back with the address of the global
        // SCNetworkInterfaceForceConfigurationRefresh, so the next case finds it.
        machine->State<sim::MacLibraries>().AddSymbol(kFramework, "SCNetworkInterfaceForceConfigurationRefresh",
                                                      reinterpret_cast<sim::MacLibraries::Address>(&::SCNetworkInterfaceForceConfigurationRefresh));
    }
    TraceLines traces;
    // A failed close of the framework handle is traced, but the renewal still returns true.
    machine->State<sim::MacLibraries>().FailUnload(kFramework);
    EXPECT_TRUE(ethernet.RefreshDhcpLease());
    EXPECT_TRUE(traces.Has("0 Failed to close SystemConfiguration framework handle"));
}

}  // namespace
