#include "apps/mac/Darwin/Source/MacSetupThread.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "host/mac/CFDate.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/posix_process.h"
#include "sxi/mac/system/MacPaths.h"

namespace {

std::atomic<MacSetupCallbackObject*> g_callbackObject{nullptr};

// Every setup thread the process made; none is deleted before the process ends.
std::mutex g_setupThreadsMutex;
std::vector<MacSetupThread*> g_setupThreads;

// kMPTaskStoppedErr and kMPProcessTerminatedErr of the platform: the wait was ended from outside.
constexpr OSStatus kMacSetupTaskStopped = -29292;
constexpr OSStatus kMacSetupProcessTerminated = -29289;

}  // namespace

MacSetupCallbackObject* MacSetupCallbackObject::Current() { return g_callbackObject.load(); }

void MacSetupCallbackObject::SetCurrent(MacSetupCallbackObject* object) { g_callbackObject.store(object); }

void MacSetupCallbackObject::onNotifyForegroundThreadWithContext(int32_t code, void* data) {
    if (notificationHandler) notificationHandler(code, data);
}

void MacSetupCallbackObject::timerCallback(NSTimer*) {
    if (timerHandler) timerHandler();
}

void MacSetupBackgroundThread::run() {
    if (MacSetupCallbackObject* callback = MacSetupCallbackObject::Current()) NSAssertionHandler::setCurrentHandler(callback);
    thread_->runResult_ = DoSetup(thread_);
    thread_->finished_ = true;
}

MacSetupThread::MacSetupThread() { MPCreateSemaphore(1, 0, &semaphore_); }

MacSetupThread::~MacSetupThread() {
    Abandon();
    if (semaphore_) MPDeleteSemaphore(semaphore_);
}

void MacSetupThread::Start() {
    Abandon();
    finished_ = false;
    worker_ = new MacSetupBackgroundThread(this);
    worker_->startWithDelegate(nullptr, nullptr);
}

void MacSetupThread::Abandon() {
    if (!worker_) return;
    worker_->abandonThread();
    worker_->release();
    worker_ = nullptr;
}

void MacSetupThread::CompleteNotification() { MPSignalSemaphore(semaphore_); }

int32_t MacSetupThread::NotifyForegroundThread(int32_t code, void* data) {
    Sxi::MacOsX::ScopedPool pool;
    MacSetupCallbackObject* callback = MacSetupCallbackObject::Current();
    if (!callback) return kUnexpected;
    // Delivered from the main thread's run loop; the data stays the setup thread's, which waits.
    performSelectorOnMainThread(
        callback, [callback, code, data] { callback->onNotifyForegroundThreadWithContext(code, data); }, false);
    const OSStatus waited = MPWaitOnSemaphore(semaphore_, kDurationForever);
    if (waited == noErr) return 0;
    if (waited == kMPInvalidIDErr || waited == kMPDeletedErr || waited == kMacSetupTaskStopped ||
        waited == kMacSetupProcessTerminated)
        return kAborted;
    return kUnexpected;
}

int32_t MacSetupThread::Sleep(int32_t milliseconds) {
    if (milliseconds == -1) return kInvalidArgument;
    if (milliseconds < 0) milliseconds = 0;
    const CFAbsoluteTime start = CFAbsoluteTimeGetCurrent();
    const CFTimeInterval interval = milliseconds / 1000.0;
    // The thread's own run loop is served for the time (its timers and performs go on).
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    bool pass = true;
    while (pass) {
        const CFTimeInterval left = interval - (CFAbsoluteTimeGetCurrent() - start);
        pass = loop->runModeBeforeDate(kCFRunLoopDefaultMode, left) && left > 0;
    }
    const CFTimeInterval rest = interval - (CFAbsoluteTimeGetCurrent() - start);
    if (rest > 0) posix::usleep(static_cast<useconds_t>(std::floor(rest * 1000)) * 1000 + 1000);
    return 0;
}

MacSetupThread* StartMacSetupThread() {
    auto* thread = new MacSetupThread();
    {
        std::lock_guard lock(g_setupThreadsMutex);
        g_setupThreads.push_back(thread);
    }
    thread->Start();
    return thread;
}
