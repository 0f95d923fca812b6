#pragma once
// Sxi::ScopedVariant: a COM VARIANT initialised on construction and cleared on destruction (or
// earlier by Clear), for callers of automation interfaces.
#include "host/win/variant.h"

namespace Sxi {

class ScopedVariant {
public:
    ScopedVariant() { VariantInit(&value_); }
    ~ScopedVariant() { VariantClear(&value_); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;

    void Clear() { VariantClear(&value_); }
    VARIANT* operator&() { return &value_; }
    VARIANT& Get() { return value_; }
    const VARIANT& Get() const { return value_; }

private:
    VARIANT value_;
};

}  // namespace Sxi
