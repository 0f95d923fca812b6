#pragma once
// Inside of the Windows stand-in's kernel objects (not for product code): every waitable object,
// every thread's message queue and the named-object namespace of one simulated machine share one
// lock and one condition variable, so that a wait can watch objects and a message queue at once
// and any change (a set event, a posted message, a released mutex) wakes every waiter to look
// again. Time passes on the machine's clock; timers are due at a tick count.
//
// The window layer of the stand-in builds on the per-thread queues kept here.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/win/handles.h"
#include "host/win/messages.h"

namespace hostwin {

constexpr uint64_t kNever = UINT64_MAX;

class MutexObject;

// A window's or the thread's timer, kept by the owning thread's queue.
struct QueueTimer {
    HWND window = nullptr;  // null: a thread timer
    UINT_PTR id = 0;
    UINT interval = 0;       // milliseconds
    uint64_t due = 0;        // tick count of the next WM_TIMER
    LPARAM procedure = 0;    // the TIMERPROC, or 0
    bool announced = false;  // its being due was counted as new input (QS_TIMER)
};

// One thread's message queue.
struct MessageQueue {
    std::deque<MSG> posted;
    // Mouse and keyboard messages routed from the machine's input stream, taken after the posted
    // ones (the platform's order); the stream routes its next event once every queue's are taken.
    std::deque<MSG> input;
    bool quitPosted = false;
    int quitCode = 0;
    // Wake bits (QS_...) of input that arrived since the thread last looked at its queue.
    DWORD newBits = 0;
    std::vector<QueueTimer> timers;
    UINT_PTR nextTimerId = 0x7FF1;  // thread timers' identifiers
};

struct SyncDomain {
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t generation = 0;  // bumped by every change a waiter may care about
    int asleep = 0;           // threads inside WaitForChangeLocked (for tests)

    std::map<std::u16string, std::weak_ptr<KernelObject>> names;  // named objects by full name
    std::vector<std::weak_ptr<MutexObject>> mutexes;               // for abandonment
    // An owned mutex lives on while its owner holds it, even when every handle to it is closed.
    std::vector<std::shared_ptr<MutexObject>> held;
    std::map<DWORD, MessageQueue> queues;                           // by thread id
    std::map<std::u16string, UINT> registeredMessages;              // upper-cased name -> id
    WindowHooks windows;

    // Caller holds mutex.
    void NotifyLocked() {
        ++generation;
        changed.notify_all();
    }
    // Sleeps (lock held by the caller, released while asleep) until any change or the tick count
    // `until` (kNever: no limit).
    void WaitForChangeLocked(std::unique_lock<std::mutex>& lock, uint64_t until);
    // The calling thread's queue, made on first use (caller holds mutex).
    MessageQueue& OwnQueueLocked();
    // A thread ended, or every thread of a process: its mutexes become abandoned.
    void AbandonLocked(std::function<bool(const MutexObject&)> heldBy);
};

// The current machine's domain (made on first use).
std::shared_ptr<SyncDomain> Domain();

// Simulated identity of the calling thread (stable for the life of the real thread).
DWORD ThreadId();
// A new thread's identity, known before the thread runs: the thread takes it with AdoptThreadId
// before it uses anything of the stand-in.
DWORD AllocateThreadId();
void AdoptThreadId(DWORD id);
// The simulated process the calling thread belongs to.
DWORD ProcessId();
// Remembers that the calling thread used a domain, so that its end abandons its mutexes there
// and drops its message queue.
void TouchDomain(const std::shared_ptr<SyncDomain>& domain);

// A kernel object that can be waited for. All calls hold the domain's mutex.
class Waitable : public KernelObject {
public:
    explicit Waitable(std::shared_ptr<SyncDomain> domain) : domain_(std::move(domain)) {}
    // Whether a wait by this thread would be satisfied now.
    virtual bool SignalledLocked(DWORD threadId, uint64_t nowMs) = 0;
    // Takes the signal for the waiting thread (auto-reset, count, ownership); true when the object
    // was an abandoned mutex.
    virtual bool AcquireLocked(DWORD /*threadId*/, uint64_t /*nowMs*/) { return false; }
    // When the object will become signalled by itself (timers), or kNever.
    virtual uint64_t DueLocked() const { return kNever; }
    // Whether the handle's access allows waiting (a process opened without SYNCHRONIZE does not).
    virtual bool MayWait() const { return true; }

    const std::shared_ptr<SyncDomain>& domain() const { return domain_; }

private:
    std::shared_ptr<SyncDomain> domain_;
};

class MutexObject : public Waitable, public std::enable_shared_from_this<MutexObject> {
public:
    using Waitable::Waitable;
    bool SignalledLocked(DWORD threadId, uint64_t) override { return owner == 0 || owner == threadId; }
    bool AcquireLocked(DWORD threadId, uint64_t) override;
    // Gives the mutex up (release to zero, or abandonment).
    void FreeLocked(bool abandon);

    DWORD owner = 0;
    DWORD ownerProcess = 0;
    DWORD recursion = 0;
    bool abandoned = false;
};

// The waitable object of a process id (defined with the process functions).
std::shared_ptr<Waitable> ProcessWaitable(const std::shared_ptr<SyncDomain>& domain, DWORD processId,
                                          DWORD access);

// The waitable object behind a handle (process pseudo-handle included), or null.
std::shared_ptr<Waitable> LookupWaitable(HANDLE handle);

// The objects behind the handles of a wait, in order. Every handle must name a waitable object
// (else ERROR_INVALID_HANDLE) whose access allows waiting (else ERROR_ACCESS_DENIED), and a wait for
// all may not name one object twice (ERROR_INVALID_PARAMETER). On failure the error is set as the
// last error and nothing is answered. The callers check the count and the array themselves.
std::optional<std::vector<std::shared_ptr<Waitable>>> WaitablesOf(DWORD count, const HANDLE* handles, bool waitAll);

// The one wait of every wait function. `wake`, when given, is asked (under the lock) whether the
// wait should end for input; it then answers WAIT_OBJECT_0 + objects.size(); `wakeDue`, when
// given, says at which tick count input will come by itself (a timer). Answers WAIT_OBJECT_0 + i,
// WAIT_ABANDONED_0 + i or WAIT_TIMEOUT.
DWORD WaitCore(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD timeoutMs,
               const std::function<bool(SyncDomain&)>& wake = {},
               const std::function<uint64_t(SyncDomain&)>& wakeDue = {});

}  // namespace hostwin
