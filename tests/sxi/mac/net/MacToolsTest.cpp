// The system tools the Mac adapters run: ping to wake a subnet, dscacheutil to flush the DNS cache
// (root only), arp to clear the ARP table (one interface only from 10.6 on); what each run is
// given, and what a tool that fails or is missing gives.
#include <gtest/gtest.h>

#include <functional>

#include "host/sim/MacDisk.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "tests/sxi/mac/net/MacNetMachine.h"

namespace {

using namespace Sxi::Networking;
using namespace macnet;
using Sxi::String;
using Sxi::TimeSpan;

using Arguments = std::vector<std::string>;

// Adds helpers that read the machine's log of tool runs; the release given to MacNetMachine sets
// the simulated OS version for the whole test.
class MacTools : public MacNetMachine {
protected:
    explicit MacTools(const char* release = "10.6.8") : MacNetMachine(release) {}
    // Walks every logged run in order and overwrites on each match, so the result is the arguments
    // of the latest run of that path. If the path never ran it returns {"(none)"}, which no
    // expected argument list equals, so the mismatch stays visible in the failure output.
    Arguments LastRun(const char* path) {
        Arguments last = {"(none)"};
        for (const auto& run : ToolRuns())
            if (run.path == path) last = run.arguments;
        return last;
    }
    // Counts the runs of every tool; tests take it before and after a call to prove that no tool
    // was launched.
    size_t Runs() { return ToolRuns().size(); }
};

// The same fixture on 10.5.8, where clearing the ARP table of one interface is refused.
class MacTools105 : public MacTools {
protected:
    MacTools105() : MacTools("10.5.8") {}
};

TEST_F(MacTools, PingTargetsTheSubnetsBroadcastWithTheTimeoutInWholeSeconds) {
    const struct {
        const char* address;
        const char* mask;
        int64_t milliseconds;
        Arguments arguments;
    } kCases[] = {
        {"127.1.9.1", "255.255.255.0", 1, {"-t", "1", "127.1.9.255"}},
        {"127.1.9.1", "255.255.255.0", 1000, {"-t", "1", "127.1.9.255"}},
        {"127.1.9.1", "255.255.255.0", 1001, {"-t", "2", "127.1.9.255"}},
        {"192.168.1.1", "255.255.255.0", 3000, {"-t", "3", "192.168.1.255"}},
        {"10.1.2.3", "255.0.0.0", 500, {"-t", "1", "10.255.255.255"}},
    };
    for (const auto& c : kCases) {
        IpNetworkAdapter::Ping(Ip4Address(String(c.address)), Ip4Address(String(c.mask)), TimeSpan(c.milliseconds));
        EXPECT_EQ(LastRun("/sbin/ping"), c.arguments) << c.address << " " << c.milliseconds;
    }
    size_t runs = Runs();
    // A timeout of 0, a default-constructed address and a non-contiguous mask each return false,
    // and the unchanged run count shows that ping never started.
    EXPECT_FALSE(IpNetworkAdapter::Ping(Ip4Address(String("127.1.9.1")), Ip4Address(String("255.255.255.0")), TimeSpan(0)));
    EXPECT_FALSE(IpNetworkAdapter::Ping(Ip4Address(), Ip4Address(String("255.255.255.0")), TimeSpan(1000)));
    EXPECT_FALSE(IpNetworkAdapter::Ping(Ip4Address(String("127.1.9.1")), Ip4Address(String("255.0.255.0")), TimeSpan(1000)));
    EXPECT_EQ(Runs(), runs) << "nothing run for a timeout of 0 or a bad address or mask";
}

TEST_F(MacTools, PingingTheGatewaysSubnetFillsTheArpTable) {
    // Empties the ARP table first, so the count of 3 below can only come from this ping.
    network().DeleteArpRows(std::nullopt);
    IpNetworkAdapter ethernet = IpNetworkAdapter::FromId(kEthernet);
    EXPECT_TRUE(ethernet.Ping(TimeSpan(1000)));
    EXPECT_EQ(LastRun("/sbin/ping"), (Arguments{"-t", "1", "127.1.9.255"}));
    EXPECT_EQ(ethernet.GetArpTable(ethernet.GetIpAddress(), ethernet.GetSubnetMask()).Count(), 3u)
        << "the router and the two hosts";
    EXPECT_FALSE(IpNetworkAdapter::Ping(Ip4Address(String("127.1.7.1")), Ip4Address(String("255.255.255.0")), TimeSpan(1000)))
        << "nobody on that subnet answers";
}

// User 501 must exist in the scenario, since ActAs asserts that. As that user the flush fails
// before dscacheutil is launched, and only after returning to root does it run and empty the DNS
// cache.
TEST_F(MacTools, FlushingTheDnsCacheNeedsRoot) {
    ASSERT_FALSE(network().DnsCache().empty());
    ActAs(501);
    {
        TraceLines traces;
        EXPECT_FALSE(IpNetworkAdapter::FlushDnsCache());
        EXPECT_TRUE(traces.Has("0 Permission Denied when attempting to call FlushDnsCache!"));
        EXPECT_EQ(Runs(), 0u) << "the tool is not run";
    }
    ActAs(0);
    EXPECT_TRUE(IpNetworkAdapter::FlushDnsCache());
    EXPECT_EQ(LastRun("/usr/bin/dscacheutil"), Arguments{"-flushcache"});
    EXPECT_TRUE(network().DnsCache().empty());
}

TEST_F(MacTools, ClearingTheArpTableWholeOrForOneInterface) {
    // Fills the ARP table, so the clearing below has rows to remove.
    network().BroadcastOnSubnet(0x7F0109FF);
    IpNetworkAdapter ethernet = IpNetworkAdapter::FromId(kEthernet);
    EXPECT_TRUE(ethernet.ClearAdapterArpTable());
    EXPECT_EQ(LastRun("/usr/sbin/arp"), (Arguments{"-d", "-i", "en0", "-a"}));
    EXPECT_TRUE(IpNetworkAdapter::GetArpTable().IsEmpty());
    EXPECT_TRUE(IpNetworkAdapter::ClearArpTable());
    EXPECT_EQ(LastRun("/usr/sbin/arp"), (Arguments{"-d", "-a"}));
    size_t runs = Runs();
    // The PPPoE service has no interface name to pass to -i, and a default adapter has no id at
    // all; both return false without running arp.
    EXPECT_FALSE(IpNetworkAdapter::FromId(kPppoe).ClearAdapterArpTable()) << "no interface name";
    EXPECT_FALSE(IpNetworkAdapter().ClearAdapterArpTable());
    EXPECT_EQ(Runs(), runs);
}

// The cases share one machine and are not reset between them. ActAs(0) restores root after each
// case, and the missing case comes last because its unlink lasts for the rest of the test.
TEST_F(MacTools, AToolThatFailsOrIsMissingIsReported) {
    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* line;
    } kCases[] = {
        {"not root", [&] { ActAs(501); }, "0 Clearing the ARP table exited with code: '1'"},
        {"error text", [&] {
             // The replacement arp exits with 0 but writes to descriptor 2, and the expected trace
             // shows that this error text alone makes the clearing fail.
             processes().Install("/usr/sbin/arp", [](sim::ProgramContext& context) {
                 context.Write(2, "arp: something odd\n");
                 return 0;
             });
         }, "0 Clearing the ARP table failed with error: 'arp: something odd\n'"},
        {"missing", [&] { ASSERT_EQ(machine->State<sim::MacDisk>().Unlink("/usr/sbin/arp", sim::MacCredentials{}), 0); },
         "0 /usr/sbin/arp never launched!"},
    };
    for (const auto& c : kCases) {
        c.arrange();
        // Created after the case is arranged, so only lines written by ClearArpTable are checked.
        TraceLines traces;
        EXPECT_FALSE(IpNetworkAdapter::ClearArpTable()) << c.what;
        EXPECT_TRUE(traces.Has(c.line)) << c.what;
        ActAs(0);
    }
}

// The refusal happens before anything is launched (no runs), while clearing the whole table still
// runs arp -d -a on this release.
TEST_F(MacTools105, OneInterfaceCannotBeClearedBefore10_6ButTheWholeTableCan) {
    TraceLines traces;
    EXPECT_FALSE(IpNetworkAdapter::FromId(kEthernet).ClearAdapterArpTable());
    EXPECT_TRUE(traces.Has("0 Clearing the ARP table for a specific adapter only supported on Mac's 10.6 or newer"));
    EXPECT_EQ(Runs(), 0u);
    EXPECT_TRUE(IpNetworkAdapter::ClearArpTable());
    EXPECT_EQ(LastRun("/usr/sbin/arp"), (Arguments{"-d", "-a"}));
}

}  // namespace
