#pragma once
// Property lists of the Mac build: XML text parsed into CoreFoundation values, the system profile
// (the report of "/usr/sbin/system_profiler"), and PropertyListFile, a dictionary read from a
// property-list file whose setters write the whole file back at once.
//
// Saving never truncates the settings: the new text goes to a sibling temporary file that is
// flushed to the disk and then renamed over the file, so a failed write leaves the old file as it
// was and the setter puts the old value back. A file that cannot be read as a dictionary is kept
// beside it as "<name>.unreadable" before an empty one takes its place.
//
// A PropertyListFile handle is meant for one thread at a time; copies share one record.
#include <cstdint>
#include <memory>

#include "host/mac/CoreFoundation.h"
#include "sxi/core/Array.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace Sxi::MacOsX {

// The property list of an XML text (its UTF-8 bytes with the terminating NUL); the caller owns it.
// Text that does not parse is traced at level 0 and gives null.
CFPropertyListRef CFPropertyListCreateFromXmlString(const String& text);

// The system profile of one data type ("SPHardwareDataType"), or of every type; null when the
// type is empty, the tool cannot run or its report does not parse. The caller owns the result.
CFPropertyListRef GetSystemProfile(const String& dataType);
CFPropertyListRef GetSystemProfile(CFStringRef dataType);
CFPropertyListRef GetSystemProfile();

class PropertyListFile {
public:
    PropertyListFile() = default;

    // A handle with a mutable copy of the dictionary; null for an empty path or no dictionary.
    static PropertyListFile Make(const String& path, CFDictionaryRef dictionary);
    // The file's dictionary; with `create`, a missing or unreadable file is replaced by an empty
    // dictionary file first (an unreadable one is kept as "<name>.unreadable").
    static PropertyListFile Load(const String& path, bool create);

    bool IsNull() const { return !record_; }
    String Path() const;

    bool HasKey(const String& key) const;
    // The stored value (not retained), or `fallback` when the key is missing.
    CFTypeRef GetValue(const String& key, CFTypeRef fallback = nullptr) const;
    CFMutableDictionaryRef GetDictionary() const;
    String GetString(const String& key, const String& fallback = String()) const;
    // A boolean gives 0 or 1, a number its value when it is a 32-bit integer exactly; else fallback.
    int32_t GetInt(const String& key, int32_t fallback = 0) const;
    ByteArray GetData(const String& key) const;
    Array<String> Keys() const;

    // Writes the whole dictionary; false when it cannot be turned into XML or written.
    bool Save() const;
    // Sets (or with null removes) a string, data, number or boolean (stored as the number 0 or 1)
    // and saves; a failed save puts the old value back and answers false.
    bool SetValue(const String& key, CFTypeRef value);
    bool RemoveKey(const String& key);
    bool SetData(const String& key, const ByteArray& bytes);
    bool SetInt(const String& key, int32_t value);
    bool SetString(const String& key, const String& text);

    // Shortcuts on a path: each loads the file anew (the setters with create).
    static bool Exists(const String& path);
    static bool CreateEmptyFile(const String& path);
    // True when there is nothing to delete (no loadable dictionary there).
    static bool DeleteFile(const String& path);
    static String GetString(const String& path, const String& key, const String& fallback);
    static int32_t GetInt(const String& path, const String& key, int32_t fallback);
    static bool SetString(const String& path, const String& key, const String& text);
    static bool SetInt(const String& path, const String& key, int32_t value);
    static bool RemoveKey(const String& path, const String& key);

private:
    struct Record;
    std::shared_ptr<Record> record_;
};

}  // namespace Sxi::MacOsX
