/*
 * Installs the daemon through the client on the simulated Mac and checks the result from outside:
 * the authorization prompts, the launchd job, the owner and mode of each installed file and of the
 * socket, and what uninstalling leaves. The remaining tests steer the simulated authorization
 * answer, the installer script's exit code and permissions, the helper-tools folder, and failures
 * injected into single system calls. Each of these outcomes must come back from InstallDaemon or a
 * command wrapper as its own code. Prompt counts are checked throughout to show when rights were
 * asked for again and when they were not.
 */
#include <gtest/gtest.h>

#include "tests/apps/daemon/DaemonWorld.h"

namespace {

using namespace daemontest;

class DaemonInstall : public DaemonWorld {};

// One install must show exactly one authorization prompt, and that prompt must be for the
// InstallTool in the bundle folder.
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
    // Masking with 07777 drops the file-type bits, so only the permission bits are compared: root
    // owns the socket, the admin group shares it, and 0660 gives read and write to those two
    // alone.
    EXPECT_EQ(node->mode & 07777, 0660u);
    // Both installed programs must be root's, with group 0 and mode 0755, so that only root can
    // change what later runs as root.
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
    // Uninstalling must also end the daemon. After Settle, no program may still run, and the job,
    // the socket, the plist and the install folder must all be gone.
    EXPECT_EQ(client->UninstallDaemon(), OP_SUCCESS);
    EXPECT_FALSE(client->IsInstalled());
    Settle();
    // On failure, the daemon's log and every argument spawned on the machine are printed, so it
    // shows what still ran.
    EXPECT_TRUE(ProgramsEnded()) << DaemonLog() << AllArguments();
    EXPECT_FALSE(launchd().Job(kDaemonLabel));
    EXPECT_FALSE(disk().Node(kDaemonSocketPath));
    EXPECT_FALSE(disk().Node(kDaemonJobPath));
    EXPECT_FALSE(disk().Node(kDaemonInstallFolder));
}

}  // namespace

namespace {

using namespace daemontest;

class DaemonInstallOutcomes : public DaemonWorld {
protected:
    // Replaces the bundle's installer script with the given text, owned by the console user and
    // mode 0755.
    void ShipScript(const std::string& text) {
        const sim::MacUser& user = machine->State<sim::MacIdentity>().Console();
        disk().WriteFile(folder + "/daemoninstaller.sh", text, sim::MacNodeOptions{0755, user.uid, user.gid});
    }
};

// Four installs run in a row: Cancel, Deny, one injected AuthorizationCreate failure, then a
// missing InstallTool. Each gets its own code, and the three prompts counted at the end show that
// one of the four attempts failed before asking.
TEST_F(DaemonInstallOutcomes, TheDialogsAnswersAndAMissingTool) {
    auto& authorization = machine->State<sim::MacAuthorization>();
    authorization.SetAnswer(sim::MacAuthorization::Answer::Cancel);
    EXPECT_EQ(client->InstallDaemon(), ERROR_DAEMON_INSTALL_CANCELLED);
    EXPECT_NE(ClientLog().find("InstallDaemon(): User cancelled install of daemon!"), std::string::npos);
    authorization.SetAnswer(sim::MacAuthorization::Answer::Deny);
    EXPECT_EQ(client->InstallDaemon(), ERROR_SECURITY_AUTH_EXECUTE);
    authorization.SetAnswer(sim::MacAuthorization::Answer::Allow);
    machine->failures().Fail("AuthorizationCreate", static_cast<uint32_t>(-60008), 1);
    EXPECT_EQ(client->InstallDaemon(), ERROR_SECURITY_AUTH_UNEXPECTED);
    disk().Unlink(folder + "/InstallTool", sim::MacCredentials{});
    EXPECT_EQ(client->InstallDaemon(), ERROR_SECURITY_AUTH_EXECUTE);
    EXPECT_NE(ClientLog().find("(OSStatus == -60031)"), std::string::npos);
    EXPECT_EQ(machine->State<sim::MacAuthorization>().Prompts().size(), 3u);
    EXPECT_FALSE(client->IsInstalled());
}

TEST_F(DaemonInstallOutcomes, EachScriptCodeReachesTheClient) {
    for (int code : {166, 168, 169, 170, 171, 172, 179}) {
        // The script exits with the code only when its first argument is -i; any other argument
        // falls through the case and exits 0.
        ShipScript("case \"$1\" in\n-i) exit " + std::to_string(code) + " ;;\nesac\n");
        EXPECT_EQ(client->InstallDaemon(), code);
    }
    // A script that ends by signal, or that a user outside its owner may change, reports no code.
    ShipScript("exit 0\n");
    disk().SetNode(folder + "/daemoninstaller.sh", sim::MacNodeOptions{.mode = 0775});
    EXPECT_EQ(client->InstallDaemon(), ERROR_DAEMON_INSTALL_MISSINGFILE);
    disk().SetNode(folder + "/daemoninstaller.sh", sim::MacNodeOptions{.mode = 0755});
    // The script's 0755 is restored first, so this case tests only the folder: a world-writable
    // 0777 folder alone is enough to refuse the install.
    disk().SetNode(folder, sim::MacNodeOptions{.mode = 0777});
    EXPECT_EQ(client->InstallDaemon(), ERROR_DAEMON_INSTALL_MISSINGFILE);
    EXPECT_FALSE(client->IsInstalled());
}

TEST_F(DaemonInstallOutcomes, OnlyStagedRootCopiesRunAsRoot) {
    ASSERT_EQ(Install(), OP_SUCCESS);
    const std::string arguments = AllArguments();
    // The install must run bash on the staged copy in kDaemonStagingFolder with -i.
    EXPECT_NE(arguments.find(std::string("/bin/bash\n") + kDaemonStagingFolder + "/daemoninstaller.sh\n-i\n"), std::string::npos)
        << arguments;
    EXPECT_EQ(arguments.find("/bin/bash\n" + folder + "/daemoninstaller.sh\n-i\n/bin/launchctl"), std::string::npos);
    // Found running: already installed, and this run does not own it.
    EXPECT_EQ(client->InstallDaemon(), ERROR_DAEMON_INSTALL_ALREADY_INSTALLED);
    // The prompt count staying at 1 shows that the second install stopped before asking for
    // rights.
    EXPECT_EQ(machine->State<sim::MacAuthorization>().Prompts().size(), 1u);
}

// The installer copies each file from the descriptor it checked: a file put in the script's place
// after the check (here by the first program the installer runs after it) never runs as root.
TEST_F(DaemonInstallOutcomes, AScriptSwappedAfterTheCheckIsNotTheOneThatRuns) {
    int runs = 0;
    processes().Install("/bin/rm", [&](sim::ProgramContext& context) {
        if (runs++ == 0) {
            disk().WriteFile(folder + "/swapped.sh", "exit 99\n", sim::MacNodeOptions{0777, 501, 20});
            EXPECT_EQ(disk().Rename(folder + "/swapped.sh", folder + "/daemoninstaller.sh", sim::MacCredentials{}), 0);
        }
        const std::vector<std::string>& words = context.arguments();
        if (words.size() == 3) disk().RemoveTree(words[2], sim::MacCredentials{});
        return 0;
    });
    EXPECT_EQ(Install(), OP_SUCCESS) << ClientLog();
    EXPECT_GE(runs, 1);
    // The installed script must equal the bundled installer script byte for byte, not the swapped
    // one.
    EXPECT_EQ(disk().ReadFile(Utf8(DaemonInstalledScriptPath())), macdaemon::DaemonInstallerScript());
}

// /Library/PrivilegedHelperTools, which older systems lack, is made root's alone; one that another
// user owns is refused before anything is put in it.
TEST_F(DaemonInstallOutcomes, TheHelperToolsFolderIsMadeRootsAndRefusedWhenAnotherOwnsIt) {
    const std::string helpers = "/Library/PrivilegedHelperTools";
    ASSERT_EQ(disk().RemoveTree(helpers, sim::MacCredentials{}), 0);
    disk().CreateFolder(helpers, sim::MacNodeOptions{0755, 501, 20});
    EXPECT_EQ(client->InstallDaemon(), ERROR_DAEMON_INSTALL_MKDIR);
    EXPECT_TRUE(disk().Entries(disk().Resolve(helpers, sim::MacCredentials{}, sim::Follow::Last).host).empty());
    EXPECT_FALSE(client->IsInstalled());

    // The scenario text makes the folder absent, so the install that follows has to create it.
    sim::ApplyScenarioText(*machine, R"({"macFiles": {"/Library/PrivilegedHelperTools": {"absent": true}}})");
    ASSERT_FALSE(disk().Node(helpers));
    EXPECT_EQ(Install(), OP_SUCCESS) << ClientLog();
    auto made = disk().Node(helpers);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsFolder());
    EXPECT_EQ(made->uid, 0u);
    EXPECT_EQ(made->gid, 0u);
    EXPECT_EQ(made->mode & 07777, 0755u);
    EXPECT_TRUE(client->HeartBeat());
}

TEST(DaemonInstallerOutput, TheCodeBetweenTheTags) {
    struct Case {
        const char* output;
        int code;
    } cases[] = {
        {"<PRIVELEGEDEXITCODE>0</PRIVELEGEDEXITCODE>", 0},
        {"noise\n<PRIVELEGEDEXITCODE>171</PRIVELEGEDEXITCODE>\n", 171},
        {"<PRIVELEGEDEXITCODE> 172\n</PRIVELEGEDEXITCODE>", 172},
        {"<PRIVELEGEDEXITCODE></PRIVELEGEDEXITCODE>", 180},
        {"<PRIVELEGEDEXITCODE>abc</PRIVELEGEDEXITCODE>", 180},
        {"<PRIVELEGEDEXITCODE>12abc</PRIVELEGEDEXITCODE>", 180},
        {"<PRIVELEGEDEXITCODE>0", 180},
        {"0</PRIVELEGEDEXITCODE>", 180},
        {"", 180},
    };
    // Only a number between both tags counts, and whitespace around it is accepted, as in " 172\n"
    // giving 172. Empty, non-numeric, partly numeric or half-tagged output all give 180.
    for (const Case& c : cases) EXPECT_EQ(DaemonClient::ReadInstallerCode(c.output), c.code) << c.output;
}

TEST_F(DaemonInstallOutcomes, AWrapperWhoseHeartbeatFailedWhileTheDaemonCameBackSendsItsCommand) {
    ASSERT_EQ(Install(), OP_SUCCESS);
    // The wrapper's heartbeat finds no daemon (three refused tries); by the installer's own
    // heartbeat it answers again.
    machine->failures().Fail("connect", ECONNREFUSED, 3);
    EXPECT_EQ(client->Power(Sxi::String(kWifi), false), OP_SUCCESS);
    EXPECT_NE(DaemonLog().find("POWER command completed sucessfully."), std::string::npos);
    // The prompt count staying at 1 shows that the wrapper's install attempt reached the daemon
    // again without asking for rights.
    EXPECT_EQ(machine->State<sim::MacAuthorization>().Prompts().size(), 1u);
}

TEST_F(DaemonInstallOutcomes, WithoutADaemonAWrapperInstallsItFirst) {
    EXPECT_EQ(client->Enable(Sxi::String(kWifi), true), OP_SUCCESS) << ClientLog();
    EXPECT_TRUE(client->IsInstalled());
    EXPECT_EQ(client->UninstallDaemon(), OP_SUCCESS);
    ASSERT_TRUE(ProgramsEnded());
    // Once every program has ended, a second uninstall finds nothing and returns
    // ERROR_DAEMON_INSTALL_NOT_INSTALLED.
    EXPECT_EQ(client->UninstallDaemon(), ERROR_DAEMON_INSTALL_NOT_INSTALLED);
}

}  // namespace
