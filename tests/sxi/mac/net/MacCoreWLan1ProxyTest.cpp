// The CoreWLAN 1 back end: radio, scans and joins through the framework's first generation,
// remembered networks in the interface configuration dictionary, new ones added with networksetup
// (never with the key on its command line), and what a failing or hanging tool leaves behind.
#include <gtest/gtest.h>

#include "host/sim/MacNetTools.h"
#include "host/sim/MacWifiStore.h"
#include "host/sim/MacWifiTools.h"
#include "host/sim/Scenario.h"
#include "host/sim/Wlan.h"
#include "sxi/core/net/WirelessIpAdapter.h"
#include "sxi/mac/net/MacCoreWLan1Proxy.h"
#include "tests/sxi/mac/net/MacNetMachine.h"

namespace {

using namespace Sxi::Networking;
using Sxi::Bssid;
using Sxi::String;

// Card id whose simulated configuration the fixture widens to all four PHY kinds and the 5 GHz
// band, so the channel-36 network is scanned by a card that claims 5 GHz.
constexpr char kCard[] = "{5C0E1A7B-2D3F-4B61-8A9C-0D1E2F3A4B02}";

class CoreWlan1 : public ::testing::Test {
protected:
    CoreWlan1() : world("10.6.8") {
        // Two networks are on the air. "Home 6" uses mixed WPA/WPA2 on channel 36 and leases from
        // the home segment. "Old" uses WEP on channel 11 and has no segment, so it can be joined
        // but gives no DHCP lease.
        sim::ApplyScenarioText(*world.machine, R"({
            "segments": {"home": {"gateway": "127.1.51.1", "gatewayMac": "00-11-22-33-51-01", "mask": "255.255.255.0",
                                  "dhcp": {"pool": "127.1.51.100-127.1.51.120", "dns": ["127.1.51.1"], "replyMs": 500}}},
            "air": [{"ssid": "Home 6", "bssid": "00-1F-33-51-00-01", "channel": 36, "phy": ["a", "n"], "security": "mixed-psk",
                     "key": "home-key-six", "signal": 80, "segment": "home", "associationMs": 1500},
                    {"ssid": "Old", "bssid": "00-1F-33-51-00-02", "channel": 11, "phy": ["b", "g"], "security": "wep",
                     "key": "A1B2C3D4E5", "signal": 40}]})");
        // Remembered before: "Home 6" with WPA2 and its key, and an open network.
        sim::ChangeMacWifiConfiguration(*world.machine, "en1", [&](sim::PlistValue& configuration) {
            // The preferred list starts with Cafe first and Home 6 second. Tests that expect
            // {"Cafe", "Home 6"} afterwards are checking that a failed save rewrote nothing.
            configuration.entries.push_back(
                {"PreferredNetworks", sim::PlistValue::Array({sim::MacPreferredEntry("Cafe", "Open", "NET-CAFE", ""),
                                                              sim::MacPreferredEntry("Home 6", "WPA2 Personal", "NET-HOME", "PW-HOME")})});
        });
        // The key is stored under the password id "PW-HOME". The failing-tool tests read it back
        // by that id to show it was not replaced.
        sim::MacRememberKey(*world.machine, "Home 6", "PW-HOME", "home-key-six");
        sim::WlanInterfaceConfig card = world.machine->State<sim::Wlan>().Config(kCard);
        card.phy = sim::kPhyA | sim::kPhyB | sim::kPhyG | sim::kPhyN;
        card.band5 = true;
        world.machine->State<sim::Wlan>().Configure(kCard, card);
        // Clears the tool runs made during setup, so ToolRuns() sees only the runs each test
        // causes.
        world.machine->State<sim::MacToolLog>().Clear();
    }
    // Builds a fresh adapter for the AirPort service on each call.
    WirelessIpAdapter Wifi() { return WirelessIpAdapter::FromId(String(macnet::kAirPort)); }
    // Returns the given key of each preferred entry on en1, in stored order. An entry lacking the
    // key gives "-". No configuration or no list gives an empty vector.
    std::vector<std::string> Stored(const char* key = "SSID_STR") {
        std::vector<std::string> values;
        auto configuration = sim::MacWifiConfiguration(*world.machine, "en1");
        const sim::PlistValue* list = configuration ? configuration->Find("PreferredNetworks") : nullptr;
        if (list)
            for (const auto& entry : list->items) {
                const sim::PlistValue* value = entry.Find(key);
                values.push_back(value ? value->text : "-");
            }
        return values;
    }
    // Returns only networksetup runs, in order; runs of other tools are dropped.
    std::vector<std::vector<std::string>> ToolRuns() {
        std::vector<std::vector<std::string>> runs;
        for (const auto& run : world.machine->State<sim::MacToolLog>().Runs())
            if (run.path == "/usr/sbin/networksetup") runs.push_back(run.arguments);
        return runs;
    }

    macnet::MacNetWorld world;
};

TEST_F(CoreWlan1, ScansTranslateTheFirstGenerationsNumbers) {
    WirelessIpAdapter wifi = Wifi();
    Sxi::Array<WLanBeacon> home = wifi.Scan(String("Home 6"), Bssid(), false);
    ASSERT_EQ(home.Count(), 1u);
    EXPECT_EQ(home[0].GetChannel(), 36);
    EXPECT_EQ(home[0].GetPhyTypes(), WLanType80211a | WLanType80211n) << "n on 5 GHz adds a";
    ASSERT_EQ(home[0].GetSecurities().Count(), 2u) << "mixed: both WPA generations from the elements";
    // Securities keep the order the scan reports them: {2,2,2} (read from "WPA Personal") first,
    // then {5,3,3} (read from "WPA2 Personal").
    EXPECT_EQ(home[0].GetSecurities()[0], WLanSecurity(2, 2, 2));
    EXPECT_EQ(home[0].GetSecurities()[1], WLanSecurity(5, 3, 3));
    Sxi::Array<WLanBeacon> old = wifi.Scan(String("Old"), Bssid(), false);
    ASSERT_EQ(old.Count(), 1u);
    EXPECT_EQ(old[0].GetPhyTypes(), WLanType80211b | WLanType80211g) << "g adds b";
    EXPECT_EQ(old[0].GetSecurities()[0], WLanSecurity::Wep);
}

TEST_F(CoreWlan1, SaveProfileRunsTheToolWithoutTheKeyAndKeepsThePasswordId) {
    WirelessIpAdapter wifi = Wifi();
    // With security {5,3,3}, the tool is passed the name "WPA2", and index 0 asks for the front of
    // the list.
    ASSERT_TRUE(wifi.SaveProfile(WLanConnectionProfile(String("Home 6"), String("new-home-key"), 5, 3, 3), 0));
    ASSERT_EQ(ToolRuns().size(), 1u);
    // The exact arguments are option, interface, SSID, index and security name. The key
    // "new-home-key" is in none of them.
    EXPECT_EQ(ToolRuns()[0], (std::vector<std::string>{"-addpreferredwirelessnetworkatindex", "en1", "Home 6", "0", "WPA2"}));
    // The old Home 6 at index 1 is removed and the new one sits at 0, so Cafe follows it.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Home 6", "Cafe"})) << "the SSID's other entry is gone";
    // This is the password id of the new Home 6 entry at the front. The new key is stored under
    // it.
    const std::string passwordId = Stored("Unique Password ID")[0];
    EXPECT_NE(passwordId, "-") << "a key needs its password id";
    EXPECT_EQ(sim::MacRememberedKey(*world.machine, "Home 6", passwordId), "new-home-key");

    // Index 7 is past the two stored entries. The tool is given "2", the end of the list.
    ASSERT_TRUE(wifi.SaveProfile(WLanConnectionProfile(String("Open Air"), String(), 0, 0, 0), 7));
    EXPECT_EQ(ToolRuns().back(), (std::vector<std::string>{"-addpreferredwirelessnetworkatindex", "en1", "Open Air", "2", "Open"}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Home 6", "Cafe", "Open Air"}));
    // Security {6, 0x7fff, 0x7fff} is what the CoreWLAN 2 name table reads as "WPA2 Enterprise".
    EXPECT_FALSE(wifi.SaveProfile(WLanConnectionProfile(String("Corp"), String(), 6, 0x7fff, 0x7fff), 0))
        << "no tool name for enterprise";
}

TEST_F(CoreWlan1, AFailingToolKeepsTheOldEntryAndPassword) {
    // Two tool behaviours: one with an error text, one silent. SaveProfile must fail under both
    // and leave the old order and key.
    for (sim::MacWifiToolBehaviour behaviour : {sim::MacWifiToolBehaviour{1, "** Error: nope", 0, false, false},
                                                sim::MacWifiToolBehaviour{0, "", 0, false, false}}) {
        world.machine->State<sim::MacWifiTools>().Set("/usr/sbin/networksetup", behaviour);
        EXPECT_FALSE(Wifi().SaveProfile(WLanConnectionProfile(String("Home 6"), String("other-key-1"), 5, 3, 3), 0));
        EXPECT_EQ(Stored(), (std::vector<std::string>{"Cafe", "Home 6"}));
        EXPECT_EQ(sim::MacRememberedKey(*world.machine, "Home 6", "PW-HOME"), "home-key-six");
    }
}

TEST_F(CoreWlan1, AHangingToolIsKilledAfterSixtySecondsOfMachineTime) {
    macnet::TraceLines trace;
    // Both trailing flags are set, so the tool never ends and the adapter must give up by itself.
    world.machine->State<sim::MacWifiTools>().Set("/usr/sbin/networksetup", sim::MacWifiToolBehaviour{0, "", 0, true, true});
    // The wait is measured on the simulated machine clock, not wall time.
    const uint64_t start = world.machine->clock().TickCountMs();
    EXPECT_FALSE(Wifi().SaveProfile(WLanConnectionProfile(String("Home 6"), String("other-key-1"), 5, 3, 3), 0));
    EXPECT_GE(world.machine->clock().TickCountMs() - start, 60000u);
    // The trace gives the command line joined by spaces, ending in "did not end".
    EXPECT_TRUE(trace.HasStart("0 /usr/sbin/networksetup -addpreferredwirelessnetworkatindex en1 Home 6 0 WPA2 did not end"));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Cafe", "Home 6"}));
}

TEST_F(CoreWlan1, MovingARememberedNetworkWithoutKeyAndDeleting) {
    WirelessIpAdapter wifi = Wifi();
    // Home 6 has no key and is already remembered, so it is only moved to index 0 and no tool
    // runs.
    ASSERT_TRUE(wifi.SaveProfile(WLanConnectionProfile(String("Home 6"), String(), 5, 3, 3), 0));
    EXPECT_TRUE(ToolRuns().empty());
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Home 6", "Cafe"}));
    EXPECT_FALSE(wifi.SaveProfile(WLanConnectionProfile(String("Cafe"), String(), 1, 0x7fff, 0x7fff), 0));
    // Deleting by SSID removes both the entry and the key stored under its password id.
    ASSERT_TRUE(wifi.DeleteProfiles(String("Home 6")));
    EXPECT_EQ(Stored(), std::vector<std::string>{"Cafe"});
    EXPECT_EQ(sim::MacRememberedKey(*world.machine, "Home 6", "PW-HOME"), "");
    EXPECT_FALSE(wifi.DeleteProfiles(String()));
}

TEST_F(CoreWlan1, ConnectJoinsFirstAndRemembersAfterwards) {
    WirelessIpAdapter wifi = Wifi();
    // With autosave on, Connect also remembers the network it joined.
    ASSERT_TRUE(wifi.SetAutosave(true));
    // Security {0,1,1} is the one the name table calls "WEP", so the tool is given "WEP".
    ASSERT_TRUE(wifi.Connect(WLanConnectionProfile(String("Old"), String("A1B2C3D4E5"), 0, 1, 1)));
    EXPECT_EQ(wifi.GetConnectedBeacon().GetSsid(), String("Old"));
    EXPECT_EQ(Stored()[0], "Old");
    EXPECT_EQ(ToolRuns().back(), (std::vector<std::string>{"-addpreferredwirelessnetworkatindex", "en1", "Old", "0", "WEP"}));
}

TEST_F(CoreWlan1, AChangeBetweenReadAndLockedWriteIsKept) {
    // Under the lock the store is read again: an entry another writer added meanwhile stays.
    WirelessIpAdapter wifi = Wifi();
    // Makes the simulator change the store once while the preferences lock is taken, adding the
    // "Interloper" entry that must still be there after the write.
    world.machine->failures().Fail("SCPreferencesLock:wifi-store-changed", 0, 1);
    // Autosave starts off, so SetAutosave(true) has a real change to write.
    ASSERT_FALSE(wifi.IsAutosaveEnabled());
    ASSERT_TRUE(wifi.SetAutosave(true));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"Cafe", "Home 6", "Interloper"}));
    EXPECT_TRUE(wifi.IsAutosaveEnabled());
}

}  // namespace
