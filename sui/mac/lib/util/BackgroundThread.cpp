/*
 * Runs a subclass's run() on a detached thread and reports its end on the main thread.
 * startWithDelegate stores the delegate and callback under threadLock_, and detaches a worker only
 * when none is recorded or starting. Each worker carries the abandoned_ count read at its start;
 * it records itself only if that count is still current, runs, and clears the record only if the
 * record is its own. It then posts finish to the main thread, which calls the delegate only when
 * the generation is still current. abandonThread raises the count, so an older worker neither
 * records itself nor reports.
 */
#include "sui/mac/lib/util/BackgroundThread.h"

#include "host/mac/CFDictionary.h"
#include "host/mac/NSRunLoop.h"

BackgroundThread::BackgroundThread() : threadLock_(NSLock::alloc()->init()) {}

BackgroundThread::~BackgroundThread() {
    if (delegate_) delegate_->release();
    threadLock_->release();
}

void BackgroundThread::startWithDelegate(NSObject* delegate, Callback callback) {
    threadLock_->lock();
    if (delegate) delegate->retain();
    if (delegate_) delegate_->release();
    delegate_ = delegate;
    callback_ = std::move(callback);
    // Starting again while a worker runs or is starting only swaps the delegate and callback. That
    // worker's end then goes to the new delegate, since its generation is unchanged.
    bool start = !worker_.load() && !starting_;
    // Read under the same lock as the start decision. Example: the count is 2 at start and
    // abandonThread makes it 3. The worker then sees 2 ≠ 3 in open and does not record itself, and
    // finish reports nothing.
    uint64_t generation = abandoned_;
    if (start) starting_ = true;
    threadLock_->unlock();
    if (!start) return;
    // The thread keeps the object alive while it runs.
    NSThread::detachNewThreadSelector(
        [generation](NSObject* target, NSObject*) { static_cast<BackgroundThread*>(target)->open(generation); }, this,
        nullptr);
}

void BackgroundThread::abandonThread() {
    // Calls made while finish is reporting, such as from the callback, leave the delegate,
    // callback and worker as they are.
    if (finishing_) return;
    threadLock_->lock();
    if (delegate_) delegate_->release();
    delegate_ = nullptr;
    callback_ = nullptr;
    worker_ = nullptr;
    starting_ = false;
    ++abandoned_;  // the worker that runs on is no longer the object's
    threadLock_->unlock();
}

void BackgroundThread::open(uint64_t generation) {
    // The pool covers run(). It is drained after the worker record is cleared and before finish is
    // posted.
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    threadLock_->lock();
    if (generation == abandoned_) {
        worker_ = NSThread::currentThread();
        starting_ = false;
    }
    threadLock_->unlock();
    run();
    threadLock_->lock();
    // A worker that has since been replaced leaves the newer worker's record alone.
    if (worker_.load() == NSThread::currentThread()) worker_ = nullptr;
    threadLock_->unlock();
    pool->drain();
    // Posted without waiting; the worker thread ends after this.
    performSelectorOnMainThread(this, [this, generation] { finish(generation); }, false);
}

void BackgroundThread::finish(uint64_t generation) {
    finishing_ = true;
    threadLock_->lock();
    // A stale generation gets no delegate and therefore no callback.
    NSObject* delegate = generation == abandoned_ ? delegate_ : nullptr;
    Callback callback = delegate ? callback_ : nullptr;
    // Held across the call, so a callback that starts the object again (which releases delegate_)
    // cannot free the delegate mid-call.
    if (delegate) delegate->retain();
    threadLock_->unlock();
    // Outside the lock: the delegate may start the object again from here.
    if (delegate && callback) callback(delegate, this);
    if (delegate) delegate->release();
    finishing_ = false;
}

void BackgroundThread::setThreadObject(NSObject* object, CFStringRef key) {
    threadLock_->lock();
    // Does nothing without a recorded worker (before it records itself, after it ends, after an
    // abandon) or with a nil key. A nil object removes the key.
    if (NSThread* worker = worker_.load(); worker && key) {
        if (object)
            worker->threadDictionary()->setObject(object, key);
        else
            worker->threadDictionary()->removeObjectForKey(key);
    }
    threadLock_->unlock();
}

NSObject* BackgroundThread::threadObjectForKey(CFStringRef key) {
    threadLock_->lock();
    NSThread* worker = worker_.load();
    // Answered as the dictionary holds it, with no retain taken here.
    NSObject* object = worker && key ? const_cast<NSObject*>(worker->threadDictionary()->objectForKey(key)) : nullptr;
    threadLock_->unlock();
    return object;
}
