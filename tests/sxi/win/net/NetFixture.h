#pragma once
// The machine of the network tests (tests/host/win/NetScenario.h: a wired adapter leased on lan1,
// a disabled Wi-Fi card, a Bluetooth adapter, a hidden miniport, an absent device), the platform
// library started on it, and the clock standing still (a sleep moves it).
#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/sim/Scenario.h"
#include "host/sim/Tools.h"
#include "sxi/core/Library.h"
#include "sxi/core/net/IpNetworkAdapter.h"
#include "sxi/core/System.h"
#include "tests/host/win/NetScenario.h"
#include "tests/sxi/win/system/TextSupport.h"

namespace testsupport {

class NetLibrary : public ::testing::Test {
protected:
    NetLibrary() {
        machine->clock().UseManual(true);
        sim::ApplyScenarioText(*machine, kNetScenario);
        Sxi::System::ResetCachedFacts();
        Sxi::Initialize();
    }
    ~NetLibrary() override {
        Sxi::Uninitialize();
        Sxi::System::ResetCachedFacts();
    }
    // The library again, after a change of the machine that it must see from its start.
    void Restart() {
        Sxi::Uninitialize();
        Sxi::System::ResetCachedFacts();
        Sxi::Initialize();
    }

    sim::Network& network() { return machine->State<sim::Network>(); }
    sim::Tools& tools() { return machine->State<sim::Tools>(); }
    Sxi::Networking::IpNetworkAdapter Wired() const { return Sxi::Networking::IpNetworkAdapter::FromId(kWiredId); }

    sim::ScopedMachine machine;
};

}  // namespace testsupport
