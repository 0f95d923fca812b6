// The router's WAN side as GetWANStatus reports it: the line kinds, the type detection on the
// injected clock, the cable plugged in and pulled out at run time, and the PPPoE credentials.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "host/sim/Machine.h"
#include "quill/client/Client.h"
#include "quill/generated/Orla.h"
#include "tests/tools/routersim/Served.h"
#include "tools/routersim/lib/Router.h"
#include "tools/routersim/lib/RouterServer.h"

namespace {

namespace orla = QUILL::Velmor_orla_router;
using routertest::kTimeout;
using routertest::Served;

// The WAN status in one line: status, "detecting", the detected type, the state and the address,
// each only when the reply has it.
std::string WanStatus(QUILL::Device& device) {
    // Each table is indexed directly by the enum value in the reply, so its names must stay in the
    // order of the values: status 1 reads "Disconnected", status 3 "Connecting", type 1 "PPPoE".
    static const char* const kStatus[] = {"Indeterminate", "Disconnected", "LimitedConnection", "Connecting",
                                          "Connected"};
    static const char* const kType[] = {"DHCP", "PPPoE", "PPTP", "L2TP", "Telstra", "Static", "Bridge", "DSLite"};
    static const char* const kState[] = {"Connecting", "AuthenticationFailure", "Connected"};
    orla::GetWANStatusResponseStruct response;
    int result = -2;
    if (orla::GetWANStatus(&device, &response, &result, kTimeout) != QUILL_CLIENT_OK) {
        return "request failed, result " + std::to_string(result);
    }
    orla::GetWANStatusOutputStruct out = response.GetOutput();
    // A reply without a status reads "no status", so an absent field is told apart from any status
    // name. Every later part is appended only when its field is present, and "detecting" follows
    // the flag alone.
    std::string text = out.HasWanStatus() ? kStatus[out.GetWanStatus()] : "no status";
    if (out.GetIsDetectingWANType()) text += " detecting";
    if (out.HasDetectedWANType()) text += std::string(" ") + kType[out.GetDetectedWANType()];
    if (out.HasState()) text += std::string(" ") + kState[out.GetState()];
    if (out.HasWanConnection()) {
        char address[16];
        text += std::string(" ") + out.GetWanConnection().GetIpAddress().ToText(address, sizeof address);
    }
    return text;
}

// Writes PPPoE settings; answers the result (0 OK).
int SetPppoe(QUILL::Device& device, const std::string& user, const std::string& password) {
    // Only the user and password vary between calls. The type, the keep-alive behaviour, the 20 s
    // reconnect, the 1 minute idle limit and the empty service name are the same every time.
    orla::SetWANSettingsStruct input;
    input.SetWanType(orla::WANType::kPPPoE);
    orla::PPPoESettingsStruct pppoe;
    pppoe.SetUsername(user.c_str());
    pppoe.SetPassword(password.c_str());
    pppoe.SetServiceName("");
    pppoe.SetBehavior(orla::PPPConnectionBehavior::kKeepAlive);
    pppoe.SetReconnectAfterSeconds(20);
    pppoe.SetMaxIdleMinutes(1);
    input.SetPppoeSettings(pppoe);
    input.SetMtu(0);
    orla::SetWANSettingsResponseStruct response;
    int result = -2;
    // The client's own return code is not checked; the caller sees only result and compares it
    // with 0 or a SetWANSettingsResult value.
    orla::SetWANSettings(&device, &input, &response, &result, kTimeout);
    return result;
}

// A router whose clock is the simulated machine's manual clock.
routersim::RouterConfig ClockedConfig(sim::Machine& machine, routersim::Isp::Kind line) {
    routersim::RouterConfig config;
    config.isp.kind = line;
    // The lambda keeps a pointer to the machine's clock, so every Advance on the manual clock
    // moves the router's time. The machine must outlive the router, and each test ensures this by
    // declaring the machine before the Served object.
    config.elapsedMs = [clock = &machine.clock()] { return clock->TickCountMs(); };
    return config;
}

// Each line kind is checked at the edge of a 30000 ms detection: still detecting at 29999 ms, the
// final status at 30000 ms. Where credentials are set, the change at 10000 ms restarts the count,
// so the result comes 40000 ms after the router starts.
TEST(RouterSimWan, EachLineAfterTheDetectionOnTheMachineClock) {
    sim::ScopedMachine machine;
    machine->clock().UseManual();
    const struct {
        const char* name;
        routersim::Isp::Kind line;
        const char* pppoeUser;  // nullptr: the router keeps its factory DHCP setting
        const char* pppoePassword;
        // expected is the WanStatus text once detection ends. The detected type follows the line,
        // not the router's setting, as the case of a PPPoE line with the router still on DHCP
        // shows.
        const char* expected;
    } cases[] = {
        {"DHCP line", routersim::Isp::kDhcp, nullptr, nullptr, "Connected DHCP 203.0.113.57"},
        {"PPPoE line, router still on DHCP", routersim::Isp::kPppoe, nullptr, nullptr,
         "Connecting PPPoE AuthenticationFailure"},
        {"PPPoE line, wrong password", routersim::Isp::kPppoe, "user@isp", "wrong",
         "Connecting PPPoE AuthenticationFailure"},
        {"PPPoE line, wrong user", routersim::Isp::kPppoe, "someone@isp", "isp-secret",
         "Connecting PPPoE AuthenticationFailure"},
        {"PPPoE line, right credentials", routersim::Isp::kPppoe, "user@isp", "isp-secret",
         "Connected PPPoE Connected 203.0.113.57"},
        {"DHCP line, router on PPPoE", routersim::Isp::kDhcp, "user@isp", "isp-secret", "Connecting DHCP Connecting"},
        {"line without service", routersim::Isp::kNone, nullptr, nullptr, "LimitedConnection"},
    };
    // A new router is served for every case while the machine clock keeps the time already
    // advanced by earlier cases. The first check therefore shows that the detection counts from
    // the router's own start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        routersim::RouterConfig config = ClockedConfig(*machine, c.line);
        config.wanDetectMilliseconds = 30000;
        Served served("127.1.21.1", config);
        ASSERT_TRUE(served.started) << served.server.BindError();
        EXPECT_EQ(WanStatus(served.device), "Indeterminate detecting");
        if (c.pppoeUser) {
            machine->clock().Advance(10000);
            // A change of the WAN settings starts the detection again.
            ASSERT_EQ(SetPppoe(served.device, c.pppoeUser, c.pppoePassword), 0);
        }
        // Traced: 29999 ms after the start or the settings change, the router is 1 ms short of
        // wanDetectMilliseconds and still detecting; the next Advance(1) reaches it.
        machine->clock().Advance(29999);
        EXPECT_EQ(WanStatus(served.device), "Indeterminate detecting");
        machine->clock().Advance(1);
        EXPECT_EQ(WanStatus(served.device), c.expected);
        // rfind at position 0 tests for a prefix, so only the "Connected..." texts expect the
        // router's connected flag. "Connecting" and "LimitedConnection" expect false.
        EXPECT_EQ(served.router.CurrentWan().connected, std::string(c.expected).rfind("Connected", 0) == 0);
    }
}

// No clock is given here. With wanDetectPolls 2, the detection ends on the third GetWANStatus
// request, and each settings change again allows two detecting replies before the result.
TEST(RouterSimWan, WrongCredentialsThenRightOnesAfterTheDetectionPolls) {
    routersim::RouterConfig config;
    config.isp.kind = routersim::Isp::kPppoe;
    config.wanDetectPolls = 2;
    Served served("127.1.21.2", config);
    ASSERT_TRUE(served.started) << served.server.BindError();
    for (const char* expected : {"Indeterminate detecting", "Indeterminate detecting",
                                 "Connecting PPPoE AuthenticationFailure"}) {
        EXPECT_EQ(WanStatus(served.device), expected);
    }
    // Looking at the state does not use up a poll.
    ASSERT_EQ(SetPppoe(served.device, "user@isp", "wrong"), 0);
    EXPECT_TRUE(served.router.CurrentWan().detecting);
    EXPECT_TRUE(served.router.CurrentWan().detecting);
    // Both detecting polls are still left for these requests; once the result is reached, it
    // repeats on later polls.
    for (const char* expected : {"Indeterminate detecting", "Indeterminate detecting",
                                 "Connecting PPPoE AuthenticationFailure", "Connecting PPPoE AuthenticationFailure"}) {
        EXPECT_EQ(WanStatus(served.device), expected);
    }
    ASSERT_EQ(SetPppoe(served.device, "user@isp", "isp-secret"), 0);
    for (const char* expected : {"Indeterminate detecting", "Indeterminate detecting",
                                 "Connected PPPoE Connected 203.0.113.57"}) {
        EXPECT_EQ(WanStatus(served.device), expected);
    }
}

// Usernames are measured in bytes of UTF-8. 64 bytes are taken and stored unchanged; 126 bytes and
// the empty name are refused with kErrorInvalidUsername.
TEST(RouterSimWan, ANameTheRouterRefusesChangesNothing) {
    Served served("127.1.21.3");
    ASSERT_TRUE(served.started) << served.server.BindError();
    std::string accented;
    for (int i = 0; i < 32; ++i) accented += "\xC3\xA9";  // 32 times U+00E9: 64 bytes of UTF-8
    EXPECT_EQ(SetPppoe(served.device, accented, "isp-secret"), 0);
    EXPECT_EQ(served.router.State().wan.pppoeUser, accented);
    // 63 such characters are 126 bytes, more than the router takes.
    std::string longer;
    for (int i = 0; i < 63; ++i) longer += "\xC3\xA9";
    // The refused request changes neither field, so its password "other" is not stored on its own.
    EXPECT_EQ(SetPppoe(served.device, longer, "other"), orla::SetWANSettingsResult::kErrorInvalidUsername);
    EXPECT_EQ(served.router.State().wan.pppoeUser, accented);
    EXPECT_EQ(served.router.State().wan.pppoePassword, "isp-secret");
    EXPECT_EQ(SetPppoe(served.device, "", "x"), orla::SetWANSettingsResult::kErrorInvalidUsername);
}

TEST(RouterSimWan, TheCableUnpluggedAndPluggedAtRunTime) {
    sim::ScopedMachine machine;
    machine->clock().UseManual();
    routersim::RouterConfig config = ClockedConfig(*machine, routersim::Isp::kDhcp);
    config.wanCablePlugged = false;
    config.wanDetectMilliseconds = 5000;
    Served served("127.1.21.4", config);
    ASSERT_TRUE(served.started) << served.server.BindError();
    // 60000 ms is twelve times the 5000 ms detection, yet the status stays Disconnected: without
    // the cable no detection runs.
    machine->clock().Advance(60000);
    EXPECT_EQ(WanStatus(served.device), "Disconnected");

    // Plugging the cable in starts the detection; pulling it out disconnects at once.
    served.router.SetWanCable(true);
    // The detection counts from the moment of plugging, so the 5000 ms below are measured from
    // here.
    EXPECT_EQ(WanStatus(served.device), "Indeterminate detecting");
    machine->clock().Advance(5000);
    EXPECT_EQ(WanStatus(served.device), "Connected DHCP 203.0.113.57");
    served.router.SetWanCable(false);
    EXPECT_EQ(WanStatus(served.device), "Disconnected");
    // A factory reset does not plug a cable in.
    served.router.FactoryReset();
    EXPECT_EQ(WanStatus(served.device), "Disconnected");

    // The control interface does the same; it takes nothing but the two words.
    httplib::Client control(served.server.Address(), served.server.Port());
    // The control interface is served on the router's own address and port. The body "plugged\n"
    // is accepted with its trailing newline.
    auto plugged = control.Post("/sim/wan-cable", "plugged\n", "text/plain");
    ASSERT_TRUE(plugged);
    EXPECT_EQ(plugged->status, 200);
    machine->clock().Advance(5000);
    EXPECT_EQ(WanStatus(served.device), "Connected DHCP 203.0.113.57");
    // A word other than the two is refused with 400 and leaves the cable as it was.
    auto bad = control.Post("/sim/wan-cable", "loose", "text/plain");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_TRUE(served.router.State().wan.cablePlugged);
    auto state = control.Get("/sim/state");
    ASSERT_TRUE(state);
    EXPECT_NE(state->body.find("WAN line: DHCP, cable plugged, status Connected\n"), std::string::npos) << state->body;
}

// After a restart the line is detected again only once the router is back: 20000 ms of reboot plus
// 3000 ms of detection. So it is still detecting at 22999 ms and connected at 23000 ms.
TEST(RouterSimWan, ARestartDetectsTheLineAgainOnceTheRouterIsBack) {
    sim::ScopedMachine machine;
    machine->clock().UseManual();
    routersim::RouterConfig config = ClockedConfig(*machine, routersim::Isp::kDhcp);
    config.wanDetectMilliseconds = 3000;
    config.rebootMilliseconds = 20000;
    Served served("127.1.21.5", config);
    ASSERT_TRUE(served.started) << served.server.BindError();
    machine->clock().Advance(3000);
    EXPECT_TRUE(served.router.CurrentWan().connected);
    // The scripted fault gives the SetRemoteSetting reply a DeviceRestart side effect, which
    // starts the reboot that the clock then runs through.
    ASSERT_TRUE(served.router.AddFault("SetRemoteSetting:side-effects=DeviceRestart", nullptr));
    QUILL::Velmor_orla_ui::SetRemoteSettingStruct input;
    input.SetIsEnabled(true);
    QUILL::Velmor_orla_ui::SetRemoteSettingResponseStruct response;
    int result = -2;
    ASSERT_EQ(QUILL::Velmor_orla_ui::SetRemoteSetting(&served.device, &input, &response, &result, kTimeout),
              QUILL_CLIENT_OK);
    machine->clock().Advance(22999);
    EXPECT_TRUE(served.router.CurrentWan().detecting);
    machine->clock().Advance(1);
    EXPECT_TRUE(served.router.CurrentWan().connected);
}

// wanStatusWhileDetecting replaces Indeterminate during the detection; with one poll, the first
// request is still detecting and the second has the result. No line kind is set, and the reply
// shows a DHCP line.
TEST(RouterSimWan, TheStatusWhileDetectingCanBeConnecting) {
    routersim::RouterConfig config;
    config.wanDetectPolls = 1;
    config.wanStatusWhileDetecting = orla::WANStatus::kConnecting;
    Served served("127.1.21.6", config);
    ASSERT_TRUE(served.started) << served.server.BindError();
    EXPECT_EQ(WanStatus(served.device), "Connecting detecting");
    EXPECT_EQ(WanStatus(served.device), "Connected DHCP 203.0.113.57");
}

}  // namespace
