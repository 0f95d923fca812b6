#include "host/mac/CFRunLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "host/mac/NSObject.h"
#include "host/mac/world.h"

const CFStringRef kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFStringRef kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

namespace {

// Absolute times near 3.6e8 s carry about 6e-8 s of rounding: a timer is due within a microsecond
// of its date, and the wait for it is rounded down by as much.
constexpr double kTimerSlack = 1e-6;

// One lock for every run loop's lists, sources and timers; callouts run without it.
std::mutex& Lock() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

void CheckMode(CFStringRef mode) {
    if (!mode) hostmac::Crash("run-loop mode NULL");
    if (!CFEqual(mode, kCFRunLoopDefaultMode) && !CFEqual(mode, kCFRunLoopCommonModes))
        hostmac::Crash("run-loop modes other than the default one are not kept");
}

}  // namespace

class CFRunLoopSource : public NSObject {
public:
    CFRunLoopSource(CFIndex order, const CFRunLoopSourceContext& context) : order(order), context(context) {
        if (context.retain) this->context.info = const_cast<void*>(context.retain(context.info));
    }
    ~CFRunLoopSource() override {
        if (context.release) context.release(context.info);
    }
    CFTypeID TypeId() const override { return hostmac::kTypeRunLoopSource; }

    const CFIndex order;
    CFRunLoopSourceContext context;
    std::atomic<bool> signalled{false};
    bool valid = true;
    // Signalled, but a run returned after another source first: it goes ahead of the order next
    // time, so that a source signalled at every pass cannot keep the others waiting for ever.
    bool passedOver = false;
    std::vector<CFRunLoop*> loops;  // where it is added
};

class CFRunLoopTimer : public NSObject {
public:
    CFRunLoopTimer(CFAbsoluteTime fireDate, CFTimeInterval interval, CFIndex order, CFRunLoopTimerCallBack callout,
                   const CFRunLoopTimerContext* given)
        : fireDate(fireDate), interval(interval), order(order), callout(callout) {
        if (given) context = *given;
        if (context.retain) context.info = const_cast<void*>(context.retain(context.info));
    }
    ~CFRunLoopTimer() override {
        if (context.release) context.release(context.info);
    }
    CFTypeID TypeId() const override { return hostmac::kTypeRunLoopTimer; }

    CFAbsoluteTime fireDate;
    const CFTimeInterval interval;
    const CFIndex order;
    const CFRunLoopTimerCallBack callout;
    CFRunLoopTimerContext context{};
    bool valid = true;
    std::vector<CFRunLoop*> loops;
};

class CFRunLoopObserver : public NSObject {
public:
    CFRunLoopObserver(CFOptionFlags activities, bool repeats, CFIndex order, CFRunLoopObserverCallBack callout,
                      const CFRunLoopObserverContext* given)
        : activities(activities), repeats(repeats), order(order), callout(callout) {
        if (given) context = *given;
        if (context.retain) context.info = const_cast<void*>(context.retain(context.info));
    }
    ~CFRunLoopObserver() override {
        if (context.release) context.release(context.info);
    }
    CFTypeID TypeId() const override { return hostmac::kTypeRunLoopObserver; }

    const CFOptionFlags activities;
    const bool repeats;
    const CFIndex order;
    const CFRunLoopObserverCallBack callout;
    CFRunLoopObserverContext context{};
    bool valid = true;
    std::vector<CFRunLoop*> loops;
};

class CFRunLoop : public NSObject {
public:
    CFTypeID TypeId() const override { return hostmac::kTypeRunLoop; }

    // Callers hold Lock().
    bool HasItemsLocked() const { return !sources.empty() || !timers.empty(); }
    void WakeLocked() {
        ++wakeups;
        wake.notify_all();
    }

    std::condition_variable wake;
    uint64_t wakeups = 0;
    // A stop waits for the next run when none is running, or when the run ended on a handled
    // source first; it belongs to the program (machine) that asked for it, never to a later one on
    // the same thread.
    bool stopRequested = false;
    uint64_t stopMachine = 0;
    // The machine whose application kit wraps each pass of this loop in a pool (0: none does).
    uint64_t passPoolMachine = 0;
    std::vector<CFRunLoopSource*> sources;  // retained
    std::vector<CFRunLoopTimer*> timers;    // retained
    std::vector<CFRunLoopObserver*> observers;  // retained
};

namespace {

// Tells the machines apart for the run loop of a thread that outlives one (a test's thread).
struct RunLoopMachineTag {
    uint64_t value;
    RunLoopMachineTag() {
        static std::atomic<uint64_t> next{0};
        value = ++next;
    }
};

uint64_t CurrentMachineTag() { return hostmac::CurrentMachine().State<RunLoopMachineTag>().value; }

// Whether a stop is asked of the loop by the running machine (a stale one of another is dropped);
// the caller holds Lock().
bool TakeStopLocked(CFRunLoop* loop, uint64_t machine) {
    if (!loop->stopRequested) return false;
    loop->stopRequested = false;
    return loop->stopMachine == machine;
}

template <class Item>
void Unlink(Item* item, CFRunLoop* loop) {
    std::erase(item->loops, loop);
}

// Takes a timer out of every run loop it is in; the references to drop after the lock.
void DetachTimerLocked(CFRunLoopTimer* timer, std::vector<const NSObject*>& releasing) {
    for (CFRunLoop* loop : timer->loops) {
        std::erase(loop->timers, timer);
        releasing.push_back(timer);
        loop->WakeLocked();
    }
    timer->loops.clear();
}

void DetachObserverLocked(CFRunLoopObserver* observer, std::vector<const NSObject*>& releasing) {
    for (CFRunLoop* loop : observer->loops) {
        std::erase(loop->observers, observer);
        releasing.push_back(observer);
    }
    observer->loops.clear();
}

void Release(const std::vector<const NSObject*>& objects) {
    for (const NSObject* object : objects) object->release();
}

// What a callout's run holds, given up when the callout returns or throws.
struct ReleasedAfterCallout {
    std::vector<const NSObject*> objects;
    ~ReleasedAfterCallout() { Release(objects); }
};

// The pool of one run of a loop whose passes are wrapped: made as the run begins, drained and made
// anew after each pass that ran something, drained as the run returns. An exception that leaves
// the run leaves the pool to the outer pool's drain, as a pool block would: what it holds may be
// what the handler looks at.
class PassPool {
public:
    explicit PassPool(bool wrapped) : pool_(wrapped ? NSAutoreleasePool::alloc()->init() : nullptr) {}
    ~PassPool() {
        if (pool_ && std::uncaught_exceptions() == unwinding_) pool_->drain();
    }
    PassPool(const PassPool&) = delete;
    PassPool& operator=(const PassPool&) = delete;

    // Called without the run loop's lock: releasing may call back into the run loop.
    void Renew() {
        pool_->drain();
        pool_ = NSAutoreleasePool::alloc()->init();
    }
    bool Wrapped() const { return pool_ != nullptr; }

private:
    NSAutoreleasePool* pool_;
    const int unwinding_ = std::uncaught_exceptions();
};

// The thread's run loop, which goes with the thread: its sources are cancelled and released.
struct ThreadLoop {
    CFRunLoop* loop = nullptr;
    ~ThreadLoop() {
        if (!loop) return;
        std::vector<CFRunLoopSource*> sources;
        std::vector<const NSObject*> releasing;
        {
            std::lock_guard lock(Lock());
            sources.swap(loop->sources);
            for (CFRunLoopSource* source : sources) Unlink(source, loop);
            for (CFRunLoopTimer* timer : loop->timers) {
                Unlink(timer, loop);
                releasing.push_back(timer);
            }
            loop->timers.clear();
            for (CFRunLoopObserver* observer : loop->observers) {
                Unlink(observer, loop);
                releasing.push_back(observer);
            }
            loop->observers.clear();
        }
        for (CFRunLoopSource* source : sources) {
            if (source->context.cancel) source->context.cancel(source->context.info, loop, kCFRunLoopDefaultMode);
            source->release();
        }
        Release(releasing);
        loop->release();
    }
};

thread_local ThreadLoop threadLoop;

// Tells the loop's observers of an activity, in their order, without the lock.
void NotifyObservers(CFRunLoop* loop, std::unique_lock<std::mutex>& lock, CFRunLoopActivity activity) {
    std::vector<CFRunLoopObserver*> observers;
    for (CFRunLoopObserver* observer : loop->observers)
        if (observer->valid && (observer->activities & activity)) observers.push_back(observer);
    if (observers.empty()) return;
    std::stable_sort(observers.begin(), observers.end(), [](auto* a, auto* b) { return a->order < b->order; });
    for (CFRunLoopObserver* observer : observers) observer->retain();
    lock.unlock();
    for (CFRunLoopObserver* observer : observers) {
        // An earlier observer may have invalidated it.
        if (CFRunLoopObserverIsValid(observer)) {
            if (observer->callout) observer->callout(observer, activity, observer->context.info);
            if (!observer->repeats) CFRunLoopObserverInvalidate(observer);
        }
        observer->release();
    }
    lock.lock();
}

}  // namespace

CFRunLoopRef CFRunLoopGetCurrent() {
    if (!threadLoop.loop) threadLoop.loop = new CFRunLoop;
    return threadLoop.loop;
}

SInt32 CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled) {
    CheckMode(mode);
    CFRunLoop* loop = CFRunLoopGetCurrent();
    sim::Machine& machine = hostmac::CurrentMachine();
    sim::Clock& clock = machine.clock();
    sim::MacProcesses& processes = machine.State<sim::MacProcesses>();
    const uint64_t start = clock.TickCountMs();
    uint64_t deadline = start;
    if (seconds > 0) deadline = seconds * 1000.0 >= 1e15 ? sim::Clock::kInfinite : start + static_cast<uint64_t>(std::ceil(seconds * 1000.0));

    const uint64_t machineTag = CurrentMachineTag();
    bool wrapped;
    {
        std::lock_guard lock(Lock());
        wrapped = loop->passPoolMachine == machineTag;
    }
    // Made before the lock is taken, so that it drains after the lock is given up.
    PassPool passPool(wrapped);
    std::unique_lock lock(Lock());
    // Every return from here on is told to the observers of kCFRunLoopExit (before the lock goes).
    struct ExitNotice {
        CFRunLoop* loop;
        std::unique_lock<std::mutex>& lock;
        ~ExitNotice() { NotifyObservers(loop, lock, kCFRunLoopExit); }
    } exitNotice{loop, lock};
    if (TakeStopLocked(loop, machineTag)) return kCFRunLoopRunStopped;
    for (;;) {
        if (!loop->HasItemsLocked()) return kCFRunLoopRunFinished;
        // A fired timer is no handled source: a busy timer must not end a run that waits for input.
        bool fired = false;
        bool handled = false;

        // Timers whose time has come, earliest first.
        CFAbsoluteTime now = CFAbsoluteTimeGetCurrent();
        std::vector<CFRunLoopTimer*> due;
        for (CFRunLoopTimer* timer : loop->timers)
            if (timer->valid && timer->fireDate <= now + kTimerSlack) due.push_back(timer);
        std::sort(due.begin(), due.end(), [](auto* a, auto* b) {
            return a->fireDate != b->fireDate ? a->fireDate < b->fireDate : a->order < b->order;
        });
        for (CFRunLoopTimer* timer : due) {
            if (!timer->valid) continue;
            timer->retain();
            std::vector<const NSObject*> releasing{timer};
            if (timer->interval > 0) {
                // At least one interval: a timer fired within the slack before its date (the
                // clock's reading rounds differently from the date) must still move on.
                double passed = std::max(1.0, std::floor((now - timer->fireDate) / timer->interval) + 1);
                timer->fireDate += timer->interval * passed;
            } else {
                timer->valid = false;
                DetachTimerLocked(timer, releasing);
            }
            lock.unlock();
            {
                const ReleasedAfterCallout held{std::move(releasing)};
                if (timer->callout) timer->callout(timer, timer->context.info);
            }
            lock.lock();
            fired = true;
        }

        // Signalled sources, by their order (those passed over before first); one at a time when
        // the caller wants to hear of it.
        std::vector<CFRunLoopSource*> ready;
        for (CFRunLoopSource* source : loop->sources)
            if (source->valid && source->signalled) ready.push_back(source);
        std::stable_sort(ready.begin(), ready.end(), [](auto* a, auto* b) {
            return a->passedOver != b->passedOver ? a->passedOver : a->order < b->order;
        });
        for (CFRunLoopSource* source : ready) {
            // An earlier perform of this pass may have removed (and freed) it.
            if (std::find(loop->sources.begin(), loop->sources.end(), source) == loop->sources.end()) continue;
            if (!source->valid || !source->signalled.exchange(false)) continue;
            source->passedOver = false;
            source->retain();
            lock.unlock();
            {
                const ReleasedAfterCallout held{{source}};
                if (source->context.perform) source->context.perform(source->context.info);
            }
            lock.lock();
            handled = true;
            if (returnAfterSourceHandled) {
                for (CFRunLoopSource* waiting : loop->sources)
                    if (waiting != source && waiting->valid && waiting->signalled) waiting->passedOver = true;
                break;
            }
        }
        if (handled && returnAfterSourceHandled) return kCFRunLoopRunHandledSource;
        if ((fired || handled) && passPool.Wrapped()) {
            lock.unlock();
            passPool.Renew();
            lock.lock();
        }

        if (TakeStopLocked(loop, machineTag)) return kCFRunLoopRunStopped;
        if (!loop->HasItemsLocked()) return kCFRunLoopRunFinished;
        uint64_t tick = clock.TickCountMs();
        if (tick >= deadline) return kCFRunLoopRunTimedOut;
        if (fired || handled) continue;

        // Sleep until woken, the next timer, or the end of the time.
        uint64_t until = deadline;
        now = CFAbsoluteTimeGetCurrent();
        for (CFRunLoopTimer* timer : loop->timers) {
            if (!timer->valid) continue;
            double wait = std::max(0.0, std::ceil((timer->fireDate - now - kTimerSlack) * 1000.0));
            until = std::min(until, tick + static_cast<uint64_t>(std::min(wait, 1e15)));
        }
        if (until <= tick) continue;
        uint64_t seen = loop->wakeups;
        // What the observers make due wakes the loop at once (it counts as a wake-up).
        NotifyObservers(loop, lock, kCFRunLoopBeforeWaiting);
        sim::MacProcesses::Sleeper sleeper(processes);
        clock.WaitUntil(lock, loop->wake, until, [&] { return loop->wakeups != seen; });
    }
}

void CFRunLoopRun() {
    for (;;) {
        SInt32 result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, 1e10, false);
        if (result == kCFRunLoopRunStopped || result == kCFRunLoopRunFinished) return;
    }
}

namespace hostmac {

void WrapPassesInPool(CFRunLoopRef loop) {
    if (!loop) Crash("WrapPassesInPool(NULL)");
    const uint64_t machineTag = CurrentMachineTag();
    std::lock_guard lock(Lock());
    loop->passPoolMachine = machineTag;
}

}  // namespace hostmac

void CFRunLoopStop(CFRunLoopRef loop) {
    if (!loop) hostmac::Crash("CFRunLoopStop(NULL)");
    const uint64_t machineTag = CurrentMachineTag();
    std::lock_guard lock(Lock());
    loop->stopRequested = true;
    loop->stopMachine = machineTag;
    loop->WakeLocked();
}

void CFRunLoopWakeUp(CFRunLoopRef loop) {
    if (!loop) hostmac::Crash("CFRunLoopWakeUp(NULL)");
    std::lock_guard lock(Lock());
    loop->WakeLocked();
}

void CFRunLoopAddSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef mode) {
    if (!loop || !source) hostmac::Crash("CFRunLoopAddSource(NULL)");
    CheckMode(mode);
    {
        std::lock_guard lock(Lock());
        if (!source->valid || std::find(loop->sources.begin(), loop->sources.end(), source) != loop->sources.end()) return;
        source->retain();
        loop->sources.push_back(source);
        source->loops.push_back(loop);
        loop->WakeLocked();
    }
    if (source->context.schedule) source->context.schedule(source->context.info, loop, kCFRunLoopDefaultMode);
}

void CFRunLoopRemoveSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef mode) {
    if (!loop || !source) hostmac::Crash("CFRunLoopRemoveSource(NULL)");
    CheckMode(mode);
    {
        std::lock_guard lock(Lock());
        auto it = std::find(loop->sources.begin(), loop->sources.end(), source);
        if (it == loop->sources.end()) return;
        loop->sources.erase(it);
        Unlink(source, loop);
    }
    if (source->context.cancel) source->context.cancel(source->context.info, loop, kCFRunLoopDefaultMode);
    source->release();
}

Boolean CFRunLoopContainsSource(CFRunLoopRef loop, CFRunLoopSourceRef source, CFStringRef mode) {
    if (!loop || !source) hostmac::Crash("CFRunLoopContainsSource(NULL)");
    CheckMode(mode);
    std::lock_guard lock(Lock());
    return std::find(loop->sources.begin(), loop->sources.end(), source) != loop->sources.end();
}

void CFRunLoopAddTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode) {
    if (!loop || !timer) hostmac::Crash("CFRunLoopAddTimer(NULL)");
    CheckMode(mode);
    std::lock_guard lock(Lock());
    if (!timer->valid || std::find(loop->timers.begin(), loop->timers.end(), timer) != loop->timers.end()) return;
    timer->retain();
    loop->timers.push_back(timer);
    timer->loops.push_back(loop);
    loop->WakeLocked();
}

void CFRunLoopRemoveTimer(CFRunLoopRef loop, CFRunLoopTimerRef timer, CFStringRef mode) {
    if (!loop || !timer) hostmac::Crash("CFRunLoopRemoveTimer(NULL)");
    CheckMode(mode);
    {
        std::lock_guard lock(Lock());
        auto it = std::find(loop->timers.begin(), loop->timers.end(), timer);
        if (it == loop->timers.end()) return;
        loop->timers.erase(it);
        Unlink(timer, loop);
    }
    timer->release();
}

CFTypeID CFRunLoopGetTypeID() { return hostmac::kTypeRunLoop; }

CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex order, CFRunLoopSourceContext* context) {
    if (!context) return nullptr;
    return new CFRunLoopSource(order, *context);
}

void CFRunLoopSourceSignal(CFRunLoopSourceRef source) {
    if (!source) hostmac::Crash("CFRunLoopSourceSignal(NULL)");
    source->signalled = true;
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source) {
    if (!source) hostmac::Crash("CFRunLoopSourceInvalidate(NULL)");
    std::vector<CFRunLoop*> loops;
    {
        std::lock_guard lock(Lock());
        if (!source->valid) return;
        source->valid = false;
        loops.swap(source->loops);
        for (CFRunLoop* loop : loops) {
            std::erase(loop->sources, source);
            loop->WakeLocked();
        }
    }
    for (CFRunLoop* loop : loops) {
        if (source->context.cancel) source->context.cancel(source->context.info, loop, kCFRunLoopDefaultMode);
        source->release();
    }
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source) {
    if (!source) hostmac::Crash("CFRunLoopSourceIsValid(NULL)");
    std::lock_guard lock(Lock());
    return source->valid;
}

CFTypeID CFRunLoopSourceGetTypeID() { return hostmac::kTypeRunLoopSource; }

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval, CFOptionFlags,
                                       CFIndex order, CFRunLoopTimerCallBack callout, CFRunLoopTimerContext* context) {
    return new CFRunLoopTimer(fireDate, interval, order, callout, context);
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
    if (!timer) hostmac::Crash("CFRunLoopTimerInvalidate(NULL)");
    std::vector<const NSObject*> releasing;
    {
        std::lock_guard lock(Lock());
        timer->valid = false;
        DetachTimerLocked(timer, releasing);
    }
    Release(releasing);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) {
    if (!timer) hostmac::Crash("CFRunLoopTimerIsValid(NULL)");
    std::lock_guard lock(Lock());
    return timer->valid;
}

CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer) {
    if (!timer) hostmac::Crash("CFRunLoopTimerGetNextFireDate(NULL)");
    std::lock_guard lock(Lock());
    return timer->fireDate;
}

void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate) {
    if (!timer) hostmac::Crash("CFRunLoopTimerSetNextFireDate(NULL)");
    std::lock_guard lock(Lock());
    timer->fireDate = fireDate;
    for (CFRunLoop* loop : timer->loops) loop->WakeLocked();
}

CFTypeID CFRunLoopTimerGetTypeID() { return hostmac::kTypeRunLoopTimer; }

CFRunLoopObserverRef CFRunLoopObserverCreate(CFAllocatorRef, CFOptionFlags activities, Boolean repeats, CFIndex order,
                                             CFRunLoopObserverCallBack callout, CFRunLoopObserverContext* context) {
    if (hostmac::Injected("CFRunLoopObserverCreate")) return nullptr;
    return new CFRunLoopObserver(activities, repeats, order, callout, context);
}

void CFRunLoopAddObserver(CFRunLoopRef loop, CFRunLoopObserverRef observer, CFStringRef mode) {
    if (!loop || !observer) hostmac::Crash("CFRunLoopAddObserver(NULL)");
    CheckMode(mode);
    std::lock_guard lock(Lock());
    if (!observer->valid || std::find(loop->observers.begin(), loop->observers.end(), observer) != loop->observers.end()) return;
    observer->retain();
    loop->observers.push_back(observer);
    observer->loops.push_back(loop);
}

void CFRunLoopRemoveObserver(CFRunLoopRef loop, CFRunLoopObserverRef observer, CFStringRef mode) {
    if (!loop || !observer) hostmac::Crash("CFRunLoopRemoveObserver(NULL)");
    CheckMode(mode);
    {
        std::lock_guard lock(Lock());
        auto it = std::find(loop->observers.begin(), loop->observers.end(), observer);
        if (it == loop->observers.end()) return;
        loop->observers.erase(it);
        Unlink(observer, loop);
    }
    observer->release();
}

void CFRunLoopObserverInvalidate(CFRunLoopObserverRef observer) {
    if (!observer) hostmac::Crash("CFRunLoopObserverInvalidate(NULL)");
    std::vector<const NSObject*> releasing;
    {
        std::lock_guard lock(Lock());
        observer->valid = false;
        DetachObserverLocked(observer, releasing);
    }
    Release(releasing);
}

Boolean CFRunLoopObserverIsValid(CFRunLoopObserverRef observer) {
    if (!observer) hostmac::Crash("CFRunLoopObserverIsValid(NULL)");
    std::lock_guard lock(Lock());
    return observer->valid;
}
