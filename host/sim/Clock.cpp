#include "host/sim/Clock.h"

#include <algorithm>

namespace sim {

namespace {
// 100-ns ticks between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;

int64_t RealUtcFileTime() {
    auto sinceUnix = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return kUnixEpochAsFileTime + sinceUnix.count() / 100;
}

// How long a waiter sleeps at most before it looks at the simulated time again, so that a
// switch of mode or a manual Advance is seen promptly; and at most in the other modes (a stretch
// without a look longer than twice this is a stall, Clock::kStallGap).
constexpr auto kPollSlice = std::chrono::milliseconds(2);
constexpr auto kLongestSlice = kPollSlice * 5;
static_assert(Clock::kStallGap == 2 * kLongestSlice);
}  // namespace

Clock::Clock() : anchorReal_(Steady::now()), lastLook_(anchorReal_), utcOffset100ns_(RealUtcFileTime()) {}

uint64_t Clock::ElapsedNsLocked() const {
    if (mode_ == Mode::Manual) return anchorElapsedNs_;
    const Steady::time_point now = Steady::now();
    if (mode_ == Mode::Faster) {
        // Nothing looked since lastLook_: what went past kStallGap did not happen for the machine.
        // Every earlier look was at lastLook_ or before, so time still never goes back.
        if (now - lastLook_ > kStallGap) anchorReal_ += (now - lastLook_) - kStallGap;
        lastLook_ = now;
    }
    auto real = std::chrono::duration_cast<std::chrono::nanoseconds>(now - anchorReal_).count();
    return anchorElapsedNs_ + static_cast<uint64_t>(static_cast<double>(real) * factor_);
}

void Clock::ReanchorLocked() {
    anchorElapsedNs_ = ElapsedNsLocked();
    anchorReal_ = Steady::now();
    lastLook_ = anchorReal_;
}

void Clock::UseRealTime() {
    std::lock_guard lock(mutex_);
    ReanchorLocked();
    mode_ = Mode::Real;
    factor_ = 1.0;
    advanceOnSleep_ = false;
}

void Clock::RunFaster(double factor) {
    std::lock_guard lock(mutex_);
    ReanchorLocked();
    mode_ = Mode::Faster;
    factor_ = std::max(factor, 1e-3);
    advanceOnSleep_ = false;
}

void Clock::UseManual(bool advanceOnSleep) {
    std::lock_guard lock(mutex_);
    ReanchorLocked();
    mode_ = Mode::Manual;
    advanceOnSleep_ = advanceOnSleep;
}

void Clock::Advance(uint64_t milliseconds) {
    {
        std::lock_guard lock(mutex_);
        ReanchorLocked();
        anchorElapsedNs_ += milliseconds * 1000000ULL;
    }
    LetAgentsCatchUp();
}

void Clock::AddAgent(std::weak_ptr<ClockAgent> agent) {
    std::lock_guard lock(agentsMutex_);
    agents_.push_back(std::move(agent));
}

void Clock::LetAgentsCatchUp() {
    std::vector<std::shared_ptr<ClockAgent>> live;
    {
        std::lock_guard lock(agentsMutex_);
        for (auto it = agents_.begin(); it != agents_.end();) {
            if (auto agent = it->lock()) {
                live.push_back(std::move(agent));
                ++it;
            } else {
                it = agents_.erase(it);
            }
        }
    }
    uint64_t now = TickCountMs();
    for (auto& agent : live) agent->CatchUp(now);
}

uint64_t Clock::TickCountMs() const {
    std::lock_guard lock(mutex_);
    return ElapsedNsLocked() / 1000000ULL;
}

uint64_t Clock::UtcFileTime() const {
    std::lock_guard lock(mutex_);
    return static_cast<uint64_t>(utcOffset100ns_ + static_cast<int64_t>(ElapsedNsLocked() / 100));
}

void Clock::SetUtcFileTime(uint64_t fileTime) {
    std::lock_guard lock(mutex_);
    utcOffset100ns_ = static_cast<int64_t>(fileTime) - static_cast<int64_t>(ElapsedNsLocked() / 100);
}

std::chrono::nanoseconds Clock::RealWaitFor(uint64_t simulatedMs) const {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::Manual) return kPollSlice;
    // Compare in floating point before converting: an endless deadline must not overflow.
    double realNs = static_cast<double>(simulatedMs) * 1e6 / factor_;
    if (realNs >= static_cast<double>(std::chrono::nanoseconds(kLongestSlice).count())) return kLongestSlice;
    return std::chrono::nanoseconds(static_cast<int64_t>(realNs) + 1);
}

bool Clock::AdvancesOnSleep() const {
    std::lock_guard lock(mutex_);
    return mode_ == Mode::Manual && advanceOnSleep_;
}

void Clock::Sleep(uint64_t milliseconds) {
    bool advanced = false;
    {
        std::lock_guard lock(mutex_);
        if (mode_ == Mode::Manual && advanceOnSleep_) {
            anchorElapsedNs_ += milliseconds * 1000000ULL;
            advanced = true;
        }
    }
    if (advanced) return LetAgentsCatchUp();
    if (milliseconds == 0) return;
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock lock(m);
    uint64_t deadline = milliseconds == kInfinite ? kInfinite : TickCountMs() + milliseconds;
    WaitUntil(lock, cv, deadline, [] { return false; });
}

}  // namespace sim
