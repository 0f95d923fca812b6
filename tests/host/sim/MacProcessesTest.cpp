/*
 * Tests the Mac process layer on top of the machine's process table. Children are started either
 * with the table's Start and End or by installing a program body and spawning it. The cases cover
 * waiting, which collects an ended child once, and signals that end a process, are noted or are
 * ignored. They also cover Sleep moving a clock that advances on sleep, the machine stopping its
 * running programs as it goes, and AwaitEnded waiting in real time. own() is the program under
 * test, and the cases use it as the parent.
 */
#include "host/sim/MacProcesses.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/sim/MacDisk.h"
#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "tests/support/RealTime.h"

namespace {

class SimMacProcesses : public ::testing::Test {
protected:
    void SetUp() override {
        machine->clock().UseManual();
        processes();  // the machine becomes a Mac, with a Mac's process table, before the test starts any
    }
    sim::MacProcesses& processes() { return machine->State<sim::MacProcesses>(); }
    // The id of the program under test, which the cases use as the parent of every child.
    uint32_t own() { return machine->State<sim::Processes>().OwnId(); }
    sim::ScopedMachine machine;
};

TEST_F(SimMacProcesses, AProcessIsAZombieUntilItsParentCollectsIt) {
    sim::Processes& table = machine->State<sim::Processes>();
    uint32_t child = table.Start("/usr/bin/tool");
    EXPECT_EQ(processes().StateOf(child), sim::MacProcesses::State::Running);
    uint32_t collected = 99;
    int status = 0;
    // Asked not to block while the child still runs, Wait returns 0 and reports pid 0 as
    // collected.
    EXPECT_EQ(processes().Wait(own(), static_cast<int>(child), true, collected, status), 0);
    EXPECT_EQ(collected, 0u) << "still running";
    table.End(child, 3);
    EXPECT_EQ(processes().StateOf(child), sim::MacProcesses::State::Ended);
    EXPECT_EQ(processes().Wait(own(), static_cast<int>(child), false, collected, status), 0);
    EXPECT_EQ(collected, child);
    // The exit code sits in the second byte of the status: exit 3 gives 3 << 8 = 768.
    EXPECT_EQ(status, 3 << 8);
    // Collecting a child removes it, so its state falls to None and a second Wait for it gives
    // ECHILD.
    EXPECT_EQ(processes().StateOf(child), sim::MacProcesses::State::None);
    EXPECT_EQ(processes().Wait(own(), static_cast<int>(child), false, collected, status), ECHILD) << "collected once";
    EXPECT_EQ(processes().Wait(own(), 1, false, collected, status), ECHILD) << "launchd is nobody's child here";
}

TEST_F(SimMacProcesses, SignalsEndOrAreNotedOrIgnored) {
    sim::Processes& table = machine->State<sim::Processes>();
    uint32_t child = table.Start("/usr/bin/tool");
    // SIGCHLD is ignored by default, so the child keeps running.
    EXPECT_EQ(processes().Kill(own(), static_cast<int>(child), SIGCHLD), 0);
    EXPECT_EQ(processes().StateOf(child), sim::MacProcesses::State::Running) << "ignored by default";
    EXPECT_EQ(processes().Kill(own(), static_cast<int>(child), SIGTERM), 0);
    uint32_t collected;
    int status;
    ASSERT_EQ(processes().Wait(own(), static_cast<int>(child), false, collected, status), 0);
    // A child ended by a signal has the signal number in the status unshifted, unlike an exit
    // code.
    EXPECT_EQ(status, SIGTERM);
    EXPECT_EQ(processes().Kill(own(), static_cast<int>(own()), SIGTERM), 0);
    EXPECT_EQ(processes().SignalsNoted(own()), std::vector<int>{SIGTERM}) << "the program under test only notes it";
    EXPECT_EQ(processes().Kill(own(), 1, SIGKILL), EPERM) << "launchd is root's";
    // Signal 0 only checks that the process exists, so an unknown pid gives ESRCH.
    EXPECT_EQ(processes().Kill(own(), 4242, 0), ESRCH);
    // Signal number 64 is rejected with EINVAL.
    EXPECT_EQ(processes().Kill(own(), static_cast<int>(own()), 64), EINVAL);
}

TEST_F(SimMacProcesses, ASleepOnAClockThatAdvancesOnSleepMovesItOn) {
    // UseManual(true) makes a Sleep move the manual clock on by the time slept: 250 ms here.
    machine->clock().UseManual(true);
    uint64_t start = machine->clock().TickCountMs();
    processes().Sleep(own(), 250);
    EXPECT_EQ(machine->clock().TickCountMs() - start, 250u);
    machine->clock().UseManual(false);
    EXPECT_FALSE(machine->clock().AdvancesOnSleep());
}

TEST_F(SimMacProcesses, TheMachineStopsItsProgramsBeforeItGoes) {
    std::atomic<bool> unwound{false};
    // The test owns the machine so that it can drop the last reference itself once the scope has
    // ended.
    auto owned = std::make_shared<sim::Machine>();
    {
        sim::ScopedMachine scoped(owned);
        sim::MacProcesses& processes = owned->State<sim::MacProcesses>();
        processes.Install("/usr/bin/sleeper", [&](sim::ProgramContext& context) {
            try {
                // This sleep ends only when the machine stops the program by throwing
                // ProcessEnded. The rethrow lets that unwinding finish.
                context.Sleep(sim::Clock::kInfinite);
            } catch (const sim::ProcessEnded&) {
                unwound = true;
                throw;
            }
            return 0;
        });
        uint32_t pid;
        ASSERT_EQ(processes.Spawn(owned->State<sim::Processes>().OwnId(), {"/usr/bin/sleeper", false, {}, {}, {}, false}, pid), 0);
        // Asleep counts programs parked in Sleep. Waiting for it ensures the program is asleep
        // before the machine goes.
        testsupport::WaitUntil([&] { return processes.Asleep() != 0; });
        EXPECT_EQ(processes.Asleep(), 1);
    }
    owned.reset();  // would hang, or leave a thread on a dead machine, if the program were not stopped
    EXPECT_TRUE(unwound);
}

TEST_F(SimMacProcesses, AwaitEndedWaitsInRealTimeForAChildThatIsSlowToFinish) {
    using std::chrono::steady_clock;
    std::atomic<bool> recorded{false};
    // A process that starts slowly on a busy machine: what it leaves is there once it has ended.
    processes().Install("/usr/bin/slow", [&](sim::ProgramContext&) {
        // This sleeps in real time, so the child ends late whatever the manual clock says.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        recorded = true;
        return 0;
    });
    processes().Install("/usr/bin/sleeper", [](sim::ProgramContext& context) {
        context.Sleep(sim::Clock::kInfinite);  // the manual clock never gets there
        return 0;
    });
    uint32_t slow = 0, sleeper = 0;
    ASSERT_EQ(processes().Spawn(own(), {"/usr/bin/slow", false, {}, {}, {}, false}, slow), 0);
    ASSERT_EQ(processes().Spawn(own(), {"/usr/bin/sleeper", false, {}, {}, {}, false}, sleeper), 0);

    // AwaitEnded is true when the process has ended before the real-time deadline; afterwards its
    // side effect is visible.
    EXPECT_TRUE(processes().AwaitEnded(slow, steady_clock::now() + testsupport::kRealTimeLimit));
    EXPECT_TRUE(recorded);
    EXPECT_FALSE(processes().AwaitEnded(sleeper, steady_clock::now() + std::chrono::milliseconds(20))) << "still asleep";
    ASSERT_EQ(processes().Kill(own(), static_cast<int>(sleeper), SIGTERM), 0);
    EXPECT_TRUE(processes().AwaitEnded(sleeper, steady_clock::now() + testsupport::kRealTimeLimit));
    // With no such process, AwaitEnded is true at once even with a deadline of now.
    EXPECT_TRUE(processes().AwaitEnded(4242, steady_clock::now())) << "no such process: nothing to wait for";
}

}  // namespace
