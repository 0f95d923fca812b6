// The Windows half of Sxi::DynLib: LoadLibraryW, GetProcAddress and FreeLibrary.
#include "sxi/core/DynLib.h"

#include <atomic>

#include "host/win/library.h"
#include "sxi/core/Trace.h"

namespace Sxi {

struct DynLib::Record {
    String path;
    HMODULE module = nullptr;
    std::atomic<int32_t> refs{1};
};

DynLib::DynLib(const String& path) : record_(new Record) {
    HMODULE module = path.IsEmpty() ? nullptr : LoadLibraryW(path.Units());
    if (!module) {
        Trace(0, "Failed to load library: %1", path);
        return;
    }
    record_->module = module;
    record_->path = path;
}

DynLib::DynLib(const DynLib& other) noexcept : record_(other.record_) {
    if (record_) record_->refs.fetch_add(1, std::memory_order_relaxed);
}

DynLib& DynLib::operator=(const DynLib& other) noexcept {
    if (record_ == other.record_) return *this;
    if (other.record_) other.record_->refs.fetch_add(1, std::memory_order_relaxed);
    Release();
    record_ = other.record_;
    return *this;
}

DynLib::~DynLib() { Release(); }

void DynLib::Release() noexcept {
    if (record_ && record_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (record_->module && !FreeLibrary(record_->module)) Trace(0, "Failed to unload library: %1", record_->path);
        delete record_;
    }
    record_ = nullptr;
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
