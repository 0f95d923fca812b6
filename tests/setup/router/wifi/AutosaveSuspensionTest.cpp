// Switching the wireless adapters' autosave off and back on, over the Windows back ends on the
// Wi-Fi machine (two cards), and the restore order over recording back ends.
#include "setup/router/AutosaveSuspension.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "sxi/core/Library.h"
#include "sxi/core/System.h"
#include "sxi/win/net/WLanClientHandle.h"
#include "sxi/win/net/WinWifiProxy.h"
#include "tests/host/win/WlanScenario.h"

namespace {

using namespace Sxi;
using namespace Sxi::Networking;

constexpr char kWiredOnly[] = R"({"adapters": [{"id": "{8A1C5B52-93D7-4E1A-9C0B-6F2D7E3A1B01}", "kind": "wired", "index": 11}]})";

class AutosaveMachine : public ::testing::Test {
protected:
    // The operating system, then the adapters (without an operating system: a computer with a
    // wired adapter only), then what needs them.
    void Start(const char* os, const char* after = nullptr) {
        machine->clock().UseManual(true);
        if (os) sim::ApplyScenarioText(*machine, os);
        sim::ApplyScenarioText(*machine, os ? testsupport::kWlanScenario : kWiredOnly);
        if (after) sim::ApplyScenarioText(*machine, after);
        System::ResetCachedFacts();
        Initialize();
    }
    ~AutosaveMachine() override {
        RestoreAdapterAutosave();
        // The back ends' autosave flags live for the process: leave them as a new process has them.
        for (WirelessIpAdapter adapter : WirelessIpAdapter::EnumerateWirelessAdapters()) adapter.SetAutosave(false);
        Uninitialize();
        System::ResetCachedFacts();
    }
    static std::vector<bool> Autosave() {
        std::vector<bool> states;
        for (const WirelessIpAdapter& adapter : WirelessIpAdapter::EnumerateWirelessAdapters())
            states.push_back(adapter.IsAutosaveEnabled());
        return states;
    }

    sim::ScopedMachine machine;
};

constexpr char kWindows7[] = R"({"os": {"version": "6.1.7601", "servicePack": "1.0"}})";
constexpr char kWindowsXp[] = R"({"os": {"version": "5.1.2600", "servicePack": "3.0", "64bit": false}})";
constexpr char kZelm[] = R"({"zelm": {}})";

struct Case {
    const char* name;
    const char* os;
    const char* after;
    bool switchOnFirst;  // SetAutosave(true) on every adapter before the suspension
    std::vector<bool> before, suspended, restored;
    size_t listed;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class AutosaveSuspension : public AutosaveMachine, public ::testing::WithParamInterface<Case> {};

TEST_P(AutosaveSuspension, SuspendsWhatWasOnAndRestoresExactlyThat) {
    const Case& c = GetParam();
    Start(c.os, c.after);
    if (c.switchOnFirst)
        for (WirelessIpAdapter adapter : WirelessIpAdapter::EnumerateWirelessAdapters()) adapter.SetAutosave(true);
    EXPECT_EQ(Autosave(), c.before);

    DisableAdapterAutosave();
    EXPECT_EQ(Autosave(), c.suspended);
    ASSERT_EQ(SuspendedAutosaveAdapters().size(), c.listed);
    // Each kept adapter is a record of its own, not the enumeration's.
    for (const CorvaneConnectWifiAdapter& kept : SuspendedAutosaveAdapters())
        for (const WirelessIpAdapter& listed : WirelessIpAdapter::EnumerateWirelessAdapters())
            EXPECT_FALSE(kept.SharesWith(listed));
    // A second suspension finds nothing more to switch off.
    DisableAdapterAutosave();
    EXPECT_EQ(SuspendedAutosaveAdapters().size(), c.listed);

    RestoreAdapterAutosave();
    EXPECT_EQ(Autosave(), c.restored);
    EXPECT_TRUE(SuspendedAutosaveAdapters().empty());
    RestoreAdapterAutosave();
    EXPECT_EQ(Autosave(), c.restored);
}

// The version 2 back end keeps one process-wide flag that starts off (so switching it off on the
// first adapter switches it off on the second, which is then left alone); the version 1 back end
// answers "on" but cannot switch it without the platform, whose path keeps a flag of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutosaveSuspension,
    ::testing::Values(Case{"Windows7Off", kWindows7, nullptr, false, {false, false}, {false, false}, {false, false}, 0},
                      Case{"Windows7On", kWindows7, nullptr, true, {true, true}, {false, false}, {true, true}, 1},
                      Case{"WindowsXpCannotSwitch", kWindowsXp, nullptr, false, {true, true}, {true, true}, {true, true}, 0},
                      Case{"WindowsXpZelmOff", kWindowsXp, kZelm, false, {false, false}, {false, false}, {false, false}, 0},
                      Case{"WindowsXpZelmOn", kWindowsXp, kZelm, true, {true, true}, {false, false}, {true, true}, 1},
                      Case{"NoWirelessCard", nullptr, nullptr, true, {}, {}, {}, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// ---- The restore order, over back ends that record the calls ----

std::vector<std::string> calls;

class RecordingProxy : public WinWifiProxy {
public:
    RecordingProxy(const String& id, WLanClientHandle* handle, std::string name, bool answer)
        : WinWifiProxy(id, handle), name_(std::move(name)), answer_(answer) {}
    bool SetAutosave(bool enable) override {
        calls.push_back(std::string(enable ? "on " : "off ") + name_);
        return answer_;
    }
    bool IsAutoConfigEnabled() override { return false; }
    bool IsPoweredOn() override { return false; }
    WLanTypes SupportedWLanTypes() override { return 0; }
    Array<WLanSecurity> SupportedSecurity() override { return {}; }
    bool Supports24GHz() override { return false; }
    bool Supports5GHz() override { return false; }
    bool IsAutosaveEnabled() override { return false; }
    bool SetPower(bool) override { return false; }
    bool ConnectAndSave(const WLanConnectionProfile&) override { return false; }
    bool Connect(const WLanConnectionProfile&) override { return false; }
    bool Disconnect() override { return false; }
    Array<WLanBeacon> Scan(const String&, const Bssid&, bool) override { return {}; }
    WLanBeacon GetConnectedBeacon() override { return {}; }
    int GetProfileCount() override { return 0; }
    Array<WLanConnectionProfile> GetProfiles() override { return {}; }
    WLanConnectionProfile GetProfile(const String&) override { return {}; }
    WLanConnectionProfile GetProfileAt(int) override { return {}; }
    bool DeleteProfile(const WLanConnectionProfile&) override { return false; }
    bool DeleteProfileAt(int) override { return false; }
    bool DeleteProfiles(const String&) override { return false; }
    bool SaveProfile(const WLanConnectionProfile&, int) override { return false; }
    int IndexOfProfile(const WLanConnectionProfile&) override { return -1; }

private:
    std::string name_;
    bool answer_;
};

// Puts a recording back end (over an open client handle, so that it stays) into an adapter's record.
class Recorder : public WirelessIpAdapter {
public:
    explicit Recorder(const WirelessIpAdapter& adapter) : WirelessIpAdapter(adapter) {}
    void Install(const std::string& name, bool answer) {
        AdapterData* data = Data();
        WLanClientHandle& handle = ClientHandleOf(*data);
        ASSERT_TRUE(handle.IsOpen() || handle.Open());
        data->wifiProxy = {new RecordingProxy(data->id, &handle, name, answer), [](WifiProxy* p) { delete p; }};
    }
};

TEST_F(AutosaveMachine, RestoresTheLastSuspendedFirstEachOnceEvenWhenSwitchingOnFails) {
    Start(kWindows7);
    // The flag is one for the process: each suspension takes the first card that has it on.
    for (int round = 0; round < 2; ++round) {
        WirelessIpAdapter::FromId(String(testsupport::kOtherWlanId)).SetAutosave(true);
        DisableAdapterAutosave();
    }
    ASSERT_EQ(SuspendedAutosaveAdapters().size(), 2u);
    // Seen as the first and the second card by the recording back ends.
    ASSERT_EQ(SuspendedAutosaveAdapters()[0].Id(), String(testsupport::kWlanId));
    Recorder(SuspendedAutosaveAdapters()[0]).Install("A", true);
    Recorder(SuspendedAutosaveAdapters()[1]).Install("B", false);
    calls.clear();
    RestoreAdapterAutosave();
    EXPECT_EQ(calls, (std::vector<std::string>{"on B", "on A"}));
    EXPECT_TRUE(SuspendedAutosaveAdapters().empty());
}

}  // namespace
