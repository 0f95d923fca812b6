#pragma once
// The headless binding of the setup thread: DoSetup runs on a real thread; NotifyForegroundThread
// hands (code, data) to the headless UI thread through a queue and blocks until the page controller
// answers (CompleteNotification), as the Windows binding does with its posted message and answer
// event. Sleeps go through the simulated machine's clock, so a run whose clock is manual with
// advance-on-sleep waits no real time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "setup/engine/SetupThread.h"

namespace headless {

// The system's result codes that the thread binding answers (the same on both platforms).
constexpr int32_t kAborted = static_cast<int32_t>(0x80004004u);         // E_ABORT
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);  // E_INVALIDARG
constexpr int32_t kNotImplemented = static_cast<int32_t>(0x80004001u);   // E_NOTIMPL

struct Notification {
    int32_t code = 0;
    void* data = nullptr;
};

// The UI thread's queue of notifications (the wizard window's message queue in the real program).
class NotificationQueue {
public:
    void Post(const Notification& notification);
    // Waits (real time) for the next notification; false when the time passed or the queue was
    // woken by Wake without one.
    bool Next(Notification& out, std::chrono::milliseconds timeout);
    // Wakes a waiting Next (the setup thread ended).
    void Wake();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Notification> queue_;
    bool woken_ = false;
};

class HeadlessSetupThread : public SetupThread {
public:
    explicit HeadlessSetupThread(NotificationQueue& queue) : queue_(queue) {}
    ~HeadlessSetupThread() override;

    bool IsCancelled() override { return cancel_.load() != 0; }
    bool IsBackRequested() override { return back_.load() != 0; }
    bool IsCancelSuppressed() override { return suppress_.load() != 0; }
    int32_t Sleep(int32_t milliseconds) override;

    void Release() override;
    void CompleteNotification() override;
    void Cancel() override { cancel_.fetch_add(1); }
    void RequestBack() override { back_.fetch_add(1); }
    void ClearBack() override { back_.fetch_sub(1); }
    void SuppressCancel(bool suppress) override { suppress ? suppress_.fetch_add(1) : suppress_.fetch_sub(1); }
    int32_t NotifyForegroundThread(int32_t code, void* data) override;

    // Runs DoSetup on a new thread, between `begin` and `end` run on that thread (what the
    // platform's thread binding does around the run, such as starting COM on Windows).
    void Start(std::function<void()> begin = {}, std::function<void()> end = {});
    // The process is ending: a wait for an answer ends with E_ABORT (as a quit message ends it on
    // Windows), and so does every later notification.
    void Abort();
    void Join();
    bool IsFinished() const { return finished_.load(); }
    int32_t RunResult() const { return runResult_.load(); }
    int ReleaseCount() const { return releases_.load(); }
    // Simulated milliseconds slept, and the number of sleeps.
    int64_t SleptMilliseconds() const { return slept_.load(); }
    int32_t SleepCount() const { return sleeps_.load(); }
    // The codes sent so far, in order.
    std::vector<int32_t> SentCodes();

private:
    NotificationQueue& queue_;
    std::thread thread_;
    std::atomic<int32_t> cancel_{0};
    std::atomic<int32_t> back_{0};
    std::atomic<int32_t> suppress_{0};
    std::atomic<bool> finished_{false};
    std::atomic<int32_t> runResult_{0};
    std::atomic<int> releases_{0};
    std::atomic<int64_t> slept_{0};
    std::atomic<int32_t> sleeps_{0};

    std::mutex mutex_;
    std::condition_variable answered_;
    bool answer_ = false;  // auto-reset: one answer releases one wait, even when given before it
    bool aborted_ = false;
    std::vector<int32_t> sent_;
};

}  // namespace headless
