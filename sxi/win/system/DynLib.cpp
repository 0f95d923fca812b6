// The Windows half of Sxi::DynLib: LoadLibraryW, GetProcAddress and FreeLibrary.
#include "sxi/core/DynLib.h"

#include <atomic>

#include "host/win/library.h"
#include "sxi/core/SharedRecord.h"
#include "sxi/core/Trace.h"

namespace Sxi {

struct DynLib::Record {
    String path;
    HMODULE module = nullptr;
    // The count starts at 1 for the object that makes the record, and copies share the record
    // through ShareRecord.
    std::atomic<int32_t> refs{1};
};

// The record is made even when loading fails, so IsLoaded must test the module and not just the
// record. The path is stored only after a successful load.
DynLib::DynLib(const String& path) : record_(new Record) {
    HMODULE module = path.IsEmpty() ? nullptr : LoadLibraryW(path.Units());
    if (!module) {
        Trace(0, "Failed to load library: %1", path);
        return;
    }
    record_->module = module;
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
        // The module is freed only if one was loaded; a failed unload is traced, and the record is
        // deleted either way.
        if (record->module && !FreeLibrary(record->module)) Trace(0, "Failed to unload library: %1", record->path);
        delete record;
    });
}

bool DynLib::IsLoaded() const { return record_ && record_->module; }

String DynLib::Path() const { return record_ ? record_->path : String(); }

DynLib::Symbol DynLib::GetSymbol(const char* name) const {
    if (!IsLoaded() || !name || !*name) return nullptr;
    for (const char* p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) > 127) return nullptr;
    return reinterpret_cast<Symbol>(GetProcAddress(record_->module, name));
}

}  // namespace Sxi
