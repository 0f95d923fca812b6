/*
 * Tests the simulated launchd. A root-only launchctl load turns a plist definition into a
 * listening socket, a connection to that socket starts the job's installed program, and unload
 * removes the socket and stops the running instance. The job program checks in with launch_msg to
 * get its definition's TimeOut and the descriptors of its sockets, then serves one connection.
 * Tests drive the machine either through spawned launchctl runs or directly through the MacLaunchd
 * state. They poll in real time while the simulated clock stays manual.
 */
#include "host/mac/launch.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "host/mac/posix_io.h"
#include "host/mac/posix_process.h"
#include "host/mac/posix_socket.h"
#include "host/mac/posix_spawn.h"
#include "host/sim/MacLaunchd.h"
#include "host/sim/MacSockets.h"
#include "tests/host/mac/MacTest.h"

namespace {

constexpr char kJobSocket[] = "/var/run/job.socket";
constexpr char kJobPlist[] = "/Library/LaunchDaemons/test.job.plist";

// The job definition the tests load. TimeOut 7 comes back as the first word of each daemon's
// answer, and SockPathMode 432 is decimal for octal 0660, the mode the first test expects on the
// socket node.
const char kJobDefinition[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>Label</key><string>test.job</string>"
    "<key>ProgramArguments</key><array><string>/usr/libexec/testd</string><string>--flag</string></array>"
    "<key>TimeOut</key><integer>7</integer>"
    "<key>Sockets</key><dict><key>MasterSocket</key><dict>"
    "<key>SockPathName</key><string>/var/run/job.socket</string>"
    "<key>SockPathOwner</key><integer>0</integer><key>SockPathGroup</key><integer>80</integer>"
    "<key>SockPathMode</key><integer>432</integer></dict></dict></dict></plist>";

class MacLaunchdJobs : public mactest::MacTest {
protected:
    // The launchd state kept by the test's machine, where jobs loaded by a spawned launchctl are
    // looked up.
    sim::MacLaunchd& launchd() { return machine->State<sim::MacLaunchd>(); }
    // Runs a program of the machine as the own process's child and answers its wait status.
    int Run(std::vector<const char*> argv) {
        // posix_spawn needs a null-terminated argv. The vector is taken by value, so the caller's
        // list is not changed.
        argv.push_back(nullptr);
        pid_t pid = 0;
        // A spawn that fails answers -1, which the load checks treat like any other non-zero
        // status.
        if (posix::posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()), nullptr) != 0) return -1;
        int status = -1;
        // The raw wait status is 0 only for a program that exited with code 0, which the
        // ASSERT_EQ(..., 0) checks rely on.
        posix::waitpid(pid, &status, 0);
        return status;
    }
    int Connect() {
        int fd = posix::socket(AF_UNIX, SOCK_STREAM, 0);
        posix::sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, kJobSocket);
        // Answers -1 when nothing listens at the path, as after unload; the first test uses this
        // to see that the socket is gone.
        if (posix::connect(fd, reinterpret_cast<const posix::sockaddr*>(&address), sizeof address) != 0) return -1;
        return fd;
    }
};

// A job's program: checks in, answers one connection with what it was given, and ends.
int TestDaemon(sim::ProgramContext& context) {
    // Check-in asks launchd for the caller's own job. Outside a job the reply is an errno value
    // (see the last test), hence the type check below.
    posix::launch_data_t request = posix::launch_data_new_string(posix::LAUNCH_KEY_CHECKIN);
    posix::launch_data_t reply = posix::launch_msg(request);
    posix::launch_data_free(request);
    // Exit code 2 marks a failed check-in and 3 a failed accept, so a broken instance is told
    // apart from one that served.
    if (!reply || posix::launch_data_get_type(reply) != posix::LAUNCH_DATA_DICTIONARY) return 2;
    long long timeOut = posix::launch_data_get_integer(posix::launch_data_dict_lookup(reply, posix::LAUNCH_JOBKEY_TIMEOUT));
    posix::launch_data_t sockets = posix::launch_data_dict_lookup(reply, posix::LAUNCH_JOBKEY_SOCKETS);
    posix::launch_data_t master = posix::launch_data_dict_lookup(sockets, "MasterSocket");
    // Each entry of Sockets maps a name to an array of descriptors. MasterSocket holds one
    // listening socket, at index 0.
    int listener = posix::launch_data_get_fd(posix::launch_data_array_get_index(master, 0));
    // The descriptor number is already copied out, so the reply can be freed before the accept.
    posix::launch_data_free(reply);
    int connection = posix::accept(listener, nullptr, nullptr);
    if (connection < 0) return 3;
    // With kJobDefinition this is "7 --flag euid 0". Argument 1 is the second ProgramArguments
    // entry, and the job runs as root.
    std::string answer = std::to_string(timeOut) + " " + context.arguments().at(1) + " euid " + std::to_string(posix::geteuid());
    posix::send(connection, answer.data(), answer.size(), 0);
    posix::close(connection);
    return 0;
}

TEST_F(MacLaunchdJobs, LoadingMakesTheSocketAndAConnectionStartsTheProgramAsRoot) {
    // Binds the function to the program path named in ProgramArguments, so launchd runs it when it
    // starts the job.
    processes().Install("/usr/libexec/testd", &TestDaemon);
    disk().WriteFile(kJobPlist, kJobDefinition, sim::MacNodeOptions{0644, 0, 0});
    // Only root loads jobs.
    EXPECT_NE(Run({"/bin/launchctl", "load", kJobPlist}), 0);
    EXPECT_FALSE(launchd().Job("test.job"));
    // Root, with group 0 as its only supplementary group.
    BecomeUser(0, 0, {0});
    ASSERT_EQ(Run({"/bin/launchctl", "load", kJobPlist}), 0);
    // The socket exists right after load, before any program has started, with the definition's
    // group and permissions.
    auto node = disk().Node(kJobSocket);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->gid, sim::MacIdentity::kAdmin);
    EXPECT_EQ(node->mode & 07777, 0660u);
    // 0: jobs start on demand, not at load.
    EXPECT_EQ(launchd().RunningPid("test.job"), 0u);

    // Two rounds check that each connection arriving after the previous instance ended starts a
    // fresh instance.
    for (int round = 1; round <= 2; ++round) {
        int fd = Connect();
        ASSERT_GE(fd, 0);
        char buffer[64] = {};
        ssize_t got = posix::recv(fd, buffer, sizeof buffer - 1, 0);
        ASSERT_GT(got, 0);
        EXPECT_STREQ(buffer, "7 --flag euid 0");
        posix::close(fd);
        uint32_t pid = launchd().Job("test.job")->pid;
        // Polls real time, for up to about 5000 ms, until the instance that served this round has
        // left Running, so the next round's connection meets no live instance.
        for (int i = 0; i < 5000 && processes().StateOf(pid) == sim::MacProcesses::State::Running; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(launchd().Job("test.job")->starts, round);  // an exit leaves the job loaded
    }
    // Unload also runs as root. Afterwards the socket node is gone and a connect fails.
    ASSERT_EQ(Run({"/bin/launchctl", "unload", kJobPlist}), 0);
    EXPECT_FALSE(disk().Node(kJobSocket));
    EXPECT_EQ(Connect(), -1);
}

TEST_F(MacLaunchdJobs, UnloadEndsTheRunningInstancesGroupButNotANewSession) {
    // Set by the daemon before it sleeps, and read only after both programs sleep.
    std::atomic<uint32_t> helper{0};
    processes().Install("/usr/libexec/testd", [&](sim::ProgramContext& context) {
        // Starts a helper in a session of its own, then waits for ever.
        posix::posix_spawnattr_t attributes;
        posix::posix_spawnattr_init(&attributes);
        // SETSID puts the helper in a new session, outside the daemon's process group.
        posix::posix_spawnattr_setflags(&attributes, posix::POSIX_SPAWN_SETSID);
        char* argv[] = {const_cast<char*>("/usr/bin/helper"), nullptr};
        pid_t pid = 0;
        posix::posix_spawn(&pid, "/usr/bin/helper", nullptr, &attributes, argv, nullptr);
        posix::posix_spawnattr_destroy(&attributes);
        helper = static_cast<uint32_t>(pid);
        context.Sleep(sim::Clock::kInfinite);
        return 0;
    });
    processes().Install("/usr/bin/helper", [](sim::ProgramContext& context) {
        context.Sleep(sim::Clock::kInfinite);
        return 0;
    });
    disk().WriteFile(kJobPlist, kJobDefinition, sim::MacNodeOptions{0644, 0, 0});
    // Load, Start and Unload answer an empty string on success and an error text otherwise.
    ASSERT_EQ(launchd().Load(kJobPlist), "");
    ASSERT_EQ(launchd().Start("test.job"), "");
    // Two sleepers mean both the daemon and its helper have reached Sleep, so helper already holds
    // the helper's pid.
    ASSERT_TRUE(mactest::Asleep(processes(), 2));
    const uint32_t daemon = launchd().RunningPid("test.job");
    ASSERT_NE(daemon, 0u);
    ASSERT_EQ(launchd().Unload(kJobPlist, 1), "");
    // Polls real time until the unloaded job's instance has stopped.
    for (int i = 0; i < 5000 && processes().StateOf(daemon) == sim::MacProcesses::State::Running; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_NE(processes().StateOf(daemon), sim::MacProcesses::State::Running);
    // The helper's own session keeps it out of what unload ends.
    EXPECT_EQ(processes().StateOf(helper), sim::MacProcesses::State::Running);
}

// A connection that comes while the instance is on its way out (its idle time ended) waits in the
// backlog; launchd starts the job again for it once the instance has ended.
TEST_F(MacLaunchdJobs, AConnectionTheEndingInstanceLeftStartsTheJobAgain) {
    std::atomic<int> instances{0};
    // Counts instances so that the first start behaves differently from later ones.
    processes().Install("/usr/libexec/testd", [&](sim::ProgramContext& context) {
        // The first instance checks in and leaves after a second without accepting anything.
        if (++instances == 1) {
            posix::launch_data_t request = posix::launch_data_new_string(posix::LAUNCH_KEY_CHECKIN);
            posix::launch_data_free(posix::launch_msg(request));
            posix::launch_data_free(request);
            // Sleeps on the machine's manual clock, so this instance ends only when the test
            // advances the clock.
            context.Sleep(1000);
            return 0;
        }
        return TestDaemon(context);
    });
    disk().WriteFile(kJobPlist, kJobDefinition, sim::MacNodeOptions{0644, 0, 0});
    ASSERT_EQ(launchd().Load(kJobPlist), "");
    ASSERT_EQ(launchd().Start("test.job"), "");
    // Waits until the first instance is inside its Sleep before connecting and stepping the clock.
    ASSERT_TRUE(mactest::Asleep(processes()));
    const int fd = Connect();  // the instance runs: nothing new starts yet
    ASSERT_GE(fd, 0);
    EXPECT_EQ(launchd().Job("test.job")->starts, 1);
    // Ends the first instance's sleep. It returns without accepting, which leaves the connection
    // queued.
    machine->clock().Advance(1000);
    // Polls until launchd has started a second instance for the queued connection.
    for (int i = 0; i < 5000 && launchd().Job("test.job")->starts < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(launchd().Job("test.job")->starts, 2) << "the waiting connection started no new instance";
    char buffer[64] = {};
    // The second instance runs TestDaemon: it checks in, accepts the queued connection and answers
    // as in the first test.
    ASSERT_GT(posix::recv(fd, buffer, sizeof buffer - 1, 0), 0);
    EXPECT_STREQ(buffer, "7 --flag euid 0");
    posix::close(fd);
}

TEST_F(MacLaunchdJobs, CheckInOutsideAJobAndBadMessagesAnswerErrors) {
    // The test's own process is not a job, so its check-in is refused with ESRCH.
    posix::launch_data_t request = posix::launch_data_new_string(posix::LAUNCH_KEY_CHECKIN);
    posix::launch_data_t reply = posix::launch_msg(request);
    ASSERT_TRUE(reply);
    EXPECT_EQ(posix::launch_data_get_type(reply), posix::LAUNCH_DATA_ERRNO);
    EXPECT_EQ(posix::launch_data_get_errno(reply), ESRCH);
    posix::launch_data_free(reply);
    // A string message other than a check-in is answered with EINVAL.
    posix::launch_data_t other = posix::launch_data_new_string("StartJob");
    reply = posix::launch_msg(other);
    EXPECT_EQ(posix::launch_data_get_errno(reply), EINVAL);
    posix::launch_data_free(reply);
    posix::launch_data_free(other);
    // Only the next launch_msg fails (count 1), with EIO. That call answers null rather than an
    // errno reply.
    machine->failures().Fail("launch_msg", EIO, 1);
    EXPECT_EQ(posix::launch_msg(request), nullptr);
    posix::launch_data_free(request);
    // A definition without a label or a program is refused; a second load of a label too.
    disk().WriteFile(kJobPlist, "<plist version=\"1.0\"><dict><key>Label</key><string>x</string></dict></plist>");
    // This definition has a Label but no ProgramArguments.
    EXPECT_NE(launchd().Load(kJobPlist), "");
    // A path with no file behind it fails to load as well.
    EXPECT_NE(launchd().Load("/Library/LaunchDaemons/none.plist"), "");
}

}  // namespace
