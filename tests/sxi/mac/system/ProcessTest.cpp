// Processes, waits and child tasks on a simulated Mac.
#include "sxi/core/Task.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "host/mac/CFRunLoop.h"
#include "host/mac/posix.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/DateTime.h"
#include "sxi/core/SystemProcesses.h"
#include "sxi/mac/system/MacPaths.h"
#include "tests/host/mac/MacTest.h"

namespace {

sim::MacNodeOptions ProcessOptions(std::optional<uint32_t> mode, std::optional<uint32_t> uid = std::nullopt,
                            std::optional<uint32_t> gid = std::nullopt) {
    sim::MacNodeOptions options;
    options.mode = mode;
    options.uid = uid;
    options.gid = gid;
    return options;
}

using Sxi::String;
using Sxi::Io::Task;

class MacProcess : public mactest::MacTest {
protected:
    static std::string Text(const String& s) {
        Sxi::ByteArray bytes = s.ToUtf8(2);
        return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
    }
    static Sxi::Array<String> Args(std::initializer_list<const char*> items) {
        Sxi::Array<String> args;
        for (const char* item : items) args.Append(String::FromUtf8(item));
        return args;
    }
};

TEST_F(MacProcess, StatesAndWaits) {
    using namespace Sxi::System;
    EXPECT_EQ(GetProcessState(static_cast<uint32_t>(posix::getpid())), 1);
    EXPECT_EQ(GetProcessState(99999), 0);
    EXPECT_TRUE(WaitForProcessExit(99999, 0));
    // The program runs until it is killed. It holds nothing of the test's: its thread may still be
    // on its way out after the test's body has returned.
    processes().Install("/usr/bin/sleeper", [](sim::ProgramContext& context) {
        for (;;) {
            context.CheckAlive();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    });
    Task sleeper("/usr/bin/sleeper", {});
    const uint32_t pid = sleeper.Start();
    ASSERT_NE(pid, 0u);
    // A limit of 0 looks once and does not wait, as the shared declaration has it.
    EXPECT_FALSE(WaitForProcessExit(pid, 0));
    machine->clock().UseManual(true);
    EXPECT_FALSE(WaitForProcessExit(pid, 500));
    EXPECT_EQ(Text(Sxi::MacOsX::ProcessLocation(pid)), "/usr/bin/sleeper");
    EXPECT_EQ(FindProcessId("/USR/bin/sleeper"), pid);
    EXPECT_EQ(FindProcessId("/usr/bin/none"), 0u);
    EXPECT_EQ(FindProcessId(""), 0u);
    posix::kill(static_cast<pid_t>(pid), SIGKILL);
    EXPECT_TRUE(WaitForProcessExit(pid, UINT64_MAX));
    EXPECT_EQ(GetProcessState(pid), 2) << "ended, not collected";
    int status = 0;
    posix::waitpid(static_cast<pid_t>(pid), &status, 0);
    EXPECT_EQ(GetProcessState(pid), 0);
}

void Tick(CFRunLoopTimerRef, void* info) { ++*static_cast<std::atomic<int>*>(info); }

TEST_F(MacProcess, ARepeatingTimerDoesNotStretchThePumpingWait) {
    // The wait runs on a thread of its own, the test moves the clock 100 ms whenever it sleeps.
    std::atomic<int> result{-1};
    std::atomic<int> ticks{0};
    uint64_t start = machine->clock().TickCountMs();
    std::thread waiter([&] {
        CFRunLoopTimerContext context{0, &ticks, nullptr, nullptr, nullptr};
        CFRunLoopTimerRef timer =
            CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + 0.1, 0.1, 0, 0, Tick, &context);
        CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, kCFRunLoopDefaultMode);
        result = Sxi::System::WaitPumpingMessages(nullptr, 2000);
        CFRunLoopTimerInvalidate(timer);
        CFRelease(timer);
    });
    // Each step waits until the waiter handled the last one (its timer fired) and sleeps again.
    for (int step = 0; step < 40; ++step) {
        for (int i = 0; i < 5000 && result < 0 && (ticks < step || processes().Asleep() == 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (result >= 0) break;
        machine->clock().Advance(100);
    }
    waiter.join();
    EXPECT_EQ(result, Sxi::PumpingWait::TimedOut);
    EXPECT_EQ(machine->clock().TickCountMs() - start, 2000u);
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(Sxi::System::WaitPumpingMessages(nullptr, 100), Sxi::PumpingWait::Quit) << "nothing to run";
    EXPECT_EQ(Sxi::System::WaitPumpingMessages([] { return true; }, 0), Sxi::PumpingWait::Quit);
}

TEST_F(MacProcess, CapturedRuns) {
    processes().Install("/usr/bin/tool", [](sim::ProgramContext& context) {
        std::string said;
        for (size_t i = 1; i < context.arguments().size(); ++i) said += context.arguments()[i];
        context.Write(1, said);
        context.Write(2, std::string("Caf\xC3\xA9 \xE2\x9C\x93 \xFF\0.", 14));
        return 3;
    });
    Task task("/usr/bin/tool", Args({"Caf\xC3\xA9", " \xE2\x9C\x93"}));
    const uint32_t pid = task.RunAndWait();
    EXPECT_NE(pid, 0u);
    EXPECT_EQ(task.ProcessId(), pid);
    EXPECT_EQ(task.ExitCode(), 3);
    EXPECT_EQ(Text(task.StandardOutput()), "Caf\xC3\xA9 \xE2\x9C\x93");
    // Ill-formed bytes (and NUL, which no String holds) become U+FFFD; nothing is dropped.
    EXPECT_EQ(Text(task.StandardError()), "Caf\xC3\xA9 \xE2\x9C\x93 \xEF\xBF\xBD\xEF\xBF\xBD.\xEF\xBF\xBD");
    EXPECT_FALSE(task.IsRunning());

    // A copy made between two runs keeps the first run's results.
    Task copy = task;
    processes().Install("/usr/bin/tool", [](sim::ProgramContext&) { return 0; });
    task.RunAndWait();
    EXPECT_EQ(task.ExitCode(), 0);
    EXPECT_EQ(copy.ExitCode(), 3);
}

// A started child is waited for to its real end on the machine's clock and collected with its exit
// status: no zombie is left, and the task can run again.
TEST_F(MacProcess, AStartedChildIsWaitedForAndCollected) {
    processes().Install("/usr/bin/slow", [](sim::ProgramContext& context) {
        context.Sleep(5000);
        return 3;
    });
    processes().Install("/usr/bin/stubborn", [](sim::ProgramContext& context) {
        for (;;) context.Sleep(1000);
        return 0;
    });
    using Sxi::System::GetProcessState;
    machine->clock().UseManual(/*advanceOnSleep=*/true);
    const uint64_t start = machine->clock().TickCountMs();
    Task slow("/usr/bin/slow", {});
    const uint32_t pid = slow.Start();
    ASSERT_NE(pid, 0u);
    EXPECT_TRUE(slow.IsRunning());
    EXPECT_TRUE(slow.Wait());
    EXPECT_GE(machine->clock().TickCountMs() - start, 5000u) << "the child's real end";
    EXPECT_FALSE(slow.IsRunning());
    EXPECT_EQ(slow.ExitCode(), 3);
    EXPECT_EQ(slow.ProcessId(), pid);
    EXPECT_EQ(GetProcessState(pid), 0) << "collected: no zombie";
    EXPECT_TRUE(slow.Wait()) << "nothing runs any more";

    // Run again once it has ended: the ended child is collected first.
    Task stubborn("/usr/bin/stubborn", {});
    const uint32_t first = stubborn.Start();
    ASSERT_NE(first, 0u);
    processes().End(first, 7 << 8);
    EXPECT_EQ(GetProcessState(first), 2);
    Task other = stubborn;
    const uint32_t second = stubborn.Start();
    EXPECT_NE(second, 0u) << "the ended child no longer keeps the task running";
    EXPECT_EQ(GetProcessState(first), 0);
    EXPECT_EQ(other.ExitCode(), 7) << "a copy keeps what its run ended with";

    // One that is terminated ends by its signal, which Wait reports as -1.
    stubborn.Terminate();
    EXPECT_TRUE(stubborn.Wait());
    EXPECT_EQ(stubborn.ExitCode(), -1);
    EXPECT_EQ(GetProcessState(second), 0);
}

// A child that ends while nobody waits is collected when the last copy of its task goes.
TEST_F(MacProcess, AForgottenChildIsCollectedWithItsTask) {
    machine->clock().UseManual(/*advanceOnSleep=*/true);
    processes().Install("/usr/bin/quick", [](sim::ProgramContext&) { return 0; });
    uint32_t pid = 0;
    {
        Task quick("/usr/bin/quick", {});
        pid = quick.Start();
        ASSERT_NE(pid, 0u);
        ASSERT_TRUE(Sxi::System::WaitForProcessExit(pid, UINT64_MAX));
        EXPECT_EQ(Sxi::System::GetProcessState(pid), 2);
    }
    EXPECT_EQ(Sxi::System::GetProcessState(pid), 0);
}

TEST_F(MacProcess, AChildFillingStandardErrorFirstDoesNotHang) {
    const std::string megabyte(1 << 20, 'e');
    processes().Install("/usr/bin/noisy", [&](sim::ProgramContext& context) {
        context.Write(2, megabyte);
        context.Write(1, "done");
        return 0;
    });
    Task task("/usr/bin/noisy", {});
    ASSERT_NE(task.RunAndWait(), 0u);
    EXPECT_EQ(task.StandardError().Length(), 1 << 20);
    EXPECT_EQ(Text(task.StandardOutput()), "done");
}

TEST_F(MacProcess, ProgramsThatDoNotStart) {
    disk().WriteFile("/usr/bin/plain", "not a program", ProcessOptions(0644, std::nullopt, std::nullopt));
    processes().Install("/usr/bin/killed", [](sim::ProgramContext& context) -> int { context.Die(SIGKILL); });
    struct Case {
        const char* program;
        int32_t exitCode;
    } table[] = {{"/usr/bin/missing", 0}, {"/usr/bin/plain", 0}, {"", 0}, {"/usr/bin", 0}};
    for (const Case& c : table) {
        Task task(c.program, {});
        EXPECT_EQ(task.RunAndWait(), 0u) << c.program;
        EXPECT_EQ(task.ExitCode(), c.exitCode) << c.program;
        EXPECT_TRUE(task.StandardOutput().IsEmpty());
        EXPECT_FALSE(task.IsRunning());
    }
    Task killed("/usr/bin/killed", {});
    EXPECT_EQ(killed.RunAndWait(), 0u);
    EXPECT_EQ(killed.ExitCode(), -1);
    EXPECT_EQ(killed.ProcessId(), 0u);

    // A refused spawn leaves no descriptor behind.
    processes().Install("/usr/bin/tool", [](sim::ProgramContext&) { return 0; });
    const std::vector<int> before = processes().Descriptors(own());
    machine->failures().Fail("posix_spawn", 12, 1);  // ENOMEM
    Task refused("/usr/bin/tool", {});
    EXPECT_EQ(refused.RunAndWait(), 0u);
    EXPECT_EQ(refused.ProcessId(), 0u);
    EXPECT_EQ(processes().Descriptors(own()), before);
}

TEST_F(MacProcess, ABundleRunsItsExecutable) {
    disk().CreateFolder("/Applications/Setup.APP/Contents/MacOS");
    int ran = 0;
    processes().Install("/Applications/Setup.APP/Contents/MacOS/Setup", [&](sim::ProgramContext& context) {
        ++ran;
        context.Write(1, context.arguments()[0]);
        return 0;
    });
    Task task("/Applications/Setup.APP", {});
    ASSERT_NE(task.RunAndWait(), 0u);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(Text(task.StandardOutput()), "/Applications/Setup.APP/Contents/MacOS/Setup");
}

TEST_F(MacProcess, ChildrenGetOnlyTheirStandardDescriptors) {
    std::vector<int> childDescriptors;
    processes().Install("/usr/bin/tool", [&](sim::ProgramContext& context) {
        childDescriptors = context.machine().State<sim::MacProcesses>().Descriptors(context.pid());
        return 0;
    });
    int extra[2];
    ASSERT_EQ(posix::pipe(extra), 0);  // descriptors the program holds for itself
    Task task("/usr/bin/tool", {});
    ASSERT_NE(task.RunAndWait(), 0u);
    for (int fd : childDescriptors) EXPECT_LE(fd, 2);
    posix::close(extra[0]);
    posix::close(extra[1]);
}

}  // namespace
