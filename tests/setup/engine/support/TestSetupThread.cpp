/*
 * Runs the setup on a thread of its own for tests and lets the test act as the foreground thread.
 * Start runs DoSetup on that thread. Each NotifyForegroundThread call records its code, posts it
 * to the queue and then blocks until the test calls CompleteNotification or Abort. The test takes
 * notifications with Next, which also returns when the finished thread calls Wake. The destructor
 * aborts before it joins, so a thread blocked on an unanswered notification can still end.
 */
#include "tests/setup/engine/support/TestSetupThread.h"

#include "host/sim/Machine.h"

namespace setuptest {

void NotificationQueue::Post(const Notification& notification) {
    std::lock_guard lock(mutex_);
    queue_.push_back(notification);
    changed_.notify_all();
}

bool NotificationQueue::Next(Notification& out, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Waits until something is queued, Wake is called or the timeout passes. The wake flag is
    // cleared every time, so one Wake ends one wait. A false result means nothing was queued.
    changed_.wait_for(lock, timeout, [&] { return !queue_.empty() || woken_; });
    woken_ = false;
    if (queue_.empty()) return false;
    out = queue_.front();
    queue_.pop_front();
    return true;
}

void NotificationQueue::Wake() {
    std::lock_guard lock(mutex_);
    woken_ = true;
    changed_.notify_all();
}

TestSetupThread::~TestSetupThread() {
    Abort();
    Join();
}

int32_t TestSetupThread::Sleep(int32_t milliseconds) {
    // A value of -1 is refused and not counted; any other value is counted and slept on the
    // current simulated machine's clock.
    if (milliseconds == -1) return kInvalidArgument;
    ++sleeps_;
    slept_ += milliseconds;
    sim::Machine::Current().clock().Sleep(static_cast<uint64_t>(milliseconds));
    return 0;
}

void TestSetupThread::Release() { ++releases_; }

void TestSetupThread::CompleteNotification() {
    std::lock_guard lock(mutex_);
    answer_ = true;
    answered_.notify_all();
}

int32_t TestSetupThread::NotifyForegroundThread(int32_t code, void* data) {
    {
        std::lock_guard lock(mutex_);
        sent_.push_back(code);
        // The code is recorded before the abort check, so SentCodes also lists codes sent after
        // Abort.
        if (aborted_) return kAborted;
    }
    queue_.Post(Notification{code, data});
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [&] { return answer_ || aborted_; });
    // The answer is consumed here, so the next notification waits for an answer of its own.
    if (!answer_) return kAborted;
    answer_ = false;
    return 0;
}

void TestSetupThread::Start() {
    thread_ = std::thread([this] {
        runResult_ = DoSetup(this);
        finished_ = true;
        queue_.Wake();
    });
}

void TestSetupThread::Abort() {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    answered_.notify_all();
}

void TestSetupThread::Join() {
    if (thread_.joinable()) thread_.join();
}

std::vector<int32_t> TestSetupThread::SentCodes() {
    std::lock_guard lock(mutex_);
    return sent_;
}

}  // namespace setuptest
