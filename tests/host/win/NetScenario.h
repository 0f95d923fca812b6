#pragma once
// A machine with a LAN and a few adapters, shared by the tests of the Windows stand-in's network
// areas: a wired adapter leased on lan1 (index 11), a disabled Wi-Fi card (index 12), a Bluetooth
// adapter without a medium (index 13), a hidden miniport (index 14) and an absent device.
#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/sim/Scenario.h"

namespace testsupport {

inline constexpr char kWiredId[] = "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}";
inline constexpr char kWirelessId[] = "{3F2B7C10-5D4E-4A8B-9E61-0C7D2A9B4E02}";
inline constexpr char16_t kWiredDevice[] = u"\\\\.\\{8a1c5b52-93d7-4e1a-9c0b-6f2d7e3a1b01}";

inline constexpr char kNetScenario[] = R"({
    "segments": {"lan1": {"gateway": "127.1.9.1", "gatewayMac": "00-11-22-33-44-55", "mask": "255.255.255.0",
                          "hosts": [{"address": "127.1.9.20", "mac": "00-1B-21-0A-0B-0C"}],
                          "dhcp": {"pool": "127.1.9.100-127.1.9.150", "dns": ["127.1.9.1", "127.1.9.2"], "replyMs": 1500}}},
    "adapters": [
        {"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}", "kind": "wired", "connection": "Local Area Connection",
         "description": "Realtek PCIe GBE Family Controller", "mac": "00-1E-4F-A1-B2-C3", "index": 11, "cable": "lan1"},
        {"id": "{3F2B7C10-5D4E-4A8B-9E61-0C7D2A9B4E02}", "kind": "wireless", "index": 12, "problem": 22},
        {"id": "{1B2C3D4E-5F60-4718-293A-4B5C6D7E8F05}", "kind": "bluetooth", "index": 13, "medium": "none"},
        {"id": "{7A6B5C4D-3E2F-4011-8233-445566778806}", "kind": "ms_pppoeminiport", "hidden": true, "index": 14},
        {"id": "{0F0E0D0C-0B0A-4908-8706-050403020107}", "kind": "wired", "present": false, "index": 15}
    ],
    "networkList": {"identifyMs": 3000}
})";

// A fresh machine with the scenario, its clock standing still (a sleep moves it).
class NetMachine : public ::testing::Test {
protected:
    NetMachine() {
        machine->clock().UseManual(true);
        sim::ApplyScenarioText(*machine, kNetScenario);
    }
    sim::Network& network() { return machine->State<sim::Network>(); }

    sim::ScopedMachine machine;
};

}  // namespace testsupport
