#pragma once
// One store of named settings values that the platform keeps for the program: on Windows a
// registry key under the local machine, on the Mac a property list. The application opens its
// settings and debug stores through ApplicationBase::OpenSettingsKey, so the engine reads and
// writes them without a platform type.
#include <cstdint>

#include "sxi/core/String.h"

class SettingsKey {
public:
    virtual ~SettingsKey() = default;

    // Empty, or 0, when the value is absent or of another kind.
    virtual Sxi::String ReadString(const Sxi::String& name) = 0;
    virtual uint32_t ReadNumber(const Sxi::String& name) = 0;
    // True when the value was stored.
    virtual bool WriteString(const Sxi::String& name, const Sxi::String& value) = 0;
    virtual bool WriteNumber(const Sxi::String& name, uint32_t value) = 0;
    virtual bool DeleteValue(const Sxi::String& name) = 0;
    // Deletes the store with all its values and everything below it; true when it is gone. The
    // object then keeps nothing (reads give the defaults, writes fail). A platform whose stores
    // cannot be deleted answers false.
    virtual bool DeleteKey() { return false; }
};
