/*
 * Runs the IP helper and DNS client functions against the simulated network built by the
 * NetMachine fixture. The adapter, interface, per-adapter and ARP tables are read through the
 * size-query protocol: a first call reports the needed size, and a second call fills the caller's
 * buffer. DHCP release and renewal, ICMP echo and timed-out echoes advance the machine's clock
 * rather than waiting. The tests also look up the exported functions through LoadLibraryW and
 * check that every function returns a failure armed in the machine's failure table.
 */
#include "host/win/iphlpapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/win/dnsapi.h"
#include "host/win/library.h"
#include "host/win/netcommon.h"
#include "tests/host/win/NetScenario.h"

namespace {

using WinIpHelper = testsupport::NetMachine;

// Returns the dotted text held in the fixed character array of an IP_ADDR_STRING.
std::string Text(const IP_ADDR_STRING& entry) { return entry.IpAddress.String; }

// The parse result is dereferenced unchecked, so only well-formed addresses may be passed; the
// result is the IPAddr form the API functions take.
IPAddr ToIp(const char* text) { return hostwin::ToIpAddr(*sim::ParseIpv4(text)); }

TEST_F(WinIpHelper, AdapterInformationFollowsTheSizeProtocol) {
    // The sentinel is never dereferenced; it only shows whether a call that was too short wrote
    // into the buffer.
    IP_ADAPTER_INFO* const kPoison = reinterpret_cast<IP_ADAPTER_INFO*>(0xdeadbeef);
    ULONG size = 0;
    // With a null buffer and a size of zero, the call reports overflow and writes the needed size:
    // two IP_ADAPTER_INFO records.
    EXPECT_EQ(GetAdaptersInfo(nullptr, &size), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(size, 2 * sizeof(IP_ADAPTER_INFO)) << "the wired and the Bluetooth adapter: enabled and shown";
    // One byte short of the need still overflows, and the size is rewritten to the full need.
    ULONG shortSize = size - 1;
    std::vector<IP_ADAPTER_INFO> list(2);
    list[0].Next = kPoison;
    EXPECT_EQ(GetAdaptersInfo(list.data(), &shortSize), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(list[0].Next, kPoison) << "untouched when short";
    EXPECT_EQ(shortSize, size);
    ASSERT_EQ(GetAdaptersInfo(list.data(), &size), ERROR_SUCCESS);
    // On success the records are chained in buffer order, and the last Next is null.
    EXPECT_EQ(list[0].Next, &list[1]);
    EXPECT_EQ(list[1].Next, nullptr);
    const IP_ADAPTER_INFO& wired = list[0];
    EXPECT_STREQ(wired.AdapterName, testsupport::kWiredId);
    EXPECT_STREQ(wired.Description, "Realtek PCIe GBE Family Controller");
    // Index 11 is the wired adapter; later tests pass it to GetIfEntry, GetPerAdapterInfo,
    // FlushIpNetTable and IpReleaseAddress.
    EXPECT_EQ(wired.Index, 11u);
    EXPECT_EQ(wired.AddressLength, 6u);
    EXPECT_EQ(std::memcmp(wired.Address, "\x00\x1E\x4F\xA1\xB2\xC3", 6), 0);
    EXPECT_EQ(wired.DhcpEnabled, 1u);
    EXPECT_EQ(Text(wired.IpAddressList), "127.1.9.100");
    EXPECT_STREQ(wired.IpAddressList.IpMask.String, "255.255.255.0");
    EXPECT_EQ(Text(wired.GatewayList), "127.1.9.1");
    EXPECT_EQ(Text(list[1].IpAddressList), "0.0.0.0") << "without a cable";

    // A null size pointer is rejected even when the buffer is null too.
    EXPECT_EQ(GetAdaptersInfo(nullptr, nullptr), ERROR_INVALID_PARAMETER);
    machine->failures().Fail("GetAdaptersInfo", ERROR_NOT_SUPPORTED, 1);
    EXPECT_EQ(GetAdaptersInfo(list.data(), &size), ERROR_NOT_SUPPORTED);
    // Once both shown adapters are disabled no record remains, so the size query returns
    // ERROR_NO_DATA instead of overflow.
    network().SetEnabled(testsupport::kWiredId, false);
    network().SetEnabled("{1B2C3D4E-5F60-4718-293A-4B5C6D7E8F05}", false);
    EXPECT_EQ(GetAdaptersInfo(nullptr, &size), ERROR_NO_DATA) << "disabled adapters leave the tables";
}

TEST_F(WinIpHelper, InterfacesRowsAndDnsServers) {
    ULONG size = 0;
    EXPECT_EQ(GetInterfaceInfo(nullptr, &size), ERROR_INSUFFICIENT_BUFFER);
    // The size is counted in map entries plus one spare, so the header and all entries fit; a
    // vector of that type also keeps the entries aligned.
    std::vector<IP_ADAPTER_INDEX_MAP> buffer(size / sizeof(IP_ADAPTER_INDEX_MAP) + 1);
    auto* table = reinterpret_cast<IP_INTERFACE_INFO*>(buffer.data());
    ASSERT_EQ(GetInterfaceInfo(table, &size), ERROR_SUCCESS);
    ASSERT_EQ(table->NumAdapters, 2);
    EXPECT_EQ(std::u16string(table->Adapter[0].Name), u"\\DEVICE\\TCPIP_{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}");

    MIB_IFROW row{};
    row.dwIndex = 11;
    ASSERT_EQ(GetIfEntry(&row), ERROR_SUCCESS);
    EXPECT_EQ(row.dwType, MIB_IF_TYPE_ETHERNET);
    EXPECT_EQ(row.dwOperStatus, IF_OPER_STATUS_OPERATIONAL);
    // The sizeof of a string literal counts its terminator, and dwDescrLen counts it too.
    EXPECT_EQ(row.dwDescrLen, sizeof("Realtek PCIe GBE Family Controller")) << "the terminator counts";
    row.dwIndex = 13;
    ASSERT_EQ(GetIfEntry(&row), ERROR_SUCCESS);
    EXPECT_EQ(row.dwOperStatus, IF_OPER_STATUS_DISCONNECTED);
    row.dwIndex = 12;
    EXPECT_EQ(GetIfEntry(&row), ERROR_INVALID_DATA) << "a disabled adapter has no row";

    ULONG perSize = 0;
    EXPECT_EQ(GetPerAdapterInfo(11, nullptr, &perSize), ERROR_BUFFER_OVERFLOW);
    // IP_PER_ADAPTER_INFO already embeds the first DNS server, so only the second one needs an
    // extra IP_ADDR_STRING.
    EXPECT_EQ(perSize, sizeof(IP_PER_ADAPTER_INFO) + sizeof(IP_ADDR_STRING)) << "two servers";
    std::vector<IP_ADDR_STRING> per(perSize / sizeof(IP_ADDR_STRING) + 1);
    auto* info = reinterpret_cast<IP_PER_ADAPTER_INFO*>(per.data());
    ASSERT_EQ(GetPerAdapterInfo(11, info, &perSize), ERROR_SUCCESS);
    EXPECT_EQ(Text(info->DnsServerList), "127.1.9.1");
    ASSERT_NE(info->DnsServerList.Next, nullptr);
    EXPECT_EQ(Text(*info->DnsServerList.Next), "127.1.9.2");
    EXPECT_EQ(info->DnsServerList.Next->Next, nullptr);
    // An index that no adapter has is rejected.
    EXPECT_EQ(GetPerAdapterInfo(99, info, &perSize), ERROR_INVALID_PARAMETER);
}

TEST_F(WinIpHelper, ArpTableFlushAndResolution) {
    ULONG size = 0;
    EXPECT_EQ(GetIpNetTable(nullptr, &size, TRUE), ERROR_INSUFFICIENT_BUFFER);
    // The size is the header up to the table field plus one row: only the gateway is known before
    // any ARP request.
    EXPECT_EQ(size, offsetof(MIB_IPNETTABLE, table) + sizeof(MIB_IPNETROW)) << "the gateway, learnt with the lease";
    BYTE mac[8] = {};
    ULONG length = sizeof mac;
    // The reply fills 6 of the 8 bytes and sets length to 6. The resolved host also becomes a
    // second row in the ARP table.
    EXPECT_EQ(SendARP(ToIp("127.1.9.20"), 0, mac, &length), ERROR_SUCCESS);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(std::memcmp(mac, "\x00\x1B\x21\x0A\x0B\x0C", 6), 0);
    // An address with no host on the segment answers ERROR_BAD_NET_NAME and adds no row, so the
    // table still holds two.
    EXPECT_EQ(SendARP(ToIp("127.1.9.77"), 0, mac, &length), ERROR_BAD_NET_NAME);

    EXPECT_EQ(GetIpNetTable(nullptr, &size, TRUE), ERROR_INSUFFICIENT_BUFFER);
    std::vector<MIB_IPNETROW> rows(size / sizeof(MIB_IPNETROW) + 1);
    auto* table = reinterpret_cast<MIB_IPNETTABLE*>(rows.data());
    // Passing TRUE sorts rows by address, which puts the gateway first and the resolved host,
    // learnt dynamically on adapter 11, second.
    ASSERT_EQ(GetIpNetTable(table, &size, TRUE), ERROR_SUCCESS);
    ASSERT_EQ(table->dwNumEntries, 2u);
    EXPECT_EQ(table->table[0].dwAddr, ToIp("127.1.9.1"));
    EXPECT_EQ(table->table[1].dwIndex, 11u);
    EXPECT_EQ(table->table[1].dwType, MIB_IPNET_TYPE_DYNAMIC);

    EXPECT_EQ(FlushIpNetTable(4711), ERROR_INVALID_PARAMETER);
    // Flushing adapter 11 removes both rows, so the next size query answers ERROR_NO_DATA.
    EXPECT_EQ(FlushIpNetTable(11), ERROR_SUCCESS);
    EXPECT_EQ(GetIpNetTable(nullptr, &size, TRUE), ERROR_NO_DATA);
}

TEST_F(WinIpHelper, ReleaseAndRenewDriveTheDhcpClient) {
    // The name is left empty, and the index alone selects the adapter in these calls.
    IP_ADAPTER_INDEX_MAP wired{11, {}};
    EXPECT_EQ(IpReleaseAddress(&wired), ERROR_SUCCESS);
    // The size is preset to two records, so the buffer is filled without a size query; the return
    // values are not checked.
    ULONG size = 2 * sizeof(IP_ADAPTER_INFO);
    std::vector<IP_ADAPTER_INFO> list(2);
    GetAdaptersInfo(list.data(), &size);
    EXPECT_EQ(Text(list[0].IpAddressList), "0.0.0.0");
    uint64_t before = machine->clock().TickCountMs();
    EXPECT_EQ(IpRenewAddress(&wired), ERROR_SUCCESS);
    // Renewal charges 1500 ms to the machine's clock instead of blocking the thread.
    EXPECT_EQ(machine->clock().TickCountMs() - before, 1500u);
    GetAdaptersInfo(list.data(), &size);
    EXPECT_EQ(Text(list[0].IpAddressList), "127.1.9.100");

    IP_ADAPTER_INDEX_MAP bluetooth{13, {}};
    EXPECT_EQ(IpRenewAddress(&bluetooth), ERROR_NOT_CONNECTED) << "no cable";
    IP_ADAPTER_INDEX_MAP unknown{77, {}};
    EXPECT_EQ(IpReleaseAddress(&unknown), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(IpRenewAddress(nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(WinIpHelper, AnEchoToTheBroadcastWakesTheSegmentAndTimesOut) {
    HANDLE icmp = IcmpCreateFile();
    ASSERT_NE(icmp, INVALID_HANDLE_VALUE);
    char request[] = "data";
    // The buffer holds one ICMP_ECHO_REPLY plus the echoed payload, which is 5 bytes with its
    // terminator.
    std::vector<BYTE> reply(sizeof(ICMP_ECHO_REPLY) + sizeof request);
    uint64_t before = machine->clock().TickCountMs();
    // Clearing the error proves that IP_REQ_TIMED_OUT comes from the call itself.
    SetLastError(0);
    // A broadcast draws no echo reply: the call returns zero replies after the full 1000 ms
    // time-out, while ARP on the segment still learns two entries.
    EXPECT_EQ(IcmpSendEcho(icmp, ToIp("127.1.9.255"), request, sizeof request, nullptr, reply.data(),
                           static_cast<DWORD>(reply.size()), 1000),
              0u);
    EXPECT_EQ(GetLastError(), IP_REQ_TIMED_OUT);
    EXPECT_EQ(machine->clock().TickCountMs() - before, 1000u) << "the time-out passes on the machine's clock";
    EXPECT_EQ(network().ArpTable().size(), 2u) << "the gateway and the host answered ARP";

    before = machine->clock().TickCountMs();
    EXPECT_EQ(IcmpSendEcho(icmp, ToIp("127.1.9.20"), request, sizeof request, nullptr, reply.data(),
                           static_cast<DWORD>(reply.size()), 1000),
              1u) << "a host answers at once";
    // An answered echo leaves the clock where it was.
    EXPECT_EQ(machine->clock().TickCountMs(), before);
    EXPECT_EQ(reinterpret_cast<ICMP_ECHO_REPLY*>(reply.data())->DataSize, sizeof request);
    // Eight bytes cannot hold even one ICMP_ECHO_REPLY, so no reply is counted and the error is
    // IP_BUF_TOO_SMALL.
    EXPECT_EQ(IcmpSendEcho(icmp, ToIp("127.1.9.20"), request, sizeof request, nullptr, reply.data(), 8, 1000), 0u);
    EXPECT_EQ(GetLastError(), IP_BUF_TOO_SMALL);
    EXPECT_TRUE(IcmpCloseHandle(icmp));
    // The handle is gone after the first close, so closing it again fails.
    EXPECT_FALSE(IcmpCloseHandle(icmp));
    machine->failures().Fail("IcmpCreateFile", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(IcmpCreateFile(), INVALID_HANDLE_VALUE);
}

TEST_F(WinIpHelper, TheLibraryExportsItsFunctionsAndCountsOverlap) {
    HMODULE library = LoadLibraryW(u"iphlpapi.dll");
    ASSERT_NE(library, nullptr);
    // Each name is looked up separately, and the message reports which export is missing.
    for (const char* name : {"GetAdaptersInfo", "GetInterfaceInfo", "GetIfEntry", "GetPerAdapterInfo", "GetIpNetTable",
                             "FlushIpNetTable", "SendARP", "IpReleaseAddress", "IpRenewAddress", "IcmpCreateFile",
                             "IcmpSendEcho", "IcmpCloseHandle"})
        EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
    FreeLibrary(library);

    // Threads calling the stand-in directly do overlap: the counter sees it.
    hostwin::ResetIpHelperOverlap();
    // Four threads each flush twenty times, which gives the overlap counter concurrent calls to
    // record.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 20; ++i) FlushIpNetTable(11);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_GT(hostwin::IpHelperOverlap(), 1);
}

TEST_F(WinIpHelper, TheDnsClientFlushesTheResolverCache) {
    network().AddDnsCacheEntry("router.lan");
    HMODULE dns = LoadLibraryW(u"dnsapi.dll");
    // ProcAs turns the looked-up address into a pointer of the function's own type, and the test
    // asserts it is non-null before calling it.
    auto flush = ProcAs<decltype(DnsFlushResolverCache)>(GetProcAddress(dns, "DnsFlushResolverCache"));
    ASSERT_NE(flush, nullptr);
    EXPECT_TRUE(flush());
    EXPECT_TRUE(network().DnsCache().empty());
    machine->failures().Fail("DnsFlushResolverCache", ERROR_GEN_FAILURE, 1);
    // The failure is armed once, so this single flush returns FALSE.
    EXPECT_FALSE(flush());
    FreeLibrary(dns);
    // After the export is removed from the library table, a fresh load gives a null address for
    // the name.
    machine->libraries.RemoveExport("dnsapi.dll", "DnsFlushResolverCache");
    dns = LoadLibraryW(u"dnsapi.dll");
    EXPECT_EQ(GetProcAddress(dns, "DnsFlushResolverCache"), nullptr);
    FreeLibrary(dns);
}

}  // namespace

namespace {

TEST_F(WinIpHelper, EveryFunctionAnswersAnArmedFailure) {
    ULONG size = 0;
    MIB_IFROW row{};
    row.dwIndex = 11;
    IP_ADAPTER_INDEX_MAP wired{11, {}};
    BYTE mac[8];
    ULONG length = sizeof mac;
    // Each entry pairs a failure-point name with a call that returns that function's DWORD status;
    // the lambdas capture the locals above by reference.
    const struct {
        const char* point;
        std::function<DWORD()> call;
    } kCalls[] = {
        {"GetInterfaceInfo", [&] { return GetInterfaceInfo(nullptr, &size); }},
        {"GetIfEntry", [&] { return GetIfEntry(&row); }},
        {"GetPerAdapterInfo", [&] { return GetPerAdapterInfo(11, nullptr, &size); }},
        {"GetIpNetTable", [&] { return GetIpNetTable(nullptr, &size, TRUE); }},
        {"FlushIpNetTable", [&] { return FlushIpNetTable(11); }},
        {"SendARP", [&] { return SendARP(ToIp("127.1.9.1"), 0, mac, &length); }},
        {"IpReleaseAddress", [&] { return IpReleaseAddress(&wired); }},
        {"IpRenewAddress", [&] { return IpRenewAddress(&wired); }},
    };
    for (auto& c : kCalls) {
        // A failure is armed for each point just before its call, so every function must consume
        // its own armed code.
        machine->failures().Fail(c.point, ERROR_GEN_FAILURE, 1);
        EXPECT_EQ(c.call(), ERROR_GEN_FAILURE) << c.point;
    }
    HANDLE icmp = IcmpCreateFile();
    char reply[64];
    machine->failures().Fail("IcmpSendEcho", ERROR_GEN_FAILURE, 1);
    // IcmpSendEcho returns a count of replies, so the failure shows as zero replies with the code
    // left in GetLastError.
    EXPECT_EQ(IcmpSendEcho(icmp, ToIp("127.1.9.20"), nullptr, 0, nullptr, reply, sizeof reply, 10), 0u);
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    machine->failures().Fail("IcmpCloseHandle", ERROR_GEN_FAILURE, 1);
    // The failed close leaves the handle open, which is why the next close still succeeds and
    // releases it.
    EXPECT_FALSE(IcmpCloseHandle(icmp));
    EXPECT_TRUE(IcmpCloseHandle(icmp));
}

}  // namespace
