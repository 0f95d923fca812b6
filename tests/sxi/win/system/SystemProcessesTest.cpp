/*
 * Tests waiting while pumping messages, and process queries, against a simulated machine. The
 * pumping-wait tests switch the machine clock to manual and start the wait on a Background thread.
 * They then drive it by advancing the clock and posting messages, and read the count of
 * CreateWaitableTimerW calls as the number of slices the wait has entered. The process-query tests
 * start and end simulated processes, make single host calls fail, and record trace lines through a
 * callback that a test registers and TearDown releases. A test must see the waiter asleep on its
 * new timer before each clock step, or an advance is spent before the waiter has armed the slice
 * it should end.
 */
#include "sxi/core/SystemProcesses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/win/messages.h"
#include "host/win/processes.h"
#include "host/win/sync.h"
#include "sxi/core/Trace.h"
#include "tests/support/Background.h"

namespace {

using testing_support::Background;

// Waits (really) until a failure point has been consulted `count` times: the waiting thread has
// reached its next step.
bool ReachCalls(sim::Machine& machine, const char* point, int count) {
    // Polls in real time, up to about 5000 one-millisecond sleeps, whatever the simulated clock
    // shows. It returns whether the count was reached so the caller can assert on it, rather than
    // looping for ever.
    for (int i = 0; i < 5000 && machine.failures().Calls(point) < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return machine.failures().Calls(point) >= count;
}

class SxiPumpingWait : public ::testing::Test {
protected:
    // With a manual clock, simulated time moves only through Advance, so slice boundaries are
    // exact and no timer fires by itself.
    void SetUp() override { machine->clock().UseManual(); }
    // Slices are counted by the timers the wait makes.
    int Slices() { return machine->failures().Calls("CreateWaitableTimerW"); }

    sim::ScopedMachine machine;
};

// Trace: 4500 ms splits into slices of 2000, 2000 and 500, and each slice makes one timer, so the
// count goes 1, 2, 3. After 2000 + 2000 + 499 ms the waiter must still be running, and the last
// millisecond ends it with TimedOut.
TEST_F(SxiPumpingWait, ATimeOutPassesInSlicesOfAtMostTwoSeconds) {
    Background waiter([] { return static_cast<DWORD>(Sxi::System::WaitPumpingMessages({}, 4500)); });
    ASSERT_TRUE(Background::Asleep());
    EXPECT_EQ(Slices(), 1);
    // Each full slice wakes the waiter, which must arm its next timer and sleep before the next
    // Advance; ReachCalls and Asleep keep that order.
    machine->clock().Advance(2000);
    ASSERT_TRUE(ReachCalls(*machine, "CreateWaitableTimerW", 2));
    ASSERT_TRUE(Background::Asleep());
    machine->clock().Advance(2000);
    ASSERT_TRUE(ReachCalls(*machine, "CreateWaitableTimerW", 3));
    ASSERT_TRUE(Background::Asleep());
    machine->clock().Advance(499);
    // Settle gives the waiter the chance to react to the 499 ms, so that Done is checked only
    // after any early, wrong finish could have happened.
    Background::Settle();
    EXPECT_FALSE(waiter.Done());
    machine->clock().Advance(1);
    ASSERT_TRUE(waiter.Finish());
    EXPECT_EQ(waiter.Result(), static_cast<DWORD>(Sxi::PumpingWait::TimedOut));
    EXPECT_EQ(Slices(), 3) << "2000, 2000 and 500 ms";
}

// Even a zero time-out arms one timer before it reports TimedOut. With an infinite time-out (-1)
// and a condition that is true at once, the condition is first asked when the first 2000 ms slice
// ends, and only once.
TEST_F(SxiPumpingWait, AZeroTimeOutAndATrueConditionStillWaitOneSlice) {
    EXPECT_EQ(Sxi::System::WaitPumpingMessages({}, 0), Sxi::PumpingWait::TimedOut);
    EXPECT_EQ(Slices(), 1);
    int asked = 0;
    Background waiter([&asked] {
        // ++asked > 0 counts each call and is true on the first.
        return static_cast<DWORD>(Sxi::System::WaitPumpingMessages([&asked] { return ++asked > 0; }, -1));
    });
    ASSERT_TRUE(Background::Asleep());
    EXPECT_EQ(asked, 0) << "not asked before the first wait";
    machine->clock().Advance(2000);
    ASSERT_TRUE(waiter.Finish());
    EXPECT_EQ(waiter.Result(), static_cast<DWORD>(Sxi::PumpingWait::ConditionMet));
    EXPECT_EQ(asked, 1);
}

// Messages for a window owned by the waiting thread go through the dispatch hook. After one
// WM_USER the condition is false (1 < 2), so the wait begins a second slice; after the second
// WM_USER the condition holds.
TEST_F(SxiPumpingWait, MessagesAreDispatchedAndTheConditionAskedAfterEachBatch) {
    HWND window = reinterpret_cast<HWND>(0x2000);
    std::atomic<DWORD> owner{0};
    std::atomic<int> dispatched{0};
    // The first hook maps the window to its owner thread. The owner stays 0 until the waiter sets
    // it, which is why the test posts only once owner is known. The second hook counts dispatched
    // WM_USER messages.
    hostwin::SetWindowHooks({[&](HWND h) { return h == window ? owner.load() : 0u; },
                             [&](const MSG& m) {
                                 if (m.message == WM_USER) ++dispatched;
                                 return LRESULT(0);
                             },
                             {}});
    Background waiter([&] {
        owner = GetCurrentThreadId();
        return static_cast<DWORD>(
            Sxi::System::WaitPumpingMessages([&] { return dispatched.load() >= 2; }, 60000));
    });
    while (owner == 0) std::this_thread::yield();
    PostMessageW(window, WM_USER, 0, 0);
    // A second timer shows that the first batch was dispatched, the condition was asked and found
    // false, and a new slice began.
    ASSERT_TRUE(ReachCalls(*machine, "CreateWaitableTimerW", 2));
    EXPECT_EQ(dispatched, 1);
    EXPECT_FALSE(waiter.Done());
    PostMessageW(window, WM_USER, 0, 0);
    ASSERT_TRUE(waiter.Finish());
    EXPECT_EQ(waiter.Result(), static_cast<DWORD>(Sxi::PumpingWait::ConditionMet));
    EXPECT_EQ(dispatched, 2);
}

// The waiter creates its message queue before it publishes its thread id, so no message posted to
// the thread is lost. WM_QUIT ends the wait with Quit and is posted again with its wParam, 7 here,
// for the caller's own loop to find afterwards.
TEST_F(SxiPumpingWait, QuitIsPostedAgainForTheCallersLoop) {
    std::atomic<DWORD> thread{0};
    std::atomic<int> quitSeenAfter{-1};
    Background waiter([&] {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // this thread's queue
        thread = GetCurrentThreadId();
        auto result = Sxi::System::WaitPumpingMessages({}, -1);
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) && message.message == WM_QUIT)
            quitSeenAfter = static_cast<int>(message.wParam);
        return static_cast<DWORD>(result);
    });
    while (thread == 0) std::this_thread::yield();
    // WM_USER goes first, so the quit arrives behind an ordinary message that must be handled on
    // the way.
    PostThreadMessageW(thread, WM_USER, 0, 0);
    PostThreadMessageW(thread, WM_QUIT, 7, 0);
    ASSERT_TRUE(waiter.Finish());
    EXPECT_EQ(waiter.Result(), static_cast<DWORD>(Sxi::PumpingWait::Quit));
    EXPECT_EQ(quitSeenAfter, 7);
}

// A steady stream of messages must not stretch the time-out.
TEST_F(SxiPumpingWait, MessagesEveryFewHundredMillisecondsDoNotStretchTheTimeOut) {
    std::atomic<DWORD> thread{0};
    Background waiter([&] {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        thread = GetCurrentThreadId();
        return static_cast<DWORD>(Sxi::System::WaitPumpingMessages({}, 4500));
    });
    while (thread == 0) std::this_thread::yield();
    ASSERT_TRUE(Background::Asleep());
    int elapsed = 0;
    // Each round advances 300 ms, posts a message, and then waits in real time until the waiter
    // has begun a new slice and sleeps again, or has ended. Fifteen rounds make exactly 4500 ms.
    while (!waiter.Done() && elapsed < 20000) {
        int slices = Slices();
        machine->clock().Advance(300);
        elapsed += 300;
        PostThreadMessageW(thread, WM_USER, 0, 0);
        // Woken, the message handled, and asleep on a new slice again (or done).
        for (int i = 0; i < 5000 && !waiter.Done() && (Slices() == slices || hostwin::ThreadsAsleep() == 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!waiter.Done()) PostThreadMessageW(thread, WM_QUIT, 0, 0);  // ends a wait that would go on
    ASSERT_TRUE(waiter.Finish());
    EXPECT_EQ(waiter.Result(), static_cast<DWORD>(Sxi::PumpingWait::TimedOut));
    // A wait that restarted its time-out on every message would run the loop to 20000 ms and be
    // ended by WM_QUIT, giving Quit and failing both checks.
    EXPECT_LE(elapsed, 4800) << "ended at the first wake after 4500 ms";
    EXPECT_GE(elapsed, 4500);
}

// Each failure is injected for one call. Failing timer creation, timer setting or the wait call,
// or a WAIT_ABANDONED_0 result given through the ":result" point, each ends the wait with Failed.
TEST_F(SxiPumpingWait, FailuresOfTheTimerOrTheWaitEndItWithFailed) {
    machine->failures().Fail("CreateWaitableTimerW", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(Sxi::System::WaitPumpingMessages({}, 1000), Sxi::PumpingWait::Failed);
    machine->failures().Fail("SetWaitableTimer", ERROR_INVALID_PARAMETER, 1);
    EXPECT_EQ(Sxi::System::WaitPumpingMessages({}, 1000), Sxi::PumpingWait::Failed);
    machine->failures().Fail("MsgWaitForMultipleObjects", ERROR_INVALID_HANDLE, 1);
    EXPECT_EQ(Sxi::System::WaitPumpingMessages({}, 1000), Sxi::PumpingWait::Failed);
    machine->failures().Fail("MsgWaitForMultipleObjects:result", WAIT_ABANDONED_0, 1);
    EXPECT_EQ(Sxi::System::WaitPumpingMessages({}, 1000), Sxi::PumpingWait::Failed);
}

// A trace callback that records each message as its level, a space and the message's UTF-8 text.
// Release does nothing because the object lives in the fixture.
struct Lines : Sxi::ITraceCallback {
    void Release() override {}
    void Trace(int level, const Sxi::String& message) override {
        // NoTerminator keeps a trailing terminator out of the std::string, so lines compare equal
        // to plain literals.
        Sxi::ByteArray utf8 = message.ToUtf8(Sxi::EncodeFlag::NoTerminator);
        lines.emplace_back(std::to_string(level) + " " +
                           std::string(reinterpret_cast<const char*>(utf8.Data()), static_cast<size_t>(utf8.Size())));
    }
    std::vector<std::string> lines;
};

class SxiProcessQueries : public ::testing::Test {
protected:
    // Released after each test, so the trace registry keeps no pointer to this fixture's traced
    // once the fixture is destroyed.
    void TearDown() override { Sxi::Trace::ReleaseCallbacks(); }
    sim::Processes& processes() { return machine->State<sim::Processes>(); }
    sim::ScopedMachine machine;
    Lines traced;
};

// GetProcessState gives 1 for a running process and 0 for an ended one or an id with no process.
TEST_F(SxiProcessQueries, StateOfAProcess) {
    EXPECT_EQ(Sxi::System::GetProcessState(GetCurrentProcessId()), 1);
    EXPECT_EQ(Sxi::System::GetProcessState(0x7FFF0000), 0);
    uint32_t child = processes().Start("C:\\Windows\\System32\\ipconfig.exe");
    EXPECT_EQ(Sxi::System::GetProcessState(child), 1);
    processes().End(child, 0);
    EXPECT_EQ(Sxi::System::GetProcessState(child), 0);

    // Tracing starts only here, so the earlier queries leave no lines. An unreadable exit code
    // counts as running and traces one level-0 line with the error code, 5 for
    // ERROR_ACCESS_DENIED.
    Sxi::Trace::AddCallback(&traced);
    uint32_t other = processes().Start("C:\\Other.exe");
    machine->failures().Fail("GetExitCodeProcess", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(Sxi::System::GetProcessState(other), 1) << "unreadable counts as running";
    ASSERT_EQ(traced.lines.size(), 1u);
    EXPECT_EQ(traced.lines[0], "0 System::GetProcessState(" + std::to_string(other) +
                                   ") - GetExitCodeProcess failed! ::GetLastError() == 5");
}

// Matching compares whole paths without regard to case. A program with the same file name in
// another folder is a different match. An empty path, an ended process and a failed snapshot each
// give 0.
TEST_F(SxiProcessQueries, FindingAProcessByItsExecutable) {
    EXPECT_EQ(Sxi::System::FindProcessId("C:\\Program Files\\Corvane\\Corvane Connect Setup\\Setup.exe"),
              GetCurrentProcessId());
    uint32_t same = processes().Start("C:\\Tools\\Setup.exe");  // the same file name elsewhere
    uint32_t tool = processes().Start("C:\\Tools\\netsh.exe");
    EXPECT_EQ(Sxi::System::FindProcessId("c:\\tools\\NETSH.EXE"), tool);
    EXPECT_EQ(Sxi::System::FindProcessId("C:\\Tools\\Setup.exe"), same);
    EXPECT_EQ(Sxi::System::FindProcessId("C:\\Other\\netsh.exe"), 0u);
    EXPECT_EQ(Sxi::System::FindProcessId(""), 0u);
    processes().End(tool, 0);
    EXPECT_EQ(Sxi::System::FindProcessId("C:\\Tools\\netsh.exe"), 0u);
    machine->failures().Fail("CreateToolhelp32Snapshot", ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_EQ(Sxi::System::FindProcessId("C:\\Tools\\Setup.exe"), 0u);
}

// An id that cannot be opened gives true at once. A running child makes the wait time out with 0
// after 1000 simulated ms, and with UINT64_MAX it waits until the child ends.
TEST_F(SxiProcessQueries, WaitingForAProcessToEnd) {
    machine->clock().UseManual();
    EXPECT_TRUE(Sxi::System::WaitForProcessExit(0x7FFF0000, 1000)) << "cannot be opened: at once";
    uint32_t child = processes().Start("C:\\Windows\\System32\\netsh.exe");
    Background timesOut([child] { return static_cast<DWORD>(Sxi::System::WaitForProcessExit(child, 1000)); });
    ASSERT_TRUE(Background::Asleep());
    machine->clock().Advance(1000);
    ASSERT_TRUE(timesOut.Finish());
    EXPECT_EQ(timesOut.Result(), 0u);

    Background ends([child] {
        return static_cast<DWORD>(Sxi::System::WaitForProcessExit(child, UINT64_MAX));
    });
    // The child still runs here, so the second waiter cannot have finished yet.
    EXPECT_FALSE(ends.Done());
    processes().End(child, 0);
    ASSERT_TRUE(ends.Finish());
    EXPECT_EQ(ends.Result(), 1u);
}

}  // namespace
