/*
 * Maps handle values to shared KernelObject pointers in a per-machine table guarded by a mutex.
 * InsertHandle hands out values, LookupHandle returns a shared reference, and CloseHandle removes
 * the entry. A looked-up object therefore stays alive for its holder after a concurrent close.
 */
#include "host/win/handles.h"

#include <map>
#include <mutex>

#include "host/sim/Machine.h"

namespace hostwin {

namespace {
struct HandleTable {
    std::mutex mutex;
    std::map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Values start at 0x100 and grow by 4 (0x100, 0x104, and so on). The counter only grows, so no
    // value is handed out twice on a machine.
    uintptr_t next = 0x100;
};

HandleTable& HandlesTable() { return sim::Machine::Current().State<HandleTable>(); }
}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
    HandleTable& table = HandlesTable();
    std::lock_guard lock(table.mutex);
    uintptr_t value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
    HandleTable& table = HandlesTable();
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    // Returns a copy of the pointer, so the caller keeps the object after the lock drops.
    return it == table.objects.end() ? nullptr : it->second;
}

}  // namespace hostwin

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<hostwin::KernelObject> closing;  // released outside the table's lock
    {
        auto& table = sim::Machine::Current().State<hostwin::HandleTable>();
        std::lock_guard lock(table.mutex);
        auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Moving the pointer out means that, if this was the last reference, the object's
        // destructor runs after the lock is released. A destructor that itself inserts or closes
        // handles would otherwise try to take the same non-recursive mutex again.
        closing = std::move(it->second);
        table.objects.erase(it);
    }
    return TRUE;
}
