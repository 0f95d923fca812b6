/*
 * Tests starting programs through posix_spawn and posix_spawnp on the simulated Mac machine, along
 * with waitpid, kill, the KERN_PROC sysctl record, failure switches and usleep.
 * processes().Install puts a lambda at a path, and spawning that path runs the lambda as a child
 * whose writes go to the descriptors the file actions set up. RunCaptured is the shared helper: it
 * spawns with both output streams on pipes, drains them until both reach end of file, then reaps
 * the child. Tests that sleep or block depend on the machine clock, so they advance it themselves
 * or use mactest::Asleep to wait until a process sleeps before they act.
 */
#include "host/mac/posix_spawn.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <functional>

#include "host/mac/posix_io.h"
#include "host/mac/posix_process.h"
#include "tests/host/mac/MacTest.h"
#include "tests/support/RealTime.h"

namespace {

// Runs a program with its standard output and error on two pipes, as a caller capturing a tool's
// output does; drains both together.
struct Captured {
    // posix_spawn's return value. When it is nonzero no child was started, and RunCaptured then
    // skips reading and waiting.
    int error = 0;
    // The child's pid. It stays 0 when spawning fails, which the failure test checks.
    pid_t pid = 0;
    std::string out, err;
    // The waitpid status, -1 until the child is reaped. Decode it with WIFEXITED, WEXITSTATUS and
    // the signal macros.
    int status = -1;
};

// With closeOthers, POSIX_SPAWN_CLOEXEC_DEFAULT leaves the child only the descriptors the file
// actions name, here 1 and 2. Without it the child also inherits every descriptor of the caller,
// including all four pipe ends. path becomes argv[0] and arguments follow it.
Captured RunCaptured(const char* path, std::vector<const char*> arguments = {}, bool closeOthers = true) {
    Captured result;
    int out[2], err[2];
    if (posix::pipe(out) != 0 || posix::pipe(err) != 0) return result;
    posix::posix_spawn_file_actions_t actions;
    posix::posix_spawn_file_actions_init(&actions);
    posix::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix::posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix::posix_spawnattr_t attributes;
    posix::posix_spawnattr_init(&attributes);
    if (closeOthers) posix::posix_spawnattr_setflags(&attributes, posix::POSIX_SPAWN_CLOEXEC_DEFAULT);
    std::vector<char*> argv{const_cast<char*>(path)};
    for (const char* argument : arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    result.error = posix::posix_spawn(&result.pid, path, &actions, &attributes, argv.data(), *posix::_NSGetEnviron());
    posix::posix_spawn_file_actions_destroy(&actions);
    posix::posix_spawnattr_destroy(&attributes);
    // The parent must close its write ends. Otherwise read never returns 0 on either pipe, and the
    // loop below never ends even after the child exits.
    posix::close(out[1]);
    posix::close(err[1]);
    struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    // When spawning failed no child holds the write ends, so open starts at 0 and the loop is
    // skipped; both read ends are still closed below.
    int open = result.error ? 0 : 2;
    // One poll over both pipes keeps a child that fills one pipe from blocking while the parent
    // waits on the other. Reading one pipe to its end first could hang, and BothPipesDrainTogether
    // depends on this.
    while (open > 0 && posix::poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            // POLLHUP counts as readable, so a closed pipe is read once more and yields 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            ssize_t count = posix::read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                texts[i]->append(buffer, static_cast<size_t>(count));
            } else {
                // A read of 0 (end of file) or an error retires that pipe. poll ignores a negative
                // descriptor, and open counts down to 0 to end the loop.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    posix::close(out[0]);
    posix::close(err[0]);
    // Reaping only after both pipes end means the child has finished writing; after a failed spawn
    // there is nothing to wait for.
    if (!result.error) posix::waitpid(result.pid, &result.status, 0);
    return result;
}

class MacSpawn : public mactest::MacTest {};

TEST_F(MacSpawn, AProgramRunsWithTheDescriptorsItWasGiven) {
    std::vector<int> childDescriptors;
    // The program records its own descriptor table while it runs, so the test can compare what the
    // child received with the spawn flags.
    processes().Install("/usr/bin/tool", [&](sim::ProgramContext& context) {
        childDescriptors = context.machine().State<sim::MacProcesses>().Descriptors(context.pid());
        std::string said;
        for (size_t i = 1; i < context.arguments().size(); ++i) said += context.arguments()[i] + " ";
        context.Write(1, "out: " + said);
        context.Write(2, "err: Caf\xC3\xA9 \xE2\x9C\x93");
        return 3;
    });
    // Compared after the run to show that RunCaptured closed all four pipe ends.
    std::vector<int> before = processes().Descriptors(own());
    Captured run = RunCaptured("/usr/bin/tool", {"-xml", "SPHardwareDataType"});
    ASSERT_EQ(run.error, 0);
    EXPECT_GT(run.pid, 212);
    EXPECT_EQ(run.out, "out: -xml SPHardwareDataType ");
    EXPECT_EQ(run.err, "err: Caf\xC3\xA9 \xE2\x9C\x93") << "bytes pass unchanged";
    EXPECT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 3);
    EXPECT_EQ(childDescriptors, (std::vector<int>{1, 2})) << "with CLOEXEC_DEFAULT only what the actions made";
    EXPECT_EQ(processes().Descriptors(own()), before);

    // This run leaves CLOEXEC_DEFAULT off and overwrites childDescriptors. The child then holds
    // the caller's table plus the four pipe ends open at spawn time, so before.size() + 4.
    Captured inheriting = RunCaptured("/usr/bin/tool", {}, false);
    EXPECT_EQ(childDescriptors.size(), before.size() + 4) << "without it the child gets every descriptor";
    (void)inheriting;
}

TEST_F(MacSpawn, AFailedSpawnStartsNothingAndLeavesNoDescriptor) {
    // 0644 gives no execute bit. 0755 makes the second file executable, but no program is
    // installed at its path.
    disk().WriteFile("/usr/local/bin/noexec", "x", {0644, 0, 0});
    disk().WriteFile("/usr/local/bin/unbound", "x", {0755, 0, 0});
    struct Case {
        const char* path;
        int error;
    } cases[] = {
        {"/usr/local/bin/missing", ENOENT},
        {"/usr/local/bin/noexec", EACCES},   // no execute bit, also for root
        {"/usr/local/bin", EACCES},          // a folder
        {"/usr/local/bin/unbound", ENOEXEC}, // a file no program is bound to
    };
    std::vector<int> before = processes().Descriptors(own());
    size_t running = machine->State<sim::Processes>().Running().size();
    for (const Case& c : cases) {
        // Each case runs as uid 501 and as root (uid 0), both with group 20, so the expected error
        // must hold for both.
        for (uint32_t uid : {501u, 0u}) {
            BecomeUser(uid, 20, {20});
            Captured run = RunCaptured(c.path);
            EXPECT_EQ(run.error, c.error) << c.path << " as " << uid;
            EXPECT_EQ(run.pid, 0) << c.path;
        }
    }
    // Failed spawns must leave neither a pipe end nor a process behind.
    EXPECT_EQ(processes().Descriptors(own()), before);
    EXPECT_EQ(machine->State<sim::Processes>().Running().size(), running);

    // Arms the posix_spawn switch with EAGAIN for one call. The program is installed, so only the
    // switch can make this spawn fail.
    machine->failures().Fail("posix_spawn", EAGAIN, 1);
    processes().Install("/usr/bin/true", [](sim::ProgramContext&) { return 0; });
    EXPECT_EQ(RunCaptured("/usr/bin/true").error, EAGAIN);
    EXPECT_EQ(processes().Descriptors(own()), before);

    posix::posix_spawn_file_actions_t actions;
    posix::posix_spawn_file_actions_init(&actions);
    // Descriptor 77 is not open in the caller, so the dup2 action cannot be carried out.
    posix::posix_spawn_file_actions_adddup2(&actions, 77, 1);
    char* argv[] = {const_cast<char*>("/usr/bin/true"), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix::posix_spawn(&pid, "/usr/bin/true", &actions, nullptr, argv, nullptr), EBADF) << "a closed descriptor";
    posix::posix_spawn_file_actions_destroy(&actions);
}

TEST_F(MacSpawn, BothPipesDrainTogether) {
    // One mebibyte, 1 << 20 = 1048576 bytes, all sent on the error pipe.
    const std::string megabyte(1 << 20, 'e');
    processes().Install("/usr/bin/noisy", [&](sim::ProgramContext& context) {
        context.Write(2, megabyte);  // far more than a pipe holds, before anything on standard output
        context.Write(1, "done");
        return 0;
    });
    // Finishing at all shows the two pipes were drained together; the size check shows no byte was
    // lost.
    Captured run = RunCaptured("/usr/bin/noisy");
    EXPECT_EQ(run.err.size(), megabyte.size());
    EXPECT_EQ(run.out, "done");
}

TEST_F(MacSpawn, SignalsEndPrograms) {
    processes().Install("/usr/bin/victim", [](sim::ProgramContext& context) -> int {
        context.Write(1, "started");
        // Die ends the program with the signal, so the lambda never returns a value.
        context.Die(SIGKILL);
    });
    Captured killed = RunCaptured("/usr/bin/victim");
    EXPECT_EQ(killed.out, "started");
    EXPECT_TRUE(WIFSIGNALED(killed.status));
    EXPECT_EQ(WTERMSIG(killed.status), SIGKILL);

    // A program blocked reading its input is ended by SIGTERM; its end closes its descriptors.
    int input[2];
    ASSERT_EQ(posix::pipe(input), 0);
    processes().Install("/usr/bin/reader", [](sim::ProgramContext& context) {
        char byte;
        // The caller keeps input[1] open, so this read never sees end of file and blocks until the
        // signal arrives.
        context.Read(0, &byte, 1);
        return 0;
    });
    posix::posix_spawn_file_actions_t actions;
    posix::posix_spawn_file_actions_init(&actions);
    posix::posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    char* argv[] = {const_cast<char*>("reader"), nullptr};
    pid_t pid;
    // posix_spawnp finds the bare name through PATH in the given environment. The file actions put
    // the pipe's read end on the child's standard input.
    ASSERT_EQ(posix::posix_spawnp(&pid, "reader", &actions, nullptr, argv, *posix::_NSGetEnviron()), 0) << "found on PATH";
    posix::posix_spawn_file_actions_destroy(&actions);
    // Waiting until the machine reports a sleeper makes sure the reader is blocked in Read before
    // the signal is sent.
    ASSERT_TRUE(mactest::Asleep(processes()));
    int status;
    // With WNOHANG, waitpid returns 0 for a child that has not ended. kill with signal 0 only
    // checks that the pid exists.
    EXPECT_EQ(posix::waitpid(pid, &status, WNOHANG), 0) << "still running";
    EXPECT_EQ(posix::kill(pid, 0), 0);
    EXPECT_EQ(posix::kill(pid, SIGTERM), 0);
    EXPECT_EQ(posix::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    // A second waitpid for the same pid fails with ECHILD, because the child was already reaped.
    EXPECT_EQ(posix::waitpid(pid, &status, 0), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(posix::kill(pid, 0), -1) << "gone once collected";
    EXPECT_EQ(errno, ESRCH);
    posix::close(input[0]);
    posix::close(input[1]);
}

TEST_F(MacSpawn, AProgramMayHandleASignalItself) {
    processes().Install("/usr/bin/patient", [](sim::ProgramContext& context) {
        // Catch makes SIGTERM something the program receives through NextSignal instead of
        // something that ends it. The loop checks every 10 clock units.
        context.Catch(SIGTERM);
        context.Write(1, "ready");
        while (!context.NextSignal()) context.Sleep(10);
        return 7;
    });
    int out[2];
    ASSERT_EQ(posix::pipe(out), 0);
    posix::posix_spawn_file_actions_t actions;
    posix::posix_spawn_file_actions_init(&actions);
    posix::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char* argv[] = {const_cast<char*>("/usr/bin/patient"), nullptr};
    pid_t pid;
    ASSERT_EQ(posix::posix_spawn(&pid, "/usr/bin/patient", &actions, nullptr, argv, nullptr), 0);
    posix::posix_spawn_file_actions_destroy(&actions);
    char ready[5];
    // Reading the five bytes of "ready" makes sure Catch has run before SIGTERM is sent. As the
    // reader test shows, a SIGTERM without Catch ends the program.
    ASSERT_EQ(posix::read(out[0], ready, sizeof ready), 5);
    EXPECT_EQ(posix::kill(pid, SIGTERM), 0);
    std::atomic<bool> collected{false};
    std::thread stepper([&] {  // moves the clock on while the program naps between its looks
        while (!collected) {
            // context.Sleep waits on the machine clock, so without this thread the program would
            // never wake to see its signal and waitpid would not return.
            if (processes().Asleep() > 0) machine->clock().Advance(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    int status;
    EXPECT_EQ(posix::waitpid(pid, &status, 0), pid);
    // The stepper stops only after waitpid returns, which keeps the clock moving for as long as
    // the program may be asleep.
    collected = true;
    stepper.join();
    EXPECT_TRUE(WIFEXITED(status)) << "it handled the signal and ended by itself";
    EXPECT_EQ(WEXITSTATUS(status), 7);
    posix::close(out[0]);
    posix::close(out[1]);
}

TEST_F(MacSpawn, TheKernelRecordTellsRunningFromEnded) {
    // Returns -1 when sysctl fails, 0 when it succeeds with no data (no such process), and
    // otherwise the record's p_stat. When size is given it receives the length sysctl reported.
    auto state = [](pid_t pid, size_t* size = nullptr) {
        int name[] = {posix::CTL_KERN, posix::KERN_PROC, posix::KERN_PROC_PID, pid};
        posix::kinfo_proc record{};
        size_t length = sizeof record;
        if (posix::sysctl(name, 4, &record, &length, nullptr, 0) != 0) return -1;
        if (size) *size = length;
        return length ? static_cast<int>(record.kp_proc.p_stat) : 0;
    };
    EXPECT_EQ(state(posix::getpid()), posix::SRUN);
    size_t size = 99;
    // For a pid with no process, sysctl still returns 0 but reports a length of 0.
    EXPECT_EQ(state(4242, &size), 0);
    EXPECT_EQ(size, 0u) << "no data for a process that is gone";

    processes().Install("/usr/bin/quick", [](sim::ProgramContext&) { return 0; });
    char* argv[] = {const_cast<char*>("/usr/bin/quick"), nullptr};
    pid_t pid;
    ASSERT_EQ(posix::posix_spawn(&pid, "/usr/bin/quick", nullptr, nullptr, argv, nullptr), 0);
    // WaitUntil repeats the check until the program stops running. The child then stays SZOMB
    // until waitpid reaps it, after which it has no record at all.
    testsupport::WaitUntil([&] { return state(pid) != posix::SRUN; });
    EXPECT_EQ(state(pid), posix::SZOMB) << "ended, not yet collected";
    int status;
    posix::waitpid(pid, &status, 0);
    EXPECT_EQ(state(pid), 0);

    int name[] = {posix::CTL_KERN, posix::KERN_PROC, posix::KERN_PROC_PID, posix::getpid()};
    size_t length = 0;
    // A null buffer with length 0 asks sysctl only for the size it needs.
    EXPECT_EQ(posix::sysctl(name, 4, nullptr, &length, nullptr, 0), 0);
    EXPECT_EQ(length, sizeof(posix::kinfo_proc)) << "a null buffer asks for the size";
    char small[4];
    length = sizeof small;
    // A 4-byte buffer is smaller than a kinfo_proc, so sysctl fails with ENOMEM.
    EXPECT_EQ(posix::sysctl(name, 4, small, &length, nullptr, 0), -1);
    EXPECT_EQ(errno, ENOMEM);
}

// Once waitpid has collected a child it is gone, at once, for every other call that asks.
TEST_F(MacSpawn, ACollectedChildIsGoneAtOnce) {
    processes().Install("/usr/bin/quick", [](sim::ProgramContext&) { return 5; });
    char* argv[] = {const_cast<char*>("/usr/bin/quick"), nullptr};
    // A hundred rounds give any gap between reaping and removal many chances to show.
    for (int round = 0; round < 100; ++round) {
        pid_t pid;
        ASSERT_EQ(posix::posix_spawn(&pid, "/usr/bin/quick", nullptr, nullptr, argv, nullptr), 0);
        int status = 0;
        ASSERT_EQ(posix::waitpid(pid, &status, 0), pid);
        // Exit code 5 sits in the second byte of the wait status: 5 << 8 = 1280.
        EXPECT_EQ(status, 5 << 8);
        // StateOf must already be None, and kill must already see ESRCH, the moment waitpid
        // returns, with no retry.
        EXPECT_EQ(processes().StateOf(static_cast<uint32_t>(pid)), sim::MacProcesses::State::None) << round;
        EXPECT_EQ(posix::kill(pid, 0), -1) << round;
        EXPECT_EQ(errno, ESRCH) << round;
    }
}

TEST_F(MacSpawn, ProcessCallsHaveFailureSwitches) {
    struct Case {
        const char* point;
        int error;
        std::function<bool()> call;
    } cases[] = {
        {"waitpid", EINTR, [] { return posix::waitpid(-1, nullptr, WNOHANG) == -1; }},
        {"kill", EPERM, [] { return posix::kill(posix::getpid(), 0) == -1; }},
        {"sysctl", ENOMEM, [] {
             int name[] = {posix::CTL_KERN, posix::KERN_PROC, posix::KERN_PROC_PID, posix::getpid()};
             size_t length = 0;
             return posix::sysctl(name, 4, nullptr, &length, nullptr, 0) == -1;
         }},
    };
    for (const Case& c : cases) {
        // Each switch is armed for one call. errno is reset first, so the check proves that the
        // failed call set it.
        machine->failures().Fail(c.point, static_cast<uint32_t>(c.error), 1);
        errno = 0;
        EXPECT_TRUE(c.call()) << c.point;
        EXPECT_EQ(errno, c.error) << c.point;
    }
}

TEST_F(MacSpawn, SleepingWaitsOnTheMachineClock) {
    std::atomic<bool> woke{false};
    std::thread waiting([&] {
        // 50000 microseconds is 50 ms of machine time, and the thread blocks until the clock
        // reaches it.
        posix::usleep(50000);
        woke = true;
    });
    ASSERT_TRUE(mactest::Asleep(processes()));
    // Advancing 49 ms leaves 1 ms to go. The real 20 ms pause gives the thread time to wake too
    // early, and woke must still be false.
    machine->clock().Advance(49);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woke);
    // The last millisecond brings the total to 50, so the thread wakes and join returns.
    machine->clock().Advance(1);
    waiting.join();
    EXPECT_TRUE(woke);
}

}  // namespace
