/*
 * Windows process calls over the simulated machine's process table (sim::Processes). A process
 * handle is a ProcessObject holding a process id and the access mask it was opened with. Because
 * it is a Waitable that reads the table at every wait, it becomes signalled when the process ends
 * or leaves the table. LookupProcess turns the pseudo-handle from GetCurrentProcess into a fresh
 * full-access object for the caller's own id, so the pseudo-handle never enters the handle table.
 * The calls that can fail take their armed failure switch first, then resolve the handle, then
 * check the access bits before they read the table.
 */
#include "host/win/processes.h"

#include <algorithm>

#include "host/sim/Machine.h"
#include "host/sim/Processes.h"
#include "host/sim/Utf16.h"
#include "host/win/kernel.h"

namespace hostwin {

namespace {

// LookupProcess tests for this value before the handle table, which is why the pseudo-handle needs
// no closing.
const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

class ProcessObject : public Waitable {
public:
    ProcessObject(std::shared_ptr<SyncDomain> domain, DWORD id, DWORD access)
        : Waitable(std::move(domain)), id(id), access(access) {}
    // The table is read on every query rather than cached. A process that is missing from the
    // table counts as ended, so a handle stays signalled after its entry is gone.
    bool SignalledLocked(DWORD, uint64_t) override {
        auto process = Table().Find(id);
        return !process || !process->running;
    }
    // Waiting depends on the mask given when the handle was opened, not on the process's state.
    bool MayWait() const override { return (access & SYNCHRONIZE) != 0; }

    static sim::Processes& Table() { return sim::Machine::Current().State<sim::Processes>(); }

    const DWORD id;
    const DWORD access;
};

// Other handles go through the handle table. Anything that is not a ProcessObject comes back null,
// and callers report that as ERROR_INVALID_HANDLE.
std::shared_ptr<ProcessObject> LookupProcess(HANDLE handle) {
    if (handle == kCurrentProcess)
        return std::make_shared<ProcessObject>(Domain(), ProcessId(), PROCESS_ALL_ACCESS);
    return LookupHandleAs<ProcessObject>(handle);
}

BOOL ProcessesFailBool(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

// Builds a waitable for a process id without inserting a handle, using the caller's domain and
// mask.
std::shared_ptr<Waitable> ProcessWaitable(const std::shared_ptr<SyncDomain>& domain, DWORD processId, DWORD access) {
    return std::make_shared<ProcessObject>(domain, processId, access);
}

}  // namespace hostwin

using namespace hostwin;

DWORD GetCurrentProcessId() { return ProcessId(); }

HANDLE GetCurrentProcess() { return kCurrentProcess; }

// The checks run in this order: the failure switch, then existence, then denyAccess. inheritHandle
// is ignored, and the requested mask is stored as given without being checked.
HANDLE OpenProcess(DWORD access, BOOL, DWORD processId) {
    sim::Machine& machine = sim::Machine::Current();
    if (auto error = machine.failures().Take("OpenProcess")) {
        SetLastError(*error);
        return nullptr;
    }
    auto process = machine.State<sim::Processes>().Find(processId);
    // Id 0 is rejected even if the table holds a record for it.
    if (processId == 0 || !process || !process->running) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The caller's own process is exempt from denyAccess.
    if (process->denyAccess && processId != ProcessId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return InsertHandle(std::make_shared<ProcessObject>(Domain(), processId, access));
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
    if (auto error = sim::Machine::Current().failures().Take("GetExitCodeProcess")) return ProcessesFailBool(*error);
    auto process = LookupProcess(handle);
    if (!process) return ProcessesFailBool(ERROR_INVALID_HANDLE);
    // Either query right is enough.
    if (!(process->access & (PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION)))
        return ProcessesFailBool(ERROR_ACCESS_DENIED);
    // A null out-pointer is reported only after the handle and the rights have passed.
    if (!exitCode) return ProcessesFailBool(ERROR_NOACCESS);
    auto record = ProcessObject::Table().Find(process->id);
    *exitCode = record ? record->exitCode : 0;
    return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode) {
    if (auto error = sim::Machine::Current().failures().Take("TerminateProcess")) return ProcessesFailBool(*error);
    auto process = LookupProcess(handle);
    if (!process) return ProcessesFailBool(ERROR_INVALID_HANDLE);
    if (!(process->access & PROCESS_TERMINATE)) return ProcessesFailBool(ERROR_ACCESS_DENIED);
    // When the table refuses to end the process, the call reports access denied.
    if (!ProcessObject::Table().End(process->id, exitCode)) return ProcessesFailBool(ERROR_ACCESS_DENIED);
    return TRUE;
}

DWORD GetModuleFileNameExW(HANDLE handle, HMODULE module, LPWSTR fileName, DWORD size) {
    if (auto error = sim::Machine::Current().failures().Take("GetModuleFileNameExW")) {
        SetLastError(*error);
        return 0;
    }
    auto process = LookupProcess(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Both rights are required; one alone fails.
    constexpr DWORD kNeeded = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
    if ((process->access & kNeeded) != kNeeded) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    auto record = ProcessObject::Table().Find(process->id);
    // A non-null module, an ended process or an empty path all read as ERROR_INVALID_HANDLE.
    if (module || !record || !record->running || record->path.empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string path = sim::Utf8ToUtf16(record->path);
    // size is at least 1 here, so size - 1 cannot wrap. The path is cut without error: a 10-unit
    // path with size 5 copies 4 units plus the terminator and returns 4.
    auto copied = static_cast<DWORD>(std::min<size_t>(path.size(), size - 1));
    std::copy(path.begin(), path.begin() + copied, fileName);
    fileName[copied] = 0;
    SetLastError(ERROR_SUCCESS);
    return copied;
}
