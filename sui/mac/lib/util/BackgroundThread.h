#pragma once
// One piece of work on a worker thread of its own, its end reported to a delegate on the main
// thread. Subclasses put the work into run(); the work may keep per-thread objects in the worker
// thread's dictionary.
//
// Three things differ from a plain reading of the design, each to keep the object sound:
// - a worker that was abandoned and has since been replaced by a new one neither clears the new
//   worker's record when it ends nor reports its own end (it is reported to nobody, as abandoning
//   promises);
// - the end callback runs outside the lock (delegate and callback are taken under it), so the
//   callback may start the object again or use its thread objects;
// - running() reads an atomic record, since the worker writes it.
#include <atomic>
#include <cstdint>
#include <functional>

#include "host/mac/CFString.h"
#include "host/mac/NSLock.h"
#include "host/mac/NSThread.h"

class BackgroundThread : public NSObject {
public:
    // The callback sent to the delegate (the selector), with the object as its argument.
    using Callback = std::function<void(NSObject* delegate, BackgroundThread* sender)>;

    // [[BackgroundThread alloc] init] (and subclasses made with new): one reference, the caller's.
    BackgroundThread();

    // Replaces the delegate (retained) and the callback; starts a worker unless one runs or starts.
    void startWithDelegate(NSObject* delegate, Callback callback);
    bool running() const { return worker_.load() != nullptr; }
    // Forgets the delegate, the callback and the worker (which runs on, reporting to nobody);
    // nothing while the end is being reported.
    void abandonThread();

protected:
    ~BackgroundThread() override;
    // The work, on the worker thread.
    virtual void run() {}
    // The worker thread's own objects, while a worker is recorded (nil keys and objects remove).
    void setThreadObject(NSObject* object, CFStringRef key);
    NSObject* threadObjectForKey(CFStringRef key);

private:
    void open(uint64_t generation);
    void finish(uint64_t generation);

    std::atomic<NSThread*> worker_{nullptr};  // not retained: it is the running thread
    NSObject* delegate_ = nullptr;           // retained
    Callback callback_;
    NSLock* threadLock_;
    bool finishing_ = false;   // main thread only
    bool starting_ = false;    // a worker was detached and has not recorded itself yet
    uint64_t abandoned_ = 0;   // abandonThread calls so far: a worker started before the last one is not the object's
};
