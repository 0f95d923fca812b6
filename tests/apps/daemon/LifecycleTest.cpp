// The daemon's life: launched on demand, serving clients that misbehave, leaving when idle, and
// refusing to start without what launchd must give it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/sim/MacSockets.h"
#include "tests/apps/daemon/DaemonWorld.h"

namespace {

using namespace daemontest;

class DaemonLifecycle : public DaemonWorld {};

TEST_F(DaemonLifecycle, IdleForTheTimeOutItLeavesAndTheNextClientStartsANewOne) {
    ASSERT_EQ(Install(), OP_SUCCESS);
    ASSERT_TRUE(client->HeartBeat());
    const uint32_t first = DaemonPid();
    ASSERT_NE(first, 0u);
    Settle();
    Settle(29000);
    EXPECT_EQ(DaemonPid(), first);
    const uint64_t more = AdvanceUntil([&] { return DaemonPid() == 0; }, 5000);
    EXPECT_LE(more, 2000u);
    ASSERT_TRUE(DaemonGone());
    EXPECT_EQ(ExitCodeOf(first), 0u);
    EXPECT_NE(DaemonLog().find("launch(): kevent() timed out!"), std::string::npos);
    EXPECT_TRUE(launchd().Job(kDaemonLabel));  // the job stays loaded
    EXPECT_TRUE(client->HeartBeat());
    EXPECT_NE(DaemonPid(), first);
    EXPECT_EQ(launchd().Job(kDaemonLabel)->starts, 2);
}

TEST_F(DaemonLifecycle, SplitSilentAndVanishedClientsCostOnlyTheirConnection) {
    ASSERT_EQ(Install(), OP_SUCCESS);
    ASSERT_TRUE(client->HeartBeat());
    const uint32_t pid = DaemonPid();
    const std::string request = HexRequest(DaemonCommandText(HEARTBEAT, Args({"one", "two"})));
    {
        // Split at a block boundary, the second part a little later.
        RawClient split;
        split.Send(request.substr(0, 16));
        Settle();
        split.Send(request.substr(16));
        split.End();
        EXPECT_EQ(split.Reply(), "0");
    }
    {
        // Silent: connected, nothing sent, the sending side never closed.
        RawClient silent;
        std::atomic<bool> ended{false};
        std::string reply = "unread";
        std::thread reader([&] {
            reply = silent.Reply();
            ended = true;
        });
        EXPECT_LE(AdvanceUntil([&] { return ended.load(); }, 15000), 12000u);
        reader.join();
        EXPECT_EQ(reply, "");
        EXPECT_NE(DaemonLog().find("launch(): recv timed out after 0 bytes!"), std::string::npos);
    }
    {
        // Vanished before the reply: the daemon's send finds nobody and it goes on.
        RawClient vanished;
        vanished.Send(request);
        vanished.End();
        posix::close(vanished.fd);
        vanished.fd = -1;
        Settle();
    }
    EXPECT_TRUE(client->HeartBeat());
    EXPECT_EQ(DaemonPid(), pid);
}

// The ten seconds a request may take count time that passes: setting the date a day on while a
// client sends in pieces costs the client nothing.
TEST_F(DaemonLifecycle, TheReadDeadlineCountsPassingTimeNotTheDate) {
    ASSERT_EQ(Install(), OP_SUCCESS);
    ASSERT_TRUE(client->HeartBeat());
    const std::string request = HexRequest(DaemonCommandText(HEARTBEAT, {}));
    RawClient split;
    const int receives = machine->failures().Calls("recv");
    split.Send(request.substr(0, 8));
    // The daemon reads (its deadline is set), then the date moves.
    ASSERT_TRUE(WaitReally([&] { return machine->failures().Calls("recv") > receives; }));
    Settle();
    machine->clock().SetUtcFileTime(machine->clock().UtcFileTime() + 24ull * 3600 * 10000000);
    Settle(1000);
    split.Send(request.substr(8));
    split.End();
    EXPECT_EQ(split.Reply(), "0") << DaemonLog();
    EXPECT_EQ(DaemonLog().find("recv timed out"), std::string::npos);
}

TEST_F(DaemonLifecycle, AnAcceptFailureCostsNothingAWaitFailureEndsTheInstance) {
    ASSERT_EQ(Install(), OP_SUCCESS);
    ASSERT_TRUE(client->HeartBeat());
    const uint32_t first = DaemonPid();
    Settle();
    machine->failures().Fail("accept", EMFILE, 1);
    EXPECT_TRUE(client->HeartBeat());  // the connection waits for the next accept
    EXPECT_NE(DaemonLog().find("launch(): accept() error!!!"), std::string::npos);
    EXPECT_EQ(DaemonPid(), first);
    Settle();
    // The next wait of the queue fails: that instance ends with 1, the next client gets a new one.
    machine->failures().Fail("kevent", EBADF, 1);
    EXPECT_TRUE(client->HeartBeat());
    ASSERT_TRUE(AdvanceUntil([&] { return DaemonPid() != first; }, 3000) <= 3000u);
    EXPECT_EQ(ExitCodeOf(first), 1u);
    EXPECT_NE(DaemonLog().find("launch(): kevent() wait error!"), std::string::npos);
    EXPECT_TRUE(client->HeartBeat());
    EXPECT_NE(DaemonPid(), first);
}

TEST_F(DaemonLifecycle, WithoutSocketsOrAListenerTheDaemonExitsWithOne) {
    const std::string program = folder + "/SetupDaemon";
    struct Case {
        const char* what;
        const char* sockets;
        const char* failure;
        const char* line;
    } cases[] = {
        {"no Sockets", "", nullptr, "init(): No sockets found!"},
        {"no MasterSocket", "<key>Sockets</key><dict><key>Other</key><dict><key>SockPathName</key><string>/var/run/o.socket</string></dict></dict>",
         nullptr, "init(): Listener socket not found!"},
        {"no registration", "<key>Sockets</key><dict><key>MasterSocket</key><dict><key>SockPathName</key><string>/var/run/m.socket</string></dict></dict>",
         "kevent", "inti(): kevent() error !!!"},
        {"no queue", "<key>Sockets</key><dict><key>MasterSocket</key><dict><key>SockPathName</key><string>/var/run/q.socket</string></dict></dict>",
         "kqueue", "init(): kqueue() error!"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string label = "test.job." + std::to_string(index++);
        const std::string plist = "/Library/LaunchDaemons/" + label + ".plist";
        disk().WriteFile(plist, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Label</key><string>" + label +
                                    "</string><key>Program</key><string>" + program + "</string>" + c.sockets +
                                    "</dict></plist>");
        ASSERT_EQ(launchd().Load(plist), "") << c.what;
        if (c.failure) machine->failures().Fail(c.failure, EINVAL, 1);
        ASSERT_EQ(launchd().Start(label), "") << c.what;
        const uint32_t pid = launchd().Job(label)->pid;
        ASSERT_TRUE(ProgramsEnded()) << c.what;
        EXPECT_EQ(ExitCodeOf(pid), 1u) << c.what;
        EXPECT_NE(DaemonLog().find(c.line), std::string::npos) << c.what << DaemonLog();
    }
}

TEST_F(DaemonLifecycle, JoinsMayTakeFiveMinutesOtherCommandsTwo) {
    // A listener that never answers, so that only the client's wait ends the call.
    std::shared_ptr<sim::MacSocketFile> listener;
    ASSERT_EQ(machine->State<sim::MacSockets>().Listen(kDaemonSocketPath, 0, sim::MacIdentity::kAdmin, 0660, listener), 0);
    struct Case {
        int32_t command;
        Sxi::Array<Sxi::String> arguments;
        uint64_t seconds;
    } cases[] = {
        {HEARTBEAT, {}, 120},
        {CONNECT, Args({kWifi, kRouterSsid, kRouterKey, "5", "3", "1"}), 300},
        {SAVEPROFILE, Args({kWifi, kRouterSsid, kRouterKey, "5", "3", "0"}), 300},
    };
    for (const Case& c : cases) {
        std::atomic<int> code{-1};
        std::thread caller([&] { code = client->sendDaemonCommand(c.command, c.arguments); });
        ASSERT_TRUE(WaitAsleep(1));
        machine->clock().Advance(c.seconds * 1000 - 1);
        Settle();
        EXPECT_EQ(code, -1) << DaemonCommandWord(c.command);
        machine->clock().Advance(1);
        caller.join();
        EXPECT_EQ(code, ERROR_COMMAND_SOCKET_RECV) << DaemonCommandWord(c.command);
    }
}

}  // namespace
