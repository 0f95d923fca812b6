#pragma once
// A Windows 7 machine with a Wi-Fi card (index 12) and networks around it, the platform library
// started on it, the card's client handle opened and the clock standing still (a sleep moves it):
// "Home" (WPA2, segment lan1, 2.5 s to join), "Cafe" (open, 1 s), "OldLink" (WEP), "Mixed" (WPA
// and WPA2), "Attic" (hidden), "Corp" (5 GHz, 802.1X) and "Mute" (never answers a join).
#include <gtest/gtest.h>

#include <string>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/Wlan.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "sxi/core/Trace.h"
#include "sxi/win/net/WLanClientHandle.h"
#include "sxi/core/net/WLanConnectionProfile.h"

namespace testsupport {

inline constexpr char kCardId[] = "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}";

inline constexpr char kWifiScenario[] = R"({
    "segments": {"lan1": {"gateway": "127.1.9.1", "gatewayMac": "00-11-22-33-44-55",
                          "dhcp": {"pool": "127.1.9.100-127.1.9.150", "dns": ["127.1.9.1"]}}},
    "adapters": [
        {"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}", "kind": "wired", "index": 11, "cable": "lan1"},
        {"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B02}", "kind": "wireless", "index": 12,
         "wlan": {"phy": ["a", "b", "g", "n"], "bands": ["2.4GHz", "5GHz"]}}
    ],
    "air": [
        {"ssid": "Home", "bssid": "00-24-01-AA-BB-01", "channel": 11, "security": "wpa2psk-aes", "key": "test-pass-1",
         "signal": 70, "segment": "lan1", "associationMs": 2500},
        {"ssid": "Cafe", "bssid": "00-24-01-AA-BB-02", "channel": 1, "phy": ["b", "g"], "signal": 50, "associationMs": 1000},
        {"ssid": "OldLink", "bssid": "00-24-01-AA-BB-03", "channel": 6, "phy": ["b"], "security": "wep", "key": "A1B2C3D4E5",
         "signal": 30},
        {"ssid": "Mixed", "bssid": "00-24-01-AA-BB-04", "channel": 6, "security": "mixed-psk", "key": "mixed-pass-1", "signal": 100},
        {"ssid": "Attic", "bssid": "00-24-01-AA-BB-05", "channel": 6, "hidden": true, "signal": 20},
        {"ssid": "Corp", "bssid": "00-24-01-AA-BB-06", "channel": 36, "security": "wpa2-eap", "signal": 60},
        {"ssid": "Mute", "bssid": "00-24-01-AA-BB-07", "channel": 3, "security": "wpa2psk-aes", "key": "mute-pass-1",
         "signal": 40, "behaviour": "timeout"}
    ],
    "wlanService": {"scanMs": 4000}
})";

inline Sxi::Networking::WLanConnectionProfile Wpa2(const char* ssid, const char* key, int32_t group = 3) {
    return Sxi::Networking::WLanConnectionProfile(ssid, key, 5, 3, group);
}

class WifiMachine : public ::testing::Test {
protected:
    explicit WifiMachine(const char* os = nullptr) {
        if (os) sim::ApplyScenarioText(*machine, os);
        machine->clock().UseManual(true);
        sim::ApplyScenarioText(*machine, kWifiScenario);
        Sxi::System::ResetCachedFacts();
        Sxi::Initialize();
        EXPECT_TRUE(handle.Open());
    }
    ~WifiMachine() override {
        handle.Close();
        Sxi::Uninitialize();
        Sxi::System::ResetCachedFacts();
    }

    sim::Wlan& service() { return machine->State<sim::Wlan>(); }
    uint64_t Now() { return machine->clock().TickCountMs(); }
    void Fail(const char* point, uint32_t error, int times = sim::Failures::kAlways) {
        machine->failures().Fail(point, error, times);
    }

    sim::ScopedMachine machine;
    Sxi::Networking::WLanClientHandle handle;
};

// Every trace line and every QUILL runtime line while it lives (levels 0 to 3).
class AllLogLines : public Sxi::ITraceCallback {
public:
    AllLogLines();
    ~AllLogLines() override;
    void Release() override {}
    void Trace(int level, const Sxi::String& message) override;
    // The lines that hold the text.
    std::vector<std::string> Holding(const std::string& text) const;
    size_t Count() const { return lines_.size(); }

private:
    std::vector<std::string> lines_;
};

}  // namespace testsupport
