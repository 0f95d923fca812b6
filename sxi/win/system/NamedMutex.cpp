// The Windows half of Sxi::NamedMutex: a named mutex object of the system.
#include "sxi/core/NamedMutex.h"

#include <atomic>

#include "host/win/handles.h"
#include "host/win/sync.h"
#include "sxi/core/SharedRecord.h"

namespace Sxi {

struct NamedMutex::Record {
    String name;
    HANDLE handle = nullptr;
    std::atomic<int32_t> refs{1};
};

NamedMutex::NamedMutex(const NamedMutex& other) noexcept : record_(ShareRecord(other.record_)) {}

NamedMutex& NamedMutex::operator=(const NamedMutex& other) noexcept {
    AssignRecord(record_, other.record_, [this] { Release(); });
    return *this;
}

NamedMutex::~NamedMutex() { Release(); }

// The last copy closes a still-held handle without releasing it (the system abandons it when the
// owning thread ends).
void NamedMutex::Release() noexcept {
    ReleaseRecord(record_, [](Record* record) {
        if (record->handle) CloseHandle(record->handle);
        delete record;
    });
}

bool NamedMutex::IsLocked() const { return record_ && record_->handle != nullptr; }

String NamedMutex::Name() const { return record_ ? record_->name : String(); }

NamedMutex::NamedMutex(const String& name) {
    if (!IsValidName(name)) return;
    record_ = new Record;
    record_->name = name;
}

bool NamedMutex::Exists() const {
    if (IsNull()) return false;
    HANDLE handle = OpenMutexW(SYNCHRONIZE, FALSE, record_->name.Units());
    if (!handle) return false;
    CloseHandle(handle);
    return true;
}

bool NamedMutex::TryCreate() {
    if (IsNull()) return false;
    // Taking it again would leave the first handle open and the mutex owned twice, so that one
    // Unlock could never free it for the others.
    if (IsLocked()) return true;
    HANDLE handle = CreateMutexW(nullptr, TRUE, record_->name.Units());
    DWORD error = GetLastError();
    if (!handle) return false;
    if (error == ERROR_ALREADY_EXISTS) {
        CloseHandle(handle);
        return false;
    }
    record_->handle = handle;
    return true;
}

bool NamedMutex::Lock() {
    if (IsNull()) return false;
    if (IsLocked()) return true;
    HANDLE handle = CreateMutexW(nullptr, TRUE, record_->name.Units());
    DWORD error = GetLastError();
    if (!handle) return false;
    if (error == ERROR_ALREADY_EXISTS) {
        DWORD result = WaitForSingleObject(handle, INFINITE);
        if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED_0) {
            CloseHandle(handle);
            return false;
        }
    }
    record_->handle = handle;
    return true;
}

void NamedMutex::Unlock() {
    if (!IsLocked()) return;
    ReleaseMutex(record_->handle);
    CloseHandle(record_->handle);
    record_->handle = nullptr;
}

}  // namespace Sxi
