#include "tools/setup-run/mac/MacRecordingSetup.h"

#include <thread>

#include "host/mac/NSRunLoop.h"

namespace setuprun {

MacRecordingSetup::MacRecordingSetup() : callback_(MacSetupCallbackObject::Make()) {
    callback_->notificationHandler = [this](int32_t code, void* data) {
        if (!stopped_) delivered_.push_back({code, data});
    };
    MacSetupCallbackObject::SetCurrent(callback_);
}

MacRecordingSetup::~MacRecordingSetup() {
    StopThreads();
    MacSetupCallbackObject::SetCurrent(nullptr);
    callback_->release();
}

void MacRecordingSetup::StartSetupThread() {
    stopped_ = false;
    thread_ = StartMacSetupThread();
    started_.push_back(thread_);
    SetSetupThread(thread_);
}

void MacRecordingSetup::StopThreads() {
    if (!thread_) return;
    // A run that is ending hands over its last notifications (the end of the run) first: they are
    // answered as the window would answer them, for a second at most, before the thread is stopped.
    for (int i = 0; i < 2000 && !crashed_ && !thread_->IsFinished(); ++i) {
        NSRunLoop::currentRunLoop()->runModeBeforeDate(kCFRunLoopDefaultMode, 0);
        while (!delivered_.empty()) {
            const headless::Notification notification = delivered_.front();
            delivered_.pop_front();
            HandleNotification(notification.code, notification.data);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    for (MacSetupThread* thread : started_) thread->Abort();
    stopped_ = true;
    delivered_.clear();
    // The workers end on their own once their waits are over; the machine keeps them until then.
    for (MacSetupThread* thread : started_) {
        for (int i = 0; i < 20000 && !thread->IsFinished(); ++i) {
            NSRunLoop::currentRunLoop()->runModeBeforeDate(kCFRunLoopDefaultMode, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
}

void MacRecordingSetup::Crash() {
    crashed_ = true;
    delivered_.clear();
    StopThreads();
}

bool MacRecordingSetup::NextNotification(headless::Notification& out, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (!crashed_ && crashWhen && crashWhen()) {
            Crash();
            return false;
        }
        NSRunLoop::currentRunLoop()->runModeBeforeDate(kCFRunLoopDefaultMode, 0);
        if (!delivered_.empty()) {
            out = delivered_.front();
            delivered_.pop_front();
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline || (thread_ && thread_->IsFinished() && timeout.count() == 0))
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace setuprun
