// The version 1 back end's path through the maker's platform, as a wireless adapter on Windows XP
// SP3 takes it: every operation asks whether the platform runs the Wi-Fi and then goes there.
#include "sxi/win/net/WinWLanAPI1PlatformProxy.h"

#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/Wlan.h"
#include "host/sim/Zelm.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "sxi/win/net/WLanClientHandle.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "tests/host/win/WlanScenario.h"

namespace {

using namespace Sxi;
using namespace Sxi::Networking;

// Fixture for the XP SP3 path through the platform: the OS is set first, then the shared WLAN
// scenario, then a sim::Zelm state that lists the wireless adapter's id, and only then is the
// library started, so every test sees the platform already holding the card.
class PlatformPath : public ::testing::Test {
protected:
    PlatformPath() {
        // The clock is made manual before anything runs, so Now() moves only when the code under
        // test sleeps and the waits measured below are the simulated times.
        machine->clock().UseManual(true);
        sim::ApplyScenarioText(*machine, R"({"os": {"version": "5.1.2600", "servicePack": "3.0", "64bit": false}})");
        sim::ApplyScenarioText(*machine, testsupport::kWlanScenario);
        sim::ApplyScenarioText(*machine, R"({"zelm": {"adapters": ["{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}"]}})");
        // Cached system facts are cleared before Initialize so the library reads this machine's XP
        // version and not facts left by an earlier test.
        System::ResetCachedFacts();
        Initialize();
    }
    ~PlatformPath() override {
        // Autosave is switched off before the library stops, so a test that turned it on does not
        // leave it on for the next fixture.
        card.SetAutosave(false);
        Uninitialize();
        System::ResetCachedFacts();
    }
    sim::Wlan& service() { return machine->State<sim::Wlan>(); }
    sim::Zelm& platform() { return machine->State<sim::Zelm>(); }
    // Lists the SSIDs in the platform's own profile store for the card, in the platform's order;
    // tests compare this with service().Profiles to tell which store a save went to.
    std::vector<std::string> PlatformSsids() {
        std::vector<std::string> ssids;
        for (auto& profile : platform().Profiles(testsupport::kWlanId)) ssids.push_back(profile.ssid);
        return ssids;
    }
    uint64_t Now() { return machine->clock().TickCountMs(); }

    sim::ScopedMachine machine;
    // Built during member initialisation, before the constructor body applies the scenarios and
    // calls Initialize; machine is declared first, so it already exists here.
    WirelessIpAdapter card = WirelessIpAdapter::FromId(String(testsupport::kWlanId));
};

// Same numbers as testsupport::Wpa2 with its default group: WLanSecurity(5, 3, 3), which is what
// the Home beacon reports in the scan test below.
WLanConnectionProfile WinWLanAPI1PlatformProxyWpa2(const char* ssid, const char* key) { return WLanConnectionProfile(String(ssid), String(key), 5, 3, 3); }

TEST_F(PlatformPath, CapabilitiesComeFromThePlatform) {
    EXPECT_TRUE(card.IsAutoConfigEnabled());
    EXPECT_TRUE(card.IsPoweredOn());
    // All four low type bits are set, where the version 1 API alone reports 0 and no 5 GHz band
    // (see WinWLanAPI1ProxyTest).
    EXPECT_EQ(card.SupportedWLanTypes(), 0xFu);
    EXPECT_TRUE(card.Supports24GHz());
    EXPECT_TRUE(card.Supports5GHz());
    Array<WLanSecurity> securities = card.SupportedSecurity();
    // Open and WEP, WPA and WPA2 with each cipher, then the mixed pairs.
    ASSERT_EQ(securities.Count(), 10u);
    EXPECT_EQ(securities[0], WLanSecurity::Open);
    EXPECT_EQ(securities[1], WLanSecurity::Wep);
    // Index 5 is the last of the plain WPA/WPA2 entries, WPA2 with cipher 3 and group 3; index 6
    // opens the mixed pairs with authentication 2, cipher 3 and group 2.
    EXPECT_EQ(securities[5], WLanSecurity(5, 3, 3));
    EXPECT_EQ(securities[6], WLanSecurity(2, 3, 2));
    // The radio cannot be switched off on this path.
    EXPECT_FALSE(card.SetPower(false));
}

TEST_F(PlatformPath, AutosaveIsItsOwnFlagAndAPlainConnectWithoutItStoresNothing) {
    // Unlike the version 1 API, whose autosave always reads true, the platform's flag starts off.
    EXPECT_FALSE(card.IsAutosaveEnabled());
    uint64_t before = Now();
    ASSERT_TRUE(card.Connect(WinWLanAPI1PlatformProxyWpa2("Home", "test-pass-1")));
    // Connect returns only after the simulated association time has passed on the manual clock.
    EXPECT_GE(Now() - before, 2500u);
    EXPECT_TRUE(PlatformSsids().empty());
    EXPECT_TRUE(card.IsConnectedTo(Bssid(), String("Home")));

    ASSERT_TRUE(card.SetAutosave(true));
    EXPECT_TRUE(card.IsAutosaveEnabled());
    // An open network: empty key and security 0, 0, 0.
    ASSERT_TRUE(card.Connect(WLanConnectionProfile(String("Cafe"), String(), 0, 0, 0)));
    EXPECT_EQ(PlatformSsids(), std::vector<std::string>{"Cafe"});
    // Nothing went to the system's own store.
    EXPECT_TRUE(service().Profiles(testsupport::kWlanId).empty());
}

TEST_F(PlatformPath, JoiningElsewhereWhileOnHomeIsFalseUnlessTheNewNetworkIsReached) {
    // Puts the card on Home directly in the simulated service, so the proxy starts already
    // associated.
    ASSERT_TRUE(service().AssociateNow(testsupport::kWlanId, "Home"));
    // Being associated with Home does not make the join to Mixed succeed; the wrong key has to
    // fail it.
    EXPECT_FALSE(card.Connect(WinWLanAPI1PlatformProxyWpa2("Mixed", "wrong-pass-1")));
    ASSERT_TRUE(card.ConnectAndSave(WLanConnectionProfile(String("Cafe"), String(), 0, 0, 0)));
    EXPECT_TRUE(card.IsConnectedTo(Bssid(), String("Cafe")));
    EXPECT_TRUE(card.Disconnect());
    EXPECT_TRUE(card.GetConnectedBeacon().IsEmpty());
}

TEST_F(PlatformPath, ScanFiltersAndProfilesLiveInThePlatform) {
    Array<WLanBeacon> home = card.Scan(String("Home"), Bssid(), true);
    ASSERT_EQ(home.Count(), 1u);
    EXPECT_EQ(home[0].GetSecurities()[0], WLanSecurity(5, 3, 3));
    // The SSID filter is case-sensitive, so "home" matches nothing.
    EXPECT_EQ(card.Scan(String("home"), Bssid(), true).Count(), 0u);
    EXPECT_EQ(card.Scan(String(), Bssid(String("00:24:01:AA:BB:02")), true).Count(), 1u);

    // Both saves ask for position 0, so Cafe, saved second, ends up before Home.
    ASSERT_TRUE(card.SaveProfile(WinWLanAPI1PlatformProxyWpa2("Home", "test-pass-1"), 0));
    ASSERT_TRUE(card.SaveProfile(WLanConnectionProfile(String("Cafe"), String(), 0, 0, 0), 0));
    // A key that does not fit the security is refused before the platform sees it.
    EXPECT_FALSE(card.SaveProfile(WLanConnectionProfile(String("Cafe"), String("x"), 0, 0, 0), 0));
    EXPECT_EQ(PlatformSsids(), (std::vector<std::string>{"Cafe", "Home"}));
    EXPECT_EQ(card.GetProfileCount(), 2);
    // The key is left out of the match: an empty key still finds Home at index 1.
    EXPECT_EQ(card.IndexOfProfile(WinWLanAPI1PlatformProxyWpa2("Home", "")), 1);
    // The profiles read by name or position are always the system's.
    EXPECT_TRUE(card.GetProfile(String("Home")).IsEmpty());

    EXPECT_FALSE(card.DeleteProfile(WLanConnectionProfile()));
    EXPECT_TRUE(card.DeleteProfile(WinWLanAPI1PlatformProxyWpa2("Home", "")));
    EXPECT_EQ(PlatformSsids(), std::vector<std::string>{"Cafe"});
    EXPECT_TRUE(card.DeleteProfiles(String("Cafe")));
    EXPECT_TRUE(PlatformSsids().empty());
    EXPECT_TRUE(card.DeleteProfiles(String("Cafe")));
}

TEST_F(PlatformPath, APlatformThatStopsRunningTheWifiHandsBackToTheWlanApi) {
    ASSERT_TRUE(card.SetAutosave(true));
    // With the platform gone, the card's calls fall back to the system's version 1 WLAN API.
    platform().SetAvailable(false);
    // The system's version 1 path: autosave always on, cannot be switched.
    EXPECT_TRUE(card.IsAutosaveEnabled());
    EXPECT_FALSE(card.SetAutosave(false));
    // Like the version 1 fixed answers, the 2.4 GHz band reads false here.
    EXPECT_FALSE(card.Supports24GHz());
    ASSERT_TRUE(card.Connect(WinWLanAPI1PlatformProxyWpa2("Home", "test-pass-1")));
    // The fallback join stored its profile in the system's store, and nothing went to the
    // platform.
    EXPECT_EQ(service().Profiles(testsupport::kWlanId).size(), 1u);
    EXPECT_TRUE(PlatformSsids().empty());
    platform().SetAvailable(true);
    // Once the platform runs the Wi-Fi again, the flag set at the start of the test is read again.
    EXPECT_TRUE(card.IsAutosaveEnabled());
}

}  // namespace
