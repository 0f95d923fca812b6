// Keeps every wait of the scripted person bounded: the person says what it waits for as it starts
// waiting, and a watcher thread ends the program (exit 2, with what it waited for and the person's
// last steps) when one wait runs too long, in place of a silent hang until the test's timeout.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace setupapp {

class PersonWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit PersonWatch(Clock::duration limit) : limit_(limit) {}

    // The person starts to wait for `what`; the time of the wait runs from now.
    void Waiting(const std::string& what, Clock::time_point now = Clock::now());

    // The message for a wait that has run longer than the limit at `now`; none while in time.
    std::optional<std::string> Overdue(Clock::time_point now = Clock::now()) const;

private:
    void Note(const std::string& step);

    Clock::duration limit_;
    mutable std::mutex mutex_;
    std::string waitingFor_;
    Clock::time_point since_{};
    std::deque<std::string> steps_;  // the last few, oldest first
};

// Watches a PersonWatch from a thread of its own until stopped; on an overdue wait it prints the
// message to stdout and stderr and ends the process with exit code 2.
class PersonWatcher {
public:
    explicit PersonWatcher(const PersonWatch& watch);
    ~PersonWatcher();
    PersonWatcher(const PersonWatcher&) = delete;
    PersonWatcher& operator=(const PersonWatcher&) = delete;

private:
    const PersonWatch& watch_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopped_ = false;
    std::thread thread_;
};

}  // namespace setupapp
