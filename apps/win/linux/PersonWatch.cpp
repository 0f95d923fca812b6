/*
 * Watches the scripted person for a wait that lasts too long. PersonWatch records what the person
 * now waits for, and the last few steps, under its mutex. PersonWatcher polls it from its own
 * thread every 500 ms. When a wait has lasted longer than the limit, the watcher prints the
 * message and ends the process with code 2.
 */
#include "apps/win/linux/PersonWatch.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace setupapp {

namespace {
constexpr size_t kPersonWatchSteps = 8;
}

// Note does no locking, so Waiting calls it with the mutex already held. Only the last
// kPersonWatchSteps steps are kept, dropping the oldest: a ninth step pushes out the first.
void PersonWatch::Note(const std::string& step) {
    steps_.push_back(step);
    if (steps_.size() > kPersonWatchSteps) steps_.pop_front();
}

void PersonWatch::Waiting(const std::string& what, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    waitingFor_ = what;
    since_ = now;
    Note("waits for " + what);
}

std::optional<std::string> PersonWatch::Overdue(Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    // A wait of exactly limit_ is not yet overdue, and nothing is overdue while no wait is
    // recorded.
    if (waitingFor_.empty() || now - since_ <= limit_) return std::nullopt;
    // The seconds are truncated, so a wait of 12.9 s is reported as 12 s.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - since_).count();
    std::string message = "Setup: the person waited " + std::to_string(seconds) + " s for " + waitingFor_ +
                          "; gave up (last steps:";
    for (const std::string& step : steps_) message += " [" + step + "]";
    return message + ")";
}

PersonWatcher::PersonWatcher(const PersonWatch& watch) : watch_(watch) {
    thread_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        // wait_for returns true only once stopped_ is set, which ends the loop. Each 500 ms
        // timeout runs one check.
        while (!stop_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopped_; })) {
            if (std::optional<std::string> overdue = watch_.Overdue()) {
                std::cout << *overdue << std::endl;
                std::cerr << *overdue << std::endl;
                // The program's own threads may be the ones stuck: nothing is unwound or joined.
                std::_Exit(2);
            }
        }
    });
}

PersonWatcher::~PersonWatcher() {
    {
        std::lock_guard lock(mutex_);
        // stopped_ is set under the lock so the thread's predicate sees it. join then waits for at
        // most the check already running.
        stopped_ = true;
    }
    stop_.notify_all();
    thread_.join();
}

}  // namespace setupapp
