#pragma once
// The Mac binding of the setup thread. DoSetup runs on a MacSetupBackgroundThread (the SUI
// framework's BackgroundThread); a notification (a dictionary {"ID": code, "Data": pointer}) is
// performed on the main thread without waiting, where the callback object hands it to the engine,
// and the setup thread then blocks on a Multiprocessing semaphore (maximum 1, initially 0) until
// the page completes it. Cancel, back and suppress-cancel are counts changed by atomic adds from
// either thread. Sleep serves the setup thread's own run loop for the time, on the machine's clock.
//
// MacSetupCallbackObject is the main thread's target: notification delivery (to the handler the
// application sets, Setup::HandleNotification in the program), the progress timer and the
// assertion handler of both threads (its failures do nothing, so the failing call goes on).
#include <atomic>
#include <cstdint>
#include <functional>

#include "host/mac/CFDictionary.h"
#include "host/mac/Multiprocessing.h"
#include "host/mac/NSAssertionHandler.h"
#include "host/mac/NSTimer.h"
#include "setup/engine/SetupThread.h"
#include "sui/mac/lib/util/BackgroundThread.h"

class MacSetupCallbackObject : public NSAssertionHandler {
public:
    // One reference, the caller's.
    static MacSetupCallbackObject* Make() { return new MacSetupCallbackObject; }
    // The running application's object (not retained); null when none runs.
    static MacSetupCallbackObject* Current();
    static void SetCurrent(MacSetupCallbackObject* object);

    // Main thread: hands the notification of the context {"ID": the code as a number, "Data": the
    // data pointer as a value} to the handler.
    void onNotifyForegroundThreadWithContext(const NSDictionary* context);
    // Main thread, every 100 ms while the progress animator's timer runs.
    void timerCallback(NSTimer* timer);

    // Set by the application before the setup thread starts.
    std::function<void(int32_t code, void* data)> notificationHandler;
    std::function<void()> timerHandler;

protected:
    void respondToFailure(const char*, const NSObject*, const char*, int, const NSString*) override {}

private:
    MacSetupCallbackObject() = default;
};

class MacSetupThread;

class MacSetupBackgroundThread : public BackgroundThread {
public:
    explicit MacSetupBackgroundThread(MacSetupThread* thread) : thread_(thread) {}

protected:
    void run() override;

private:
    MacSetupThread* thread_;
};

class MacSetupThread : public SetupThread {
public:
    // The results of NotifyForegroundThread besides 0.
    static constexpr int32_t kAborted = static_cast<int32_t>(0x80004004u);     // E_ABORT
    static constexpr int32_t kUnexpected = static_cast<int32_t>(0x8000FFFFu);  // E_UNEXPECTED
    static constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);

    MacSetupThread();
    ~MacSetupThread() override;
    MacSetupThread(const MacSetupThread&) = delete;
    MacSetupThread& operator=(const MacSetupThread&) = delete;

    bool IsCancelled() override { return cancel_.load() != 0; }
    bool IsBackRequested() override { return back_.load() != 0; }
    bool IsCancelSuppressed() override { return suppress_.load() != 0; }
    // 0 once the time passed; E_INVALIDARG for -1.
    int32_t Sleep(int32_t milliseconds) override;

    // Detaches the worker (it runs on to its end, reporting to nobody).
    void Release() override { Abandon(); }
    void Abandon();
    void CompleteNotification() override;
    void Cancel() override { cancel_.fetch_add(1); }
    void RequestBack() override { back_.fetch_add(1); }
    void ClearBack() override { back_.fetch_sub(1); }
    void SuppressCancel(bool suppress) override { suppress_.fetch_add(suppress ? 1 : -1); }
    int32_t NotifyForegroundThread(int32_t code, void* data) override;

    // Starts the worker, which runs DoSetup with this thread; its result goes to RunResult.
    void Start();
    // The process is ending: the semaphore goes, so a wait for the page ends with E_ABORT, and so
    // does every later notification.
    void Abort();
    bool IsFinished() const { return finished_.load(); }
    int32_t RunResult() const { return runResult_.load(); }

private:
    friend class MacSetupBackgroundThread;

    std::atomic<int32_t> cancel_{0};
    std::atomic<int32_t> back_{0};
    std::atomic<int32_t> suppress_{0};
    MacSetupBackgroundThread* worker_ = nullptr;
    MPSemaphoreID semaphore_ = nullptr;
    std::atomic<bool> finished_{false};
    std::atomic<bool> aborted_{false};
    std::atomic<int32_t> runResult_{0};
};

// The process's setup thread: a new one at each start, the earlier ones kept until the process
// ends (a worker abandoned by the UI may still be using its thread object).
MacSetupThread* StartMacSetupThread();
