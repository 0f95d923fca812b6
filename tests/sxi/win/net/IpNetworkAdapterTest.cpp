/*
 * Exercises IpNetworkAdapter on a simulated machine built by the NetLibrary fixture. It covers the
 * live configuration read from IP Helper, the stored configuration read from the Tcpip interface
 * keys in the registry, static and DHCP settings applied through netsh runs, reading and flushing
 * the ARP table, pinging a subnet, flushing the DNS cache, and IP Helper calls made from several
 * threads. Each test first changes the simulated state: scenario text, registry values, tool exit
 * codes, injected API failures or removed exports. It then checks the adapter's results together
 * with the side effects the simulation records, such as netsh argument lists or the manual clock's
 * tick count.
 */
#include "sxi/core/net/IpNetworkAdapter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "host/sim/Registry.h"
#include "host/win/iphlpapi.h"
#include "tests/sxi/win/net/NetFixture.h"

namespace {

using Sxi::Array;
using Sxi::String;
using Sxi::TimeSpan;
using namespace Sxi::Networking;
using testsupport::Utf8;
using Words = std::vector<std::string>;

// Builds an address from dotted text through String, so the test tables can stay plain C strings.
Ip4Address Ip(const char* text) { return Ip4Address(String(text)); }

// Keeps the order of the texts. Order matters because the first DNS server goes into the netsh
// "set" run and the others into "add" runs.
Array<Ip4Address> Ips(std::initializer_list<const char*> texts) {
    Array<Ip4Address> list;
    for (const char* text : texts) list.Append(Ip(text));
    return list;
}

// Turns addresses back into UTF-8 text, so whole lists compare against Words with EXPECT_EQ and
// print readably on failure.
std::vector<std::string> Texts(const Array<Ip4Address>& list) {
    std::vector<std::string> texts;
    for (const Ip4Address& address : list) texts.push_back(Utf8(address.ToString()));
    return texts;
}

// Adds netsh log filtering and the registry path of the per-interface TCP/IP parameters to the
// shared network fixture.
class SxiIpAdapter : public testsupport::NetLibrary {
protected:
    // The arguments of every netsh run so far.
    std::vector<Words> NetshRuns() {
        // Other tools in the log, such as ipconfig, are skipped by matching the executable path.
        // The result holds only netsh argument lists, in run order.
        std::vector<Words> runs;
        for (auto& entry : tools().Log())
            if (entry.path.find("netsh.exe") != std::string::npos) runs.push_back(entry.arguments);
        return runs;
    }
    // Interface keys are named by adapter id, so callers append testsupport::kWiredId to reach the
    // wired adapter's values.
    static constexpr char kTcpip[] = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
};

TEST_F(SxiIpAdapter, TheConfigurationComesFromIpHelper) {
    // The expected values below are those of the wired adapter's lease in the fixture's scenario.
    IpNetworkAdapter wired = Wired();
    IpConfiguration configuration = wired.GetIpConfiguration();
    EXPECT_EQ(Utf8(configuration.GetAddress().ToString()), "127.1.9.100");
    EXPECT_EQ(Utf8(configuration.GetSubnetMask().ToString()), "255.255.255.0");
    EXPECT_EQ(Utf8(configuration.GetGateway().ToString()), "127.1.9.1");
    EXPECT_EQ(Texts(configuration.GetDnsServers()), (Words{"127.1.9.1", "127.1.9.2"}));
    EXPECT_TRUE(wired.IsDhcpEnabled());
    EXPECT_TRUE(wired.IsConnected());
    EXPECT_EQ(Utf8(wired.GetMacAddress().ToString()), "00:1E:4F:A1:B2:C3");
    EXPECT_EQ(Utf8(wired.GetGatewayMacAddress().ToString()), "00:11:22:33:44:55");
    EXPECT_EQ(Utf8(wired.GetConnectionName()), "Local Area Connection");

    // Unplugged into a segment without a server: a link-local address, and no DNS servers even
    // though some are configured.
    sim::ApplyScenarioText(*machine, R"({"segments": {"dark": {"gateway": "127.1.30.1"}}})");
    // Moving the cable to the new segment leaves the adapter without its lease. The DNS server set
    // next shows that a configured server is still not reported while the address is link-local.
    ASSERT_TRUE(network().SetCable(testsupport::kWiredId, "dark"));
    ASSERT_TRUE(network().SetDnsServer("Local Area Connection", 0x7F011E01));
    configuration = wired.GetIpConfiguration();
    // Only the 169.254. prefix is compared, so any host part of the link-local address passes.
    EXPECT_EQ(Utf8(configuration.GetAddress().ToString()).substr(0, 8), "169.254.");
    EXPECT_TRUE(configuration.GetDnsServers().IsEmpty());
    EXPECT_TRUE(wired.GetGatewayMacAddress().IsZero());

    // A default-constructed adapter and the Wi-Fi card both give the empty answers: an empty
    // configuration, DHCP and connection reported false, and a zero MAC.
    for (const IpNetworkAdapter& nothing : {IpNetworkAdapter(), IpNetworkAdapter::FromId(testsupport::kWirelessId)}) {
        EXPECT_TRUE(nothing.GetIpConfiguration().IsEmpty());
        EXPECT_FALSE(nothing.IsDhcpEnabled());
        EXPECT_FALSE(nothing.IsConnected());
        EXPECT_TRUE(nothing.GetMacAddress().IsZero());
    }
    // This id has no cable in the scenario, so it is reported as not connected.
    EXPECT_FALSE(IpNetworkAdapter::FromId("{1B2C3D4E-5F60-4718-293A-4B5C6D7E8F05}").IsConnected()) << "no cable";
}

TEST_F(SxiIpAdapter, TheStoredConfigurationComesFromTheRegistry) {
    // Under DHCP the interface key holds no static address, so the stored configuration is empty
    // until the values below are written.
    EXPECT_TRUE(Wired().GetIpConfigurationFromRegistry().IsEmpty()) << "a DHCP adapter stores no address";
    sim::Registry& registry = machine->State<sim::Registry>();
    const std::string key = std::string(kTcpip) + testsupport::kWiredId;
    registry.SetMultiString(sim::Registry::Root::LocalMachine, key, "IPAddress", {"127.1.9.60"});
    registry.SetMultiString(sim::Registry::Root::LocalMachine, key, "SubnetMask", {"255.255.0.255"});
    // Two gateways are stored, but only the first one is kept in the configuration.
    registry.SetMultiString(sim::Registry::Root::LocalMachine, key, "DefaultGateway", {"127.1.9.1", "127.1.9.254"});
    registry.SetString(sim::Registry::Root::LocalMachine, key, "NameServer", " 127.1.9.1 ,, 0.0.0.0,127.1.9.3");
    IpConfiguration stored = Wired().GetIpConfigurationFromRegistry();
    EXPECT_EQ(Utf8(stored.GetAddress().ToString()), "127.1.9.60");
    EXPECT_EQ(Utf8(stored.GetSubnetMask().ToString()), "255.255.255.255") << "an invalid mask is not kept";
    EXPECT_EQ(Utf8(stored.GetGateway().ToString()), "127.1.9.1");
    EXPECT_EQ(Texts(stored.GetDnsServers()), (Words{"127.1.9.1", "127.1.9.3"}));
    // An id with no interface key gives an empty configuration rather than a failure.
    EXPECT_TRUE(IpNetworkAdapter::FromId("{00000000-0000-0000-0000-000000000077}").GetIpConfigurationFromRegistry().IsEmpty());
}

TEST_F(SxiIpAdapter, AStaticConfigurationRunsNetshOnceForTheAddressAndOnceForEachServer) {
    IpNetworkAdapter wired = Wired();
    // The first server goes into "set dns ... static" and each further server into "add dns".
    // Three servers therefore give four netsh runs in total.
    ASSERT_TRUE(wired.SetIpConfiguration(Ip("127.1.9.50"), Ip("255.255.255.0"), Ip("127.1.9.1"),
                                         Ips({"127.1.9.1", "127.1.9.2", "127.1.9.3"})));
    const std::string name = "Local Area Connection";
    // The address run ends with "1" after the gateway, which is the gateway metric argument of
    // netsh.
    EXPECT_EQ(NetshRuns(),
              (std::vector<Words>{{"interface", "ip", "set", "address", name, "static", "127.1.9.50", "255.255.255.0", "127.1.9.1", "1"},
                                  {"interface", "ip", "set", "dns", name, "static", "127.1.9.1"},
                                  {"interface", "ip", "add", "dns", name, "127.1.9.2"},
                                  {"interface", "ip", "add", "dns", name, "127.1.9.3"}}));
    // Reading back through the adapter shows that the simulation applied the runs: DHCP is off,
    // and the address and servers match.
    EXPECT_FALSE(wired.IsDhcpEnabled());
    EXPECT_EQ(Utf8(wired.GetIpAddress().ToString()), "127.1.9.50");
    EXPECT_EQ(Texts(wired.GetDnsServers()), (Words{"127.1.9.1", "127.1.9.2", "127.1.9.3"}));

    // The log is cleared so the check after the refused calls proves that none of them reached
    // netsh.
    tools().ClearLog();
    // Each row breaks one rule that SetIpConfiguration checks before running anything. The address
    // is streamed on failure to help identify the row.
    const struct {
        const char* address;
        const char* mask;
        const char* gateway;
        std::initializer_list<const char*> dns;
    } kRefused[] = {
        {"127.1.9.50", "255.255.255.0", "127.1.9.1", {}},               // no DNS server
        {"127.1.8.50", "255.255.255.0", "127.1.9.1", {"127.1.9.1"}},    // outside the gateway's subnet
        {"127.1.9.50", "255.0.255.0", "127.1.9.1", {"127.1.9.1"}},      // an invalid mask
        {"127.1.9.50", "255.255.255.0", "127.1.9.1", {"169.254.1.1"}},  // an unusable server
    };
    for (auto& c : kRefused)
        EXPECT_FALSE(wired.SetIpConfiguration(Ip(c.address), Ip(c.mask), Ip(c.gateway), Ips(c.dns))) << c.address;
    // A default adapter has no id and is refused as well.
    EXPECT_FALSE(IpNetworkAdapter().SetIpConfiguration(Ip("127.1.9.50"), Ip("255.255.255.0"), Ip("127.1.9.1"), Ips({"127.1.9.1"})));
    EXPECT_FALSE(IpNetworkAdapter::FromId("{00000000-0000-0000-0000-000000000077}")
                     .SetIpConfiguration(Ip("127.1.9.50"), Ip("255.255.255.0"), Ip("127.1.9.1"), Ips({"127.1.9.1"})))
        << "no connection name: nothing to run";
    EXPECT_TRUE(tools().Log().empty()) << "nothing ran";

    // From here on every netsh run exits with code 1. The first run, for the address, already
    // fails, and no DNS run is attempted.
    sim::ApplyScenarioText(*machine, R"({"tools": {"netsh.exe": {"exitCode": 1}}})");
    EXPECT_FALSE(wired.SetIpConfiguration(Ip("127.1.9.51"), Ip("255.255.255.0"), Ip("127.1.9.1"), Ips({"127.1.9.1"})));
    EXPECT_EQ(NetshRuns().size(), 1u) << "stops at the first failed run";
}

TEST_F(SxiIpAdapter, ConnectionNamesReachNetshAsOneArgument) {
    // Each name holds something that needs quoting or escaping on a command line: quotes,
    // backslashes, a tab, or a trailing backslash.
    for (const char* name : {"Heim \"LAN\" 2", "LAN\\office\\", "tab\there", "trailing \\"}) {
        sim::Registry& registry = machine->State<sim::Registry>();
        // The connection name is read from the Name value under the adapter's key in the network
        // class, so writing it here renames the connection for the next call.
        registry.SetString(sim::Registry::Root::LocalMachine,
                           std::string("SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\") +
                               testsupport::kWiredId + "\\Connection",
                           "Name", name);
        tools().ClearLog();
        Wired().SetIpConfiguration(Ip("127.1.9.50"), Ip("255.255.255.0"), Ip("127.1.9.1"), Ips({"127.1.9.1"}));
        ASSERT_FALSE(NetshRuns().empty());
        // Index 4 is the name in the "set address" run. An intact name there and exactly ten
        // arguments show that the name was neither split nor merged with its neighbours.
        EXPECT_EQ(NetshRuns()[0][4], name);
        EXPECT_EQ(NetshRuns()[0].size(), 10u);
    }
}

TEST_F(SxiIpAdapter, DhcpIsSwitchedOnOnceAndTheLeaseRenewed) {
    IpNetworkAdapter wired = Wired();
    // The wired adapter is already on DHCP, so the call succeeds without starting netsh.
    EXPECT_TRUE(wired.EnableDhcp());
    EXPECT_TRUE(tools().Log().empty()) << "already on DHCP: nothing runs";
    // Switching to a static address first gives EnableDhcp something to change.
    ASSERT_TRUE(wired.SetIpConfiguration(Ip("127.1.9.50"), Ip("255.255.255.0"), Ip("127.1.9.1"), Ips({"127.1.9.1"})));
    tools().ClearLog();
    // The manual clock moves only when the code sleeps, so the tick difference measures the wait
    // after DHCP is switched on.
    uint64_t before = machine->clock().TickCountMs();
    EXPECT_TRUE(wired.EnableDhcp());
    EXPECT_EQ(NetshRuns(), (std::vector<Words>{{"interface", "ip", "set", "address", "Local Area Connection", "dhcp"},
                                               {"interface", "ip", "set", "dns", "Local Area Connection", "dhcp"}}));
    EXPECT_EQ(machine->clock().TickCountMs() - before, 1500u) << "the lease was renewed";
    // After the renewal the adapter holds its leased address again, not the static one.
    EXPECT_EQ(Utf8(wired.GetIpAddress().ToString()), "127.1.9.100");
    EXPECT_TRUE(wired.RefreshDhcpLease());
    // Renewing fails for an adapter without an id and for one that IP Helper does not list.
    EXPECT_FALSE(IpNetworkAdapter().RefreshDhcpLease());
    EXPECT_FALSE(IpNetworkAdapter::FromId(testsupport::kWirelessId).RefreshDhcpLease()) << "not in the tables";
    EXPECT_FALSE(IpNetworkAdapter().EnableDhcp());
}

TEST_F(SxiIpAdapter, ArpTablesOfSubnetsAndFlushes) {
    // The last field is the IP Helper ARP entry type, so the row with 2 is an invalid entry that
    // GetArpTable is expected to leave out.
    network().AddArpRow({11, 0x7F010914, {0, 0x1B, 0x21, 0x0A, 0x0B, 0x0C}, 3});
    network().AddArpRow({13, 0x7F010914, {0, 0x1B, 0x21, 0x0A, 0x0B, 0x0C}, 3});  // the same entry on another interface
    network().AddArpRow({11, 0x7F010915, {0, 0x1B, 0x21, 0x0A, 0x0B, 0x0D}, 2});  // invalid
    network().AddArpRow({13, 0x7F0A0A01, {0, 0x1B, 0x21, 0x0A, 0x0B, 0x0E}, 4});  // another subnet
    auto texts = [](const Array<ArpEntry>& entries) {
        Words result;
        for (const ArpEntry& entry : entries) result.push_back(Utf8(entry.address.ToString()));
        return result;
    };
    EXPECT_EQ(texts(IpNetworkAdapter::GetArpTable()), (Words{"127.1.9.1", "127.1.9.20", "127.10.10.1"}));
    EXPECT_EQ(texts(IpNetworkAdapter::GetArpTable(Ip("127.1.9.77"), Ip("255.255.255.0"))), (Words{"127.1.9.1", "127.1.9.20"}));
    // A zero address or an invalid mask gives an empty table rather than every entry.
    EXPECT_TRUE(IpNetworkAdapter::GetArpTable(Ip("0.0.0.0"), Ip("255.255.255.0")).IsEmpty());
    EXPECT_TRUE(IpNetworkAdapter::GetArpTable(Ip("127.1.9.77"), Ip("255.0.255.0")).IsEmpty());

    // The failure registry counts calls per API name. This lets the test check that a negative
    // index never reaches FlushIpNetTable.
    const int calls = machine->failures().Calls("FlushIpNetTable");
    EXPECT_EQ(IpNetworkAdapter::ClearArpTable(-1), -1);
    EXPECT_EQ(machine->failures().Calls("FlushIpNetTable"), calls) << "a negative index calls nothing";
    // A non-negative index is passed on to FlushIpNetTable. Here the flush succeeds and the result
    // is 1.
    EXPECT_EQ(IpNetworkAdapter::ClearArpTable(4711), 1);
    // Makes the next FlushIpNetTable call fail with access denied, so ClearArpTable reports -1.
    machine->failures().Fail("FlushIpNetTable", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(IpNetworkAdapter::ClearArpTable(11), -1);
    EXPECT_TRUE(Wired().ClearAdapterArpTable());
    EXPECT_EQ(texts(IpNetworkAdapter::GetArpTable()), (Words{"127.1.9.20", "127.10.10.1"}));
    // The Wi-Fi adapter is not in IP Helper's tables, so there is no interface to flush.
    EXPECT_FALSE(IpNetworkAdapter::FromId(testsupport::kWirelessId).ClearAdapterArpTable());

    // Every interface IP Helper lists is flushed, whatever its number.
    EXPECT_TRUE(IpNetworkAdapter::ClearArpTable());
    EXPECT_TRUE(network().ArpTable().empty());
    EXPECT_TRUE(IpNetworkAdapter::GetArpTable().IsEmpty());
}

TEST_F(SxiIpAdapter, APingWakesTheSubnetAndOnlyAFailedSendFails) {
    // A zero timeout is refused before anything is sent.
    EXPECT_FALSE(Wired().Ping(TimeSpan(0)));
    // A zero address or an invalid mask is refused as well.
    EXPECT_FALSE(IpNetworkAdapter::Ping(Ip("0.0.0.0"), Ip("255.255.255.0"), TimeSpan(100)));
    EXPECT_FALSE(IpNetworkAdapter::Ping(Ip("127.1.9.1"), Ip("255.255.0.255"), TimeSpan(100)));
    // The clock advances only through sleeps, so the difference shows that the whole timeout was
    // waited out.
    uint64_t before = machine->clock().TickCountMs();
    EXPECT_TRUE(Wired().Ping(TimeSpan(1000))) << "nobody answers, and that is fine";
    EXPECT_EQ(machine->clock().TickCountMs() - before, 1000u);
    EXPECT_EQ(IpNetworkAdapter::GetArpTable().Count(), 2u) << "the host entered the ARP cache";

    // Without the IcmpSendEcho export nothing can be sent, so the ping fails.
    machine->libraries.RemoveExport("iphlpapi.dll", "IcmpSendEcho");
    EXPECT_FALSE(Wired().Ping(TimeSpan(1000)));
    machine->libraries.missingExports.clear();
    // Ping also fails when CreateMutexW fails.
    machine->failures().Fail("CreateMutexW", ERROR_ACCESS_DENIED);
    EXPECT_FALSE(IpNetworkAdapter::Ping(Ip("127.1.9.1"), Ip("255.255.255.0"), TimeSpan(100)));
    machine->failures().ClearAll();
    // Removing the whole library only takes effect after Restart, because the library must see
    // this change from its start.
    machine->libraries.RemoveLibrary("iphlpapi.dll");
    Restart();
    EXPECT_FALSE(IpNetworkAdapter::Ping(Ip("127.1.9.1"), Ip("255.255.255.0"), TimeSpan(100)));
}

TEST_F(SxiIpAdapter, TheDnsCacheIsFlushedByTheDnsClientOrByIpconfig) {
    network().AddDnsCacheEntry("router.lan");
    EXPECT_TRUE(IpNetworkAdapter::FlushDnsCache());
    EXPECT_TRUE(network().DnsCache().empty());
    EXPECT_TRUE(tools().Log().empty()) << "the DNS client did it";

    // With the DNS client export gone, FlushDnsCache falls back to running ipconfig with
    // /flushdns.
    machine->libraries.RemoveExport("dnsapi.dll", "DnsFlushResolverCache");
    EXPECT_TRUE(IpNetworkAdapter::FlushDnsCache());
    ASSERT_EQ(tools().Log().size(), 1u);
    EXPECT_EQ(tools().Log()[0].arguments, Words{"/flushdns"});
    // Both routes flush the simulated cache, so two flushes are counted.
    EXPECT_EQ(network().DnsFlushes(), 2);
    // A nonzero exit code from ipconfig is reported as a failure.
    sim::ApplyScenarioText(*machine, R"({"tools": {"ipconfig.exe": {"exitCode": 1}}})");
    EXPECT_FALSE(IpNetworkAdapter::FlushDnsCache());
}

TEST_F(SxiIpAdapter, ThreadsNeverMeetInsideIpHelper) {
    // Resets the counter, so only the calls below count toward IpHelperOverlap.
    hostwin::ResetIpHelperOverlap();
    std::vector<std::thread> threads;
    // Four threads each make three rounds of configuration, connection and ARP calls, which gives
    // the calls many chances to overlap.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 3; ++i) {
                EXPECT_FALSE(Wired().GetIpConfiguration().IsEmpty());
                Wired().IsConnected();
                IpNetworkAdapter::GetArpTable();
            }
        });
    for (auto& thread : threads) thread.join();
    // A value of 1 means no two threads were ever inside IP Helper together.
    EXPECT_EQ(hostwin::IpHelperOverlap(), 1);
}

}  // namespace
