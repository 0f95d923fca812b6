#include <gtest/gtest.h>

#include "tests/apps/daemon/DaemonWorld.h"

namespace {

using namespace daemontest;

class DaemonInstall : public DaemonWorld {};

TEST_F(DaemonInstall, InstallsServesAndRemovesItself) {
    ASSERT_EQ(Install(), OP_SUCCESS) << ClientLog();
    EXPECT_TRUE(client->IsInstalled());
    auto prompts = machine->State<sim::MacAuthorization>().Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].tool, folder + "/InstallTool");

    auto job = launchd().Job(kDaemonLabel);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->plistPath, kDaemonJobPath);
    auto node = disk().Node(kDaemonSocketPath);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->uid, 0u);
    EXPECT_EQ(node->gid, sim::MacIdentity::kAdmin);
    EXPECT_EQ(node->mode & 07777, 0660u);
    for (const std::string& file : {std::string(kDaemonInstallFolder) + "/SetupDaemon", std::string(kDaemonInstallFolder) + "/daemoninstaller.sh"}) {
        auto installed = disk().Node(file);
        ASSERT_TRUE(installed) << file;
        EXPECT_EQ(installed->uid, 0u);
        EXPECT_EQ(installed->gid, 0u);
        EXPECT_EQ(installed->mode & 07777, 0755u);
    }
    EXPECT_EQ(disk().Node(kDaemonJobPath)->mode & 07777, 0644u);
    EXPECT_FALSE(disk().Node(kDaemonStagingFolder));

    EXPECT_TRUE(client->HeartBeat());
    EXPECT_NE(DaemonPid(), 0u);
    EXPECT_EQ(client->UninstallDaemon(), OP_SUCCESS);
    EXPECT_FALSE(client->IsInstalled());
    Settle();
    EXPECT_TRUE(ProgramsEnded()) << DaemonLog() << AllArguments();
    EXPECT_FALSE(launchd().Job(kDaemonLabel));
    EXPECT_FALSE(disk().Node(kDaemonSocketPath));
    EXPECT_FALSE(disk().Node(kDaemonJobPath));
    EXPECT_FALSE(disk().Node(kDaemonInstallFolder));
}

}  // namespace
