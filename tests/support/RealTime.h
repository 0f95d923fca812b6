#pragma once
// Waits in real time for what the test does not control: another thread reaching a point, a
// process or a server starting. Each waits on its condition and gives up only after kRealTimeLimit,
// far beyond what any load makes such a thing take: a loaded machine (a two-core CI run, a
// sanitizer build) makes a test slower, never fails it. A pass never waits that long; only a
// failure does, and says so after it.
//
// What the simulated clock decides (a time-out inside the simulated machine) needs no real wait:
// those tests step the clock. A test that checks that something has *not* happened may still give
// it a short moment (Background::Settle): a slow machine only makes such a check weaker.
#include <chrono>
#include <thread>

namespace testsupport {

inline constexpr std::chrono::milliseconds kRealTimeLimit = std::chrono::minutes(3);

// Checks `condition` every `step` until it holds (true) or `limit` has passed (false).
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = kRealTimeLimit,
               std::chrono::milliseconds step = std::chrono::milliseconds(1)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

}  // namespace testsupport
