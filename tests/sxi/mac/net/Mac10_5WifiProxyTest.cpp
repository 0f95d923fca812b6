// The Mac OS X 10.5 back end: the airport tool's "--getinfo" lines and scan dictionaries as it
// reads them, joins with and without a key (the key only ever as "--password=", hidden in every
// log), networksetup for the radio, and the remembered networks of the dictionary store.
#include <gtest/gtest.h>

#include "host/mac/NSObject.h"
#include "host/sim/MacNetTools.h"
#include "host/sim/MacWifiStore.h"
#include "host/sim/MacWifiTools.h"
#include "host/sim/Scenario.h"
#include "host/sim/Wlan.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "sxi/mac/net/AirportOutput.h"
#include "sxi/mac/net/Mac10_5WifiProxy.h"
#include "tests/sxi/mac/net/MacNetMachine.h"

namespace {

using namespace Sxi::Networking;
using Sxi::Bssid;
using Sxi::String;

constexpr int32_t u = 0x7fff;

TEST(AirportInfo, LinesGiveTheBeacon) {
    struct Case {
        const char* lines;
        WLanSecurity security;
        WLanTypes types;
    } cases[] = {
        {"link auth: wpa2-psk\nchannel: 11,1", {5, 3, 3}, 0xE},
        {"link auth: WPA-PSK\nchannel: 11", {2, 2, 2}, 0xE},
        {"link auth: unknown\n802.11 auth: shared\nchannel: 149,1", {0, 1, 1}, 0x9},
        {"link auth: unknown\n802.11 auth: open\nchannel: 6", {0, 0, 0}, 0xE},
        {"link auth: wpa2\nchannel: 6", {u, u, u}, 0xE},
    };
    for (const Case& each : cases) {
        // Every case shares the same RSSI, BSSID and SSID lines, so only the auth and channel
        // lines decide the security and types.
        const String output = String("     agrCtlRSSI: -65\n          BSSID: 0:24:1:aa:bb:1\n           SSID: Home 5\n") +
                              String(each.lines) + String("\n");
        WLanBeacon beacon = AirportOutput::ParseInfo(output);
        ASSERT_FALSE(beacon.IsEmpty()) << each.lines;
        EXPECT_EQ(beacon.GetSsid(), String("Home 5"));
        // The tool's short form 0:24:1:aa:bb:1 comes back with each byte as two upper-case digits.
        EXPECT_EQ(beacon.GetBssid().ToString(), String("00:24:01:AA:BB:01"));
        // The expected signal is 127 for the RSSI of -65 these lines carry.
        EXPECT_EQ(beacon.GetSignal(), 127);
        // Each set of info lines gives exactly one security, unlike a scan dictionary, which can
        // give several.
        ASSERT_EQ(beacon.GetSecurities().Count(), 1u) << each.lines;
        EXPECT_EQ(beacon.GetSecurities()[0], each.security) << each.lines;
        EXPECT_EQ(beacon.GetPhyTypes(), each.types) << each.lines;
    }
    // Output with the radio off, a state line without BSSID or SSID, and no output at all each
    // give an empty beacon.
    EXPECT_TRUE(AirportOutput::ParseInfo(String("AirPort: Off\n")).IsEmpty());
    EXPECT_TRUE(AirportOutput::ParseInfo(String("     agrCtlRSSI: 0\n          state: init\n")).IsEmpty());
    EXPECT_TRUE(AirportOutput::ParseInfo(String()).IsEmpty());
}

// A scan's property list of one network with these keys besides its name and address.
String ScanOf(const std::string& keys) {
    // The name is Net and the address 0:1f:33:40:0:3; the caller's keys go inside the same
    // dictionary.
    return String::FromUtf8(("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict>"
                             "<key>SSID_STR</key><string>Net</string><key>BSSID</key><string>0:1f:33:40:0:3</string>" +
                             keys + "</dict></array></plist>")
                                .c_str());
}

TEST(AirportScan, DictionariesGiveSecuritiesAndTypes) {
    // The pool is opened before any parse and drained only after the last ParseScan call.
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    CoreWlanLibrary library;
    const std::string wpa2 = "<key>RSN_IE</key><dict><key>IE_KEY_RSN_AUTHSELS</key><array><integer>2</integer></array></dict>";
    const std::string wpa = "<key>WPA_IE</key><dict><key>IE_KEY_WPA_AUTHSELS</key><array><integer>2</integer></array></dict>";
    const std::string eap = "<key>RSN_IE</key><dict><key>IE_KEY_RSN_AUTHSELS</key><array><integer>1</integer></array></dict>";
    // The third case swaps this CAPABILITIES value for 1 and, although the RSN element is still
    // there, reads as {0, 0, 0}, so the capabilities decide before the elements do.
    const std::string secured = "<key>CAPABILITIES</key><integer>17</integer>";
    // Elements: 42 (ERP) and 45 (HT capabilities), each with one byte.
    const std::string erpAndHt = "<key>IE</key><data>KgEALQEA</data>";
    const std::string ht = "<key>IE</key><data>LQEA</data>";
    struct Case {
        std::string keys;
        std::vector<WLanSecurity> securities;
        WLanTypes types;
    } cases[] = {
        {"<key>CHANNEL</key><integer>6</integer>" + secured + wpa + wpa2, {{2, 2, 2}, {5, 3, 3}}, 0x2},
        {"<key>CHANNEL</key><integer>6</integer>" + secured + eap, {{6, u, u}}, 0x2},
        {"<key>CHANNEL</key><integer>6</integer><key>CAPABILITIES</key><integer>1</integer>" + wpa2, {{0, 0, 0}}, 0x2},
        {"<key>CHANNEL</key><integer>6</integer>" + secured + "<key>WEP</key><true/>", {{0, 1, 1}}, 0x2},
        {"<key>CHANNEL</key><integer>36</integer>" + secured + wpa2 + ht, {{5, 3, 3}}, 0x9},
        {"<key>CHANNEL</key><integer>6</integer>" + secured + wpa2 + erpAndHt, {{5, 3, 3}}, 0xE},
    };
    for (const Case& each : cases) {
        Sxi::Array<WLanBeacon> beacons;
        // An empty name and an empty Bssid filter nothing out, so the one network of the list is
        // returned.
        ASSERT_TRUE(AirportOutput::ParseScan(ScanOf(each.keys), String(), String(), Bssid(), &library, beacons)) << each.keys;
        ASSERT_EQ(beacons.Count(), 1u) << each.keys;
        ASSERT_EQ(beacons[0].GetSecurities().Count(), each.securities.size()) << each.keys;
        for (size_t i = 0; i < each.securities.size(); ++i)
            EXPECT_EQ(beacons[0].GetSecurities()[static_cast<uint32_t>(i)], each.securities[i]) << each.keys;
        EXPECT_EQ(beacons[0].GetPhyTypes(), each.types) << each.keys;
    }
    Sxi::Array<WLanBeacon> none;
    // Filtering on "net" finds nothing in a list holding "Net", yet the call still succeeds.
    EXPECT_TRUE(AirportOutput::ParseScan(ScanOf(wpa2), String(), String("net"), Bssid(), &library, none));
    EXPECT_TRUE(none.IsEmpty()) << "the SSID matches exactly";
    // Text that is no property list, and a property list whose root is not an array, both make the
    // parse fail.
    EXPECT_FALSE(AirportOutput::ParseScan(String("not a plist"), String("oops"), String(), Bssid(), &library, none));
    EXPECT_FALSE(AirportOutput::ParseScan(String("<?xml version=\"1.0\"?><plist version=\"1.0\"><string>x</string></plist>"),
                                          String(), String(), Bssid(), &library, none));
    pool->drain();
}

class Mac10_5 : public ::testing::Test {
protected:
    // The scenario gives one DHCP segment and one WPA2 network, Home 7, whose key is
    // home-key-seven, so every test here joins the same network.
    Mac10_5() : world("10.5.8") {
        sim::ApplyScenarioText(*world.machine, R"({
            "segments": {"home": {"gateway": "127.1.52.1", "gatewayMac": "00-11-22-33-52-01", "mask": "255.255.255.0",
                                  "dhcp": {"pool": "127.1.52.100-127.1.52.120", "dns": ["127.1.52.1"], "replyMs": 500}}},
            "air": [{"ssid": "Home 7", "bssid": "00-1F-33-52-00-01", "channel": 11, "security": "wpa2psk-aes",
                     "key": "home-key-seven", "signal": 80, "segment": "home", "associationMs": 1500}]})");
        // Applying the scenario leaves runs in the tool log; clearing it lets each test see only
        // the runs it makes itself.
        world.machine->State<sim::MacToolLog>().Clear();
    }
    // The adapter is looked up by the AirPort service id on each call, so the tests get a fresh
    // handle.
    WirelessIpAdapter Wifi() { return WirelessIpAdapter::FromId(String(macnet::kAirPort)); }
    std::vector<std::string> AirportRuns() {
        std::vector<std::string> runs;
        for (const auto& run : world.machine->State<sim::MacToolLog>().Runs())
            if (run.path == sim::MacWifiTools::kAirport && !run.arguments.empty() && run.arguments[0].rfind("--associate", 0) == 0) {
                std::string line;
                // Joins the arguments with single spaces, giving lines such as "--associate=Home 7
                // --password=(hidden)".
                for (const auto& argument : run.arguments) line += (line.empty() ? "" : " ") + argument;
                runs.push_back(line);
            }
        return runs;
    }

    macnet::MacNetWorld world;
};

TEST_F(Mac10_5, JoinsWithTheKeyHiddenInEveryLog) {
    macnet::TraceLines trace;
    WirelessIpAdapter wifi = Wifi();
    // The scan must find the network before the join so that the join has a beacon to connect to.
    ASSERT_EQ(wifi.Scan(String("Home 7"), Bssid(), false).Count(), 1u);
    ASSERT_TRUE(wifi.Connect(WLanConnectionProfile(String("Home 7"), String("home-key-seven"), 5, 3, 3)));
    EXPECT_EQ(wifi.GetConnectedBeacon().GetSsid(), String("Home 7"));
    EXPECT_EQ(wifi.GetIpConfiguration().GetGateway().ToString(), String("127.1.52.1"));
    // Exactly one join run, and even the tool log holds the key only as (hidden).
    EXPECT_EQ(AirportRuns(), std::vector<std::string>{"--associate=Home 7 --password=(hidden)"});
    // The trace lines are checked one by one, so the key must not appear anywhere in any of them.
    for (const std::string& line : trace.lines) EXPECT_EQ(line.find("home-key-seven"), std::string::npos) << line;
    ASSERT_TRUE(wifi.Disconnect());
    EXPECT_TRUE(wifi.GetConnectedBeacon().IsEmpty());
}

TEST_F(Mac10_5, WithoutKeyTheKeychainsPasswordOrTwoTriesWithout) {
    WirelessIpAdapter wifi = Wifi();
    // Nothing is saved yet and no key is given, so the join has nothing to offer the network.
    EXPECT_FALSE(wifi.Connect(WLanConnectionProfile(String("Home 7"), String(), 5, 3, 3)));
    EXPECT_EQ(AirportRuns(), std::vector<std::string>{"--associate=Home 7"}) << "the tool's message ends the join";
    world.machine->State<sim::MacToolLog>().Clear();
    // Saving the profile with its key stores a remembered key that a keyless join can then use.
    ASSERT_TRUE(wifi.SaveProfile(WLanConnectionProfile(String("Home 7"), String("home-key-seven"), 5, 3, 3), 0));
    ASSERT_TRUE(wifi.Connect(WLanConnectionProfile(String("Home 7"), String(), 5, 3, 3)));
    EXPECT_EQ(AirportRuns(), std::vector<std::string>{"--associate=Home 7 --password=(hidden)"});
}

TEST_F(Mac10_5, SaveProfileKeepsThePasswordIdAndPowerGoesThroughNetworksetup) {
    WirelessIpAdapter wifi = Wifi();
    ASSERT_TRUE(wifi.SaveProfile(WLanConnectionProfile(String("Home 7"), String("first-key-1"), 5, 3, 3), 0));
    // Reads the password id of the first preferred network in en1's stored configuration.
    auto passwordId = [&] {
        auto configuration = sim::MacWifiConfiguration(*world.machine, "en1");
        return configuration->Find("PreferredNetworks")->items.at(0).Find("Unique Password ID")->text;
    };
    const std::string first = passwordId();
    ASSERT_TRUE(wifi.SaveProfile(WLanConnectionProfile(String("Home 7"), String("second-key-2"), 5, 3, 3), 0));
    // The second save keeps the first password id and only replaces the key stored under it, so
    // the network is still remembered once.
    EXPECT_EQ(passwordId(), first);
    EXPECT_EQ(sim::MacRememberedKey(*world.machine, "Home 7", first), "second-key-2");
    EXPECT_EQ(wifi.GetProfileCount(), 1);

    world.machine->State<sim::MacToolLog>().Clear();
    EXPECT_TRUE(wifi.SetPower(true));
    // The radio is already on, so turning it on only reads its state and changes nothing.
    ASSERT_EQ(world.machine->State<sim::MacToolLog>().Runs().size(), 1u) << "only the reading";
    EXPECT_TRUE(wifi.SetPower(false));
    EXPECT_FALSE(wifi.IsPoweredOn());
    EXPECT_TRUE(wifi.GetConnectedBeacon().IsEmpty());
    // Profiles are deleted by network name, which takes the count back to zero.
    ASSERT_TRUE(wifi.DeleteProfiles(String("Home 7")));
    EXPECT_EQ(wifi.GetProfileCount(), 0);
}

TEST_F(Mac10_5, ToolMessagesAndBrokenScansFailCleanly) {
    macnet::TraceLines trace;
    // From here on every airport run answers with the message "airport: busy" instead of output.
    world.machine->State<sim::MacWifiTools>().Set(sim::MacWifiTools::kAirport,
                                                  sim::MacWifiToolBehaviour{1, "airport: busy", 0, false, false});
    WirelessIpAdapter wifi = Wifi();
    EXPECT_TRUE(wifi.Scan(String(), Bssid(), false).IsEmpty());
    // The scan reads the busy message as output, and it is no property list, so the scan comes
    // back empty.
    EXPECT_TRUE(trace.HasStart("0 /System/Library/PrivateFrameworks/Apple80211.framework/Resources/airport failed to return a valid PLIST"));
    EXPECT_FALSE(wifi.Disconnect());
    // The quoted tool message keeps its trailing newline inside the quotes.
    EXPECT_TRUE(trace.Has("0 Disassociate failed with error: \"airport: busy\n\""));
}

}  // namespace
