#pragma once
// A body run on a thread of its own, for tests of blocking calls: the test checks that the body is
// still blocked, changes something (an event, the simulated clock), and waits for the body's result.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "host/win/sync.h"
#include "host/win/types.h"
#include "tests/support/RealTime.h"

namespace testing_support {

class Background {
public:
    explicit Background(std::function<DWORD()> body)
        : thread_([this, body = std::move(body)] {
              started_ = true;
              result_ = body();
              done_ = true;
          }) {
        while (!started_) std::this_thread::yield();
        Settle();
    }
    ~Background() {
        if (thread_.joinable()) thread_.join();
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    // Gives the body a moment of real time to reach its wait (or to finish): only for checks that
    // something has not happened yet, which a slow machine makes weaker but never fails. What must
    // have happened is waited for (Asleep, Until, Finish).
    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

    // Waits (really, up to testsupport::kRealTimeLimit) until `count` threads of the current
    // machine sleep in a wait of the stand-in: from then on their time-outs are fixed and the clock
    // may be stepped.
    static bool Asleep(int count = 1) {
        return testsupport::WaitUntil([count] { return hostwin::ThreadsAsleep() >= count; });
    }

    // Waits (really, up to `limit`) until `condition` holds, for what another real thread does;
    // false when it still does not.
    template <class Condition>
    static bool Until(Condition condition, std::chrono::milliseconds limit = testsupport::kRealTimeLimit) {
        return testsupport::WaitUntil(condition, limit);
    }

    bool Done() const { return done_; }
    // Waits up to `limit` of real time; true when the body finished.
    bool Finish(std::chrono::milliseconds limit = testsupport::kRealTimeLimit) {
        testsupport::WaitUntil([this] { return done_.load(); }, limit);
        if (done_ && thread_.joinable()) thread_.join();
        return done_;
    }
    DWORD Result() const { return result_; }

private:
    std::atomic<bool> started_{false};
    std::atomic<bool> done_{false};
    std::atomic<DWORD> result_{0};
    std::thread thread_;
};

}  // namespace testing_support
