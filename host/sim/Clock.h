#pragma once
// The simulated machine's clock. Every sleep, tick count, system time, wait time-out and timer
// of the stand-ins reads it, so a test can make a two-minute time-out pass in milliseconds.
//
// Three ways to run:
//  - real time (the default): simulated time advances with the real steady clock;
//  - faster by a factor: simulated time advances factor times faster than real time while the
//    process runs. A stretch in which nothing looked at the clock for longer than kStallGap (the
//    process stood still on a loaded machine) counts as kStallGap only: a stall of the host is not
//    factor times as much time for the simulated machine, and the time-outs of work under way do
//    not run out for it;
//  - manual: time stands still until the test calls Advance (optionally, a Sleep advances
//    the clock by itself, so single-threaded code under test sleeps without any real wait).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace sim {

// Something that acts at times of the clock on a thread of its own (a simulated system service
// that sends notifications). Whoever moves the clock forward by hand (Advance, or a Sleep that
// advances it) waits until every agent has done what was due by the new time, so that neither a
// test nor code sleeping on an advancing clock sees a time whose events have not happened yet.
class ClockAgent {
public:
    virtual ~ClockAgent() = default;
    // Returns once everything due at or before tickMs is done (at once on the agent's own thread).
    virtual void CatchUp(uint64_t tickMs) = 0;
};

class Clock {
public:
    Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    void UseRealTime();
    void RunFaster(double factor);
    // Stops time. With advanceOnSleep, Sleep(ms) moves the clock forward by ms and returns.
    void UseManual(bool advanceOnSleep = false);
    // Manual mode: moves time forward; waiters whose deadline has passed wake up.
    // In the other modes it shifts the simulated time forward as well.
    void Advance(uint64_t milliseconds);

    // Milliseconds since the machine started (the basis of GetTickCount and every time-out).
    uint64_t TickCountMs() const;
    // Current UTC time as 100-ns ticks since 1601-01-01 (the Windows FILETIME count).
    uint64_t UtcFileTime() const;
    // Sets the wall clock; the tick count is not affected.
    void SetUtcFileTime(uint64_t fileTime);

    // Sleeps for the given simulated milliseconds.
    void Sleep(uint64_t milliseconds);
    // Whether Sleep moves the clock itself (manual mode with advanceOnSleep).
    bool AdvancesOnSleep() const;

    // Waits on cv (with lock held by the caller) until pred() is true or the tick count reaches
    // deadlineMs. Returns pred(). Signals on cv wake the waiter at once; the passing of simulated
    // time is noticed within a few real milliseconds.
    template <class Pred>
    bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, uint64_t deadlineMs,
                   Pred pred) {
        while (!pred()) {
            uint64_t now = TickCountMs();
            if (now >= deadlineMs) return false;
            cv.wait_for(lock, RealWaitFor(deadlineMs - now));
        }
        return true;
    }

    static constexpr uint64_t kInfinite = UINT64_MAX;
    // In the faster mode, the longest stretch of real time between two looks at the clock that
    // counts in full: twice the longest slice a waiter sleeps before it looks again (10 ms). A
    // longer stretch means that the process did not get to run (or that nothing in it waited on
    // the machine's time, which then may pass the slower).
    static constexpr std::chrono::milliseconds kStallGap{20};

    // Agents are held weakly: one that is gone is skipped and forgotten.
    void AddAgent(std::weak_ptr<ClockAgent> agent);

private:
    using Steady = std::chrono::steady_clock;
    enum class Mode { Real, Faster, Manual };

    // Simulated nanoseconds since the machine started; caller holds mutex_.
    uint64_t ElapsedNsLocked() const;
    void ReanchorLocked();
    std::chrono::nanoseconds RealWaitFor(uint64_t simulatedMs) const;
    // Lets every agent catch up with the current time; called without mutex_.
    void LetAgentsCatchUp();

    mutable std::mutex mutex_;
    Mode mode_ = Mode::Real;
    double factor_ = 1.0;
    bool advanceOnSleep_ = false;
    // Mutable: a look at the faster clock after a stall moves the anchor past the stall.
    mutable Steady::time_point anchorReal_;
    mutable Steady::time_point lastLook_;  // the faster mode's last look at the real clock
    uint64_t anchorElapsedNs_ = 0;  // simulated elapsed time at anchorReal_
    int64_t utcOffset100ns_ = 0;    // UtcFileTime = utcOffset100ns_ + elapsed / 100

    std::mutex agentsMutex_;
    std::vector<std::weak_ptr<ClockAgent>> agents_;
};

}  // namespace sim
