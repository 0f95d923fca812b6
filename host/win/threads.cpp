// CreateThread of the Windows stand-in: real threads with simulated identities and waitable handles.
#include "host/win/threads.h"

#include <thread>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/win/inject.h"
#include "host/win/kernel.h"

namespace hostwin {

namespace {

// Waitable state of one created thread; it is signalled once ended is set, and exitCode reads
// STILL_ACTIVE until then.
class ThreadsThreadObject : public Waitable {
public:
    ThreadsThreadObject(std::shared_ptr<SyncDomain> domain, DWORD id, bool suspended)
        : Waitable(std::move(domain)), id(id), suspended(suspended) {}
    bool SignalledLocked(DWORD, uint64_t) override { return ended; }

    const DWORD id;
    bool suspended;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
};

}  // namespace

}  // namespace hostwin

using namespace hostwin;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD threadId) {
    if (Injected("CreateThread")) return nullptr;
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto domain = Domain();
    const DWORD id = AllocateThreadId();
    auto object = std::make_shared<ThreadsThreadObject>(domain, id, (flags & CREATE_SUSPENDED) != 0);
    const uint32_t process = sim::ProcessScope::Current();
    // The handle exists before the thread starts, so a thread that ends at once still signals it;
    // if the thread cannot start, the handle is closed again.
    HANDLE handle = InsertHandle(object);
    try {
        std::thread([object, domain, start, parameter, process, id] {
            AdoptThreadId(id);
            std::optional<sim::ProcessScope> scope;
            // A process id of 0 means the creator was in no simulated process, so no scope is
            // entered.
            if (process) scope.emplace(process);
            {
                std::unique_lock lock(domain->mutex);
                while (object->suspended) domain->WaitForChangeLocked(lock, kNever);
            }
            DWORD code = start(parameter);
            // Exit code and end are set together under the mutex, and the notify wakes any waits
            // on the handle.
            std::lock_guard lock(domain->mutex);
            object->exitCode = code;
            object->ended = true;
            domain->NotifyLocked();
        }).detach();
    } catch (const std::system_error&) {
        CloseHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId) *threadId = id;
    return handle;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    // Handles of other object kinds are rejected as invalid.
    auto thread = LookupHandleAs<ThreadsThreadObject>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!exitCode) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    std::lock_guard lock(thread->domain()->mutex);
    *exitCode = thread->exitCode;
    return TRUE;
}

DWORD ResumeThread(HANDLE handle) {
    auto thread = LookupHandleAs<ThreadsThreadObject>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    std::lock_guard lock(thread->domain()->mutex);
    // Returns 1 when the thread was suspended and 0 otherwise; the flag is a single bit, not a
    // counter.
    DWORD previous = thread->suspended ? 1 : 0;
    thread->suspended = false;
    thread->domain()->NotifyLocked();
    return previous;
}

DWORD GetThreadId(HANDLE handle) {
    auto thread = LookupHandleAs<ThreadsThreadObject>(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return thread->id;
}
