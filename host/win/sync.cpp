#include "host/win/sync.h"

#include <mutex>
#include <optional>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/kernel.h"

namespace hostwin {

namespace {

// An auto-reset event (manualReset false) clears itself in AcquireLocked, while a manual-reset one
// stays signalled until ResetEvent.
class EventObject : public Waitable {
public:
    EventObject(std::shared_ptr<SyncDomain> domain, bool manualReset, bool signalled)
        : Waitable(std::move(domain)), manualReset(manualReset), signalled(signalled) {}
    bool SignalledLocked(DWORD, uint64_t) override { return signalled; }
    bool AcquireLocked(DWORD, uint64_t) override {
        if (!manualReset) signalled = false;
        return false;
    }

    const bool manualReset;
    bool signalled;
};

// Signalled while the count is above zero; each acquire takes one unit, and ReleaseSemaphore gives
// units back up to `maximum`.
class SemaphoreObject : public Waitable {
public:
    SemaphoreObject(std::shared_ptr<SyncDomain> domain, LONG count, LONG maximum)
        : Waitable(std::move(domain)), count(count), maximum(maximum) {}
    bool SignalledLocked(DWORD, uint64_t) override { return count > 0; }
    bool AcquireLocked(DWORD, uint64_t) override {
        --count;
        return false;
    }

    LONG count;
    const LONG maximum;
};

// Asks the simulated machine's failure list for an error planned at this named point; an empty
// answer means carry on normally.
std::optional<DWORD> SyncInjected(const char* point) { return sim::Machine::Current().failures().Take(point); }

// Records the error and answers the null handle, or the given result, so each failure return below
// fits on one line.
template <class T>
T* SyncFail(DWORD error, T* result = nullptr) {
    SetLastError(error);
    return result;
}

BOOL SyncFailBool(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The full name of a named object: its namespace ("Global\" or "Local\", the default) and the
// rest, which names no subfolder.
std::optional<std::u16string> FullName(std::u16string_view name, DWORD& error) {
    // At most one prefix is stripped, and an unprefixed name goes into "Local\": "x" becomes
    // "Local\x" and "Global\x" stays. "Local\" alone is an invalid name, and "a\b" is a path not
    // found.
    std::u16string_view space = u"Local\\";
    for (std::u16string_view prefix : {std::u16string_view(u"Global\\"), std::u16string_view(u"Local\\")}) {
        if (name.substr(0, prefix.size()) == prefix) {
            space = prefix;
            name.remove_prefix(prefix.size());
            break;
        }
    }
    if (name.empty()) {
        error = ERROR_INVALID_NAME;
        return std::nullopt;
    }
    if (name.find(u'\\') != std::u16string_view::npos) {
        error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    return std::u16string(space) + std::u16string(name);
}

// Creates an object, or opens the existing one of that name (ERROR_ALREADY_EXISTS). `made` runs
// under the domain's lock for a new object only.
template <class T, class Make>
HANDLE CreateOrOpen(LPCWSTR name, Make make, bool* existed = nullptr) {
    // The whole lookup and creation run under the domain lock, so two callers using one name
    // cannot both make an object.
    auto domain = Domain();
    TouchDomain(domain);
    std::lock_guard lock(domain->mutex);
    std::optional<std::u16string> full;
    // A null or empty name makes an unnamed object that never enters the names table.
    if (name && *name) {
        DWORD error = 0;
        full = FullName(name, error);
        if (!full) return SyncFail<void>(error);
        // A name whose object is gone counts as free. Looking it up with [] adds an empty entry
        // for a new name, and the assignment below fills it.
        if (auto existing = domain->names[*full].lock()) {
            auto typed = std::dynamic_pointer_cast<T>(existing);
            // A live object of another kind under the same name fails with ERROR_INVALID_HANDLE
            // instead of being replaced.
            if (!typed) return SyncFail<void>(ERROR_INVALID_HANDLE);
            HANDLE handle = InsertHandle(typed);
            if (existed) *existed = true;
            // Opening an existing object still succeeds; callers tell it from a new one by this
            // last error or by *existed.
            SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        }
    }
    std::shared_ptr<T> object = make(domain);
    if (full) domain->names[*full] = object;
    HANDLE handle = InsertHandle(object);
    if (existed) *existed = false;
    // Set on purpose so a caller checking for ERROR_ALREADY_EXISTS never sees a stale value.
    SetLastError(ERROR_SUCCESS);
    return handle;
}

template <class T>
HANDLE OpenNamed(LPCWSTR name) {
    // Unlike creation, opening needs a name.
    if (!name || !*name) return SyncFail<void>(ERROR_INVALID_PARAMETER);
    auto domain = Domain();
    std::lock_guard lock(domain->mutex);
    DWORD error = 0;
    auto full = FullName(name, error);
    if (!full) return SyncFail<void>(error);
    // find, unlike [], adds no entry on a failed open; a missing name and one whose object has
    // expired both answer ERROR_FILE_NOT_FOUND.
    auto it = domain->names.find(*full);
    auto existing = it == domain->names.end() ? nullptr : it->second.lock();
    if (!existing) return SyncFail<void>(ERROR_FILE_NOT_FOUND);
    auto typed = std::dynamic_pointer_cast<T>(existing);
    if (!typed) return SyncFail<void>(ERROR_INVALID_HANDLE);
    return InsertHandle(typed);
}

DWORD WaitHandles(const char* function, DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    // There are two injection points. The function's own name makes the wait fail with that error,
    // and "<function>:result" makes it answer the planned value without looking at the handles.
    if (auto error = SyncInjected(function)) {
        SetLastError(*error);
        return WAIT_FAILED;
    }
    if (auto forced = SyncInjected((std::string(function) + ":result").c_str())) return *forced;
    // Between 1 and MAXIMUM_WAIT_OBJECTS handles are accepted.
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // A failed conversion of the handles answers WAIT_FAILED with no further work here.
    auto objects = WaitablesOf(count, handles, waitAll != FALSE);
    if (!objects) return WAIT_FAILED;
    return WaitCore(*objects, waitAll != FALSE, milliseconds);
}

}  // namespace

}  // namespace hostwin

using namespace hostwin;

// ---- Events ----

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
    // The two flags matter only when a new event is made; opening an existing named event ignores
    // them.
    if (auto error = SyncInjected("CreateEventW")) return SyncFail<void>(*error);
    return CreateOrOpen<EventObject>(name, [&](const std::shared_ptr<SyncDomain>& domain) {
        return std::make_shared<EventObject>(domain, manualReset != FALSE, initialState != FALSE);
    });
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) {
    if (auto error = SyncInjected("OpenEventW")) return SyncFail<void>(*error);
    return OpenNamed<EventObject>(name);
}

// Shared by SetEvent and ResetEvent, with `function` naming the injection point.
static BOOL ChangeEvent(HANDLE handle, bool signalled, const char* function) {
    if (auto error = SyncInjected(function)) return SyncFailBool(*error);
    auto event = LookupHandleAs<EventObject>(handle);
    if (!event) return SyncFailBool(ERROR_INVALID_HANDLE);
    std::lock_guard lock(event->domain()->mutex);
    event->signalled = signalled;
    // NotifyLocked runs while the domain lock is still held, after the new state is in place.
    event->domain()->NotifyLocked();
    return TRUE;
}

BOOL SetEvent(HANDLE event) { return ChangeEvent(event, true, "SetEvent"); }

// Signals an event reached through its kernel object rather than a handle, with no injection point
// and no last error; any other kind of object answers false.
bool hostwin::SignalEventObject(KernelObject& object) {
    auto* event = dynamic_cast<EventObject*>(&object);
    if (!event) return false;
    std::lock_guard lock(event->domain()->mutex);
    event->signalled = true;
    event->domain()->NotifyLocked();
    return true;
}

BOOL ResetEvent(HANDLE event) { return ChangeEvent(event, false, "ResetEvent"); }

// ---- Mutexes ----

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
    if (auto error = SyncInjected("CreateMutexW")) return SyncFail<void>(*error);
    return CreateOrOpen<MutexObject>(name, [&](const std::shared_ptr<SyncDomain>& domain) {
        auto mutex = std::make_shared<MutexObject>(domain);
        // Each new mutex is also listed in the domain's mutexes.
        domain->mutexes.push_back(mutex);
        // This runs inside CreateOrOpen's lock, which AcquireLocked needs. initialOwner is ignored
        // when an existing mutex is opened.
        if (initialOwner) mutex->AcquireLocked(ThreadId(), 0);
        return mutex;
    });
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
    if (auto error = SyncInjected("OpenMutexW")) return SyncFail<void>(*error);
    return OpenNamed<MutexObject>(name);
}

BOOL ReleaseMutex(HANDLE handle) {
    if (auto error = SyncInjected("ReleaseMutex")) return SyncFailBool(*error);
    auto mutex = LookupHandleAs<MutexObject>(handle);
    if (!mutex) return SyncFailBool(ERROR_INVALID_HANDLE);
    std::lock_guard lock(mutex->domain()->mutex);
    // Only the owning thread may release. Each release undoes one acquire, and the mutex is freed
    // when the recursion count reaches zero, so a mutex acquired twice takes two releases.
    if (mutex->owner != ThreadId()) return SyncFailBool(ERROR_NOT_OWNER);
    if (--mutex->recursion == 0) mutex->FreeLocked(false);
    return TRUE;
}

// ---- Semaphores ----

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name) {
    if (auto error = SyncInjected("CreateSemaphoreW")) return SyncFail<void>(*error);
    // Counts are checked before the name is looked up, so even opening an existing semaphore fails
    // on bad counts; an initial 3 with a maximum of 2 is refused.
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) return SyncFail<void>(ERROR_INVALID_PARAMETER);
    return CreateOrOpen<SemaphoreObject>(name, [&](const std::shared_ptr<SyncDomain>& domain) {
        return std::make_shared<SemaphoreObject>(domain, initialCount, maximumCount);
    });
}

BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LPLONG previousCount) {
    if (auto error = SyncInjected("ReleaseSemaphore")) return SyncFailBool(*error);
    auto semaphore = LookupHandleAs<SemaphoreObject>(handle);
    if (!semaphore) return SyncFailBool(ERROR_INVALID_HANDLE);
    if (releaseCount <= 0) return SyncFailBool(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(semaphore->domain()->mutex);
    // Checked as maximum - count so that no sum can overflow. At count 3 of maximum 5, at most 2
    // more are accepted; a release of 3 fails and leaves the count and previousCount untouched.
    if (releaseCount > semaphore->maximum - semaphore->count) return SyncFailBool(ERROR_TOO_MANY_POSTS);
    if (previousCount) *previousCount = semaphore->count;
    semaphore->count += releaseCount;
    semaphore->domain()->NotifyLocked();
    return TRUE;
}

// ---- Waits ----

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // A single wait is a one-element wait for any.
    return WaitHandles("WaitForSingleObject", 1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    return WaitHandles("WaitForMultipleObjects", count, handles, waitAll, milliseconds);
}

// ---- Critical sections ----

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    // The lock lives on the heap behind Lock, so initialization must come before any enter, and
    // DeleteCriticalSection must come after the last leave.
    section->Lock = new std::recursive_mutex;
    section->RecursionCount = 0;
    section->OwningThread = 0;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    delete static_cast<std::recursive_mutex*>(section->Lock);
    section->Lock = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    static_cast<std::recursive_mutex*>(section->Lock)->lock();
    // Owner and count are written only once the lock is held, so only the owning thread touches
    // RecursionCount; the owner id is stored atomically because other threads read it.
    __atomic_store_n(&section->OwningThread, ThreadId(), __ATOMIC_RELAXED);
    ++section->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    // A section held by another thread answers FALSE at once, while its owner takes it again
    // recursively.
    if (!static_cast<std::recursive_mutex*>(section->Lock)->try_lock()) return FALSE;
    __atomic_store_n(&section->OwningThread, ThreadId(), __ATOMIC_RELAXED);
    ++section->RecursionCount;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    // The owner's id is read by other threads asking whether they hold the lock.
    if (--section->RecursionCount == 0) __atomic_store_n(&section->OwningThread, DWORD{0}, __ATOMIC_RELAXED);
    // The owner is cleared before unlocking, so this thread cannot overwrite the id of the thread
    // that takes the lock next.
    static_cast<std::recursive_mutex*>(section->Lock)->unlock();
}

// The same id marks the owners of mutexes and critical sections.
DWORD GetCurrentThreadId() { return ThreadId(); }
