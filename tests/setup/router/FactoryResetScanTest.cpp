// Recognising routers in their factory state among scanned networks: which names count, with which
// security, and which of several access points with one name is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "setup/router/FactoryResetScan.h"
#include "tests/setup/engine/support/TestApplication.h"

namespace {

using Sxi::Networking::WLanBeacon;
using Sxi::Networking::WLanSecurity;
using setuptest::Utf8;

// One network as a scan hears it; these four facts are the only ones that vary between the tests'
// beacons.
struct Heard {
    const char* ssid;
    bool secured;
    uint8_t signal;
    uint8_t bssidLast;  // the last byte of its BSSID, to tell access points of one name apart
};

// Every beacon has the same first five BSSID bytes, so bssidLast alone tells them apart. A secured
// beacon offers WPA2-PSK with AES, and any other beacon offers only Open.
WLanBeacon Beacon(const Heard& heard) {
    const uint8_t bssid[6] = {0x58, 0x6D, 0x8F, 0x00, 0x01, heard.bssidLast};
    const WLanSecurity security = heard.secured ? WLanSecurity(Sxi::Networking::WLanAuthenticationWpa2Psk,
                                                               Sxi::Networking::WLanEncryptionAes,
                                                               Sxi::Networking::WLanEncryptionAes)
                                                : WLanSecurity::Open;
    return WLanBeacon(Sxi::String(heard.ssid), Sxi::Bssid(bssid), Sxi::Networking::WLanType80211g,
                      Sxi::Array<WLanSecurity>(std::vector<WLanSecurity>{security}), 6, heard.signal, {});
}

// "SSID/last BSSID byte" of each accepted beacon, in order.
std::vector<std::string> Accepted(const std::vector<Heard>& scan, const char* serialOverride = "") {
    // With the default empty override the scan's own rule decides. The result lists what
    // FindFactoryResetBeacons returns, as "Corvane45678/2" for the beacon whose BSSID ends in 2.
    std::vector<WLanBeacon> beacons;
    for (const Heard& heard : scan) beacons.push_back(Beacon(heard));
    std::vector<std::string> names;
    for (const WLanBeacon& beacon : FindFactoryResetBeacons(Sxi::Array<WLanBeacon>(beacons), serialOverride))
        names.push_back(Utf8(beacon.GetSsid()) + "/" + std::to_string(beacon.GetBssid().Bytes()[5]));
    return names;
}

// The machine is declared first, so it is built before the application and destroyed after it. The
// log that LogLines reads is the application's.
class FactoryResetScan : public ::testing::Test {
protected:
    sim::ScopedMachine machine;
    setuptest::TestApplication app;
};

// In the first case the beacon at 90 (BSSID 2) is kept over the one at 40. In the third, Velmor
// names pass even when secured and come out 70 before 50. Of the nine names in the fourth case
// only Corvane45678 passes, even at signal 10. In the fifth, CorvaneCCCCC at 80 leads, and the two
// at 60 keep their scan order.
TEST_F(FactoryResetScan, OnlyFactoryNamesCountStrongestFirst) {
    const struct {
        const char* name;
        std::vector<Heard> scan;
        std::vector<std::string> accepted;
    } cases[] = {
        {"the stronger of two access points with one name stays",
         {{"Corvane45678", false, 40, 1}, {"Corvane45678", false, 90, 2}},
         {"Corvane45678/2"}},
        {"a secured brand network is somebody's configured router",
         {{"CorvaneAB1CD", true, 90, 1}},
         {}},
        {"the former owner's name counts with any security",
         {{"VelmorAB1CD", true, 50, 1}, {"VelmorXYZ12", false, 70, 2}},
         {"VelmorXYZ12/2", "VelmorAB1CD/1"}},
        {"five upper-case letters or digits, nothing else",
         {{"Corvaneab1cd", false, 90, 1},
          {"Corvane456789", false, 90, 2},
          {"Corvane4567", false, 90, 3},
          {"Corvane45678_5GHz", false, 90, 4},
          {"Corvane4567-", false, 90, 5},
          {"Corvane", false, 90, 6},
          {"corvane45678", false, 90, 7},
          {"Home", false, 90, 8},
          {"Corvane45678", false, 10, 9}},
         {"Corvane45678/9"}},
        {"equal signals keep the scan's order",
         {{"CorvaneBBBBB", false, 60, 1}, {"VelmorAAAAA", false, 60, 2}, {"CorvaneCCCCC", false, 80, 3}},
         {"CorvaneCCCCC/3", "CorvaneBBBBB/1", "VelmorAAAAA/2"}},
        {"nothing heard", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Accepted(c.scan), c.accepted) << c.name;
}

// Only "45678", the last five characters of "19A10C345678", counts. Velmor45678 (secured, 70) and
// Corvane45678 (50) pass, strongest first, while CorvaneAB1CD at 90 is dropped. The lower-case
// "ab1cd" matches nothing.
TEST_F(FactoryResetScan, ASerialOverrideAcceptsOnlyThatRouter) {
    const std::vector<Heard> scan = {
        {"Corvane45678", false, 50, 1}, {"CorvaneAB1CD", false, 90, 2}, {"Velmor45678", true, 70, 3}};
    EXPECT_EQ(Accepted(scan, "19A10C345678"), (std::vector<std::string>{"Velmor45678/3", "Corvane45678/1"}))
        << "the override's last five characters";
    EXPECT_EQ(Accepted(scan, "ab1cd"), std::vector<std::string>{}) << "compared exactly";
}

// The first scan has three beacons but only one result: the two Corvane45678 beacons merge, and
// Home does not count. The empty scan still logs "0 of 0". The leading 2 is the log level.
TEST_F(FactoryResetScan, LogsHowManyOfTheScanCount) {
    Accepted({{"Corvane45678", false, 50, 1}, {"Home", true, 90, 2}, {"Corvane45678", false, 40, 3}});
    Accepted({});
    const std::vector<std::string> lines = app.LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "2 1 of 3 beacons are factory reset hotspots"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "2 0 of 0 beacons are factory reset hotspots"), lines.end());
}

// A beacon counts as secured when any one of its offers is secured; a default beacon offers none.
// The SSID lookup is case-sensitive and returns false on an empty list.
TEST(BrandBeacons, SecurityAndNames) {
    EXPECT_FALSE(IsSecuredBeacon(Beacon({"Corvane45678", false, 50, 1})));
    EXPECT_TRUE(IsSecuredBeacon(Beacon({"Corvane45678", true, 50, 1})));
    const WLanSecurity mixed[] = {WLanSecurity::Open, WLanSecurity::Wep};
    const uint8_t bssid[6] = {0x58, 0x6D, 0x8F, 0, 1, 2};
    EXPECT_TRUE(IsSecuredBeacon(WLanBeacon("X", Sxi::Bssid(bssid), 0, Sxi::Array<WLanSecurity>(std::vector<WLanSecurity>(
                                                                            std::begin(mixed), std::end(mixed))),
                                           6, 50, {})))
        << "any secured offer counts";
    EXPECT_FALSE(IsSecuredBeacon(WLanBeacon())) << "no security advertised";
    const Sxi::Array<WLanBeacon> list(std::vector<WLanBeacon>{Beacon({"Home", false, 1, 1})});
    EXPECT_TRUE(BeaconListContainsSsid("Home", list));
    EXPECT_FALSE(BeaconListContainsSsid("home", list));
    EXPECT_FALSE(BeaconListContainsSsid("Home", Sxi::Array<WLanBeacon>()));
}

}  // namespace
