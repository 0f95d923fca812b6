/*
 * Binds the setup thread for a headless run. Start runs DoSetup on a std::thread, and
 * NotifyForegroundThread posts each code to the UI thread's NotificationQueue, then blocks until
 * CompleteNotification answers or Abort ends the wait. The destructor aborts before it joins, so a
 * setup thread blocked on an answer can still finish.
 */
#include "setup/headless/HeadlessSetupThread.h"

#include "host/sim/Machine.h"

namespace headless {

void NotificationQueue::Post(const Notification& notification) {
    std::lock_guard lock(mutex_);
    queue_.push_back(notification);
    changed_.notify_all();
}

bool NotificationQueue::Next(Notification& out, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Returns on an item, a Wake or the timeout; clearing woken_ lets one Wake end only one wait.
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

HeadlessSetupThread::~HeadlessSetupThread() {
    Abort();
    Join();
}

int32_t HeadlessSetupThread::Sleep(int32_t milliseconds) {
    // An endless sleep (-1) is refused with E_INVALIDARG.
    if (milliseconds == -1) return kInvalidArgument;
    ++sleeps_;
    slept_ += milliseconds;
    // The wait is on the simulated clock, so the real time it takes depends on how that clock
    // advances.
    sim::Machine::Current().clock().Sleep(static_cast<uint64_t>(milliseconds));
    return 0;
}

void HeadlessSetupThread::Release() { ++releases_; }

void HeadlessSetupThread::CompleteNotification() {
    std::lock_guard lock(mutex_);
    answer_ = true;
    answered_.notify_all();
}

int32_t HeadlessSetupThread::NotifyForegroundThread(int32_t code, void* data) {
    {
        std::lock_guard lock(mutex_);
        sent_.push_back(code);
        // Checked before posting, so once aborted no notification reaches the queue.
        if (aborted_) return kAborted;
    }
    queue_.Post(Notification{code, data});
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [&] { return answer_ || aborted_; });
    // Answered beats aborted; an abort without an answer gives E_ABORT.
    if (!answer_) return kAborted;
    // Resetting the flag makes the next notification wait for its own answer.
    answer_ = false;
    return 0;
}

void HeadlessSetupThread::Start(std::function<void()> begin, std::function<void()> end) {
    thread_ = std::thread([this, begin = std::move(begin), end = std::move(end)] {
        if (begin) begin();
        runResult_ = DoSetup(this);
        if (end) end();
        // finished_ is set before Wake, so a woken UI loop already sees the run as finished.
        finished_ = true;
        queue_.Wake();
    });
}

void HeadlessSetupThread::Abort() {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    answered_.notify_all();
}

void HeadlessSetupThread::Join() {
    // The joinable check allows Join before Start or a second time, as in the destructor after an
    // explicit Join.
    if (thread_.joinable()) thread_.join();
}

std::vector<int32_t> HeadlessSetupThread::SentCodes() {
    std::lock_guard lock(mutex_);
    return sent_;
}

}  // namespace headless
