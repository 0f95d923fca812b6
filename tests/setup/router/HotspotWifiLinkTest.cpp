// The router object over the computer's Wi-Fi: a simulated router of the machine's world whose
// radios are on the machine's air, and a Wi-Fi card working through the platform's back ends (on
// the Mac those of CoreWLAN). Joining
// the factory network, a new Wi-Fi name and key that the computer follows (with a saved profile),
// a restart after the radio change, and undoing the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Scenario.h"
#include "setup/engine/ErrorCodes.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "tests/setup/router/support/RouterTest.h"
#include "tools/routersim/world/RouterWorld.h"

namespace {

using routertest::RouterTest;
using setuptest::Utf8;

// The simulated machine's card, and the id the adapter classes know it by: on Windows the same, on
// the Mac the network service that names the card's interface.
constexpr char kWifiDevice[] = "{5E1D07A2-3C44-4F0B-9A61-2B7C9D11E216}";
#if SXI_PLATFORM_MAC
constexpr char kWifiId[] = "6A2F8D31-5E40-4B1C-9D72-3E1F0A2B4C26";
// Both CoreWLAN generations: 10.7 (2xx) and 10.6 (1xx).
const char* const kReleases[] = {"10.7.5", "10.6.8"};
std::string Os(const char* release) { return R"("os": {"kind": "mac", "version": ")" + std::string(release) + R"("},)"; }
// The card does not remember what it joins, as during a setup run (whose start suspends that).
const std::string kWifiDetails = R"(, "bsdName": "en1"}],
    "networkPreferences": {"currentSet": "SET", "sets": [{"id": "SET", "serviceOrder": [")" + std::string(kWifiId) + R"("]}],
      "services": [{"id": ")" + std::string(kWifiId) + R"(", "name": "Wi-Fi",
                    "interface": {"type": "IEEE80211", "bsdName": "en1", "configuration": {"RememberRecentNetworks": false}},
                    "entities": {"IPv4": {"ConfigMethod": "DHCP"}}}]}})";
#else
constexpr char kWifiId[] = "{5E1D07A2-3C44-4F0B-9A61-2B7C9D11E216}";
const char* const kReleases[] = {"6.1.7601"};
std::string Os(const char* release) {
    return R"("os": {"kind": "windows", "version": ")" + std::string(release) + R"(", "servicePack": "1.0", "productType": "workstation"},)";
}
const std::string kWifiDetails = "}]}";
#endif
constexpr char kFactorySsid[] = "Corvane45678";

class HotspotWifiLink : public RouterTest, public ::testing::WithParamInterface<const char*> {
protected:
    HotspotWifiLink() {
        Sxi::System::ResetCachedFacts();
        Sxi::Initialize();
    }
    ~HotspotWifiLink() override {
        Sxi::Uninitialize();
        Sxi::System::ResetCachedFacts();
    }

    // A Windows 7 computer (a Mac of the release) with a Wi-Fi card near the router "cv" (port 80
    // of address, restarting for rebootMs, factory networks open). The router object has the card
    // as its router adapter.
    void Place(const std::string& address, int rebootMs = 40000) {
        hotspot.Reset();
        hotspot.SetSetupThread(&thread);
        sim::ApplyScenarioText(*machine, "{" + Os(GetParam()) + R"(
            "routers": [{"id": "cv", "address": ")" + address + R"(", "rebootMs": )" + std::to_string(rebootMs) +
                                             R"(, "associationMs": 2000}],
            "adapters": [{"id": ")" + kWifiDevice + R"(", "kind": "wireless", "index": 12, "mac": "00-24-D7-5C-61-16",
                          "wlan": {"phy": ["b", "g", "n"]})" + kWifiDetails);
        hotspot.SetRouterAdapter(kWifiId);
        ASSERT_TRUE(hotspot.IsRouterAdapterWireless());
    }
    // Joins the router's factory network as the connect step does, and forgets what that took.
    void JoinFactoryNetwork() {
        Sxi::Networking::WLanBeacon beacon;
        ASSERT_EQ(hotspot.ConnectToWirelessNetwork(Wifi(), kFactorySsid, Sxi::String(), beacon, false), 0);
        ASSERT_EQ(Utf8(beacon.GetSsid()), kFactorySsid);
        router().ClearRequests();
    }

    // The router's address, apart for each platform and release: their cases may run side by side.
    std::string Address(int last) {
        int index = platform::kIsMac ? 1 : 0;
        for (const char* release : kReleases) {
            if (std::string(release) == GetParam()) break;
            ++index;
        }
        return "127.1.116." + std::to_string(last + 10 * index);
    }
    Sxi::Networking::WirelessIpAdapter Wifi() { return Sxi::Networking::WirelessIpAdapter(hotspot.GetRouterAdapter()); }
    routersim::RouterWorld& world() { return machine->State<routersim::RouterWorld>(); }
    routersim::Router& router() { return *world().FindRouter("cv"); }
    int Requests(const std::string& action) {
        int count = 0;
        for (const auto& request : router().Requests()) count += request.action == action;
        return count;
    }
    int Logged(const std::string& part) {
        int count = 0;
        for (const std::string& line : app.LogLines()) count += line.find(part) != std::string::npos;
        return count;
    }
    uint64_t Now() { return machine->clock().TickCountMs(); }
};

TEST_P(HotspotWifiLink, TheFactoryNetworkIsJoinedAndTheRouterFoundBehindIt) {
    Place(Address(20));
    const auto factory = hotspot.GetRouterWifiAdapter().CountFactoryResetHotspots();
    ASSERT_EQ(factory.Count(), 1u) << "the 5 GHz network's longer name does not count";
    EXPECT_EQ(Utf8(factory[0].GetSsid()), kFactorySsid);
    JoinFactoryNetwork();
    EXPECT_TRUE(IsConnectedToSsid(Wifi(), kFactorySsid));
    EXPECT_EQ(Utf8(hotspot.GetSsid()), kFactorySsid);
    EXPECT_EQ(Utf8(hotspot.GetRouterAddress().ToString()), Address(20));
    EXPECT_TRUE(Wifi().GetProfile(kFactorySsid).IsEmpty()) << "joined without keeping a profile";
    EXPECT_EQ(Logged("2 ConnectToWirelessProfileInternal: Connected to wireless network \"Corvane45678\"."), 1);
}

TEST_P(HotspotWifiLink, ConfigureWifiLeavesTheComputerOnTheNewNetworkWithASavedProfile) {
    Place(Address(21));
    JoinFactoryNetwork();
    EXPECT_EQ(hotspot.ConfigureWifi("Home 116", "home-key-116", "Guest 116", "guest-key-116"), 0);
    EXPECT_TRUE(IsConnectedToSsid(Wifi(), "Home 116"));
    EXPECT_FALSE(Wifi().GetProfile("Home 116").IsEmpty()) << "the profile is kept";
    EXPECT_EQ(Utf8(hotspot.GetSsid()), "Home 116");
    EXPECT_EQ(Utf8(hotspot.GetPassphrase()), "home-key-116");
    for (const auto& radio : router().State().radios) EXPECT_EQ(radio.ssid, "Home 116");

    // A router object that knew only the factory network learns the new name and key by joining;
    // the log says that the key changed, never what it is.
    hotspot.Reset();
    hotspot.SetSetupThread(&thread);
    hotspot.SetRouterAdapter(kWifiId);
    Sxi::Networking::WLanBeacon beacon;
    EXPECT_EQ(hotspot.ConnectToWirelessNetwork(Wifi(), "Home 116", "home-key-116", beacon, true), 0);
    EXPECT_EQ(Utf8(hotspot.GetPassphrase()), "home-key-116");
    EXPECT_EQ(Logged("2 ConnectToWirelessProfileInternal: ssid changed from '' to 'Home 116'"), 1);
    EXPECT_EQ(Logged("2 ConnectToWirelessProfileInternal: password changed"), 1);
    for (const std::string& line : app.LogLines()) {
        EXPECT_EQ(line.find("home-key-116"), std::string::npos) << line;
        EXPECT_EQ(line.find("guest-key-116"), std::string::npos) << line;
    }
}

TEST_P(HotspotWifiLink, ARestartAfterTheRadioChangeIsRejoined) {
    Place(Address(22), 40000);
    JoinFactoryNetwork();
    ASSERT_TRUE(router().AddFault("SetRadioSettings:side-effects=DeviceRestart,WirelessInterruption", nullptr));
    const uint64_t start = Now();
    EXPECT_EQ(hotspot.ConfigureWifi("Home 116", "home-key-116", "Guest 116", "guest-key-116"), 0);
    EXPECT_GE(Now() - start, 40000u) << "the router was away for its restart";
    EXPECT_TRUE(IsConnectedToSsid(Wifi(), "Home 116"));
    EXPECT_GE(Logged("PollForSpecificWirelessNetwork: Specific Ssid 'Home 116' not found, retrying..."), 1);
}

TEST_P(HotspotWifiLink, UndoResetsTheRouterAndDeletesTheNewProfile) {
    Place(Address(23), 20000);
    JoinFactoryNetwork();
    ASSERT_EQ(hotspot.ConfigureWifi("Home 116", "home-key-116", "Guest 116", "guest-key-116"), 0);
    ASSERT_FALSE(Wifi().GetProfile("Home 116").IsEmpty());
    router().ClearRequests();
    const Sxi::Networking::WirelessIpAdapter card = Wifi();
    const uint64_t start = Now();
    EXPECT_EQ(hotspot.UndoChanges(), 0);
    EXPECT_GE(Now() - start, 30000u);
    EXPECT_EQ(Requests("FactoryReset"), 1);
    EXPECT_TRUE(card.GetProfile("Home 116").IsEmpty());
    EXPECT_EQ(Logged("2 DeleteWirelessProfile: removing wireless profile for 'Home 116'"), 1);
    EXPECT_EQ(router().State().radios.front().ssid, kFactorySsid);
    EXPECT_FALSE(hotspot.WasModified());
    EXPECT_TRUE(hotspot.GetRouterAdapter().IsEmpty());
}

TEST_P(HotspotWifiLink, AWrongKeyTimesOutTwiceAroundAnAdapterReset) {
    Place(Address(24));
    JoinFactoryNetwork();
    ASSERT_EQ(hotspot.ConfigureWifi("Home 116", "home-key-116", "Guest 116", "guest-key-116"), 0);
    // Without the stored profile (which holds the right key) the join has only the typed key.
    ASSERT_TRUE(Wifi().DeleteProfiles("Home 116"));
    Sxi::Networking::WLanBeacon beacon;
    const uint64_t start = Now();
    EXPECT_EQ(hotspot.ConnectToWirelessNetwork(Wifi(), "Home 116", "not-the-key", beacon, false),
              S_E_ADAPTER_ASSOCIATION_TIMEOUT);
    EXPECT_GE(Now() - start, 60000u) << "25 s of attempts, 10 s of reset, 25 s of attempts";
    EXPECT_GE(Logged("0 ConnectToWirelessProfileInternal: Adapter could not associate with the wireless network."), 4);
    EXPECT_EQ(Logged("ConnectToWirelessProfile: disabling and enabling wireless adapter"), 1);
    EXPECT_EQ(Utf8(hotspot.GetPassphrase()), "home-key-116") << "a failed join changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Releases, HotspotWifiLink, ::testing::ValuesIn(kReleases),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '.') c = '_';
                             return name;
                         });

}  // namespace
