#include "host/sim/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(SimClock, ManualTimeStandsStillUntilAdvanced) {
    sim::Clock clock;
    clock.UseManual();
    uint64_t tick = clock.TickCountMs();
    uint64_t utc = clock.UtcFileTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(clock.TickCountMs(), tick);
    clock.Advance(120000);
    EXPECT_EQ(clock.TickCountMs(), tick + 120000);
    EXPECT_EQ(clock.UtcFileTime(), utc + 120000ULL * 10000);
}

TEST(SimClock, SleepAdvancesByItselfWhenAskedTo) {
    sim::Clock clock;
    clock.UseManual(/*advanceOnSleep=*/true);
    uint64_t tick = clock.TickCountMs();
    auto realStart = std::chrono::steady_clock::now();
    clock.Sleep(2 * 60 * 1000);
    EXPECT_EQ(clock.TickCountMs(), tick + 120000);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(1));
}

TEST(SimClock, ManualSleepWakesWhenAnotherThreadAdvances) {
    sim::Clock clock;
    clock.UseManual();
    std::atomic<bool> woke{false};
    std::atomic<uint64_t> before{0}, after{0};
    std::thread sleeper([&] {
        before = clock.TickCountMs();
        clock.Sleep(1000);
        after = clock.TickCountMs();
        woke = true;
    });
    // The sleeper may start late on a busy machine, so time moves in small steps until it
    // wakes; what matters is that it wakes, and never before its thousand milliseconds.
    for (int step = 0; step < 100000 && !woke; ++step) {
        clock.Advance(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    sleeper.join();
    EXPECT_TRUE(woke);
    EXPECT_GE(after - before, 1000u);
}

TEST(SimClock, FasterClockShortensRealWaits) {
    sim::Clock clock;
    clock.RunFaster(1000.0);
    uint64_t tick = clock.TickCountMs();
    auto realStart = std::chrono::steady_clock::now();
    clock.Sleep(5000);  // five simulated seconds: five real milliseconds
    EXPECT_GE(clock.TickCountMs(), tick + 5000);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(2));
}

// The process standing still (here: nothing looks at the clock for 600 ms) is no time of the
// faster machine beyond kStallGap, so a time-out under way does not run out for it; real time
// counts it all.
TEST(SimClock, AStallOfTheProcessCountsAsAMomentOnlyOnTheFasterClock) {
    const auto stall = std::chrono::milliseconds(600);
    sim::Clock real;
    sim::Clock faster;
    faster.RunFaster(20.0);
    const uint64_t realBefore = real.TickCountMs(), fasterBefore = faster.TickCountMs();
    std::this_thread::sleep_for(stall);
    EXPECT_GE(real.TickCountMs() - realBefore, static_cast<uint64_t>(stall.count()));
    const uint64_t counted = faster.TickCountMs() - fasterBefore;
    const uint64_t moment = 20 * static_cast<uint64_t>(sim::Clock::kStallGap.count());
    EXPECT_GE(counted, moment - 1);
    EXPECT_LE(counted, moment + 1);
}

TEST(SimClock, WaitUntilReturnsAtOnceWhenSignalled) {
    sim::Clock clock;
    clock.UseManual();
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    std::thread signaller([&] {
        std::lock_guard lock(m);
        ready = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    EXPECT_TRUE(clock.WaitUntil(lock, cv, sim::Clock::kInfinite, [&] { return ready; }));
    lock.unlock();
    signaller.join();
}

TEST(SimClock, WaitUntilTimesOutOnSimulatedDeadline) {
    sim::Clock clock;
    clock.UseManual();
    std::mutex m;
    std::condition_variable cv;
    // Fixed before the other thread may move the clock, which a slow start of the wait could see.
    const uint64_t deadline = clock.TickCountMs() + 300;
    std::thread advancer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        clock.Advance(300);
    });
    std::unique_lock lock(m);
    EXPECT_FALSE(clock.WaitUntil(lock, cv, deadline, [] { return false; }));
    advancer.join();
}

TEST(SimClock, EndlessWaitSleepsInsteadOfSpinning) {
    sim::Clock clock;  // real time
    std::mutex m;
    std::condition_variable cv;
    int checks = 0;
    bool done = false;
    std::thread finisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard lock(m);
        done = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    EXPECT_TRUE(clock.WaitUntil(lock, cv, sim::Clock::kInfinite, [&] {
        ++checks;
        return done;
    }));
    lock.unlock();
    finisher.join();
    // Each look at the predicate follows a real sleep of a few milliseconds (or a wake-up).
    EXPECT_LT(checks, 200);
}

TEST(SimClock, SettingTheWallClockKeepsTheTickCount) {
    sim::Clock clock;
    clock.UseManual();
    uint64_t tick = clock.TickCountMs();
    clock.SetUtcFileTime(130000000000000000ULL);
    EXPECT_EQ(clock.UtcFileTime(), 130000000000000000ULL);
    EXPECT_EQ(clock.TickCountMs(), tick);
}

}  // namespace
