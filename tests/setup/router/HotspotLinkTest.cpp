// The router object over the computer's link to the router: a simulated router of the machine's
// world with the computer cabled to its LAN (its lease, gateway and restarts on the machine's
// clock). The router checks behind an adapter, the reconnection after a restart, the restarts that
// changes announce, and undoing a run by a factory reset.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/sim/Network.h"
#include "host/sim/Scenario.h"
#include "setup/engine/ErrorCodes.h"
#include "sxi/core/Library.h"
#include "tests/setup/router/support/RouterTest.h"
#include "tools/routersim/world/RouterWorld.h"

namespace {

using routertest::RouterTest;
using setuptest::Utf8;

// The simulated machine's adapter, and the id the adapter classes know it by: on Windows the same,
// on the Mac the network service that names the adapter's interface.
constexpr char kWiredDevice[] = "{5E1D07A2-3C44-4F0B-9A61-2B7C9D11E116}";
#if SXI_PLATFORM_MAC
constexpr char kWiredId[] = "9B3E6C10-4D21-4F7A-8E52-1C0A2B3D4E16";
const std::string kWiredDetails = R"(, "bsdName": "en0"}],
    "networkPreferences": {"currentSet": "SET", "sets": [{"id": "SET", "serviceOrder": [")" + std::string(kWiredId) + R"("]}],
      "services": [{"id": ")" + std::string(kWiredId) + R"(", "name": "Ethernet",
                    "interface": {"type": "Ethernet", "bsdName": "en0"}, "entities": {"IPv4": {"ConfigMethod": "DHCP"}}}]}})";
#else
constexpr char kWiredId[] = "{5E1D07A2-3C44-4F0B-9A61-2B7C9D11E116}";
const std::string kWiredDetails = "}]}";
#endif

// The Mac waits a second after asking for a new lease, as its platform does.
constexpr uint64_t kRenewalPauseMs = platform::kIsMac ? 1000 : 0;

class HotspotLink : public RouterTest {
protected:
    // The adapter classes reach the system through libraries loaded at start-up.
    HotspotLink() { Sxi::Initialize(); }
    ~HotspotLink() override { Sxi::Uninitialize(); }

    // The router "cv" on port 80 of address, restarting for rebootMs, and the computer cabled to
    // its LAN; the router object has the cabled adapter as its router adapter and has found the
    // router behind it. The requests and log lines that took are forgotten.
    void Cable(const std::string& address, int rebootMs = 40000) {
        address_ = address;
        hotspot.Reset();
        hotspot.SetSetupThread(&thread);
        sim::ApplyScenarioText(*machine, R"({"routers": [{"id": "cv", "address": ")" + address +
                                             R"(", "rebootMs": )" + std::to_string(rebootMs) + R"(}],
            "adapters": [{"id": ")" + kWiredDevice + R"(", "kind": "wired", "cable": "cv", "mac": "00-1B-21-AA-BB-16")" +
                                             kWiredDetails);
        hotspot.SetRouterAdapter(kWiredId);
        ASSERT_EQ(hotspot.CheckForAdapterConnectedToHotspot(hotspot.GetRouterAdapter()), 0);
        ASSERT_EQ(Utf8(hotspot.GetRouterAddress().ToString()), address);
        router().ClearRequests();
        logMark_ = app.LogLines().size();
    }

    routersim::RouterWorld& world() { return machine->State<routersim::RouterWorld>(); }
    routersim::Router& router() { return *world().FindRouter("cv"); }
    int Requests(const std::string& action) {
        int count = 0;
        for (const auto& request : router().Requests()) count += request.action == action;
        return count;
    }
    int Logged(const std::string& line) {
        const std::vector<std::string> lines = app.LogLines();
        int count = 0;
        for (size_t i = logMark_; i < lines.size(); ++i) count += lines[i].find(line) != std::string::npos;
        return count;
    }
    void PullCable() { ASSERT_TRUE(machine->State<sim::Network>().SetCable(kWiredDevice, "")); }
    uint64_t Now() { return machine->clock().TickCountMs(); }

    std::string address_;
    size_t logMark_ = 0;
};

TEST_F(HotspotLink, TheRouterIsFoundOnlyBehindAnAdapterWithAUsableGateway) {
    Cable("127.1.116.1");
    EXPECT_TRUE(HasUsableGateway(hotspot.GetRouterAdapter()));
    EXPECT_FALSE(hotspot.IsRouterAdapterWireless());
    EXPECT_EQ(Requests("GetDeviceInfo"), 0);
    EXPECT_EQ(hotspot.PollForAdapterConnectedToHotspot(hotspot.GetRouterAdapter()), 0);
    EXPECT_EQ(Requests("GetDeviceInfo"), 1) << "every check asks the router afresh";
    EXPECT_EQ(Logged(std::string("2 CheckForAdapterConnectedToHotspot : Found hotspot (127.1.116.1) on adapter (") +
                     kWiredId + ")"),
              1);
    EXPECT_EQ(Logged("2 PollForAdapterConnectedToHotspot: succeeded!"), 1);

    PullCable();
    EXPECT_FALSE(HasUsableGateway(hotspot.GetRouterAdapter()));
    const uint64_t start = Now();
    EXPECT_EQ(hotspot.PollForAdapterConnectedToHotspot(hotspot.GetRouterAdapter()), S_E_NO_GATEWAY_FOUND);
    EXPECT_EQ(Now() - start, 2000u) << "three checks, 1 s apart";
    EXPECT_EQ(Logged("No hotspot found on adapter"), 2);
    EXPECT_EQ(Logged("0 PollForAdapterConnectedToHotspot: failed with S_E_NO_GATEWAY_FOUND"), 1);
    EXPECT_EQ(Requests("GetDeviceInfo"), 1) << "no gateway, no request";
    EXPECT_FALSE(HasUsableGateway(Sxi::Networking::IpNetworkAdapter())) << "the empty adapter";
}

TEST_F(HotspotLink, TheWiredReconnectionWaitsOutARestart) {
    Cable("127.1.116.2", 40000);
    ASSERT_TRUE(world().Restart("cv"));
    const uint64_t start = Now();
    EXPECT_EQ(hotspot.ReconnectToHotspotAfterReboot(Sxi::String(), Sxi::String(), false), 0);
    EXPECT_GE(Now() - start, 40000u);
    EXPECT_LE(Now() - start, 60000u);
    EXPECT_EQ(Logged("2 ReconnectToHotspotAfterReboot: succeeded!"), 1);
    EXPECT_GE(Logged("No hotspot found on adapter"), 1) << "the router was asked while it restarted";
}

TEST_F(HotspotLink, TheWiredReconnectionGivesUpAfterTwoMinutes) {
    Cable("127.1.116.3", 600000);
    ASSERT_TRUE(world().Restart("cv"));
    const uint64_t start = Now();
    EXPECT_EQ(hotspot.ReconnectToHotspotAfterReboot(Sxi::String(), Sxi::String(), false), S_E_GATEWAY_IS_NOT_HOTSPOT);
    EXPECT_GE(Now() - start, 125000u) << "5 s, then 120 s of renewals and checks";
    EXPECT_LE(Now() - start, 140000u + kRenewalPauseMs) << "the last renewal may end past the limit";
    EXPECT_EQ(Logged("0 ReconnectToHotspotAfterReboot: failed with S_E_GATEWAY_IS_NOT_HOTSPOT"), 1);
}

TEST_F(HotspotLink, AReconnectionWithoutALinkEndsWithoutAGateway) {
    Cable("127.1.116.4");
    PullCable();
    const uint64_t start = Now();
    EXPECT_EQ(hotspot.ReconnectToHotspotAfterReboot(Sxi::String(), Sxi::String(), false), S_E_NO_GATEWAY_FOUND);
    EXPECT_GE(Now() - start, 125000u) << "5 s, then 120 s of lease renewals";
    EXPECT_EQ(Requests("GetDeviceInfo"), 0);
}

// Each change whose reply announces a restart waits for the router to come back before it
// reports success, whichever operation made it.
TEST_F(HotspotLink, ChangesThatAnnounceARestartReconnect) {
    Cable("127.1.116.5", 20000);
    const struct {
        const char* action;
        std::function<int32_t(Hotspot&)> change;
    } cases[] = {
        {"SetAdminPassword", [](Hotspot& h) { return h.SetRouterPassword("Chosen-116"); }},
        {"SetTimeSettings", [](Hotspot& h) { return h.SetTimeZone("JST-9", false); }},
        {"SetDeviceProperties", [](Hotspot& h) { return h.SetDeviceName("Den"); }},
        {"SetFirmwareUpdateSettings", [](Hotspot& h) { return h.SetFirmwareAutoUpdate(true, 120, 60); }},
        {"SetRemoteSetting", [](Hotspot& h) { return h.SetRemoteSettingEnabled(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_TRUE(router().AddFault(std::string(c.action) + ":side-effects=DeviceRestart", nullptr));
        logMark_ = app.LogLines().size();
        const uint64_t start = Now();
        EXPECT_EQ(c.change(hotspot), 0);
        EXPECT_GE(Now() - start, 20000u) << "the restart was waited out";
        EXPECT_FALSE(world().IsRestarting("cv"));
        EXPECT_EQ(Logged("2 ReconnectToHotspotAfterSideEffects: succeeded!"), 1);
    }
    EXPECT_EQ(router().State().adminPassword, "Chosen-116");
    EXPECT_TRUE(hotspot.IsAdminPasswordAccepted()) << "rediscovered with the new password";
}

TEST_F(HotspotLink, OnlyLanSideEffectsNeedAReconnection) {
    Cable("127.1.116.6", 0);
    const struct {
        const char* effects;
        uint64_t waitedMs;
    } cases[] = {{"WANInterruption", 0},
                 {"DHCPRestart", 5000 + kRenewalPauseMs},
                 {"WiredInterruption,WANInterruption", 5000 + kRenewalPauseMs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effects);
        ASSERT_TRUE(router().AddFault(std::string("SetRemoteSetting:side-effects=") + c.effects, nullptr));
        const uint64_t start = Now();
        EXPECT_EQ(hotspot.SetRemoteSettingEnabled(true), 0);
        EXPECT_EQ(Now() - start, c.waitedMs);
    }
}

TEST_F(HotspotLink, UndoResetsTheRouterAndTheObject) {
    Cable("127.1.116.7");
    EXPECT_EQ(hotspot.UndoChanges(), 0);
    EXPECT_EQ(hotspot.UndoChangesAndReconnect(), 0);
    EXPECT_TRUE(router().Requests().empty()) << "nothing changed, nothing to undo";

    ASSERT_EQ(hotspot.SetRemoteSettingEnabled(true), 0);
    ASSERT_TRUE(router().State().remoteSettingEnabled);
    const uint64_t start = Now();
    EXPECT_EQ(hotspot.UndoChanges(), 0);
    EXPECT_GE(Now() - start, 30000u);
    EXPECT_EQ(Requests("FactoryReset"), 1);
    EXPECT_FALSE(router().State().remoteSettingEnabled);
    EXPECT_FALSE(hotspot.WasModified());
    EXPECT_TRUE(hotspot.GetRouterAddress().IsNull());
    EXPECT_TRUE(hotspot.GetRouterAdapter().IsEmpty());
    EXPECT_EQ(hotspot.GetSetupThread(), nullptr);
}

TEST_F(HotspotLink, UndoAndReconnectFindsTheResetRouterAgain) {
    Cable("127.1.116.8");
    ASSERT_EQ(hotspot.SetTimeZone("JST-9", false), 0);
    const uint64_t start = Now();
    EXPECT_EQ(hotspot.UndoChangesAndReconnect(), 0);
    EXPECT_GE(Now() - start, 40000u) << "the reconnection waited out the 40 s restart";
    EXPECT_EQ(Requests("FactoryReset"), 1);
    EXPECT_EQ(Logged("2 ReconnectToHotspotAfterReboot: succeeded!"), 1);
    EXPECT_FALSE(hotspot.WasModified());
}

TEST_F(HotspotLink, UndoRejoinsTheRouterFirstAndKeepsItsChangesWhenItStaysAway) {
    Cable("127.1.116.9");
    ASSERT_EQ(hotspot.SetRemoteSettingEnabled(true), 0);
    // The router is restarting when the run ends: the undo waits for it, then resets it.
    ASSERT_TRUE(world().Restart("cv"));
    EXPECT_EQ(hotspot.UndoChanges(), 0);
    EXPECT_EQ(Requests("FactoryReset"), 1);
    EXPECT_EQ(Logged("rejoining its network"), 1);

    // Without a link the reset cannot be sent: the failure is reported and the object still knows
    // that the router was changed.
    machine->clock().Advance(10000);  // the reset router's restart ends
    hotspot.SetSetupThread(&thread);
    hotspot.SetRouterAdapter(kWiredId);
    ASSERT_EQ(hotspot.DiscoverAt(Sxi::Networking::Ip4Address(Sxi::String(address_.c_str()))), 0);
    ASSERT_EQ(hotspot.SetRemoteSettingEnabled(true), 0);
    PullCable();
    router().ClearRequests();
    logMark_ = app.LogLines().size();
    EXPECT_EQ(hotspot.UndoChanges(), S_E_NO_GATEWAY_FOUND);
    EXPECT_EQ(Requests("FactoryReset"), 0);
    EXPECT_TRUE(hotspot.WasModified());
    EXPECT_EQ(Logged("0 FactoryResetAndWait: the router cannot be reached, its changes stay (S_E_NO_GATEWAY_FOUND)"),
              1);
}

}  // namespace
