// Who the daemon serves, what it runs as root, and what never reaches a log or a process listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "host/mac/posix_paths.h"
#include "tests/apps/daemon/DaemonWorld.h"

namespace {

using namespace daemontest;

class DaemonSecurity : public DaemonWorld {
protected:
    void SetUp() override { ASSERT_EQ(Install(), OP_SUCCESS) << ClientLog(); }
    void AddUser(const char* name, uint32_t uid, bool admin) {
        machine->State<sim::MacIdentity>().AddUser(
            {name, uid, sim::MacIdentity::kStaff, name, std::string("/Users/") + name}, admin);
    }
};

TEST_F(DaemonSecurity, OnlyRootAndTheConsoleUserAreServed) {
    EXPECT_TRUE(client->HeartBeat());
    // Not an administrator: the socket node keeps them out.
    AddUser("guest", 502, false);
    ActAs("guest");
    EXPECT_EQ(client->sendDaemonCommand(HEARTBEAT, {}), ERROR_COMMAND_SOCKET_CONNECT);
    // An administrator who is not at the console reaches the daemon and is refused, before anything
    // of the request is read: a refused client that says nothing holds the daemon for no time at all.
    AddUser("bob", 503, true);
    ActAs("bob");
    {
        RawClient silent;
        ASSERT_GE(silent.fd, 0);
        std::atomic<bool> ended{false};
        std::string reply;
        std::thread reader([&] {
            reply = silent.Reply();
            ended = true;
        });
        EXPECT_TRUE(WaitReally([&] { return ended.load(); })) << "answered while no machine time passed";
        AdvanceUntil([&] { return ended.load(); }, 15000);
        reader.join();
        EXPECT_EQ(reply, std::to_string(ERROR_SECURITY_PEER_REFUSED));
    }
    RawClient power;
    EXPECT_EQ(power.Request(HexRequest(DaemonCommandText(POWER, Args({kWifi, "0"})))), std::to_string(ERROR_SECURITY_PEER_REFUSED));
    EXPECT_NE(DaemonLog().find("Request from uid 503 gid 20 refused"), std::string::npos) << DaemonLog();
    EXPECT_EQ(DaemonLog().find("Launching POWER command."), std::string::npos);
    EXPECT_EQ(DaemonLog().find("recv timed out"), std::string::npos);
    ActAs("root");
    EXPECT_EQ(client->sendDaemonCommand(HEARTBEAT, {}), OP_SUCCESS);
}

// Whatever a request carries, a log line shows at most 64 characters of an argument, with its
// control characters escaped: one long SSID cannot flood root's log, nor a CR LF forge a line.
TEST_F(DaemonSecurity, ArgumentsReachTheLogClippedAndEscaped) {
    const std::string huge(400000, 'S');
    EXPECT_EQ(client->sendDaemonCommand(DELETEPROFILE, Args({kWifi, huge.c_str()})), ERROR_PROFILE_INVALID_SSID);
    client->sendDaemonCommand(DELETEPROFILE, Args({kWifi, "x\r\n[Error]   : forged"}));
    EXPECT_EQ(client->sendDaemonCommand(POWER, Args({"\x1B[2J", "on\nthe next line"})), ERROR_COMMAND_PARAMETER_VALUE);
    const std::string log = DaemonLog();
    size_t longest = 0;
    for (size_t start = 0; start < log.size();) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        longest = std::max(longest, line.size());
        EXPECT_NE(line.rfind("[Error]", 0), 0u) << "a forged line: " << line;
        start = end + 1;
    }
    EXPECT_LT(longest, 400u);
    EXPECT_NE(log.find("Deleting profile " + std::string(64, 'S') + "...(400000 characters) for " + kWifi), std::string::npos);
    EXPECT_NE(log.find("Deleting profile x\\r\\n[Error]   : forged for "), std::string::npos) << log;
    EXPECT_NE(log.find("doPower: non-boolean value used for setting power (on\\nthe next line)"), std::string::npos);
    EXPECT_NE(log.find("\"\\x1B[2J\" \"on\\nthe next line\""), std::string::npos) << "the decrypted command too";
}

TEST(DaemonLoggedArgument, ClipsAt64CharactersAndEscapesControls) {
    const std::u16string smiley = u"\U0001F600";
    struct Case {
        std::u16string argument, shown;
    } cases[] = {
        {u"Corvane45678", u"Corvane45678"},
        {u"Caf\u00E9 N\u00FCrnberg", u"Caf\u00E9 N\u00FCrnberg"},
        {u"a\r\nb\tc", u"a\\r\\nb\\tc"},
        {u"esc\x1B[31m\x7F", u"esc\\x1B[31m\\x7F"},
        {u"nel\u0085ls\u2028ps\u2029", u"nel\\x85ls\\u2028ps\\u2029"},
        {u"back\\slash", u"back\\\\slash"},  // so that an escape in the log is always one
        {std::u16string(64, u'a'), std::u16string(64, u'a')},
        {std::u16string(65, u'a'), std::u16string(64, u'a') + u"...(65 characters)"},
        // A character of two units across the limit goes whole.
        {std::u16string(63, u'a') + smiley, std::u16string(63, u'a') + u"...(65 characters)"},
        {std::u16string(62, u'a') + smiley + u"b", std::u16string(62, u'a') + smiley + u"...(65 characters)"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        const Sxi::String shown = DaemonLoggedArgument(Sxi::String(c.argument.c_str(), static_cast<int32_t>(c.argument.size())));
        const std::u16string units = shown.IsEmpty() ? std::u16string() : std::u16string(shown.Units(), static_cast<size_t>(shown.Length()));
        EXPECT_EQ(units, c.shown) << Utf8(shown);
    }
}

TEST_F(DaemonSecurity, KeysReachNoLogAndNoProcessArgument) {
    ASSERT_EQ(client->Connect(Sxi::String(kWifi), Sxi::String(kRouterSsid), Sxi::String(kRouterKey), 5, 3, true), OP_SUCCESS)
        << DaemonLog();
    ASSERT_EQ(client->SaveProfile(Sxi::String(kWifi), Sxi::String("Other"), Sxi::String("other-key-99"), 5, 3, 0), OP_SUCCESS);
    const std::string everything = DaemonLog() + ClientLog() + AllArguments();
    for (const char* key : {kRouterKey, "other-key-99"}) EXPECT_EQ(everything.find(key), std::string::npos) << key;
    EXPECT_NE(DaemonLog().find("Key:  (hidden)"), std::string::npos);
    // Nor the enciphered text that carried them.
    const std::string hex = HexRequest(DaemonCommandText(CONNECT, Args({kWifi, kRouterSsid, kRouterKey, "5", "3", "1"})));
    EXPECT_EQ(everything.find(hex.substr(0, 32)), std::string::npos);
}

TEST_F(DaemonSecurity, UninstallRunsOnlyTheInstalledRootOnlyScript) {
    // Another script named by the client is never run.
    disk().WriteFile("/Users/Shared/evil.sh", "rm -rf /Library\n", sim::MacNodeOptions{0777, 501, 20});
    EXPECT_EQ(client->sendDaemonCommand(UNINSTALL, Args({"/Users/Shared/evil.sh"})), OP_SUCCESS);
    ASSERT_TRUE(ProgramsEnded());
    const std::string arguments = AllArguments();
    EXPECT_EQ(arguments.find("evil.sh"), std::string::npos);
    EXPECT_NE(arguments.find(Utf8(DaemonInstalledScriptPath()) + "\n-u\n"), std::string::npos);
    EXPECT_FALSE(disk().Node(kDaemonInstallFolder));
    EXPECT_TRUE(disk().Node("/Library/Logs"));
}

TEST_F(DaemonSecurity, AnInstalledScriptOthersMayChangeIsRefused) {
    disk().SetNode(Utf8(DaemonInstalledScriptPath()), sim::MacNodeOptions{.mode = 0775});
    EXPECT_EQ(client->UninstallDaemon(), ERROR_DAEMON_INSTALL_TOOL_MISSING);
    EXPECT_TRUE(client->IsInstalled());
    EXPECT_TRUE(disk().Node(kDaemonInstallFolder));
}

// The daemon's log lies in /Library/Logs, which the administrators may write (root:admin 0775, as on
// a Mac): root makes its own folder there, goes on only through it, and still writes its log.
TEST_F(DaemonSecurity, TheLogIsStillMadeInTheFolderTheAdministratorsMayWrite) {
    const auto logs = disk().Node("/Library/Logs");
    ASSERT_TRUE(logs);
    EXPECT_EQ(logs->mode & 07777, 0775u);
    EXPECT_EQ(logs->gid, sim::MacIdentity::kAdmin);
    EXPECT_TRUE(client->HeartBeat());
    EXPECT_NE(DaemonLog().find("New 'Corvane:Corvane Connect Setup:daemon' logging session started."), std::string::npos)
        << DaemonLog();
    const auto folder = disk().Node("/Library/Logs/Corvane");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->uid, 0u);
}

TEST_F(DaemonSecurity, TheCommandKeyIsTheBuildSettingNotTheCiphersDefault) {
    const Sxi::ByteArray key = DaemonCommandKey();
    ASSERT_EQ(key.Size(), 56);
    for (int32_t i = 0; i < key.Size(); ++i) EXPECT_TRUE(std::isalnum(key.Data()[i])) << i;
    EXPECT_NE(key, Sxi::Crypto::Blowfish::DefaultKey());
}

}  // namespace
