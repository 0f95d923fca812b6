#pragma once
// The recording host of a Mac run: the setup runs on a MacSetupThread, whose notifications are
// performed on this (the main) thread's run loop, which the UI loop serves while it waits.
#include <chrono>
#include <deque>
#include <functional>
#include <vector>

#include "apps/mac/Darwin/Source/MacSetupThread.h"
#include "setup/headless/RecordingSetup.h"

namespace setuprun {

class MacRecordingSetup : public headless::RecordingSetup {
public:
    MacRecordingSetup();
    ~MacRecordingSetup() override;

    void StartSetupThread() override;
    void StopThreads() override;
    // The process ends here: the setup thread is stopped at once, nothing more is answered.
    void Crash();
    // Asked while the UI loop waits: true ends the process there (Crash).
    std::function<bool()> crashWhen;
    // The run's result once the thread ended (0 before).
    int32_t RunResult() const { return thread_ ? thread_->RunResult() : 0; }

protected:
    bool NextNotification(headless::Notification& out, std::chrono::milliseconds timeout) override;
    bool HasSetupThread() const override { return thread_ != nullptr; }
    bool SetupThreadFinished() const override { return thread_ && thread_->IsFinished(); }

private:
    MacSetupCallbackObject* callback_;
    MacSetupThread* thread_ = nullptr;      // the current one
    std::vector<MacSetupThread*> started_;  // every one this host started
    bool crashed_ = false;
    // Once the thread is stopped, what it handed over before is dropped: its data was on its stack.
    bool stopped_ = false;
    std::deque<headless::Notification> delivered_;  // main thread only
};

}  // namespace setuprun
