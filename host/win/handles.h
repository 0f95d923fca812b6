#pragma once
// The handle table of the Windows stand-in. Every kernel object (file, mutex, event, process,
// snapshot...) is a KernelObject held by the current machine's table; a HANDLE is its index,
// a multiple of 4 as on Windows. CloseHandle drops the table's reference; the object lives on
// while a caller still holds it (a thread waiting on it, say).
#include <memory>

#include "host/win/types.h"

namespace hostwin {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// Enters an object into the table and returns its new handle.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null for a closed or unknown handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace hostwin

// Closes a handle; FALSE with ERROR_INVALID_HANDLE for one that is not open.
BOOL CloseHandle(HANDLE handle);
