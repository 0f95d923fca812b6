#pragma once
// Sxi::MacOsX::Dictionary: a settings document kept in a property-list file (the application's
// settings, debug values and metrics). Loading creates the file when it is missing or unreadable;
// every setter writes the file at once and keeps the old value when the write fails. A null
// document (never loaded) answers empty, 0 and false. Copies share one document.
#include <memory>

#include "sxi/core/String.h"
#include "sxi/mac/system/PropertyList.h"

namespace Sxi::MacOsX {

class Dictionary {
public:
    Dictionary() = default;
    // Null for an empty path.
    static Dictionary Load(const String& path);

    bool IsNull() const { return !record_; }
    String GetString(const String& key) const;
    bool HasKey(const String& key) const;
    int32_t GetInt(const String& key) const;
    bool GetBool(const String& key) const { return GetInt(key) != 0; }

    bool SetString(const String& key, const String& value);
    bool SetInt(const String& key, int32_t value);
    // Stored as the number 0 or 1.
    bool SetBool(const String& key, bool value) { return SetInt(key, value ? 1 : 0); }
    bool Remove(const String& key);
    // Deletes the file and makes this holder null.
    bool DeleteFile();

private:
    struct Record {
        PropertyListFile file;
        String path;
    };
    std::shared_ptr<Record> record_;
};

}  // namespace Sxi::MacOsX
