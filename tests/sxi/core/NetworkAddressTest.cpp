/*
 * Checks Sxi::Networking::Ip4Address, MacAddress and the Wi-Fi channel functions against fixed
 * expectations, and checks dotted IPv4 text against the C library's inet_pton. Addresses are built
 * from UTF-16 text through Sxi::String, from byte arrays and from raw 32-bit values. Each one is
 * read back through ToString, ToByteArray, ToUInt32 or CopyTo, so parsing and printing are checked
 * together. Rejected input shows up through IsNull or IsZero rather than through an error code.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "sxi/core/Ip4Address.h"
#include "sxi/core/MacAddress.h"
#include "sxi/core/WifiChannel.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using Sxi::String;
using Sxi::Networking::Ip4Address;
using Sxi::Networking::MacAddress;
using texttest::Units;

// Wraps a UTF-16 literal in a String so the table-driven cases can pass plain literals to the
// String constructor of Ip4Address.
Ip4Address Ip(const char16_t* text) { return Ip4Address(String(text)); }

TEST(Ip4Address, ParsesDottedText) {
    EXPECT_EQ(Units(Ip(u"192.168.1.1").ToString()), u"192.168.1.1");
    EXPECT_EQ(Units(Ip(u"001.002.003.004").ToString()), u"1.2.3.4") << "leading zeros are allowed";
    EXPECT_EQ(Units(Ip(u"\u0661\u0669\u0662.168.1.1").ToString()), u"192.168.1.1") << "digits of any script";
    // These rejections show that each part is limited to three digits and to 0..255. "001" passes
    // above, but "1.2.3.0004" and "1234.1.1.1" fail. Any empty part, extra part, surrounding
    // space, sign, letter or suffix also fails.
    for (const char16_t* bad : {u"192.168.1.256", u"1.2.3", u"1.2.3.4.5", u"1..2.3", u"1.2.3.4.", u" 1.2.3.4",
                                u"1.2.3.4 ", u"1.2.3.0004", u".1.2.3.4", u"1.2.3.-4", u"a.b.c.d", u"1.2.3.4/24",
                                u"1.2.3", u"", u"1234.1.1.1", u"255.255.255.2555"})
        EXPECT_TRUE(Ip(bad).IsNull()) << texttest::Utf8(String(bad));
}

// The C library's inet_pton as the reference. Where this address differs from it: inet_pton
// rejects a part with a leading zero ("01"), while this accepts it (as 1), and this also accepts
// the decimal digits of other scripts.
TEST(Ip4Address, AgreesWithInetPtonOnPlainDottedText) {
    // A fixed seed keeps the 500 generated texts the same on every run, so a failure can be
    // reproduced.
    std::mt19937 random(791);
    std::vector<std::string> texts = {"0.0.0.0", "255.255.255.255", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..1.1"};
    for (int i = 0; i < 500; ++i) {
        std::string text;
        for (int part = 0; part < 4; ++part) {
            if (part) text += '.';
            // About one part in four is drawn from 0..299 instead of 0..255. This produces texts
            // with a part of 256..299, which both parsers must reject.
            text += std::to_string(random() % (random() % 4 == 0 ? 300 : 256));
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        in_addr reference{};
        // inet_pton returns 1 only for text it accepts; 0 and -1 both count as invalid here.
        bool valid = inet_pton(AF_INET, text.c_str(), &reference) == 1;
        Ip4Address ours{String(text.c_str())};
        if (valid) {
            // in_addr holds the address in network order, so the first of the four bytes from
            // Bytes must be the first dotted part.
            EXPECT_EQ(std::memcmp(ours.Bytes(), &reference, 4), 0) << text;
            // The exact round trip holds because std::to_string never writes leading zeros, and
            // inet_pton accepts only texts without them.
            EXPECT_EQ(texttest::Utf8(ours.ToString()), text);
        } else {
            EXPECT_TRUE(ours.IsNull()) << text;
        }
    }
}

TEST(Ip4Address, ValuesAndBytes) {
    Ip4Address a(0x0101A8C0u);  // as the system's address tables store 192.168.1.1
    EXPECT_EQ(Units(a.ToString()), u"192.168.1.1");
    // ToUInt32 gives back the value as it was given, while ToByteArray lists it low byte first.
    // For example, 0x0101A8C0 becomes C0 A8 01 01, which is the dotted order 192.168.1.1.
    EXPECT_EQ(a.ToUInt32(), 0x0101A8C0u);
    EXPECT_EQ(a.ToByteArray(), texttest::Bytes("C0 A8 01 01"));
    EXPECT_EQ(Ip4Address(texttest::Bytes("0A 00 00 01")), Ip(u"10.0.0.1"));
    // Three bytes are too few for an address, so the byte constructor yields a null address
    // instead of padding.
    EXPECT_TRUE(Ip4Address(texttest::Bytes("0A 00 00")).IsNull());
    uint8_t out[4];
    a.CopyTo(out);
    // CopyTo writes the same four bytes that the pointer constructor reads, so the copy compares
    // equal to the source.
    EXPECT_EQ(Ip4Address(out), a);
    EXPECT_EQ(Units(Ip4Address::Broadcast().ToString()), u"255.255.255.255");
    EXPECT_EQ(Ip4Address::Compare(Ip(u"10.0.0.1"), Ip(u"10.0.0.2")), 1) << "1 when the left one is smaller";
    EXPECT_EQ(Ip4Address::Compare(Ip(u"10.0.1.0"), Ip(u"10.0.0.2")), -1);
    EXPECT_EQ(Ip4Address::Compare(a, a), 0);
}

TEST(Ip4Address, Types) {
    const struct {
        const char16_t* text;
        int type;
    } cases[] = {
        {u"0.0.0.0", 0},        {u"127.0.0.1", 1},     {u"127.1.0.1", 5},  {u"127.0.1.1", 5},
        {u"169.254.0.1", 2},    {u"255.255.255.255", 3}, {u"10.1.2.3", 4},  {u"192.168.0.1", 4},
        {u"172.15.0.1", 5},     {u"172.16.0.1", 4},    {u"172.31.255.1", 4}, {u"172.32.0.1", 5},
        {u"8.8.8.8", 5},        {u"169.253.0.1", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(Ip(c.text).Type(), c.type) << texttest::Utf8(String(c.text));
    EXPECT_TRUE(Ip(u"8.8.8.8").IsUsable());
    EXPECT_TRUE(Ip(u"192.168.0.1").IsUsable());
    EXPECT_FALSE(Ip(u"169.254.0.1").IsUsable());
}

TEST(Ip4Address, MasksAndSubnets) {
    for (const char16_t* good : {u"255.255.255.0", u"255.255.254.0", u"128.0.0.0", u"255.255.255.254"})
        EXPECT_FALSE(Ip(good).IsInvalidSubnetMask()) << texttest::Utf8(String(good));
    for (const char16_t* bad : {u"0.0.0.0", u"255.255.255.255", u"255.0.255.0", u"0.255.255.255", u"255.255.253.0"})
        EXPECT_TRUE(Ip(bad).IsInvalidSubnetMask()) << texttest::Utf8(String(bad));

    Ip4Address c24 = Ip(u"255.255.255.0"), c16 = Ip(u"255.255.0.0");
    EXPECT_TRUE(Ip4Address::SameSubnet(Ip(u"192.168.1.10"), c24, Ip(u"192.168.1.20")));
    EXPECT_FALSE(Ip4Address::SameSubnet(Ip(u"192.168.1.10"), c24, Ip(u"192.168.2.20")));
    EXPECT_FALSE(Ip4Address::SameSubnet(Ip(u"169.254.1.10"), c24, Ip(u"169.254.1.20"))) << "not usable";

    // Two addresses in the same /24 conflict whatever the second mask is, so the result is false.
    EXPECT_FALSE(Ip4Address::NoSubnetConflict(Ip(u"192.168.1.10"), c24, Ip(u"192.168.1.20"), c16, true));
    // This call and the next differ only in the last argument. With true, addresses that differ
    // under the first mask pass even though they share 192.168 under the second mask. With false,
    // the same pair fails, and swapping the masks does not change that.
    EXPECT_TRUE(Ip4Address::NoSubnetConflict(Ip(u"192.168.1.10"), c24, Ip(u"192.168.2.20"), c16, true));
    EXPECT_FALSE(Ip4Address::NoSubnetConflict(Ip(u"192.168.1.10"), c24, Ip(u"192.168.2.20"), c16, false));
    EXPECT_FALSE(Ip4Address::NoSubnetConflict(Ip(u"192.168.1.10"), c16, Ip(u"192.168.2.20"), c24, false));
    EXPECT_TRUE(Ip4Address::NoSubnetConflict(Ip(u"0.0.0.0"), c24, Ip(u"192.168.1.20"), c24, true));
    EXPECT_TRUE(Ip4Address::NoSubnetConflict(Ip(u"192.168.1.10"), c24, Ip(u"0.0.0.0"), c24, true));
    // A broadcast mask on either side also gives no conflict; this is checked once with each value
    // of the last argument.
    EXPECT_TRUE(Ip4Address::NoSubnetConflict(Ip(u"192.168.1.10"), Ip4Address::Broadcast(), Ip(u"192.168.1.20"), c24,
                                             true));
    EXPECT_TRUE(Ip4Address::NoSubnetConflict(Ip(u"192.168.1.10"), c24, Ip(u"192.168.1.20"), Ip4Address::Broadcast(),
                                             false));
}

TEST(MacAddress, TextAndClassification) {
    // Groups of one hex digit and mixed case are accepted, and ToString prints each group as two
    // upper-case digits.
    MacAddress mac{String("0:1a:2B:3c:4D:5e")};
    EXPECT_EQ(Units(mac.ToString()), u"00:1A:2B:3C:4D:5E");
    // Text in a wrong form is detected through IsZero, while a byte array of the wrong size is
    // detected through IsNull below.
    for (const char* bad : {"00-1A-2B-3C-4D-5E", "00:1A:2B:3C:4D", "00:1A:2B:3C:4D:5E0", "00:1A:2B:3C:4D:5E:",
                            "00:1A:2B:3C::5E", "00:1A:2B:3C:4D:5G", "", "0x:1A:2B:3C:4D:5E"})
        EXPECT_TRUE(MacAddress(String(bad)).IsZero()) << bad;
    EXPECT_EQ(mac.ToByteArray(), texttest::Bytes("00 1A 2B 3C 4D 5E"));
    EXPECT_EQ(MacAddress(texttest::Bytes("00 1A 2B 3C 4D 5E")), mac);
    EXPECT_TRUE(MacAddress(texttest::Bytes("00 1A 2B")).IsNull());
    // As with Ip4Address, Compare gives 1 when the left address is smaller; here the last bytes 5E
    // and 5F decide.
    EXPECT_EQ(MacAddress::Compare(mac, MacAddress(String("00:1A:2B:3C:4D:5F"))), 1);
    EXPECT_EQ(MacAddress::Compare(MacAddress(String("01:00:00:00:00:00")), mac), -1);

    EXPECT_TRUE(MacAddress::Broadcast().IsBroadcast());
    EXPECT_FALSE(mac.IsBroadcast());
    const uint8_t group[4] = {0xFF, 0x00, 0x00, 0xFB};
    // MulticastFrom takes the four group bytes and puts 33:33 in front of them, giving the address
    // checked below.
    MacAddress v6 = MacAddress::MulticastFrom(group);
    EXPECT_EQ(Units(v6.ToString()), u"33:33:FF:00:00:FB");
    EXPECT_TRUE(v6.IsIPv6Multicast());
    // 01:00:5E is the prefix that is expected to count as IPv4 multicast.
    EXPECT_TRUE(MacAddress(String("01:00:5E:00:00:FB")).IsIPv4Multicast());
    EXPECT_FALSE(mac.IsIPv4Multicast());
    MacAddress cleared = mac;
    cleared.Clear();
    // After Clear, the address reports IsNull.
    EXPECT_TRUE(cleared.IsNull());
}

TEST(WifiChannels, ChannelPlan) {
    using namespace Sxi::Networking;
    // 2.4 GHz: 2412 + 5 MHz steps, channel 14 apart at 2484.
    for (uint32_t channel = 1; channel <= 13; ++channel) {
        // Channels 1..13 follow 2407 + 5 × channel in both directions; for example, channel 1
        // gives 2412 and channel 13 gives 2472.
        EXPECT_EQ(ChannelToFrequency(channel), 2407 + 5 * channel);
        EXPECT_EQ(FrequencyToChannel(2407 + 5 * channel), channel);
        EXPECT_EQ(FrequencyBand(ChannelToFrequency(channel)), 2400u);
    }
    EXPECT_EQ(ChannelToFrequency(6), 2437u);
    // Channel 14 breaks the step rule: 2407 + 70 would be 2477, but the expected frequency is 2484
    // in both directions.
    EXPECT_EQ(ChannelToFrequency(14), 2484u);
    EXPECT_EQ(FrequencyToChannel(2484), 14u);
    // 5 GHz: the usual 20 MHz channels.
    for (uint32_t channel : {36u, 40u, 44u, 48u, 52u, 56u, 60u, 64u, 100u, 104u, 108u, 112u, 116u, 120u, 124u, 128u,
                             132u, 136u, 140u, 144u, 149u, 153u, 157u, 161u, 165u}) {
        // The 5 GHz channels use 5000 + 5 × channel, so 36 gives 5180 and 165 gives 5825.
        EXPECT_EQ(ChannelToFrequency(channel), 5000 + 5 * channel);
        EXPECT_EQ(FrequencyToChannel(5000 + 5 * channel), channel);
        EXPECT_EQ(FrequencyBand(5000 + 5 * channel), 5000u);
    }
    EXPECT_EQ(ChannelToFrequency(36), 5180u);
    // 4.9 GHz (channels 183-196).
    EXPECT_EQ(ChannelToFrequency(184), 4920u);
    // 184 maps to 4920, which is 4000 + 5 × 184, and that frequency still counts in the 5000 band.
    EXPECT_EQ(FrequencyToChannel(4920), 184u);
    EXPECT_EQ(FrequencyBand(4920), 5000u);
    // Outside the plan.
    for (uint32_t channel : {0u, 15u, 33u, 166u, 182u, 197u}) EXPECT_EQ(ChannelToFrequency(channel), 0u) << channel;
    // A frequency maps to 0 when it lies off the 5 MHz grid, as 2438 and 5171 do. It also maps to
    // 0 when it falls on the grid at a channel outside the plan: 5830 would be channel 166 and
    // 4910 would be channel 182.
    for (uint32_t f : {2438u, 2400u, 5171u, 5830u, 4910u, 0u}) EXPECT_EQ(FrequencyToChannel(f), 0u) << f;
    // Away from 2.4 GHz, the expected band in these cases is the frequency rounded to the nearest
    // 1000 MHz. So 3650 gives 4000, 3450 gives 3000 and 60480 gives 60000.
    EXPECT_EQ(FrequencyBand(3650), 4000u);
    EXPECT_EQ(FrequencyBand(3450), 3000u);
    EXPECT_EQ(FrequencyBand(60480), 60000u);
}

}  // namespace
