#include "host/mac/NSRunLoop.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "host/mac/NSThread.h"
#include "host/mac/world.h"

// The same interned constants kCFRunLoopDefaultMode and kCFRunLoopCommonModes hold, made here rather
// than copied from them: the order in which two files' globals start is not fixed.
const CFStringRef NSDefaultRunLoopMode = CFSTR("kCFRunLoopDefaultMode");
const CFStringRef NSRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");
const CFStringRef NSModalPanelRunLoopMode = CFSTR("NSModalPanelRunLoopMode");
const CFStringRef NSEventTrackingRunLoopMode = CFSTR("NSEventTrackingRunLoopMode");

namespace {

// The modes of the calling thread's nested runs, innermost last.
thread_local std::vector<CFStringRef> modeStack;
// A ProcessExit raised in a callout, held until CFRunLoop has returned.
thread_local std::optional<hostmac::ProcessExit> heldExit;

CFStringRef ModeNow() { return modeStack.empty() ? NSDefaultRunLoopMode : modeStack.back(); }

bool RunsIn(const NSRunLoop::Modes& modes, CFStringRef mode) {
    return std::any_of(modes.begin(), modes.end(), [&](CFStringRef wanted) {
        if (CFEqual(wanted, mode)) return true;
        return CFEqual(wanted, NSRunLoopCommonModes) &&
               (CFEqual(mode, NSDefaultRunLoopMode) || CFEqual(mode, NSModalPanelRunLoopMode) ||
                CFEqual(mode, NSEventTrackingRunLoopMode));
    });
}

// Lets a thread that waits for its perform go on once it ran (or was dropped with its machine).
struct Done {
    std::mutex mutex;
    std::condition_variable ran;
    bool finished = false;
    void Finish() {
        std::lock_guard lock(mutex);
        finished = true;
        ran.notify_all();
    }
};

struct Perform {
    const NSObject* target;  // retained, may be null
    std::function<void()> call;
    NSRunLoop::Modes modes;
    std::shared_ptr<Done> done;
};

void Drop(Perform& perform) {
    if (perform.target) perform.target->release();
    if (perform.done) perform.done->Finish();
}

// The performs of one thread's run loop: those due, in order, and those waiting for their delay.
struct PerformQueue {
    struct Delayed {
        Perform perform;
        CFRunLoopTimerRef timer = nullptr;  // one reference, the queue's
    };

    std::mutex mutex;
    CFRunLoopSourceRef source = nullptr;  // made when the thread attaches its run loop
    CFRunLoopRef loop = nullptr;          // retained with the source
    std::deque<Perform> due;
    std::vector<std::unique_ptr<Delayed>> delayed;

    // The caller holds the mutex.
    void WakeLocked() {
        if (!source) return;
        CFRunLoopSourceSignal(source);
        CFRunLoopWakeUp(loop);
    }

    void Add(Perform perform) {
        std::lock_guard lock(mutex);
        due.push_back(std::move(perform));
        WakeLocked();
    }

    // Runs the due performs of the mode the thread runs in now, one at a time so that a call may
    // queue, cancel or run the loop in turn.
    void DeliverDue() {
        for (;;) {
            Perform next;
            {
                std::lock_guard lock(mutex);
                CFStringRef mode = ModeNow();
                auto it = std::find_if(due.begin(), due.end(), [&](const Perform& p) { return RunsIn(p.modes, mode); });
                if (it == due.end()) return;
                next = std::move(*it);
                due.erase(it);
            }
            hostmac::RunCallout(next.call);
            Drop(next);
            if (heldExit) return;
        }
    }

    // Signals the source again when a perform can run in the mode the thread is back in.
    void ResumeIn(CFStringRef mode) {
        std::lock_guard lock(mutex);
        if (std::any_of(due.begin(), due.end(), [&](const Perform& p) { return RunsIn(p.modes, mode); })) WakeLocked();
    }

    void Cancel(const NSObject* target) {
        std::vector<Perform> dropped;
        std::vector<CFRunLoopTimerRef> timers;
        {
            std::lock_guard lock(mutex);
            for (auto it = due.begin(); it != due.end();) {
                if (it->target == target) {
                    dropped.push_back(std::move(*it));
                    it = due.erase(it);
                } else {
                    ++it;
                }
            }
            std::erase_if(delayed, [&](std::unique_ptr<Delayed>& waiting) {
                if (waiting->perform.target != target) return false;
                dropped.push_back(std::move(waiting->perform));
                timers.push_back(waiting->timer);
                return true;
            });
        }
        for (CFRunLoopTimerRef timer : timers) {
            CFRunLoopTimerInvalidate(timer);
            CFRelease(timer);
        }
        for (Perform& perform : dropped) Drop(perform);
    }

    ~PerformQueue() {
        for (auto& waiting : delayed) {
            CFRunLoopTimerInvalidate(waiting->timer);
            CFRelease(waiting->timer);
            Drop(waiting->perform);
        }
        for (Perform& perform : due) Drop(perform);
        if (source) {
            CFRunLoopSourceInvalidate(source);
            CFRelease(source);
            CFRelease(loop);
        }
    }
};

// The perform queues of one machine's threads; they go with the machine.
struct PerformQueues {
    std::mutex mutex;
    std::map<std::thread::id, std::shared_ptr<PerformQueue>> queues;

    std::shared_ptr<PerformQueue> Of(std::thread::id thread) {
        std::lock_guard lock(mutex);
        auto& queue = queues[thread];
        if (!queue) queue = std::make_shared<PerformQueue>();
        return queue;
    }
};

std::shared_ptr<PerformQueue> QueueOf(std::thread::id thread) {
    return hostmac::CurrentMachine().State<PerformQueues>().Of(thread);
}

void PerformDue(void* info) { static_cast<PerformQueue*>(info)->DeliverDue(); }

struct DelayedInfo {
    std::weak_ptr<PerformQueue> queue;
    PerformQueue::Delayed* delayed;
};

void DelayPassed(CFRunLoopTimerRef, void* info) {
    auto* passed = static_cast<DelayedInfo*>(info);
    std::shared_ptr<PerformQueue> queue = passed->queue.lock();
    if (!queue) return;
    CFRunLoopTimerRef timer = nullptr;
    {
        std::lock_guard lock(queue->mutex);
        auto it = std::find_if(queue->delayed.begin(), queue->delayed.end(),
                               [&](const auto& waiting) { return waiting.get() == passed->delayed; });
        if (it == queue->delayed.end()) return;
        queue->due.push_back(std::move((*it)->perform));
        timer = (*it)->timer;
        queue->delayed.erase(it);
        queue->WakeLocked();
    }
    CFRelease(timer);  // the run loop holds it until this call returns
}

void ReleaseDelayedInfo(const void* info) { delete static_cast<const DelayedInfo*>(info); }

std::shared_ptr<PerformQueue> AttachedQueue() {
    std::shared_ptr<PerformQueue> queue = QueueOf(std::this_thread::get_id());
    std::lock_guard lock(queue->mutex);
    if (queue->source && queue->loop != CFRunLoopGetCurrent()) {
        // A new thread under the id of one that ended: its run loop went with it.
        CFRunLoopSourceInvalidate(queue->source);
        CFRelease(queue->source);
        CFRelease(queue->loop);
        queue->source = nullptr;
    }
    if (!queue->source) {
        CFRunLoopSourceContext context{};
        context.info = queue.get();  // the queue outlives the source: it invalidates it when it goes
        context.perform = &PerformDue;
        queue->source = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context);
        queue->loop = CFRunLoopGetCurrent();
        CFRetain(queue->loop);  // woken from other threads, so kept even after its thread ended
        CFRunLoopAddSource(queue->loop, queue->source, kCFRunLoopCommonModes);
        if (!queue->due.empty()) queue->WakeLocked();
    }
    return queue;
}

}  // namespace

namespace hostmac {

void AttachRunLoopPerforms() { AttachedQueue(); }

void RunCallout(const std::function<void()>& callout) {
    if (heldExit) return;
    try {
        callout();
    } catch (const ProcessExit& exit) {
        heldExit = exit;
        CFRunLoopStop(CFRunLoopGetCurrent());
    }
}

bool ExitPending() { return heldExit.has_value(); }

ScopedRunLoopMode::ScopedRunLoopMode(CFStringRef mode) {
    std::shared_ptr<PerformQueue> queue = AttachedQueue();
    modeStack.push_back(mode);
    queue->ResumeIn(mode);
}

ScopedRunLoopMode::~ScopedRunLoopMode() {
    modeStack.pop_back();
    AttachedQueue()->ResumeIn(ModeNow());
}

}  // namespace hostmac

NSRunLoop* NSRunLoop::currentRunLoop() {
    static NSRunLoop* shared = new NSRunLoop;  // stateless: each thread's state is its own
    AttachedQueue();
    return shared;
}

CFStringRef NSRunLoop::currentMode() { return ModeNow(); }

bool NSRunLoop::runModeBeforeDate(CFStringRef mode, CFTimeInterval seconds) {
    if (!mode) hostmac::Crash("runModeBeforeDate with a nil mode");
    std::shared_ptr<PerformQueue> queue = AttachedQueue();
    modeStack.push_back(mode);
    // Performs of other modes may have waited; in this mode they can be due.
    queue->ResumeIn(mode);
    // A time of 0 or less is one pass over everything due (timers, then the performs they made due);
    // otherwise the run ends with the first source handled, as the platform's does.
    SInt32 result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, seconds > 0);
    modeStack.pop_back();
    if (heldExit) {
        hostmac::ProcessExit exit = *heldExit;
        heldExit.reset();
        throw exit;
    }
    queue->ResumeIn(ModeNow());
    return result != kCFRunLoopRunFinished;
}

void performSelectorOnMainThread(const NSObject* target, std::function<void()> call, bool waitUntilDone,
                                 const NSRunLoop::Modes& modes) {
    if (NSThread::isMainThread() && waitUntilDone) {
        call();
        return;
    }
    if (target) target->retain();
    Perform perform{target, std::move(call), modes, waitUntilDone ? std::make_shared<Done>() : nullptr};
    std::shared_ptr<Done> done = perform.done;
    QueueOf(NSThread::mainThread()->ThreadId())->Add(std::move(perform));
    if (!done) return;
    std::unique_lock lock(done->mutex);
    done->ran.wait(lock, [&] { return done->finished; });
}

void performSelectorAfterDelay(const NSObject* target, std::function<void()> call, CFTimeInterval delay,
                               const NSRunLoop::Modes& modes) {
    std::shared_ptr<PerformQueue> queue = AttachedQueue();
    if (target) target->retain();
    auto waiting = std::make_unique<PerformQueue::Delayed>();
    waiting->perform = Perform{target, std::move(call), modes, nullptr};
    CFRunLoopTimerContext context{0, new DelayedInfo{queue, waiting.get()}, nullptr, &ReleaseDelayedInfo, nullptr};
    waiting->timer = CFRunLoopTimerCreate(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + std::max(0.0, delay), 0, 0, 0,
                                          &DelayPassed, &context);
    {
        std::lock_guard lock(queue->mutex);
        queue->delayed.push_back(std::move(waiting));
        CFRunLoopAddTimer(queue->loop, queue->delayed.back()->timer, kCFRunLoopCommonModes);
    }
}

void cancelPreviousPerformRequestsWithTarget(const NSObject* target) {
    QueueOf(std::this_thread::get_id())->Cancel(target);
}
