// The Mac half of Sxi::DynLib: dlopen, dlsym and dlclose.
#include "sxi/core/DynLib.h"

#include <atomic>
#include <string>

#include "host/mac/posix.h"
#include "sxi/core/SharedRecord.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/CFHolder.h"

namespace Sxi {

struct DynLib::Record {
    String path;
    void* handle = nullptr;
    std::atomic<int32_t> refs{1};
};

// The path goes to the loader as UTF-8 (any folder name the file system holds), loaded locally.
DynLib::DynLib(const String& path) : record_(new Record) {
    std::string utf8 = MacOsX::Utf8(path);
    void* handle = utf8.empty() ? nullptr : posix::dlopen(utf8.c_str(), posix::RTLD_LOCAL);
    if (!handle) {
        Trace(0, "Failed to load library: %1", path);
        return;
    }
    record_->handle = handle;
    record_->path = path;
}

DynLib::DynLib(const DynLib& other) noexcept : record_(ShareRecord(other.record_)) {}

DynLib& DynLib::operator=(const DynLib& other) noexcept {
    AssignRecord(record_, other.record_, [this] { Release(); });
    return *this;
}

DynLib::~DynLib() { Release(); }

void DynLib::Release() noexcept {
    ReleaseRecord(record_, [](Record* record) {
        if (record->handle && posix::dlclose(record->handle) != 0) Trace(0, "Failed to unload library: %1", record->path);
        delete record;
    });
}

bool DynLib::IsLoaded() const { return record_ && record_->handle; }

String DynLib::Path() const { return record_ ? record_->path : String(); }

DynLib::Symbol DynLib::GetSymbol(const char* name) const {
    if (!IsLoaded() || !name || !*name) return nullptr;
    return reinterpret_cast<Symbol>(posix::dlsym(record_->handle, name));
}

}  // namespace Sxi
