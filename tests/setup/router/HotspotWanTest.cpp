// The router operations on the internet side and the firmware against the simulated router: WAN
// status and connection types, the wait for a WAN address on the machine's clock, PPPoE
// credentials, MAC address cloning, the firmware policy and the wait for a firmware state.
#include <gtest/gtest.h>

#include "setup/engine/ErrorCodes.h"
#include "tests/setup/router/support/RouterTest.h"

namespace {

using routertest::RouterTest;
using setuptest::Utf8;

// Adds nothing to RouterTest; each test starts a simulated router at its own 127.1.43.x address
// with Serve, then joins it with Connect before calling the hotspot.
class HotspotWan : public RouterTest {};

// A GetWANStatus reply with these values (detectedWANType left out when empty).
std::string WanStatusReply(bool detecting, const char* status, const char* type) {
    // The leading "reply=" is the fault syntax AddFault takes for a canned answer. For example,
    // WanStatusReply(false, "Connected", "") gives isDetectingWANType false, wanStatus "Connected"
    // and no detectedWANType field.
    std::string reply = std::string(
                            "reply={\"result\": \"OK\", \"output\": {\"supportedWANTypes\": [\"DHCP\", \"PPPoE\"], "
                            "\"isDetectingWANType\": ") +
                        (detecting ? "true" : "false") + ", \"wanStatus\": \"" + status + "\", ";
    // Tests only the first character, so type must not be null; an empty string drops the field,
    // as the third ConnectionTypes case needs.
    if (*type) reply += std::string("\"detectedWANType\": \"") + type + "\", ";
    return reply + "\"wanIPv6Status\": \"Disconnected\", \"macAddress\": \"02:C0:A5:5F:92:4C\"}}";
}

// Per the table, a detection in progress wins over a Connected DHCP status. Connected with PPPoE
// or with no detected type reads as Other. Connecting with DHCP reads as Dhcp, Disconnected as
// Disconnected, and LimitedConnection or Indeterminate as Unclear.
TEST_F(HotspotWan, ConnectionTypes) {
    ASSERT_TRUE(Serve("127.1.43.1"));
    ASSERT_TRUE(Connect());
    const struct {
        bool detecting;
        const char* status;
        const char* type;
        int32_t expected;
    } cases[] = {
        {true, "Connected", "DHCP", WanConnection::Detecting},
        {false, "Connected", "PPPoE", WanConnection::Other},
        {false, "Connected", "", WanConnection::Other},
        {false, "Connecting", "DHCP", WanConnection::Dhcp},
        {false, "Disconnected", "DHCP", WanConnection::Disconnected},
        {false, "LimitedConnection", "DHCP", WanConnection::Unclear},
        {false, "Indeterminate", "", WanConnection::Unclear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + "/" + c.type);
        std::string error;
        // A fresh fault is added on every pass, ahead of the one GetWANStatus request the pass
        // makes.
        ASSERT_TRUE(served->router.AddFault("GetWANStatus:" + WanStatusReply(c.detecting, c.status, c.type), &error))
            << error;
        int32_t type = -1;
        EXPECT_EQ(hotspot.GetWanConnectionType(type), 0);
        EXPECT_EQ(type, c.expected);
        // A successful answer updates the cache to the same value as the out parameter.
        EXPECT_EQ(hotspot.GetCachedWanConnectionType(), c.expected);
    }
    // A failed request leaves the out value and the cache alone.
    ASSERT_TRUE(served->router.AddFault("GetWANStatus:status=500", nullptr));
    int32_t type = -1;
    EXPECT_EQ(hotspot.GetWanConnectionType(type), S_E_QUILLCLIENT_SOAP_FAULT);
    EXPECT_EQ(type, -1);
    // Unclear is the value cached by the last table row, Indeterminate, so the failed request did
    // not overwrite it.
    EXPECT_EQ(hotspot.GetCachedWanConnectionType(), WanConnection::Unclear);
}

// The debug switches answer the type and address questions without any request reaching the
// router.
TEST_F(HotspotWan, SimulatedWanTypesAndNoInternetSendNothing) {
    ASSERT_TRUE(Serve("127.1.43.2"));
    ASSERT_TRUE(Connect());
    const struct {
        const char* switchName;
        int32_t type;
    } cases[] = {{"SimulateDhcpWanType", WanConnection::Dhcp}, {"SimulatePppWanType", WanConnection::Other}};
    for (const auto& c : cases) {
        app.SetDebugBool(c.switchName, true);
        int32_t type = -1;
        EXPECT_EQ(hotspot.GetWanConnectionType(type), 0);
        EXPECT_EQ(type, c.type) << c.switchName;
        // Removed before the next case, so each simulated type is checked with only its own switch
        // set.
        app.DeleteDebugValue(c.switchName);
    }
    app.SetDebugBool("SimulateNoInternetConnection", true);
    Sxi::Networking::Ip4Address address(Sxi::String("1.2.3.4"));
    EXPECT_EQ(hotspot.GetWanIpAddress(address), 0);
    EXPECT_TRUE(address.IsNull());
    // An empty request list shows that both simulated types and the no-internet answer came from
    // the switches.
    EXPECT_TRUE(served->Requests().empty());
}

TEST_F(HotspotWan, WanAddress) {
    ASSERT_TRUE(Serve("127.1.43.3"));
    ASSERT_TRUE(Connect());
    Sxi::Networking::Ip4Address address;
    EXPECT_EQ(hotspot.GetWanIpAddress(address), 0);
    EXPECT_EQ(Utf8(address.ToString()), "203.0.113.57");
    EXPECT_EQ(Utf8(hotspot.GetCachedWanIpAddress().ToString()), "203.0.113.57");
    // Cleared so the poll's result cannot be the value left by GetWanIpAddress.
    address = Sxi::Networking::Ip4Address();
    EXPECT_EQ(hotspot.PollForWanIpAddress(address), 0);
    EXPECT_EQ(Utf8(address.ToString()), "203.0.113.57");
    // thread.sleeps counts the poll's waits; zero means the first GetWANStatus answer already had
    // the address.
    EXPECT_EQ(thread.sleeps, 0) << "found at the first question";
    EXPECT_EQ(CountLogLines("2 PollForWanIpAddress: found IP address 203.0.113.57"), 1);
}

TEST_F(HotspotWan, NoWanAddressWithinAMinuteOfMachineTime) {
    const struct {
        const char* address;
        const char* fault;  // empty: a router without an internet connection
    } cases[] = {
        {"127.1.43.4", ""},
        // Connected, but with the address 0.0.0.0.
        {"127.1.43.5",
         "GetWANStatus:always:reply={\"result\": \"OK\", \"output\": {\"supportedWANTypes\": [\"DHCP\"], "
         "\"isDetectingWANType\": false, \"detectedWANType\": \"DHCP\", \"wanStatus\": \"Connected\", "
         "\"wanConnection\": {\"wanType\": \"DHCP\", \"ipAddress\": \"0.0.0.0\", \"networkPrefixLength\": 24, "
         "\"gateway\": \"0.0.0.0\", \"mtu\": 1500, \"dnsServer1\": \"0.0.0.0\"}, \"wanIPv6Status\": \"Disconnected\", "
         "\"macAddress\": \"02:C0:A5:5F:92:4C\"}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        routersim::RouterConfig config;
        // With no ISP the simulated router never gets a WAN address.
        config.isp.kind = routersim::Isp::kNone;
        ASSERT_TRUE(Serve(c.address, config));
        ASSERT_TRUE(Connect());
        std::string error;
        if (*c.fault) {
            ASSERT_TRUE(served->router.AddFault(c.fault, &error)) << error;
        }
        // Read from the machine's clock, which the poll's sleeps advance, so the run takes no real
        // minute.
        const uint64_t start = machine->clock().TickCountMs();
        Sxi::Networking::Ip4Address address;
        EXPECT_EQ(hotspot.PollForWanIpAddress(address), S_E_ADAPTER_NO_IP_TIMEOUT);
        EXPECT_TRUE(address.IsNull());
        // The timeout lands exactly at 60000 ms of machine time.
        EXPECT_EQ(machine->clock().TickCountMs() - start, 60000u);
        std::vector<routersim::RequestRecord> asked = served->Requests("GetWANStatus");
        // Twelve requests 5000 ms apart, the first at the start, are consistent with the 60000 ms
        // total.
        ASSERT_EQ(asked.size(), 12u) << "every 5 s";
        EXPECT_EQ(asked[1].atMs - asked[0].atMs, 5000u);
        EXPECT_EQ(CountLogLines("0 PollForWanIpAddress: No IP address found"), 1);
    }
}

TEST_F(HotspotWan, CancelAndBackEndTheWaitForAnAddress) {
    routersim::RouterConfig config;
    config.isp.kind = routersim::Isp::kNone;
    ASSERT_TRUE(Serve("127.1.43.6", config));
    ASSERT_TRUE(Connect());
    const struct {
        int* at;
        int32_t code;
        const char* logged;
    } cases[] = {
        {&thread.cancelAtSleep, S_E_OPERATION_CANCELLED_BY_USER, "2 User cancelled. Exiting setup thread..."},
        {&thread.backAtSleep, S_E_USER_CLICKED_BACK, "2 User clicked Back. Restarting setup..."},
    };
    for (const auto& c : cases) {
        // A fresh TestThread resets the sleep count and clears the hook set by the previous case.
        thread = routertest::TestThread();
        *c.at = 31;  // the sixth step of the second wait
        Sxi::Networking::Ip4Address address;
        EXPECT_EQ(hotspot.PollForWanIpAddress(address), c.code);
        EXPECT_EQ(thread.sleeps, 31);
        EXPECT_EQ(CountLogLines(c.logged), 1);
    }
    // Checked after both cases: the cancelled run leaves exactly one such failure line in the log.
    EXPECT_EQ(CountLogLines("0 PollForWanIpAddress: Failed with S_E_OPERATION_CANCELLED_BY_USER"), 1);
}

TEST_F(HotspotWan, PppoeCredentials) {
    // The service name and MTU the router has are kept; a router without PPPoE settings gets an
    // empty service name.
    const struct {
        const char* address;
        bool hasPppoe;
        const char* serviceName;
        int32_t mtu;
    } cases[] = {{"127.1.43.7", true, "ISP-A", 1480}, {"127.1.43.13", false, "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        routersim::RouterConfig config;
        config.isp.kind = routersim::Isp::kPppoe;
        ASSERT_TRUE(Serve(c.address, config));
        // Set before Connect, so the hotspot meets a router that already has these PPPoE values.
        served->router.Update([&c](routersim::RouterState& state) {
            state.wan.hasPppoe = c.hasPppoe;
            state.wan.pppoeServiceName = c.serviceName;
            state.wan.mtu = c.mtu;
        });
        ASSERT_TRUE(Connect());
        // Only the user and password are passed in. The checks below show the router also switched
        // to PPPoE, with keep-alive behaviour, a reconnect after 20 s and a maximum idle of 1
        // minute.
        EXPECT_EQ(hotspot.SetPppoeCredentials("user@isp", "isp-secret"), 0);
        routersim::Wan wan = served->router.State().wan;
        EXPECT_EQ(wan.wanType, QUILL::Velmor_orla_router::WANType::kPPPoE);
        EXPECT_EQ(wan.pppoeUser, "user@isp");
        EXPECT_EQ(wan.pppoePassword, "isp-secret");
        EXPECT_EQ(wan.pppoeServiceName, c.serviceName);
        EXPECT_EQ(wan.pppoeBehavior, QUILL::Velmor_orla_router::PPPConnectionBehavior::kKeepAlive);
        EXPECT_EQ(wan.pppoeReconnectAfterSeconds, 20);
        EXPECT_EQ(wan.pppoeMaxIdleMinutes, 1);
        EXPECT_EQ(wan.mtu, c.mtu);
        // Writing the credentials marks the router as modified.
        EXPECT_TRUE(hotspot.WasModified());
        int32_t type = -1;
        EXPECT_EQ(hotspot.GetWanConnectionType(type), 0);
        // After the switch the router reports PPPoE, which the type query maps to Other, as in the
        // ConnectionTypes table.
        EXPECT_EQ(type, WanConnection::Other);
    }
}

// The first clone returns 0 after writing; a second clone with the same address returns 1 and
// sends nothing.
TEST_F(HotspotWan, CloneMacAddress) {
    ASSERT_TRUE(Serve("127.1.43.8"));
    ASSERT_TRUE(Connect());
    const Sxi::Networking::MacAddress mac(Sxi::String("A4:5E:60:01:02:03"));
    EXPECT_EQ(hotspot.CloneMacAddress(mac), 0);
    routersim::Wan wan = served->router.State().wan;
    EXPECT_TRUE(wan.macCloneEnabled);
    EXPECT_EQ(Utf8(Sxi::Networking::MacAddress(wan.cloneMac).ToString()), "A4:5E:60:01:02:03");
    EXPECT_TRUE(hotspot.WasModified());
    EXPECT_EQ(CountLogLines("2 CloneMacAddress: Cloning the MAC address ( --> A4:5E:60:01:02:03)."), 1);
    // Cleared so the count below covers only the second call.
    served->router.ClearRequests();
    EXPECT_EQ(hotspot.CloneMacAddress(mac), 1) << "already cloned";
    EXPECT_EQ(served->Count("SetMACAddressCloneSettings"), 0);
    EXPECT_EQ(CountLogLines("2 CloneMacAddress: addresses are already the same, nothing to do."), 1);
}

class HotspotFirmware : public RouterTest {};

TEST_F(HotspotFirmware, WaitingForTheUpdateState) {
    routersim::RouterConfig config;
    config.newFirmwareVersion = "1.1.0.7";
    // Two steps per stage give the Checking stage a 0% and a 50% report before UpdateReady.
    config.firmwareStepsPerStage = 2;
    ASSERT_TRUE(Serve("127.1.43.9", config));
    ASSERT_TRUE(Connect());
    int32_t state = -1;
    // A check: Checking, then an update is ready.
    EXPECT_EQ(hotspot.CheckForFirmwareUpdate(), 0);
    // The arguments are the state to reach, the state to leave (0 for none), the timeout in ms and
    // the out state; the wait ends on the first reply that meets either.
    EXPECT_EQ(hotspot.PollForFirmwareUpdateStateChange(FirmwareState::UpdateReady, 0, 60000, state), 0);
    EXPECT_EQ(state, FirmwareState::UpdateReady);
    // Three status requests: Checking at 0%, Checking at 50%, then UpdateReady.
    EXPECT_EQ(served->Count("GetFirmwareUpdateStatus"), 3);
    EXPECT_EQ(CountLogLines("2 PollForFirmwareUpdateStateChange: state (Checking) progress 0%"), 1);
    EXPECT_EQ(CountLogLines("2 PollForFirmwareUpdateStateChange: state (Checking) progress 50%"), 1);
    EXPECT_EQ(CountLogLines("2 PollForFirmwareUpdateStateChange: state reached/left (UpdateReady)"), 1);
    // The update: leaving Checking is enough.
    EXPECT_EQ(hotspot.StartFirmwareUpdate(), 0);
    // With 0 as the target, the first state other than Checking ends the wait; here that is
    // Downloading.
    EXPECT_EQ(hotspot.PollForFirmwareUpdateStateChange(0, FirmwareState::Checking, 60000, state), 0);
    EXPECT_EQ(state, FirmwareState::Downloading);
    // A state that never comes: the time runs out on the machine's clock.
    const uint64_t start = machine->clock().TickCountMs();
    // CheckFailed never comes, so the wait gives up with kHotspotFail once the 3000 ms timeout has
    // passed.
    EXPECT_EQ(hotspot.PollForFirmwareUpdateStateChange(FirmwareState::CheckFailed, 0, 3000, state), kHotspotFail);
    EXPECT_EQ(machine->clock().TickCountMs() - start, 3000u);
    EXPECT_EQ(CountLogLines("2 PollForFirmwareUpdateStateChange: state not reached/left"), 1);
    // A failed status request ends the wait with its code.
    ASSERT_TRUE(served->router.AddFault("GetFirmwareUpdateStatus:status=500", nullptr));
    // The request's own error code is returned at once instead of waiting out the timeout.
    EXPECT_EQ(hotspot.PollForFirmwareUpdateStateChange(FirmwareState::Idle, 0, 3000, state),
              S_E_QUILLCLIENT_SOAP_FAULT);
}

TEST_F(HotspotFirmware, StatesOfTheStatusReply) {
    ASSERT_TRUE(Serve("127.1.43.10"));
    ASSERT_TRUE(Connect());
    const struct {
        const char* output;
        int32_t state;
        const char* name;
    } cases[] = {
        {"", FirmwareState::Idle, "Idle"},
        {"\"availableUpdate\": {\"firmwareVersion\": \"2\", \"firmwareDate\": \"2024-01-01T00:00:00Z\", "
         "\"description\": \"d\"}, ",
         FirmwareState::UpdateReady, "UpdateReady"},
        {"\"pendingOperation\": {\"operation\": \"Installing\", \"progressPercent\": 10}, ", FirmwareState::Installing,
         "Installing"},
        {"\"pendingOperation\": {\"operation\": \"Rebooting\", \"progressPercent\": 10}, ", FirmwareState::Rebooting,
         "Rebooting"},
        {"\"lastOperationFailure\": \"CheckFailed\", ", FirmwareState::CheckFailed, ""},
        {"\"lastOperationFailure\": \"DownloadFailed\", ", FirmwareState::DownloadFailed, ""},
        {"\"lastOperationFailure\": \"InstallFailed\", ", FirmwareState::InstallFailed, ""},
    };
    // Each case serves one canned status reply whose output fields select the state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        ASSERT_TRUE(
            served->router.AddFault(std::string("GetFirmwareUpdateStatus:reply={\"result\": \"OK\", \"output\": {") +
                                        c.output + "\"lastSuccessfulCheckTime\": \"2024-01-01T00:00:00Z\"}}",
                                    &error))
            << error;
        int32_t state = -1;
        // The first reply already holds the wanted state, so the 1000 ms timeout is never reached.
        EXPECT_EQ(hotspot.PollForFirmwareUpdateStateChange(c.state, 0, 1000, state), 0);
        EXPECT_EQ(state, c.state);
        // The three failure states map to empty names. None, Checking and Downloading are checked
        // by name below, without a reply.
        EXPECT_EQ(Utf8(Hotspot::FirmwareUpdateStateName(c.state)), c.name);
    }
    EXPECT_EQ(Utf8(Hotspot::FirmwareUpdateStateName(FirmwareState::None)), "None");
    EXPECT_EQ(Utf8(Hotspot::FirmwareUpdateStateName(FirmwareState::Checking)), "Checking");
    EXPECT_EQ(Utf8(Hotspot::FirmwareUpdateStateName(FirmwareState::Downloading)), "Downloading");
}

TEST_F(HotspotFirmware, PolicyRemoteSettingAndOwnership) {
    ASSERT_TRUE(Serve("127.1.43.11"));
    ASSERT_TRUE(Connect());
    // The router stores the start and duration as given, and the Get call returns them unchanged.
    EXPECT_EQ(hotspot.SetFirmwareAutoUpdate(true, 60, 240), 0);
    bool automatic = false;
    int32_t start = 0;
    int32_t duration = 0;
    EXPECT_EQ(hotspot.GetFirmwareAutoUpdate(automatic, start, duration), 0);
    EXPECT_TRUE(automatic);
    EXPECT_EQ(start, 60);
    EXPECT_EQ(duration, 240);
    EXPECT_EQ(hotspot.SetFirmwareAutoUpdate(false, 60, 240), 0);
    EXPECT_EQ(served->router.State().firmware.updatePolicy,
              QUILL::Velmor_orla_firmwareupdate::FirmwareUpdatePolicy::kManual);
    // The router rejects a start of 2000, and the hotspot turns that refusal into
    // S_E_ORLARESULT_UNEXPECTED.
    EXPECT_EQ(hotspot.SetFirmwareAutoUpdate(true, 2000, 240), S_E_ORLARESULT_UNEXPECTED) << "refused by the router";

    // Started at true, so reading false shows the value was written by the call.
    bool enabled = true;
    EXPECT_EQ(hotspot.IsRemoteSettingEnabled(enabled), 0);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(hotspot.SetRemoteSettingEnabled(true), 0);
    EXPECT_EQ(hotspot.IsRemoteSettingEnabled(enabled), 0);
    EXPECT_TRUE(enabled);

    // Started at true for the same reason. Ownership follows the router's ownedNetworkID, which
    // becomes non-empty below.
    bool owned = true;
    EXPECT_EQ(hotspot.HasOwnedNetworkId(owned), 0);
    EXPECT_FALSE(owned);
    served->router.Update([](routersim::RouterState& state) { state.ownedNetworkID = "net-1"; });
    EXPECT_EQ(hotspot.HasOwnedNetworkId(owned), 0);
    EXPECT_TRUE(owned);
}

TEST_F(HotspotFirmware, AnUpdateServerOverride) {
    ASSERT_TRUE(Serve("127.1.43.12"));
    ASSERT_TRUE(Connect());
    app.SetDebugString("FirmwareUpdateUrlOverride", "ftp://not-a-web-server");
    // The router rejects the ftp address, and the hotspot returns S_E_ORLARESULT_UNEXPECTED.
    EXPECT_EQ(hotspot.CheckForFirmwareUpdate(), S_E_ORLARESULT_UNEXPECTED) << "the router checks the address";
    app.SetDebugString("FirmwareUpdateUrlOverride", "http://updates.example.test/");
    EXPECT_EQ(hotspot.CheckForFirmwareUpdate(), 0);
    // Checking for updates, even with an override address, does not mark the router as modified.
    EXPECT_FALSE(hotspot.WasModified());
}

}  // namespace
