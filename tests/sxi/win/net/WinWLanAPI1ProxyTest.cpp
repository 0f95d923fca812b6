// The WLAN API version 1 back end on Windows XP SP3: capabilities and scan results from the
// driver's NDIS objects (also when the driver hands back broken records), and joins that always
// store the profile first.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/win/wlanapi.h"
#include "sxi/win/net/WinWLanAPI1Proxy.h"
#include "tests/sxi/win/net/WifiMachine.h"

namespace Sxi::Networking {
namespace {

using testsupport::kCardId;
using testsupport::Wpa2;

// Applied by WifiMachine before the Wi-Fi scenario; with XP SP3 the handle the base opens speaks
// version 1, as the first test checks.
constexpr char kXp[] = R"({"os": {"version": "5.1.2600", "servicePack": "3.0", "64bit": false}})";

class WifiProxy1 : public testsupport::WifiMachine {
protected:
    // The base constructor applies kXp, the Wi-Fi scenario, starts the library and opens handle,
    // all before proxy below is built.
    WifiProxy1() : WifiMachine(kXp) {}

    // Profile names in the simulated service's order, which is the order a join or save leaves
    // them in.
    std::vector<std::string> StoredNames() {
        std::vector<std::string> names;
        for (const auto& profile : service().Profiles(kCardId)) names.push_back(profile.name);
        return names;
    }
    // Returns the first beacon with that exact SSID; the pointer is only valid while the array
    // passed in lives.
    const WLanBeacon* Find(const Array<WLanBeacon>& beacons, const char* ssid) {
        for (const WLanBeacon& beacon : beacons) {
            if (beacon.GetSsid() == String(ssid)) return &beacon;
        }
        return nullptr;
    }

    // Holds a pointer to the base's handle; members are destroyed before the base destructor
    // closes that handle, so the handle outlives the proxy.
    WinWLanAPI1Proxy proxy{kCardId, &handle};
};

TEST_F(WifiProxy1, TheHandleSpeaksVersionOneAndTheFixedAnswersHold) {
    EXPECT_EQ(handle.Version(), 1u);
    EXPECT_TRUE(proxy.IsPoweredOn());
    EXPECT_TRUE(proxy.IsAutosaveEnabled());
    EXPECT_FALSE(proxy.SetPower(false));
    EXPECT_FALSE(proxy.SetAutosave(false));
    // The version 1 API reports no WLAN types and no 5 GHz, unlike the platform path.
    EXPECT_EQ(proxy.SupportedWLanTypes(), 0u);
    EXPECT_FALSE(proxy.Supports5GHz());
    EXPECT_FALSE(proxy.DeleteProfile(WLanConnectionProfile())) << "an empty profile is refused here";
}

TEST_F(WifiProxy1, CapabilitiesAndScanResultsComeFromTheDriver) {
    auto securities = proxy.SupportedSecurity().Vector();
    EXPECT_NE(std::find(securities.begin(), securities.end(), WLanSecurity(5, 3, 3)), securities.end());
    EXPECT_NE(std::find(securities.begin(), securities.end(), WLanSecurity(0, 1, 1)), securities.end());
    // An empty SSID and an empty Bssid put no filter on the list.
    Array<WLanBeacon> beacons = proxy.Scan("", Bssid(), false);
    const WLanBeacon* home = Find(beacons, "Home");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->GetSecurities().Vector(), std::vector<WLanSecurity>{WLanSecurity(5, 3, 3)});
    EXPECT_EQ(home->GetChannel(), 11);
    EXPECT_TRUE(home->GetPhyTypes() & WLanType80211b);
    ASSERT_NE(Find(beacons, "Cafe"), nullptr);
    EXPECT_EQ(Find(beacons, "Cafe")->GetSecurities().Vector(), std::vector<WLanSecurity>{WLanSecurity::Open});
    ASSERT_NE(Find(beacons, "OldLink"), nullptr);
    EXPECT_EQ(Find(beacons, "OldLink")->GetSecurities().Vector(), std::vector<WLanSecurity>{WLanSecurity::Wep});
    // With the SSID filter only the one Cafe network is left.
    EXPECT_EQ(proxy.Scan("Cafe", Bssid(), true).Count(), 1u);
}

TEST_F(WifiProxy1, BrokenDriverRecordsAreReadWithinTheBytesReturned) {
    const struct {
        const char* point;
        bool firstKept;  // whether the records before the broken part still list
    } kCases[] = {
        {"OID_802_11_BSSID_LIST:zeroLength", false},
        {"OID_802_11_BSSID_LIST:hugeCount", true},
        {"OID_802_11_BSSID_LIST:overlong", false},
        {"OID_802_11_BSSID_LIST:ieOverrun", false},
    };
    // The healthy count first; more than three records means there are records both before and
    // after any broken part.
    size_t all = proxy.Scan("", Bssid(), false).Count();
    ASSERT_GT(all, 3u);
    for (const auto& c : kCases) {
        // Times 1 breaks only the next driver query, so each case starts from a clean list.
        Fail(c.point, 0, 1);
        Array<WLanBeacon> beacons = proxy.Scan("", Bssid(), true);
        EXPECT_LE(beacons.Count(), all) << c.point;
        // Only the huge count keeps every record; the other faults may drop records, but never add
        // one or yield an empty beacon.
        if (c.firstKept) {
            EXPECT_EQ(beacons.Count(), all) << c.point;
        }
        for (const WLanBeacon& beacon : beacons) EXPECT_FALSE(beacon.IsEmpty()) << c.point;
    }
    // A capability record with a huge count still yields some securities.
    Fail("OID_802_11_CAPABILITY:hugeCount", 0, 1);
    EXPECT_FALSE(proxy.SupportedSecurity().IsEmpty());
}

TEST_F(WifiProxy1, EveryJoinStoresTheProfileFirst) {
    EXPECT_TRUE(proxy.Connect(Wpa2("Home", "test-pass-1")));
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Home"});
    EXPECT_TRUE(proxy.GetConnectedBeacon().GetSsid() == String("Home"));
    // The failed join still stored Mixed, and in front of Home.
    EXPECT_FALSE(proxy.Connect(Wpa2("Mixed", "wrong-pass-9")));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Mixed", "Home"}));
    // One character, no key, no known security: passes the checks, but only an equal stored
    // profile could be moved.
    EXPECT_FALSE(proxy.SaveProfile(WLanConnectionProfile("H", "", 0x7fff, 0x7fff, 0x7fff), 0));
    // A WPA2 passphrase needs 8 to 63 characters; "short" has 5.
    EXPECT_FALSE(proxy.SaveProfile(WLanConnectionProfile("Home", "short", 5, 3, 3), 0)) << "a key that does not fit";
    EXPECT_TRUE(proxy.DeleteProfiles("Mixed"));
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Home"});
}

TEST_F(WifiProxy1, WithoutTheServiceManagingTheCardNothingIsScannedOrRead) {
    // With the service not managing the card, every read comes back empty and Disconnect fails.
    service().SetAutoConfig(kCardId, false);
    EXPECT_FALSE(proxy.IsAutoConfigEnabled());
    EXPECT_TRUE(proxy.Scan("", Bssid(), false).IsEmpty());
    EXPECT_TRUE(proxy.GetConnectedBeacon().IsEmpty());
    EXPECT_EQ(proxy.GetProfileCount(), 0);
    EXPECT_FALSE(proxy.Disconnect());
}

}  // namespace
}  // namespace Sxi::Networking
