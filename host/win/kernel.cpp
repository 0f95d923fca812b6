/*
 * Keeps one SyncDomain per simulated machine, reached through Domain(), gives each real thread a
 * simulated id, and implements mutex ownership and the single wait loop behind every wait
 * function. Each thread records the domains it touched (TouchDomain) so that its ThreadRecord's
 * destructor can abandon its mutexes and drop its queue there; a process's end does the same
 * through a callback that Domain() subscribes once per machine. WaitCore holds the domain's lock,
 * checks the objects and input, then sleeps in WaitForChangeLocked until NotifyLocked bumps the
 * generation or the earliest due time passes, and loops.
 */
#include "host/win/kernel.h"

#include <algorithm>
#include <atomic>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"

namespace hostwin {

namespace {

// Machine state owning the domain; its destructor runs when the machine ends.
struct SyncHolder {
    // Mutexes still owned hold the domain, and the domain holds them: the machine's end breaks
    // that circle.
    ~SyncHolder() {
        // Declared before the lock, so the swapped-out mutexes are destroyed only after the lock
        // is released.
        std::vector<std::shared_ptr<MutexObject>> held;
        std::lock_guard lock(domain->mutex);
        held.swap(domain->held);
    }

    std::shared_ptr<SyncDomain> domain = std::make_shared<SyncDomain>();
    std::once_flag subscribed;
};

// Ids step by 4 from 0x1A30: the first three threads get 0x1A30, 0x1A34 and 0x1A38.
std::atomic<DWORD> nextThreadId{0x1A30};
// The identity a thread made by CreateThread takes on before anything else asks for it.
thread_local DWORD adoptedThreadId = 0;

// The calling thread's simulated identity and the domains it used; its end abandons the mutexes
// it still owns and drops its message queues.
struct ThreadRecord {
    // Fixed at the thread's first use of thisThread: the adopted id if AdoptThreadId ran before,
    // else a fresh one.
    DWORD id = adoptedThreadId ? adoptedThreadId : nextThreadId.fetch_add(4);
    // Weak, so a thread that outlives a machine does not keep its domain alive.
    std::vector<std::weak_ptr<SyncDomain>> domains;

    ~ThreadRecord() {
        // Domains already gone are skipped; for each live one the waiters are notified so they see
        // the freed mutexes.
        for (auto& weak : domains) {
            auto domain = weak.lock();
            if (!domain) continue;
            std::lock_guard lock(domain->mutex);
            DWORD self = id;
            domain->AbandonLocked([self](const MutexObject& m) { return m.owner == self; });
            domain->queues.erase(self);
            domain->NotifyLocked();
        }
    }
};

thread_local ThreadRecord thisThread;

}  // namespace

std::shared_ptr<SyncDomain> Domain() {
    sim::Machine& machine = sim::Machine::Current();
    SyncHolder& holder = machine.State<SyncHolder>();
    // Subscribed once per machine; the callback holds the domain weakly, so it does not keep the
    // domain alive.
    std::call_once(holder.subscribed, [&] {
        std::weak_ptr<SyncDomain> weak = holder.domain;
        machine.State<sim::Processes>().OnEnd([weak](uint32_t processId) {
            auto domain = weak.lock();
            if (!domain) return;
            std::lock_guard lock(domain->mutex);
            // A process's end abandons every mutex whose owning process it was, whichever thread
            // took it.
            domain->AbandonLocked([processId](const MutexObject& m) { return m.ownerProcess == processId; });
            domain->NotifyLocked();
        });
    });
    return holder.domain;
}

DWORD ThreadId() { return thisThread.id; }

DWORD AllocateThreadId() { return nextThreadId.fetch_add(4); }

void AdoptThreadId(DWORD id) { adoptedThreadId = id; }

DWORD ProcessId() { return sim::Machine::Current().State<sim::Processes>().CurrentId(); }

void TouchDomain(const std::shared_ptr<SyncDomain>& domain) {
    auto& domains = thisThread.domains;
    // Prunes expired entries while looking, and appends the domain only if it is not already
    // listed.
    for (auto it = domains.begin(); it != domains.end();) {
        auto known = it->lock();
        if (known == domain) return;
        it = known ? it + 1 : domains.erase(it);
    }
    domains.push_back(domain);
}

void SyncDomain::WaitForChangeLocked(std::unique_lock<std::mutex>& lock, uint64_t until) {
    sim::Clock& clock = sim::Machine::Current().clock();
    // The clock turns a simulated deadline into a real sleep; one without limit (or very far) is
    // taken in steps, which the callers' loops repeat.
    constexpr uint64_t kLongestSleepMs = 60000;
    uint64_t now = clock.TickCountMs();
    // With now = 1000, kNever or 200000 becomes 61000, while 5000 is kept; callers loop and sleep
    // again.
    if (until == kNever || (until > now && until - now > kLongestSleepMs)) until = now + kLongestSleepMs;
    // The generation seen before sleeping: any NotifyLocked during the sleep ends it, and a
    // spurious wake-up does not.
    uint64_t seen = generation;
    ++asleep;
    clock.WaitUntil(lock, changed, until, [&] { return generation != seen; });
    --asleep;
}

int ThreadsAsleep() {
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    return domain->asleep;
}

MessageQueue& SyncDomain::OwnQueueLocked() { return queues[ThreadId()]; }

// Expired weak entries are dropped as the list is walked; only owned mutexes that match are freed,
// as abandoned.
void SyncDomain::AbandonLocked(std::function<bool(const MutexObject&)> heldBy) {
    for (auto it = mutexes.begin(); it != mutexes.end();) {
        auto mutex = it->lock();
        if (!mutex) {
            it = mutexes.erase(it);
            continue;
        }
        if (mutex->owner != 0 && heldBy(*mutex)) mutex->FreeLocked(true);
        ++it;
    }
}

bool MutexObject::AcquireLocked(DWORD threadId, uint64_t) {
    // A recursive take only counts, and never reports abandonment.
    if (owner == threadId) {
        ++recursion;
        return false;
    }
    owner = threadId;
    ownerProcess = ProcessId();
    recursion = 1;
    // The held list keeps the mutex alive while owned; the abandoned flag is reported to the first
    // new owner only, then cleared.
    domain()->held.push_back(shared_from_this());
    bool wasAbandoned = abandoned;
    abandoned = false;
    return wasAbandoned;
}

void MutexObject::FreeLocked(bool abandon) {
    // Wakes waiters so a thread blocked on this mutex sees it free.
    owner = 0;
    ownerProcess = 0;
    recursion = 0;
    abandoned = abandon;
    auto& held = domain()->held;
    auto it = std::find_if(held.begin(), held.end(), [this](const auto& m) { return m.get() == this; });
    std::shared_ptr<MutexObject> keep;  // the held list may own the last reference: drop it after the erase
    if (it != held.end()) {
        keep = std::move(*it);
        held.erase(it);
    }
    domain()->NotifyLocked();
}

std::shared_ptr<Waitable> LookupWaitable(HANDLE handle) {
    // -1 is the current-process pseudo-handle, waited on as that process with SYNCHRONIZE access.
    if (handle == reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
        return ProcessWaitable(Domain(), ProcessId(), SYNCHRONIZE);
    return LookupHandleAs<Waitable>(handle);
}

std::optional<std::vector<std::shared_ptr<Waitable>>> WaitablesOf(DWORD count, const HANDLE* handles, bool waitAll) {
    std::vector<std::shared_ptr<Waitable>> objects;
    // Stops at the first bad handle; a wait for any object may name one object twice.
    for (DWORD i = 0; i < count; ++i) {
        auto object = LookupWaitable(handles[i]);
        DWORD error = ERROR_SUCCESS;
        if (!object) {
            error = ERROR_INVALID_HANDLE;
        } else if (!object->MayWait()) {
            error = ERROR_ACCESS_DENIED;
        } else if (waitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
            error = ERROR_INVALID_PARAMETER;
        }
        if (error != ERROR_SUCCESS) {
            SetLastError(error);
            return std::nullopt;
        }
        objects.push_back(std::move(object));
    }
    return objects;
}

DWORD WaitCore(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD timeoutMs,
               const std::function<bool(SyncDomain&)>& wake, const std::function<uint64_t(SyncDomain&)>& wakeDue) {
    // A wait for input alone has no objects and uses the current machine's domain.
    std::shared_ptr<SyncDomain> domain = objects.empty() ? Domain() : objects.front()->domain();
    TouchDomain(domain);
    sim::Clock& clock = sim::Machine::Current().clock();
    const DWORD self = ThreadId();
    const auto count = static_cast<DWORD>(objects.size());

    std::unique_lock lock(domain->mutex);
    // The deadline is fixed once, so repeated passes of the loop do not extend it.
    const uint64_t deadline = timeoutMs == INFINITE ? kNever : clock.TickCountMs() + timeoutMs;
    while (true) {
        uint64_t now = clock.TickCountMs();
        // Nothing is taken until every object is signalled; if objects 1 and 2 were abandoned
        // mutexes, the answer is WAIT_ABANDONED_0 + 1.
        if (waitAll && count > 0) {
            bool all = std::all_of(objects.begin(), objects.end(),
                                   [&](const auto& o) { return o->SignalledLocked(self, now); });
            if (all) {
                std::optional<DWORD> abandonedAt;
                for (DWORD i = 0; i < count; ++i)
                    if (objects[i]->AcquireLocked(self, now) && !abandonedAt) abandonedAt = i;
                return abandonedAt ? WAIT_ABANDONED_0 + *abandonedAt : WAIT_OBJECT_0;
            }
        } else {
            // A wait for any takes the lowest signalled index.
            for (DWORD i = 0; i < count; ++i) {
                if (!objects[i]->SignalledLocked(self, now)) continue;
                return (objects[i]->AcquireLocked(self, now) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
            }
        }
        // Objects are checked before input, and the timeout only after both, so a zero timeout
        // still polls once.
        if (wake && wake(*domain)) return WAIT_OBJECT_0 + count;
        if (now >= deadline) return WAIT_TIMEOUT;

        // Sleeps until the earliest of the deadline, any timer's due time and the input's due
        // time.
        uint64_t until = deadline;
        for (auto& o : objects) until = std::min(until, o->DueLocked());
        if (wakeDue) until = std::min(until, wakeDue(*domain));
        domain->WaitForChangeLocked(lock, until);
    }
}

}  // namespace hostwin
