/*
 * Builds a run-loop source fed by a queue of calls that any thread may post. The source's info is
 * a heap shared_ptr to the PostQueue. The schedule and cancel callbacks track the loops the source
 * is in. Post appends a call, signals the source and wakes those loops, and perform drains the
 * queue on the loop's thread. Releasing the context marks the queue dead, empties it and runs
 * `gone`, while posters keep the queue alive through their own shared_ptr but see their posts
 * dropped.
 */
#include "host/mac/PostedSource.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

namespace hostmac {

class PostQueue {
public:
    // Guards every field below; alive turns false only in ReleaseInfo, and never back.
    std::mutex mutex;
    bool alive = true;
    CFRunLoopSourceRef source = nullptr;  // not retained: the queue lives as long as the source
    std::vector<CFRunLoopRef> loops;     // where the source is scheduled
    std::deque<std::function<void()>> calls;
    std::function<void()> gone;
};

namespace {

using Holder = std::shared_ptr<PostQueue>;

PostQueue& PostedSourceQueueOf(const void* info) { return **static_cast<const Holder*>(info); }

void Schedule(void* info, CFRunLoopRef loop, CFStringRef) {
    PostQueue& queue = PostedSourceQueueOf(info);
    std::lock_guard lock(queue.mutex);
    queue.loops.push_back(loop);
}

void Cancel(void* info, CFRunLoopRef loop, CFStringRef) {
    PostQueue& queue = PostedSourceQueueOf(info);
    std::lock_guard lock(queue.mutex);
    // Only one entry is removed, so a source scheduled twice in the same loop stays listed until
    // it is cancelled twice.
    if (auto it = std::find(queue.loops.begin(), queue.loops.end(), loop); it != queue.loops.end()) queue.loops.erase(it);
}

void PostedSourcePerform(void* info) {
    PostQueue& queue = PostedSourceQueueOf(info);
    // One at a time, so that a call may post again (or end the source) while it runs.
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(queue.mutex);
            // A call posted by the running call is picked up by this same pass; once the source
            // ends, the rest is left undone.
            if (queue.calls.empty() || !queue.alive) return;
            call = std::move(queue.calls.front());
            queue.calls.pop_front();
        }
        call();
    }
}

void ReleaseInfo(const void* info) {
    auto* holder = static_cast<const Holder*>(info);
    std::function<void()> gone;
    {
        std::lock_guard lock((*holder)->mutex);
        (*holder)->alive = false;
        (*holder)->source = nullptr;
        (*holder)->loops.clear();
        (*holder)->calls.clear();
        gone.swap((*holder)->gone);
    }
    // Runs after the lock is dropped, so the callback may itself call Post (which is then ignored)
    // without blocking on the mutex.
    if (gone) gone();
    delete holder;
}

}  // namespace

CFRunLoopSourceRef MakePostedSource(std::shared_ptr<PostQueue>& queue, std::function<void()> gone) {
    queue = std::make_shared<PostQueue>();
    queue->gone = std::move(gone);
    CFRunLoopSourceContext context{};
    context.info = new Holder(queue);
    context.release = &ReleaseInfo;
    context.schedule = &Schedule;
    context.cancel = &Cancel;
    context.perform = &PostedSourcePerform;
    CFRunLoopSourceRef source = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context);
    queue->source = source;
    return source;
}

void Post(const std::shared_ptr<PostQueue>& queue, std::function<void()> call) {
    if (!queue) return;
    std::lock_guard lock(queue->mutex);
    if (!queue->alive) return;
    queue->calls.push_back(std::move(call));
    CFRunLoopSourceSignal(queue->source);
    for (CFRunLoopRef loop : queue->loops) CFRunLoopWakeUp(loop);
}

}  // namespace hostmac
