/*
 * Tests the Wi-Fi and IP value records. It covers profile validity rules, parsing of beacon
 * information elements into security triples, adding mixed-cipher combinations, beacon
 * construction and bands, beacon sorting, and IP configuration and ARP entries. The byte builders
 * write an element as id, length byte and body, a suite as a three-byte OUI plus a type byte, and
 * a list as a little-endian 16-bit count followed by its suites. Each case therefore spells out
 * its layout inline, and the expected triples trace back from those bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sxi/core/net/IpConfiguration.h"
#include "sxi/core/net/WLanBeacon.h"
#include "sxi/core/net/WLanBeaconIE.h"
#include "sxi/core/net/WLanConnectionProfile.h"

namespace Sxi::Networking {
// Lets GoogleTest print a WLanSecurity as its three codes when a check fails. It sits in the
// type's namespace so argument-dependent lookup finds it.
inline void PrintTo(const WLanSecurity& s, std::ostream* os) {
    *os << "{" << s.authentication << "," << s.unicastEncryption << "," << s.groupEncryption << "}";
}
}  // namespace Sxi::Networking

namespace {

using namespace Sxi::Networking;
using Sxi::Array;
using Sxi::String;
using Bytes = std::vector<uint8_t>;

// Converting to std::vector lets whole lists be compared with EXPECT_EQ and printed item by item
// on failure.
std::vector<WLanSecurity> Vec(const Array<WLanSecurity>& a) { return a.Vector(); }

// Builders of elements after the standard's layouts: suites are OUI + type.
Bytes Rsn(uint8_t type) { return {0x00, 0x0F, 0xAC, type}; }
Bytes Wpa(uint8_t type) { return {0x00, 0x50, 0xF2, type}; }

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Low byte first: Count(1) gives 01 00, and Count(0xFFFF) gives FF FF.
Bytes Count(uint16_t n) { return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)}; }

Bytes List(std::initializer_list<Bytes> suites) {
    // The count covers the suites that follow, so List({Rsn(4)}) is 01 00 followed by the four
    // suite bytes.
    Bytes out = Count(static_cast<uint16_t>(suites.size()));
    for (const Bytes& s : suites) out.insert(out.end(), s.begin(), s.end());
    return out;
}

// An element: id, length, body.
Bytes Element(uint8_t id, const Bytes& body) {
    // The length is a single byte holding the body size, so bodies must stay under 256 bytes;
    // every body built here does.
    Bytes out{id, static_cast<uint8_t>(body.size())};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

WLanBeaconIE Ie(const Bytes& element) { return WLanBeaconIE(element.data()); }

// The two-byte version field starts every RSN body and follows the OUI and type byte in a WPA
// body.
const Bytes kVersion{0x01, 0x00};

// An empty profile has Unknown security and mode 0.
TEST(WLanConnectionProfile, Validity) {
    WLanConnectionProfile empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetSecurity(), WLanSecurity::Unknown);
    EXPECT_EQ(empty.GetMode(), 0);
    EXPECT_FALSE(empty.IsValid());
    WLanConnectionProfile manual("", "", 0x7fff, 0x7fff, 0x7fff, 1);
    EXPECT_TRUE(manual.IsEmpty()) << "the mode is not looked at";

    struct Case {
        std::string ssid, key;
        WLanSecurity security;
        bool valid;
    } cases[] = {
        {"x", "", WLanSecurity::Open, true},
        {"x", "k", WLanSecurity::Open, false},
        {std::string(32, 's'), "", WLanSecurity::Open, true},
        {std::string(33, 's'), "", WLanSecurity::Open, false},
        {"", "", WLanSecurity::Open, false},
        {"net", "0123456789", WLanSecurity::Wep, true},
        {"net", "0123456789ABCDEF0123456789", WLanSecurity::Wep, true},
        {"net", "thirteen char", WLanSecurity::Wep, false},
        {"net", "twelve chars", {5, 3, 2}, true},
        {"net", "twelve chars", {2, 2, 2}, true},
        {"net", std::string(64, 'F'), {5, 3, 3}, true},
        {"net", std::string(64, 'G'), {5, 3, 3}, false},
        {"net", "short", {5, 3, 3}, false},
        {"net", "twelve chars", {6, 3, 3}, false},
        {"net", "twelve chars", {3, 2, 2}, false},
        {"net", "twelve chars", {2, 1, 1}, false},
        {"net", "twelve chars", {2, 0, 2}, false},
        {"net", "twelve chars", WLanSecurity::Unknown, false},
    };
    // The cases fix the rules. An SSID needs 1 to 32 characters, and an open profile must have no
    // key. WEP takes 10 or 26 characters but not 13. A 12-character passphrase passes and a
    // 5-character one fails, and a 64-character key passes only with hex digits. {6,3,3}, {3,2,2},
    // {2,1,1}, {2,0,2} and Unknown are refused. Every one of these profiles has an SSID, so none
    // is empty.
    for (const Case& c : cases) {
        WLanConnectionProfile profile(String::FromAscii(c.ssid.c_str()), String::FromAscii(c.key.c_str()),
                                      c.security.authentication, c.security.unicastEncryption,
                                      c.security.groupEncryption);
        EXPECT_EQ(profile.IsValid(), c.valid) << c.ssid << " / " << c.key;
        EXPECT_FALSE(profile.IsEmpty());
    }
}

TEST(WLanBeaconIE, BufferReading) {
    // A null buffer yields nothing. A single byte is too short for the two-byte header, so nothing
    // is parsed and the returned offset is 0.
    EXPECT_EQ(ParseInformationElements(nullptr, 10).Count(), 0u);
    Bytes one{0x00};
    Array<WLanBeaconIE> elements;
    EXPECT_EQ(ParseInformationElements(one.data(), 1, elements), 0u);
    EXPECT_TRUE(elements.IsEmpty());

    Bytes buffer = Cat({Element(0, {'n', 'e', 't'}), Element(7, {}), Element(48, {1, 2, 3, 4, 5})});
    uint32_t complete = static_cast<uint32_t>(buffer.size());
    buffer.resize(buffer.size() - 2);  // the last element is cut short
    // The elements take 5, 2 and 7 bytes, 14 in all. Cutting two bytes leaves the third element's
    // header at offset 7 with too little body, so parsing stops and returns 7.
    EXPECT_EQ(ParseInformationElements(buffer.data(), static_cast<uint32_t>(buffer.size()), elements), 7u)
        << "the offset of the element that does not fit";
    ASSERT_EQ(elements.Count(), 2u);
    EXPECT_EQ(elements[0].Id(), 0);
    EXPECT_EQ(elements[0].Length(), 3);
    // Length is the body size, and Size adds the two header bytes: 3 + 2 = 5.
    EXPECT_EQ(elements[0].Size(), 5);
    EXPECT_EQ(elements[1].Length(), 0) << "an element with no data is kept";
    buffer = Cat({Element(0, {'n', 'e', 't'}), Element(7, {}), Element(48, {1, 2, 3, 4, 5})});
    // With the full 14 bytes, parsing reaches the end and returns 14. The three elements go after
    // the two still held, so the count is five.
    EXPECT_EQ(ParseInformationElements(buffer.data(), complete, elements), complete);
    EXPECT_EQ(elements.Count(), 5u) << "appended to what the array held";

    WLanBeaconIE defaults;
    EXPECT_EQ(defaults.Id(), 255);
    EXPECT_EQ(defaults.Length(), 0);
    Bytes a = Element(10, {1, 2}), b = Element(10, {1, 3});
    // Elements compare by their bytes: the same id with bodies differing in one byte are unequal.
    EXPECT_EQ(Ie(a), Ie(a));
    EXPECT_NE(Ie(a), Ie(b));
}

TEST(WLanBeaconIE, RsnSecurities) {
    // RSN body order is version, group suite, pairwise list, then AKM list. Here group 4, pairwise
    // 4 and AKM 2 give the single triple {5,3,3}.
    Bytes aesPsk = Element(48, Cat({kVersion, Rsn(4), List({Rsn(4)}), List({Rsn(2)})}));
    EXPECT_TRUE(Ie(aesPsk).IsSecurityElement());
    EXPECT_EQ(Vec(Ie(aesPsk).GetSecurities()), (std::vector<WLanSecurity>{{5, 3, 3}}));

    Bytes mixed = Element(48, Cat({kVersion, Rsn(2), List({Rsn(2), Rsn(4)}), List({Rsn(2)}), {0x0C, 0x00}}));
    // Each pairwise suite makes its own triple, and both keep code 2 from the group suite as the
    // third value. The two trailing bytes after the AKM list are accepted.
    EXPECT_EQ(Vec(Ie(mixed).GetSecurities()), (std::vector<WLanSecurity>{{5, 2, 2}, {5, 3, 2}}));

    Bytes twoAkms = Element(48, Cat({kVersion, Rsn(4), List({Rsn(4)}), List({Rsn(1), Rsn(2), Rsn(2)})}));
    // The third AKM suite repeats the second, so it adds nothing. The results follow the AKM
    // order: type 1 gives {6,3,3} and type 2 gives {5,3,3}.
    EXPECT_EQ(Vec(Ie(twoAkms).GetSecurities()), (std::vector<WLanSecurity>{{6, 3, 3}, {5, 3, 3}}))
        << "AKMs outer, ciphers inner, no repeats";

    Bytes noAkm = Element(48, Cat({kVersion, Rsn(4), List({Rsn(2), Rsn(4)}), Count(0)}));
    EXPECT_TRUE(Ie(noAkm).IsSecurityElement());
    // An empty AKM list still counts as a security element. The authentication code is then
    // 0x7fff, with one triple per pairwise suite.
    EXPECT_EQ(Vec(Ie(noAkm).GetSecurities()), (std::vector<WLanSecurity>{{0x7fff, 2, 3}, {0x7fff, 3, 3}}));

    Bytes noPairwise = Element(48, Cat({kVersion, Rsn(2), Count(0), List({Rsn(2)})}));
    // An empty pairwise list uses the group suite as the unicast cipher, giving {5,2,2}.
    EXPECT_EQ(Vec(Ie(noPairwise).GetSecurities()), (std::vector<WLanSecurity>{{5, 2, 2}})) << "the group cipher";

    Bytes foreign = Element(48, Cat({kVersion, Rsn(4), List({{0x00, 0x10, 0x18, 4}, Rsn(9)}), List({Rsn(8)})}));
    // Suites the code does not map, whether under another OUI or of an unmapped RSN type, give
    // 0x7fff. Both pairwise suites and the AKM map that way, so they collapse to one triple, while
    // the mapped group suite keeps its code 3.
    EXPECT_EQ(Vec(Ie(foreign).GetSecurities()), (std::vector<WLanSecurity>{{0x7fff, 0x7fff, 3}}));

    // The suite's own OUI decides WPA or WPA2, not the element kind.
    Bytes wpaSuitesInRsn = Element(48, Cat({kVersion, Wpa(2), List({Wpa(2)}), List({Wpa(2)})}));
    EXPECT_EQ(Vec(Ie(wpaSuitesInRsn).GetSecurities()), (std::vector<WLanSecurity>{{2, 2, 2}}));

    Array<WLanSecurity> existing;
    existing.Append({5, 3, 3});
    // AppendSecurities adds only triples not already in the array, after its existing items.
    // {5,3,3} was present, so only {6,3,3} is appended.
    Ie(twoAkms).AppendSecurities(existing);
    EXPECT_EQ(Vec(existing), (std::vector<WLanSecurity>{{5, 3, 3}, {6, 3, 3}})) << "already listed ones are skipped";
}

TEST(WLanBeaconIE, WpaSecurities) {
    // A WPA body sits in vendor element 221 after the OUI and type byte 1, then carries the same
    // version, group and lists as an RSN body.
    Bytes tkip = Element(221, Cat({Wpa(1), kVersion, Wpa(2), List({Wpa(2)}), List({Wpa(2)})}));
    EXPECT_TRUE(Ie(tkip).IsSecurityElement());
    EXPECT_EQ(Vec(Ie(tkip).GetSecurities()), (std::vector<WLanSecurity>{{2, 2, 2}}));
    Bytes useGroup = Element(221, Cat({Wpa(1), kVersion, Wpa(2), List({Wpa(0)}), List({Wpa(2)})}));
    EXPECT_EQ(Vec(Ie(useGroup).GetSecurities()), (std::vector<WLanSecurity>{{2, 2, 2}})) << "type 0: the group cipher";
    Bytes wep = Element(221, Cat({Wpa(1), kVersion, Wpa(1), List({Wpa(5)}), List({Wpa(1)})}));
    // Traced from the expected result: group suite type 1 and pairwise type 5 both map to 1, and
    // AKM type 1 maps to authentication 3.
    EXPECT_EQ(Vec(Ie(wep).GetSecurities()), (std::vector<WLanSecurity>{{3, 1, 1}}));

    EXPECT_FALSE(Ie(Element(221, Wpa(1))).IsSecurityElement()) << "nothing after the OUI and type";
    EXPECT_FALSE(Ie(Element(221, Cat({Wpa(2), kVersion, Wpa(2), List({Wpa(2)}), List({Wpa(2)})}))).IsSecurityElement())
        << "a vendor element of type 2 (WMM) is not WPA";
    // Three OUI bytes with no type byte are not a security element.
    EXPECT_FALSE(Ie(Element(221, {0x00, 0x50, 0xF2})).IsSecurityElement());
    EXPECT_TRUE(Ie(Element(221, Cat({Wpa(1), kVersion, Wpa(2), List({Wpa(2)}), List({Wpa(2)}), {0, 0}, Count(0)})))
                    .IsSecurityElement())
        << "a WPA element may carry the trailing fields too";
    // Element id 0 is not a security element, even though its body is a well-formed RSN body.
    EXPECT_FALSE(Ie(Element(0, Cat({kVersion, Rsn(4), List({Rsn(4)}), List({Rsn(2)})}))).IsSecurityElement());
}

// A body is well formed only when it runs through the AKM list. Anything after that must be two
// capability bytes, optionally followed by a PMKID count and that many 16-byte PMKIDs, reaching
// exactly the element's end. The cases with an odd byte, a short PMKID, a trailing suite or a
// count past the end all fail.
TEST(WLanBeaconIE, MalformedBodies) {
    const Bytes pmkid(16, 0xAB);
    struct Case {
        const char* what;
        Bytes body;
        bool wellFormed;
    } cases[] = {
        {"empty", {}, false},
        {"version only", kVersion, false},
        {"version and group, ending there", Cat({kVersion, Rsn(4)}), false},
        {"group suite cut short", Cat({kVersion, {0x00, 0x0F}}), false},
        {"pairwise count ending the element", Cat({kVersion, Rsn(4), Count(1)}), false},
        {"no pairwise suites, ending there", Cat({kVersion, Rsn(4), Count(0)}), false},
        {"pairwise list cut short", Cat({kVersion, Rsn(4), Count(2), Rsn(4)}), false},
        {"pairwise list ending the element", Cat({kVersion, Rsn(4), List({Rsn(4)})}), false},
        {"AKM count ending the element", Cat({kVersion, Rsn(4), List({Rsn(4)}), Count(1)}), false},
        {"AKM list cut short", Cat({kVersion, Rsn(4), List({Rsn(4)}), Count(2), Rsn(2)}), false},
        {"odd byte after the AKM list", Cat({kVersion, Rsn(4), List({Rsn(4)}), List({Rsn(2)}), {0x00}}), false},
        {"capabilities", Cat({kVersion, Rsn(4), List({Rsn(4)}), List({Rsn(2)}), {0x00, 0x00}}), true},
        {"PMKID count 0", Cat({kVersion, Rsn(4), List({Rsn(4)}), List({Rsn(2)}), {0, 0}, Count(0)}), true},
        {"one PMKID", Cat({kVersion, Rsn(4), List({Rsn(4)}), List({Rsn(2)}), {0, 0}, Count(1), pmkid}), true},
        {"PMKID cut short", Cat({kVersion, Rsn(4), List({Rsn(4)}), List({Rsn(2)}), {0, 0}, Count(1), Bytes(15, 1)}),
         false},
        {"group management suite after the PMKIDs",
         Cat({kVersion, Rsn(4), List({Rsn(4)}), List({Rsn(2)}), {0, 0}, Count(1), pmkid, Rsn(6)}), false},
        {"count beyond the element", Cat({kVersion, Rsn(4), Count(0xFFFF), Rsn(4)}), false},
    };
    for (const Case& c : cases) {
        WLanBeaconIE element = Ie(Element(48, c.body));
        EXPECT_EQ(element.IsSecurityElement(), c.wellFormed) << c.what;
        // A malformed body must give an empty list, and a well-formed one a non-empty list.
        EXPECT_EQ(element.GetSecurities().IsEmpty(), !c.wellFormed) << c.what;
    }
}

TEST(WLanBeaconIE, MixedCipherCombinations) {
    Array<WLanSecurity> list;
    list.Append({2, 2, 2});
    // A lone triple gains nothing. {5,2,2} with {5,3,3} gains {5,3,2} and then {5,2,3}. With the
    // three WPA triples, only {2,3,2} was missing, so only it is appended.
    AddMixedCipherSecurities(list);
    EXPECT_EQ(Vec(list), (std::vector<WLanSecurity>{{2, 2, 2}}));
    list = Array<WLanSecurity>();
    list.Append({5, 2, 2});
    list.Append({5, 3, 3});
    AddMixedCipherSecurities(list);
    EXPECT_EQ(Vec(list), (std::vector<WLanSecurity>{{5, 2, 2}, {5, 3, 3}, {5, 3, 2}, {5, 2, 3}}));
    list = Array<WLanSecurity>();
    for (WLanSecurity s : {WLanSecurity{2, 3, 3}, {2, 2, 3}, {2, 2, 2}}) list.Append(s);
    AddMixedCipherSecurities(list);
    EXPECT_EQ(Vec(list), (std::vector<WLanSecurity>{{2, 3, 3}, {2, 2, 3}, {2, 2, 2}, {2, 3, 2}}));
}

Array<WLanSecurity> Securities(std::initializer_list<WLanSecurity> list) {
    return Array<WLanSecurity>(std::vector<WLanSecurity>(list));
}

const Sxi::Bssid kBssid(String("00:11:22:33:44:55"));

TEST(WLanBeacon, ConstructionAndBands) {
    WLanBeacon empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetSsid(), "");
    EXPECT_TRUE(empty.GetBssid().IsZero());
    EXPECT_TRUE(empty.GetSecurities().IsEmpty());
    EXPECT_EQ(empty.GetChannel(), 0);
    EXPECT_EQ(empty.GetFrequency(), 0);
    EXPECT_FALSE(empty.Is24GHz());

    Array<WLanBeaconIE> noElements;
    // A beacon is empty when its BSSID is zero, its security list is empty or its SSID is longer
    // than 32 characters.
    EXPECT_TRUE(WLanBeacon("net", Sxi::Bssid(), 0, Securities({WLanSecurity::Open}), 6, 50, noElements).IsEmpty());
    EXPECT_TRUE(WLanBeacon("net", kBssid, 0, Securities({}), 6, 50, noElements).IsEmpty());
    EXPECT_TRUE(WLanBeacon(String::FromAscii(std::string(33, 'n').c_str()), kBssid, 0, Securities({WLanSecurity::Open}),
                           6, 50, noElements)
                    .IsEmpty());

    WLanBeacon g("net", kBssid, 0, Securities({WLanSecurity::Open}), 6, 50, noElements);
    ASSERT_FALSE(g.IsEmpty());
    // Channel 6 gives 2437 MHz and, with no PHY types given, 802.11b. Channel 36 gives 802.11a and
    // 5 GHz, and channel 0 gives no type. A non-zero PHY value such as 0xC is kept as given.
    EXPECT_EQ(g.GetPhyTypes(), WLanType80211b);
    EXPECT_EQ(g.GetFrequency(), 2437);
    EXPECT_TRUE(g.Is24GHz());
    EXPECT_EQ(g.GetSsid(), "net");
    EXPECT_EQ(g.GetBssid(), kBssid);
    EXPECT_EQ(g.GetSignal(), 50);
    WLanBeacon a("net", kBssid, 0, Securities({WLanSecurity::Open}), 36, 50, noElements);
    EXPECT_EQ(a.GetPhyTypes(), WLanType80211a);
    EXPECT_TRUE(a.Is5GHz());
    EXPECT_EQ(WLanBeacon("net", kBssid, 0, Securities({WLanSecurity::Open}), 0, 50, noElements).GetPhyTypes(), 0u);
    EXPECT_EQ(WLanBeacon("net", kBssid, 0xC, Securities({WLanSecurity::Open}), 36, 50, noElements).GetPhyTypes(), 0xCu);
}

TEST(WLanBeacon, Sorting) {
    Array<WLanSecurity> open = Securities({WLanSecurity::Open});
    Array<WLanBeaconIE> none;
    auto beacon = [&](const char* ssid, int last, int channel, int signal) {
        // Only the last BSSID byte differs, so ordering by BSSID follows the second argument.
        uint8_t bytes[6] = {0, 0, 0, 0, 0, static_cast<uint8_t>(last)};
        return WLanBeacon(ssid, Sxi::Bssid(bytes), 0, open, channel, static_cast<uint8_t>(signal), none);
    };
    Array<WLanBeacon> scan;
    // The four beacons have signals 10, 200, 200, 50, channels 11, 1, 6, 36, and last BSSID bytes
    // 4, 2, 3, 1. The orders expected below trace from these values.
    scan.Append(beacon("d", 4, 11, 10));
    scan.Append(beacon("a", 2, 1, 200));
    scan.Append(beacon("c", 3, 6, 200));
    scan.Append(beacon("b", 1, 36, 50));

    auto ssids = [](const Array<WLanBeacon>& beacons) {
        std::string out;
        // The first letter of each SSID spells the order as a string.
        for (const WLanBeacon& b : beacons) out += static_cast<char>(b.GetSsid()[0]);
        return out;
    };
    EXPECT_EQ(ssids(SortBeacons(std::as_const(scan), 0x8003)), "acbd") << "strongest first, equal signals in scan order";
    // 0x8002 gives rising signal, 10, 50 and then the 200 pair, with a before c in scan order. Key
    // 8 gives rising channel: 1, 6, 11, 36.
    EXPECT_EQ(ssids(SortBeacons(std::as_const(scan), 0x8002)), "dbac");
    EXPECT_EQ(ssids(SortBeacons(std::as_const(scan), 4)), "abcd");
    EXPECT_EQ(ssids(SortBeacons(std::as_const(scan), 5)), "dcba");
    EXPECT_EQ(ssids(SortBeacons(std::as_const(scan), 6)), "bacd") << "by BSSID bytes";
    EXPECT_EQ(ssids(SortBeacons(std::as_const(scan), 8)), "acdb");
    EXPECT_EQ(ssids(SortBeacons(std::as_const(scan), 0)), "dacb") << "no key: unchanged";
    EXPECT_EQ(ssids(SortBeacons(std::as_const(scan), 0x1)), "bcad") << "no key, descending: reversed";
    EXPECT_EQ(ssids(scan), "dacb") << "the copying form leaves its input alone";
    // Passing the non-const array sorts it in place, as the check after shows.
    SortBeacons(scan, 0x8003);
    EXPECT_EQ(ssids(scan), "acbd");
}

TEST(IpRecords, ConfigurationAndArpEntries) {
    using Sxi::Networking::Ip4Address;
    IpConfiguration empty;
    EXPECT_EQ(empty.GetAddress(), Ip4Address());
    // An empty configuration has a zero address and gateway but a broadcast subnet mask.
    EXPECT_EQ(empty.GetSubnetMask(), Ip4Address::Broadcast());
    EXPECT_EQ(empty.GetGateway(), Ip4Address());
    EXPECT_TRUE(empty.GetDnsServers().IsEmpty());
    EXPECT_FALSE(empty.IsValid());

    Array<Ip4Address> dns;
    IpConfiguration config(Ip4Address(String("192.168.1.10")), Ip4Address(String("255.255.255.0")),
                           Ip4Address(String("192.168.1.1")), dns);
    EXPECT_FALSE(config.IsValid()) << "no DNS server";
    IpConfiguration shared = config;
    shared.SetDnsServers(Array<Ip4Address>(std::vector<Ip4Address>{Ip4Address(String("192.168.1.1"))}));
    // The copy shares its record, so setting DNS servers through shared makes config valid. The
    // later gateway change through config is likewise seen through shared.
    EXPECT_TRUE(config.IsValid()) << "copies share the record";
    config.SetGateway(Ip4Address(String("192.168.2.1")));
    EXPECT_FALSE(shared.IsValid()) << "gateway in another subnet";
    config.SetGateway(Ip4Address(String("192.168.1.1")));
    config.SetDnsServers(Array<Ip4Address>(std::vector<Ip4Address>{Ip4Address(String("127.0.0.1"))}));
    // A loopback DNS server makes the configuration invalid, even though the gateway is back in
    // the subnet.
    EXPECT_FALSE(config.IsValid()) << "a DNS server that is not usable";

    IpConfiguration made;
    made.SetAddress(Ip4Address(String("10.0.0.2")));
    EXPECT_FALSE(made.IsEmpty());
    EXPECT_EQ(made.GetAddress(), Ip4Address(String("10.0.0.2")));

    ArpEntry x{Ip4Address(String("10.0.0.1")), kBssid}, y = x;
    EXPECT_EQ(x, y);
    y.hardwareAddress = Sxi::Bssid();
    // Equality includes the hardware address: clearing it on y makes the two entries unequal.
    EXPECT_NE(x, y);
}

}  // namespace
