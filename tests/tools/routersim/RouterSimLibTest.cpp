// The router simulator's factory settings, the clock its restarts run on, the connections it
// serves side by side, the faults that break replies and its command line.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/Machine.h"
#include "quill/client/Client.h"
#include "quill/generated/Orla.h"
#include "tests/support/Command.h"
#include "tests/tools/routersim/Served.h"
#include "tools/routersim/lib/Router.h"
#include "tools/routersim/lib/RouterServer.h"

namespace {

namespace core = QUILL::Velmor_orla_core;
namespace devicelist = QUILL::Velmor_orla_devicelist;
namespace locale = QUILL::Velmor_orla_locale;
namespace ui = QUILL::Velmor_orla_ui;
namespace wireless = QUILL::Velmor_orla_wirelessap;

using routertest::Eventually;
using routertest::kTimeout;
using routertest::Served;

TEST(RouterSimFactory, FactoryNetworksAreOpenUnlessALabelKeySecuresThem) {
    struct Case {
        const char* prefix;
        const char* key;
        const char* first;
        const char* second;
        int32_t security;
    } cases[] = {
        {"Corvane", "", "Corvane45678", "Corvane45678_5GHz", wireless::WirelessSecurity::kNone},
        {"Velmor", "", "Velmor45678", "Velmor45678_5GHz", wireless::WirelessSecurity::kNone},
        {"Corvane", "label-key-1", "Corvane45678", "Corvane45678_5GHz", wireless::WirelessSecurity::kWPA2_Personal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + "/" + c.key);
        routersim::RouterConfig config;
        config.factorySsidPrefix = c.prefix;
        config.factoryKey = c.key;
        // FactoryState builds the state from the config alone, so no server is needed here.
        routersim::RouterState state = routersim::FactoryState(config);
        ASSERT_EQ(state.radios.size(), 2u);
        EXPECT_EQ(state.radios[0].ssid, c.first);
        EXPECT_EQ(state.radios[1].ssid, c.second);
        for (const routersim::Radio& radio : state.radios) {
            EXPECT_EQ(radio.security, c.security);
            // The passphrase is the label key on both radios; an empty key leaves both networks
            // open.
            EXPECT_EQ(radio.passphrase, c.key);
        }
    }
}

TEST(RouterSimFactory, AFactoryResetKeepsTheInstalledFirmware) {
    Served served("127.1.20.1");
    ASSERT_TRUE(served.started) << served.server.BindError();
    served.router.Update([](routersim::RouterState& state) {
        state.firmwareVersion = "1.1.0.7";
        state.adminPassword = "changed";
        state.remoteSettingEnabled = true;
    });
    // The admin password was changed above, so the reset request must log in with the new one.
    served.device.SetPassword("changed");
    core::FactoryResetResponseStruct reset;
    int result = -2;
    ASSERT_EQ(core::FactoryReset(&served.device, &reset, &result, kTimeout), QUILL_CLIENT_OK);
    routersim::RouterState state = served.router.State();
    EXPECT_EQ(state.firmwareVersion, "1.1.0.7");
    EXPECT_EQ(state.adminPassword, "kelpo");
    // The remote setting goes back to its factory value, while the firmware version is kept.
    EXPECT_FALSE(state.remoteSettingEnabled);
    served.router.Update([](routersim::RouterState& s) { s.firmwareVersion = "1.2.0.1"; });
    served.router.FactoryReset();
    // A reset made directly on the router, not through the protocol, also keeps the installed
    // version.
    EXPECT_EQ(served.router.State().firmwareVersion, "1.2.0.1");
}

TEST(RouterSimFactory, TheComputersEntryInTheDeviceList) {
    routersim::RouterConfig config;
    config.computer = {"KITCHEN-PC", "A4:5E:60:01:02:03", "127.1.20.150"};
    Served served("127.1.20.2", config);
    ASSERT_TRUE(served.started) << served.server.BindError();

    auto computer = [&served]() {
        devicelist::GetDevicesStruct query;
        devicelist::GetDevicesResponseStruct devices;
        int result = -2;
        EXPECT_EQ(devicelist::GetDevices(&served.device, &query, &devices, &result, kTimeout), QUILL_CLIENT_OK);
        std::string found;
        auto list = devices.GetOutput().GetDevices();
        for (auto it = list.Begin(); it != list.End(); ++it) {
            // Only the entries not flagged as authority are collected.
            if ((*it).GetIsAuthority()) continue;
            // Room for 17 characters of MAC text and 15 of dotted IPv4 text, each with its
            // terminator.
            char mac[18];
            char ip[16];
            // Only the first connection and the first known MAC of each device are read.
            QUILL::Struct connection(*(*it).GetConnections().Begin());
            QUILL::MACAddressValue known(QUILL_XML_Member_AsMACAddress((*it).GetKnownMACAddresses().Begin().Node()));
            QUILL::IPAddressValue lease(
                QUILL_XML_Get_IPAddress(connection.Get(), devicelist::Element::k_ipAddress, QUILL::kZeroBytes));
            found += std::string((*it).GetFriendlyName() ? (*it).GetFriendlyName() : "-") + " " +
                     known.ToText(mac, sizeof mac) + " " + lease.ToText(ip, sizeof ip) + ";";
        }
        return found;
    };
    EXPECT_EQ(computer(), "KITCHEN-PC A4:5E:60:01:02:03 127.1.20.150;");
    // The change takes effect on the running router: the next device list already shows the new
    // computer.
    served.router.SetComputer({"LAPTOP", "02:00:00:00:00:07", "127.1.20.151"});
    EXPECT_EQ(computer(), "LAPTOP 02:00:00:00:00:07 127.1.20.151;");
}

TEST(RouterSimFactory, TheTimeZonesOnOffer) {
    struct Case {
        const char* current;
        const char* expected;
    } cases[] = {{"EAST", "EAST"}, {"NOWHERE", "WEST"}, {"", "WEST"}};
    for (const Case& c : cases) {
        routersim::RouterConfig config;
        config.timeZones = {{"WEST", -60, false, "West"}, {"EAST", 120, true, "East"}};
        config.timeZoneID = c.current;
        routersim::RouterState state = routersim::FactoryState(config);
        EXPECT_EQ(state.timeZoneID, c.expected) << c.current;
        ASSERT_EQ(state.timeZones.size(), 2u);
        EXPECT_EQ(state.timeZones[1].utcOffsetMinutes, 120);
    }
    // The built-in list still offers the usual zones.
    routersim::RouterState usual = routersim::FactoryState(routersim::RouterConfig());
    EXPECT_EQ(usual.timeZoneID, "PST8PDT");
    // The built-in list is used when the config lists no zones of its own.
    EXPECT_GT(usual.timeZones.size(), 10u);
}

// A router that restarts for 40 s on the machine's clock.
routersim::RouterConfig RestartingOn(sim::Machine& machine) {
    routersim::RouterConfig config;
    config.rebootMilliseconds = 40000;
    // Restart time comes from the machine's clock, so with a manual clock only Advance can end a
    // restart.
    config.elapsedMs = [clock = &machine.clock()] { return clock->TickCountMs(); };
    return config;
}

// A change whose reply announces a restart; the client's result.
int AnnounceRestart(Served& served) {
    // Returns -1 when the fault is not accepted. Otherwise it returns the client's result for the
    // change whose reply carries the restart.
    if (!served.router.AddFault("SetRemoteSetting:side-effects=DeviceRestart", nullptr)) return -1;
    ui::SetRemoteSettingStruct input;
    input.SetIsEnabled(true);
    ui::SetRemoteSettingResponseStruct response;
    int result = -2;
    return ui::SetRemoteSetting(&served.device, &input, &response, &result, kTimeout);
}

// A machine whose clock moves only when a test moves it.
class RouterSimRestart : public ::testing::Test {
protected:
    // Switched before each test, so the clock moves only when a test calls Advance.
    void SetUp() override { machine->clock().UseManual(); }
    sim::ScopedMachine machine;
};

TEST_F(RouterSimRestart, ARestartLastsOnTheInjectedClock) {
    Served served("127.1.20.3", RestartingOn(*machine));
    ASSERT_TRUE(served.started) << served.server.BindError();

    ASSERT_EQ(AnnounceRestart(served), QUILL_CLIENT_OK);
    // Waits until the server has gone offline after the announced restart.
    ASSERT_TRUE(served.WaitOnline(false));

    // Real time passing changes nothing; the machine's clock ends the restart.
    machine->clock().Advance(39000);
    // Real time passes here, but at 39000 ms of the 40000 the router must still be down.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(served.server.IsOnline());
    EXPECT_EQ(served.DeviceInfo(), QUILL_CLIENT_CONNECTION);
    // 39000 + 1000 reaches the 40000 ms restart, so the server comes back.
    machine->clock().Advance(1000);
    ASSERT_TRUE(served.WaitOnline(true));
    EXPECT_EQ(served.DeviceInfo(), QUILL_CLIENT_OK);
    // Each request carries the machine's time of its arrival.
    EXPECT_EQ(served.router.Requests().back().atMs, machine->clock().TickCountMs());
}

// Once a restart has begun no request is served, however soon it follows: a direct restart returns
// with the port closed, and the request after a reply announcing one never reaches the router.
TEST_F(RouterSimRestart, NoRequestIsServedOnceARestartHasBegun) {
    Served served("127.1.20.7", RestartingOn(*machine));
    ASSERT_TRUE(served.started) << served.server.BindError();

    // A direct restart returns only after the port is closed, so the very next request already
    // fails.
    served.server.Restart(40000);
    EXPECT_FALSE(served.server.IsOnline());
    EXPECT_EQ(served.DeviceInfo(), QUILL_CLIENT_CONNECTION);
    machine->clock().Advance(40000);
    ASSERT_TRUE(served.WaitOnline(true));
    EXPECT_EQ(served.DeviceInfo(), QUILL_CLIENT_OK);

    ASSERT_EQ(AnnounceRestart(served), QUILL_CLIENT_OK);
    // Refused, or (accepted just before the port closed) ended without a reply.
    const size_t servedBefore = served.router.Requests().size();
    const int next = served.DeviceInfo();
    EXPECT_TRUE(next == QUILL_CLIENT_CONNECTION || next == QUILL_CLIENT_UNKNOWN) << next;
    EXPECT_EQ(served.router.Requests().size(), servedBefore) << "the router never saw it";
}

// Opens a connection that sends the start of a request and then nothing more.
int OpenStalledConnection(const std::string& address, int port) {
    // Any failure to create, connect or send returns -1 with no descriptor left open.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in peer = {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    // The body is promised as 50 bytes but only a few are sent, so the server keeps waiting for
    // the rest.
    const char half[] = "POST /ORLA/ HTTP/1.1\r\nHost: router\r\nContent-Length: 50\r\n\r\n{\"res";
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the test.
    if (send(fd, half, sizeof half - 1, MSG_NOSIGNAL) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the server has closed the connection (or anything arrived on it).
bool Answered(int fd) {
    pollfd entry = {fd, POLLIN | POLLRDHUP, 0};
    // A zero time-out makes this a check without waiting. POLLRDHUP reports the peer's close,
    // POLLIN any data.
    return poll(&entry, 1, 0) != 0;
}

TEST(RouterSimConnections, StalledClientsDoNotDelayANormalRequest) {
    Served served("127.1.20.4");
    ASSERT_TRUE(served.started) << served.server.BindError();
    std::vector<int> stalled;
    // Sixty-four connections, all left open while the normal request is made.
    for (int i = 0; i < 64; ++i) {
        int fd = OpenStalledConnection("127.1.20.4", served.server.Port());
        ASSERT_GE(fd, 0) << strerror(errno);
        stalled.push_back(fd);
        // One at a time, so that the listen queue never overflows (which would cost the client a
        // retransmitted SYN a second later).
        ASSERT_TRUE(Eventually([&] { return served.server.OpenConnections() == i + 1; })) << i;
    }
    // The client's time-out is shorter than the server's read time-out (5 s): the request can only
    // be answered while every stalled connection is still waiting for the rest of its request.
    core::GetDeviceInfoResponseStruct info;
    int result = -2;
    // A 3-second time-out, shorter than the server's read time-out, so the request cannot wait for
    // stalled connections to be dropped.
    EXPECT_EQ(core::GetDeviceInfo(&served.device, &info, &result, 3), QUILL_CLIENT_OK);
    int stillOpen = 0;
    for (int fd : stalled) stillOpen += Answered(fd) ? 0 : 1;
    EXPECT_EQ(stillOpen, 64) << "the answer came only after the server gave up on stalled connections";
    for (int fd : stalled) close(fd);
    // Closing them from this side must bring the server's count back to zero.
    EXPECT_TRUE(Eventually([&] { return served.server.OpenConnections() == 0; }));
}

TEST(RouterSimFaults, BrokenAndScriptedReplies) {
    Served served("127.1.20.5");
    ASSERT_TRUE(served.started) << served.server.BindError();
    struct Case {
        const char* fault;
        int expected;
    } cases[] = {
        {"GetDeviceInfo:cut", QUILL_CLIENT_RESPONSE_INVALID},
        {"GetDeviceInfo:oversize", QUILL_CLIENT_RESPONSE_INVALID},
        {"GetDeviceInfo:status=404", QUILL_CLIENT_HTTP_UNKNOWN},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(served.router.AddFault(c.fault, nullptr)) << c.fault;
        EXPECT_EQ(served.DeviceInfo(), c.expected) << c.fault;
    }
    // The router handled the first request; only its reply was cut, and its log entry says so.
    EXPECT_EQ(served.router.Requests().front().result, "OK (cut)");

    // A scripted body is sent as it is, colons included.
    std::string error;
    // Everything after "reply=" is the body, colons included, and count=1 applies it to one call.
    ASSERT_TRUE(served.router.AddFault(
        "GetRemoteSetting:count=1:reply={\"result\": \"OK\", \"output\": {\"isEnabled\": true}}", &error))
        << error;
    ui::GetRemoteSettingResponseStruct scripted;
    int result = -2;
    ASSERT_EQ(ui::GetRemoteSetting(&served.device, &scripted, &result, kTimeout), QUILL_CLIENT_OK);
    EXPECT_TRUE(scripted.GetOutput().GetIsEnabled());
    // A scripted reply does not touch the router's state.
    EXPECT_FALSE(served.router.State().remoteSettingEnabled);
    routersim::Fault fault;
    EXPECT_FALSE(routersim::ParseFault("*:reply", &fault, &error)) << "reply needs a body";
}

TEST(RouterSimServer, AnAddressThatCannotBeBoundIsExplained) {
    routersim::Router router;
    routersim::RouterServer first(router);
    ASSERT_TRUE(first.Start("127.1.20.6", 0)) << first.BindError();
    routersim::RouterServer second(router);
    EXPECT_FALSE(second.Start("127.1.20.6", first.Port()));
    // The bind error names the address and port that were asked for.
    EXPECT_NE(second.BindError().find("127.1.20.6:" + std::to_string(first.Port())), std::string::npos);
    EXPECT_NE(second.BindError().find("in use"), std::string::npos) << second.BindError();
}

// SXI_BINARY_DIR is where the build put the routersim program.
std::string Program() { return std::string(SXI_BINARY_DIR) + "/tools/routersim/routersim"; }

TEST(RouterSimProgram, HelpListsTheOptions) {
    int status = -1;
    std::string help = testsupport::RunCommand(Program() + " --help", &status);
    EXPECT_EQ(status, 0);
    for (const char* option :
         {"--ssid-prefix", "--factory-key", "--computer-name", "--computer-mac", "--computer-ip", "--time-zone",
          "--current-time-zone", "--reboot-ms", "--wan-cable", "--wan-detect-ms", "--wan-detect-status",
          "--earlier-password", "--earlier-ssid", "--earlier-ssid-5ghz", "--earlier-wifi-key", "--firmware-failure",
          "--firmware-policy", "--owned-network-id", "--no-ui-settings", "--internet", "--metrics"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

TEST(RouterSimProgram, BadValuesStopTheProgramWithTheUsageCode) {
    for (const char* arguments :
         {"--port abc", "--reboot-ms -5", "--time-zone X,60,maybe", "--time-zone X", "--computer-mac 00:11",
          "--computer-ip 300.1.1.1", "--factory-key short", "--address 127.0.0.1", "--wan-cable loose",
          "--wan-detect-ms -1", "--wan-detect-status up", "--earlier-wifi-key short",
          "--earlier-ssid 123456789012345678901234567890123", "--firmware-failure reboot",
          "--firmware-failure check:0", "--firmware-failure install:x", "--firmware-policy sometimes",
          "--metrics maybe", "--internet 127.0.0.1", "--internet 127.1.255.42:http"}) {
        int status = -1;
        // Exit code 2 is the usage error. The timeout guards against a program that starts serving
        // instead of stopping, and stderr is discarded.
        testsupport::RunCommand("timeout 10 " + Program() + " --port 0 " + arguments + " 2>/dev/null", &status);
        EXPECT_EQ(status, 2) << arguments;
    }
}

TEST(RouterSimProgram, ARouterSetUpBeforeWithTheInternetBesideIt) {
    testsupport::TempFile portFile("");
    testsupport::TempFile output("");
    ASSERT_FALSE(portFile.Path().empty());
    const std::string& port = portFile.Path();
    // Started in the background; asked for its state once it listens; stopped with Ctrl-C.
    std::string script = Program() +
                         " --address 127.1.20.9 --port 0 --port-file " + port +
                         " --wan-cable unplugged --earlier-ssid Attic --firmware-policy manual --owned-network-id net-1"
                         " --no-ui-settings --internet 127.1.20.10:0 --metrics redirect >" +
                         output.Path() + " & pid=$!; for i in $(seq 400); do [ -s " + port +
                         " ] && break; sleep 0.05; done; curl -s http://127.1.20.9:$(cat " + port +
                         ")/sim/state; kill -INT $pid; wait $pid; echo \"exit $?\"; cat " + output.Path();
    int status = -1;
    // The script holds no single quote, so it can be passed whole inside single quotes.
    std::string text = testsupport::RunCommand("bash -c '" + script + "'", &status);
    EXPECT_EQ(status, 0);
    for (const char* expected :
         {"WAN line: DHCP, cable unplugged, status Disconnected\n", "firmware update policy: Manual\n",
          "remote management: not offered\n", "owned network: yes\n",
          "changed from the factory settings: radio RADIO_2.4GHz name, radio RADIO_5GHz name\n", "exit 0\n",
          "routersim: the simulated internet answers at http://127.1.20.10:"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " not in\n" << text;
    }
}

}  // namespace
