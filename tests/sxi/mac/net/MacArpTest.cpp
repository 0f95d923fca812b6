// The Mac's ARP table through the routing sysctl: the entries, the subnet filter, and the walk over
// records that do not fit (planted in a buffer, and served so by the stand-in).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/mac/posix_route.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/mac/net/ArpRecords.h"
#include "tests/sxi/mac/net/MacNetMachine.h"

namespace {

using namespace Sxi::Networking;
using namespace macnet;
using Sxi::Array;
using Sxi::String;

// Renders each entry as "address hardware-address" so whole tables compare as lists of strings.
std::vector<std::string> Texts(const Array<ArpEntry>& table) {
    std::vector<std::string> texts;
    for (const ArpEntry& entry : table)
        texts.push_back(Text(entry.address.ToString()) + " " + Text(entry.hardwareAddress.ToString()));
    return texts;
}

// A routing message as the kernel lays it out; fields can be spoilt afterwards.
std::vector<uint8_t> Record(uint32_t address, std::vector<uint8_t> mac, const std::string& name = "en0",
                            uint8_t inetLength = sizeof(posix::sockaddr_inarp)) {
    // The link part starts with the fixed fields up to sdl_data, then the name bytes, then the
    // hardware address bytes.
    std::vector<uint8_t> link(offsetof(posix::sockaddr_dl, sdl_data));
    link.insert(link.end(), name.begin(), name.end());
    link.insert(link.end(), mac.begin(), mac.end());
    // A short link part is first padded to the full sockaddr_dl and then rounded up to a multiple
    // of 4, so 17 bytes become (17 + 3) & ~3 = 20.
    if (link.size() < sizeof(posix::sockaddr_dl)) link.resize(sizeof(posix::sockaddr_dl));
    link.resize((link.size() + 3) & ~size_t(3));
    // Byte 0 is the length, 1 the family, 5 the name length and 6 the address length; the reader
    // uses these to find the name and the hardware address.
    link[0] = static_cast<uint8_t>(link.size());
    link[1] = posix::AF_LINK;
    link[5] = static_cast<uint8_t>(name.size());
    link[6] = static_cast<uint8_t>(mac.size());
    // The inet part is rounded up to 4 bytes from inetLength, so a spoilt length such as 252 also
    // moves where the link part would begin.
    std::vector<uint8_t> message(sizeof(posix::rt_msghdr) + ((inetLength + 3u) & ~3u));
    uint8_t* inet = message.data() + sizeof(posix::rt_msghdr);
    inet[0] = inetLength;
    inet[1] = AF_INET;
    // The address goes in network byte order, so 0x7F010901 reads back as 127.1.9.1.
    uint32_t networkOrder = htonl(address);
    std::memcpy(inet + offsetof(posix::sockaddr_inarp, sin_addr), &networkOrder, 4);
    message.insert(message.end(), link.begin(), link.end());
    // The whole message length goes in its first two bytes in host order; SetLength rewrites the
    // same two bytes to spoil a record.
    uint16_t length = static_cast<uint16_t>(message.size());
    std::memcpy(message.data(), &length, 2);
    return message;
}

void SetLength(std::vector<uint8_t>& message, uint16_t length) { std::memcpy(message.data(), &length, 2); }

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Drops the last count bytes, leaving the final record shorter than its own length says.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t count) {
    bytes.resize(bytes.size() - count);
    return bytes;
}

const std::vector<uint8_t> kMacA = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
const std::vector<uint8_t> kMacB = {0x00, 0x1b, 0x21, 0x0a, 0x0b, 0x0c};
constexpr uint32_t kRouter = 0x7F010901, kHost = 0x7F010914;

TEST(MacArpRecords, TheWalkKeepsWhatItReadBeforeARecordThatDoesNotFit) {
    std::vector<uint8_t> good = Record(kRouter, kMacA);
    std::vector<uint8_t> zero = Record(kHost, kMacB);
    // A length of 0 would never move the walk forward, so it must end the walk instead.
    SetLength(zero, 0);
    std::vector<uint8_t> tooLong = Record(kHost, kMacB);
    // The length claims 4 bytes more than the buffer holds.
    SetLength(tooLong, static_cast<uint16_t>(tooLong.size() + 4));
    std::vector<uint8_t> nameTooLong = Record(kHost, kMacB);
    nameTooLong[sizeof(posix::rt_msghdr) + 16 + 5] = 200;  // sdl_nlen past the record
    std::vector<uint8_t> addressTooLong = Record(kHost, kMacB, "en0", 252);
    // The inet part claims 252 bytes, yet the record is cut to 40 bytes past the header and its
    // length says so too.
    SetLength(addressTooLong, static_cast<uint16_t>(sizeof(posix::rt_msghdr) + 40));
    addressTooLong.resize(sizeof(posix::rt_msghdr) + 40);
    const struct {
        const char* what;
        std::vector<uint8_t> buffer;
        std::vector<std::string> entries;
    } kCases[] = {
        {"length 0", Join({good, zero, Record(kHost, kMacB)}), {"127.1.9.1 00:11:22:33:44:55"}},
        {"a length past the end", Join({good, tooLong}), {"127.1.9.1 00:11:22:33:44:55"}},
        {"a record cut short", Cut(Join({good, good}), 5),
         {"127.1.9.1 00:11:22:33:44:55"}},
        {"a name past the record", Join({good, nameTooLong, Record(kHost, kMacB)}), {"127.1.9.1 00:11:22:33:44:55"}},
        {"an address length past the record", Join({good, addressTooLong}), {"127.1.9.1 00:11:22:33:44:55"}},
        {"a duplicate pair", Join({good, Record(kRouter, kMacA, "en1"), Record(kRouter, kMacB)}),
         {"127.1.9.1 00:11:22:33:44:55", "127.1.9.1 00:1B:21:0A:0B:0C"}},
        {"incomplete, zero and unnamed entries", Join({Record(kHost, {}), Record(kHost, {0, 0, 0, 0, 0, 0}),
                                                       Record(0, kMacB), Record(kHost, kMacB, "")}),
         {"127.1.9.20 00:1B:21:0A:0B:0C"}},
        {"a single byte", std::vector<uint8_t>{7}, {}},
        {"nothing", {}, {}},
    };
    // Each case keeps only the entries read before the first bad record, and the good record
    // placed after a bad one is never reached.
    for (const auto& c : kCases) EXPECT_EQ(Texts(ReadArpRecords(c.buffer.data(), c.buffer.size())), c.entries) << c.what;

    Ip4Address address(String("127.1.9.100")), mask(String("255.255.255.0"));
    std::vector<uint8_t> mixed = Join({good, Record(0xA9FE0101, kMacB), Record(0xFFFFFFFF, kMacB), Record(0x7F010801, kMacB)});
    EXPECT_EQ(Texts(ReadArpRecords(mixed.data(), mixed.size(), &address, &mask)),
              std::vector<std::string>{"127.1.9.1 00:11:22:33:44:55"})
        << "link-local, broadcast and other subnets are left out";
}

class MacArp : public MacNetMachine {};

TEST_F(MacArp, TheTableIsTheKernelsThroughTheRoutingDump) {
    // Removes every row, so the table holds only the rows added below.
    network().DeleteArpRows(std::nullopt);
    network().AddArpRow({4, kRouter, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, 3});
    network().AddArpRow({4, kHost, {0x00, 0x1b, 0x21, 0x0a, 0x0b, 0x0c}, 2});  // still resolving
    network().AddArpRow({6, kRouter, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, 3});  // the same pair on fw0
    network().AddArpRow({6, 0x7F010801, {0x00, 0x24, 0xd7, 0x3c, 0x2d, 0x1e}, 4});
    EXPECT_EQ(Texts(IpNetworkAdapter::GetArpTable()),
              (std::vector<std::string>{"127.1.9.1 00:11:22:33:44:55", "127.1.8.1 00:24:D7:3C:2D:1E"}));
    EXPECT_EQ(Texts(IpNetworkAdapter::GetArpTable(Ip4Address(String("127.1.9.100")), Ip4Address(String("255.255.255.0")))),
              std::vector<std::string>{"127.1.9.1 00:11:22:33:44:55"});
    // Call count taken before the lookups that must be answered without asking the kernel.
    int asked = machine->failures().Calls("sysctl");
    for (const char* mask : {"255.255.255.255", "0.0.0.0"})
        EXPECT_TRUE(IpNetworkAdapter::GetArpTable(Ip4Address(String("127.1.9.100")), Ip4Address(String(mask))).IsEmpty());
    EXPECT_TRUE(IpNetworkAdapter::GetArpTable(Ip4Address(), Ip4Address(String("255.255.255.0"))).IsEmpty());
    EXPECT_EQ(machine->failures().Calls("sysctl"), asked) << "the kernel is not asked";
}

TEST_F(MacArp, ATableThatGrowsIsReadAgainAndBrokenRecordsEndTheWalk) {
    // The broadcast fills the table with three entries for the checks below.
    network().BroadcastOnSubnet(0x7F0109FF);
    const size_t all = IpNetworkAdapter::GetArpTable().Count();
    ASSERT_EQ(all, 3u);
    // Two reads report that the table grew past the buffer, and the third read fits, so the full
    // table still comes back.
    machine->failures().Fail("sysctl:route-grown", ENOMEM, 2);
    EXPECT_EQ(IpNetworkAdapter::GetArpTable().Count(), all) << "the third read fits";
    // Without a count, every read reports growth, and the lookup gives up with an empty table
    // instead of retrying forever.
    machine->failures().Fail("sysctl:route-grown", ENOMEM);
    EXPECT_TRUE(IpNetworkAdapter::GetArpTable().IsEmpty()) << "a table that never fits gives up";
    machine->failures().Clear("sysctl:route-grown");
    // One dump has a zero-length record after its first entry, so the walk stops there.
    machine->failures().Fail("sysctl:route-zero-length", 0, 1);
    EXPECT_EQ(IpNetworkAdapter::GetArpTable().Count(), 1u) << "the entry before the broken record";
    // One dump is cut short, losing the last record and so one entry.
    machine->failures().Fail("sysctl:route-cut", 0, 1);
    EXPECT_EQ(IpNetworkAdapter::GetArpTable().Count(), all - 1);
    // A refused sysctl gives an empty table rather than a partial one.
    machine->failures().Fail("sysctl", EPERM, 1);
    EXPECT_TRUE(IpNetworkAdapter::GetArpTable().IsEmpty());
}

}  // namespace
