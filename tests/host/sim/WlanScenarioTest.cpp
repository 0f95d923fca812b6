/*
 * Tests the scenario's Wi-Fi sections: air, the wlan part of adapters, zelm and wlanService. Each
 * bad section is applied on top of a base world and must throw a ScenarioError whose text contains
 * the expected field path and reason. A full scenario then shows that an adapter marked associated
 * is connected, with a DHCP address, as soon as the scenario is applied. That scenario also shows
 * the adapter's wlan configuration, the service's scan time and the zelm settings being taken
 * over.
 */
#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/Wlan.h"
#include "host/sim/Zelm.h"

namespace {

// The base is a segment with a DHCP pool plus one wireless and one wired adapter; the cases below
// refer to these.
const char kBase[] = R"({
    "segments": {"lan1": {"gateway": "127.1.9.1", "gatewayMac": "00-11-22-33-44-55",
                          "dhcp": {"pool": "127.1.9.100-127.1.9.150"}}},
    "adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}", "kind": "wireless"},
                 {"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}", "kind": "wired"}]
})";

TEST(SimWlanScenario, BadWifiSectionsNameTheirField) {
    const struct {
        const char* scenario;
        const char* message;
    } kCases[] = {
        {R"({"air": [{"ssid": "A", "bssid": "00-24-01-AA-BB-01"}, {"ssid": "B", "bssid": "00-24-01-aa-bb-01"}]})",
         "section 'air': air[1].bssid: 00-24-01-AA-BB-01 is used by two access points"},
        {R"({"air": [{"ssid": "A", "bssid": "00-24-01-AA-BB-01", "channel": 15}]})", "air[0].channel: not a Wi-Fi channel"},
        {R"({"air": [{"ssid": "A", "bssid": "00-24-01-AA-BB-01", "channel": 200}]})", "air[0].channel"},
        {R"({"air": [{"ssid": "A", "bssid": "00-24-01-AA-BB-01", "segment": "lan9"}]})", "air[0].segment: unknown segment 'lan9'"},
        {R"({"air": [{"ssid": "A", "bssid": "00-24-01-AA-BB-01", "security": "wpa3"}]})", "air[0].security: unknown security 'wpa3'"},
        {R"({"air": [{"ssid": "A", "bssid": "00-24-01-AA-BB-01", "security": "wpa2psk-aes", "key": "short"}]})",
         "air[0].key: a WPA key"},
        {R"({"air": [{"ssid": "A", "bssid": "00-24-01-AA-BB-01", "security": "wep", "key": "12345678901"}]})", "air[0].key: a WEP key"},
        {R"({"air": [{"ssid": "A", "bssid": "00-24-01-AA-BB-01", "security": "open", "key": "password1"}]})",
         "air[0].key: this security takes no key"},
        {R"({"air": [{"ssid": "123456789012345678901234567890123", "bssid": "00-24-01-AA-BB-01"}]})", "air[0].ssid"},
        {R"({"air": [{"ssid": "A", "bssid": "00-24-01-AA-BB-01", "signal": 101}]})", "air[0].signal: a signal is 0 to 100"},
        {R"({"air": [{"ssid": "A", "bssid": "00-24-01-AA-BB-01", "behaviour": "slow"}]})", "air[0].behaviour"},
        {R"({"adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B03}", "kind": "wired", "wlan": {}}]})",
         "adapters[0].wlan: only a wireless adapter has one"},
        {R"({"adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B03}", "kind": "wireless", "wlan": {"phy": ["x"]}}]})",
         "adapters[0].wlan.phy[0]: unknown PHY kind"},
        {R"({"adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B03}", "kind": "wireless",
                           "wlan": {"phy": ["b", "g"], "radio": [{"software": false}]}}]})",
         "adapters[0].wlan.radio: needs one entry per PHY kind"},
        {R"({"adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B03}", "kind": "wireless",
                           "wlan": {"profiles": [{"ssid": "A"}, {"ssid": "a"}]}}]})",
         "adapters[0].wlan.profiles: two profiles named 'a'"},
        {R"({"adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B03}", "kind": "wireless", "wlan": {"associated": "Nowhere"}}],
             "air": [{"ssid": "A", "bssid": "00-24-01-AA-BB-01"}]})",
         "adapters[0].wlan.associated: no network 'Nowhere' on the air"},
        {R"({"zelm": {"adapters": ["{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}"]}})",
         "zelm.adapters[0]: no wireless adapter {8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}"},
        {R"({"wlanService": {"scanMs": -1}})", "wlanService.scanMs: must be a whole number"},
    };
    // Each case gets a fresh machine, so no state from one case reaches the next.
    for (auto& c : kCases) {
        sim::ScopedMachine machine;
        sim::ApplyScenarioText(*machine, kBase);
        try {
            sim::ApplyScenarioText(*machine, c.scenario);
            // Reaching this line means the section was accepted.
            ADD_FAILURE() << "accepted: " << c.scenario;
        } catch (const sim::ScenarioError& error) {
            // Only a substring has to match, so a case may check just the field path.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(SimWlanScenario, AnAdapterAssociatedFromTheStartHasItsAddressWithoutWaiting) {
    sim::ScopedMachine machine;
    // With the clock standing still nothing can finish by waiting, so the connection must exist
    // straight after the scenario is applied.
    machine->clock().UseManual();
    sim::ApplyScenarioText(*machine, R"({
        "segments": {"lan1": {"gateway": "127.1.9.1", "gatewayMac": "00-11-22-33-44-55",
                              "dhcp": {"pool": "127.1.9.100-127.1.9.150"}}},
        "adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}", "kind": "wireless", "index": 12,
                      "wlan": {"phy": ["a", "n"], "bands": ["5GHz"], "securities": ["open", "wpa2psk-aes"],
                               "radio": {"software": true, "hardware": true}, "autoConfig": false,
                               "profiles": [{"ssid": "Home", "security": "wpa2psk-aes", "key": "test-pass-1", "mode": "manual"}],
                               "associated": "Home"}}],
        "air": [{"ssid": "Home", "bssid": "00-24-01-AA-BB-01", "channel": 36, "phy": ["a", "n"], "security": "wpa2psk-aes",
                 "key": "test-pass-1", "segment": "lan1"}],
        "wlanService": {"scanMs": 2500},
        "zelm": {"available": false, "serviceFlag": 3,
                 "profiles": {"{8a1c5b52-93d7-4e1a-9c0b-6f2d7e3a1b02}": [{"ssid": "Work", "security": "mixed-psk", "key": "work-pass-1"}]}}
    })");
    sim::Wlan& wlan = machine->State<sim::Wlan>();
    auto association = wlan.Association("{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}");
    // The adapter is Connected without any Advance.
    EXPECT_EQ(association.state, sim::WlanState::Connected);
    EXPECT_EQ(association.profile.name, "Home") << "through its stored profile";
    EXPECT_TRUE(association.profile.manual);
    auto adapter = *machine->State<sim::Network>().FindById("{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}");
    EXPECT_EQ(sim::Ipv4Text(adapter.address), "127.1.9.100");
    auto config = wlan.Config("{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}");
    // The PHY kinds are combined into a bit set.
    EXPECT_EQ(config.phy, sim::kPhyA | sim::kPhyN);
    EXPECT_FALSE(config.band24);
    EXPECT_EQ(config.radios.size(), 2u);
    EXPECT_EQ(wlan.ScanMs(), 2500u);

    sim::Zelm& zelm = machine->State<sim::Zelm>();
    // Present and Available are separate: the section makes zelm present, while available false is
    // kept as given.
    EXPECT_TRUE(zelm.Present());
    EXPECT_FALSE(zelm.Available());
    EXPECT_EQ(zelm.ServiceFlag(), 3);
    auto profiles = zelm.Profiles("{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}");
    ASSERT_EQ(profiles.size(), 1u);
    // The mixed-psk security is translated into these authentication and encryption values.
    EXPECT_EQ(profiles[0].authentication, 0x40);
    EXPECT_EQ(profiles[0].encryption, 0x20);
}

}  // namespace
