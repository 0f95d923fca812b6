#pragma once
// Sxi::DynLib: a handle on a dynamically loaded library and the addresses of its exports. Copies
// share one record {path, system handle, reference count}; the last copy unloads the library.
// The object exists whether or not loading succeeded: a library that could not be loaded (traced
// at level 0 as "Failed to load library: <path>") answers null for every symbol. A failed unload
// is traced as "Failed to unload library: <path>".
//
// Names of exports are 7-bit ASCII; a name with any other character finds nothing. Copies may be
// made and dropped on several threads.
#include "sxi/core/String.h"

namespace Sxi {

class DynLib {
public:
    // An export's address as the generic function type; cast it to the export's real type.
    using Symbol = void (*)();

    // No library.
    DynLib() noexcept = default;
    explicit DynLib(const String& path);
    DynLib(const DynLib& other) noexcept;
    DynLib& operator=(const DynLib& other) noexcept;
    virtual ~DynLib();

    bool IsLoaded() const;
    // The path it was loaded from; empty when loading failed.
    String Path() const;

    // Null when no library is loaded or it has no such export.
    Symbol GetSymbol(const char* name) const;
    Symbol GetSymbol(const String& name) const;
    // GetSymbol as a pointer to the function type F.
    template <class F>
    F* SymbolAs(const char* name) const {
        return reinterpret_cast<F*>(GetSymbol(name));
    }

private:
    // The platform half's record, defined in its DynLib.cpp.
    struct Record;
    void Release() noexcept;

    Record* record_ = nullptr;
};

}  // namespace Sxi
