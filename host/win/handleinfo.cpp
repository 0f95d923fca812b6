/*
 * Keeps HANDLE_FLAG_* bits for handles in a per-machine map guarded by a mutex. Only handles that
 * LookupHandle still finds open are read or changed through the public calls. SetHandleFlags
 * writes without that check, for a creator that has just made the handle. SetHandleInformation
 * first validates the handle, then consults its failure switch, then does a read-modify-write of
 * the bits.
 */
#include "host/win/handleinfo.h"

#include <map>
#include <mutex>

#include "host/sim/Machine.h"
#include "host/win/handles.h"
#include "host/win/inject.h"

namespace hostwin {
namespace {

// Flags by handle value. Handle values are never used twice on one machine, so the flags of a
// closed handle can stay without confusing a later one.
struct HandleFlagTable {
    std::mutex mutex;
    std::map<uintptr_t, DWORD> flags;
};

// Each machine has its own table, so flags never leak between machines.
HandleFlagTable& HandleinfoTable() { return sim::Machine::Current().State<HandleFlagTable>(); }

}  // namespace

DWORD HandleFlags(HANDLE handle) {
    // A closed handle answers 0 even though its entry may still sit in the map.
    if (!LookupHandle(handle)) return 0;
    HandleFlagTable& table = HandleinfoTable();
    std::lock_guard lock(table.mutex);
    auto it = table.flags.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.flags.end() ? 0 : it->second;
}

void SetHandleFlags(HANDLE handle, DWORD flags) {
    HandleFlagTable& table = HandleinfoTable();
    std::lock_guard lock(table.mutex);
    table.flags[reinterpret_cast<uintptr_t>(handle)] = flags;
}

}  // namespace hostwin

BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags) {
    if (!hostwin::LookupHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // An unknown handle is reported before the switch is consulted, so arming the switch cannot
    // hide ERROR_INVALID_HANDLE.
    if (hostwin::Injected("SetHandleInformation")) return FALSE;
    DWORD current = hostwin::HandleFlags(handle);
    // Only the masked bits change: with current 0x3, mask 0x1 and flags 0, the result is 0x2.
    hostwin::SetHandleFlags(handle, (current & ~mask) | (flags & mask));
    return TRUE;
}

BOOL GetHandleInformation(HANDLE handle, DWORD* flags) {
    if (!hostwin::LookupHandle(handle) || !flags) {
        // When flags is null, ERROR_INVALID_PARAMETER is set even if the handle is also unknown.
        SetLastError(flags ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *flags = hostwin::HandleFlags(handle);
    return TRUE;
}
