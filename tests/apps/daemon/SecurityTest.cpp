// Who the daemon serves, what it runs as root, and what never reaches a log or a process listing.
#include <gtest/gtest.h>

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
    // An administrator who is not at the console reaches the daemon and is refused.
    AddUser("bob", 503, true);
    ActAs("bob");
    EXPECT_EQ(client->sendDaemonCommand(POWER, Args({kWifi, "0"})), ERROR_SECURITY_PEER_REFUSED);
    EXPECT_NE(DaemonLog().find("Request from uid 503 gid 20 refused"), std::string::npos) << DaemonLog();
    EXPECT_EQ(DaemonLog().find("Launching POWER command."), std::string::npos);
    ActAs("root");
    EXPECT_EQ(client->sendDaemonCommand(HEARTBEAT, {}), OP_SUCCESS);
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

TEST_F(DaemonSecurity, TheCommandKeyIsTheBuildSettingNotTheCiphersDefault) {
    const Sxi::ByteArray key = DaemonCommandKey();
    ASSERT_EQ(key.Size(), 56);
    for (int32_t i = 0; i < key.Size(); ++i) EXPECT_TRUE(std::isalnum(key.Data()[i])) << i;
    EXPECT_NE(key, Sxi::Crypto::Blowfish::DefaultKey());
}

}  // namespace
