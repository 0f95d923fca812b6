#include "apps/mac/Darwin/Source/MacSetupThread.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "host/mac/CFDate.h"
#include "host/mac/CFNumber.h"
#include "host/mac/CFString.h"
#include "host/mac/NSValue.h"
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
// How often a sleeping setup thread serves its run loop; a timer or perform on the thread is at
// most this late. Each pass wakes the thread, and the engine sleeps in steps of 200 ms, often for
// minutes of the machine's clock: a pass every 10 ms cost a tenth of the program's system time.
constexpr CFTimeInterval kMacSetupSleepSlice = 0.1;

}  // namespace

MacSetupCallbackObject* MacSetupCallbackObject::Current() { return g_callbackObject.load(); }

void MacSetupCallbackObject::SetCurrent(MacSetupCallbackObject* object) { g_callbackObject.store(object); }

void MacSetupCallbackObject::onNotifyForegroundThreadWithContext(const NSDictionary* context) {
    auto code = dynamic_cast<const NSNumber*>(context ? context->objectForKey(CFSTR("ID")) : nullptr);
    auto data = dynamic_cast<const NSValue*>(context ? context->objectForKey(CFSTR("Data")) : nullptr);
    if (!code || !data) return;
    if (notificationHandler) notificationHandler(code->intValue(), data->pointerValue());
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
    if (semaphore_ && !aborted_.exchange(true)) MPDeleteSemaphore(semaphore_);
}

void MacSetupThread::Abort() {
    if (semaphore_ && !aborted_.exchange(true)) MPDeleteSemaphore(semaphore_);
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

void MacSetupThread::CompleteNotification() {
    if (!aborted_) MPSignalSemaphore(semaphore_);
}

int32_t MacSetupThread::NotifyForegroundThread(int32_t code, void* data) {
    Sxi::MacOsX::ScopedPool pool;
    if (aborted_) return kAborted;
    MacSetupCallbackObject* callback = MacSetupCallbackObject::Current();
    if (!callback) return kUnexpected;
    // The context is immutable and travels to the main thread's run loop, which delivers it; the
    // data stays the setup thread's, which waits.
    const void* keys[] = {CFSTR("ID"), CFSTR("Data")};
    const void* values[] = {NSNumber::numberWithInt(code), NSValue::valueWithPointer(data)};
    // Held by the perform until it has run or is dropped undelivered, as the argument of a perform is.
    std::shared_ptr<const NSDictionary> context(
        CFDictionaryCreate(kCFAllocatorDefault, keys, values, 2, &kCFTypeDictionaryKeyCallBacks,
                           &kCFTypeDictionaryValueCallBacks),
        [](const NSDictionary* dictionary) { dictionary->release(); });
    performSelectorOnMainThread(
        callback, [callback, context] { callback->onNotifyForegroundThreadWithContext(context.get()); }, false);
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
    const CFAbsoluteTime end = CFAbsoluteTimeGetCurrent() + milliseconds / 1000.0;
    // The thread's own run loop is served for the whole time (its timers and performs go on), a
    // pass at least every slice; the waits between the passes are the process's sleeps, so the
    // machine's clock decides how long they take.
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    loop->runModeBeforeDate(kCFRunLoopDefaultMode, 0);
    for (CFTimeInterval left = end - CFAbsoluteTimeGetCurrent(); left > 0; left = end - CFAbsoluteTimeGetCurrent()) {
        const CFTimeInterval slice = std::min(left, kMacSetupSleepSlice);
        posix::usleep(static_cast<useconds_t>(std::ceil(slice * 1000)) * 1000);
        loop->runModeBeforeDate(kCFRunLoopDefaultMode, 0);
    }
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
