#pragma once
// Property lists, the Mac's form of settings and system reports: a tree of dictionaries, arrays,
// strings, integers, reals, booleans, dates and data, and its XML text (the "-//Apple//DTD PLIST
// 1.0//EN" document). The Mac stand-in's CFPropertyList calls and the scenario files' Mac files use
// this one codec.
//
// The reader takes outside input: it never throws and answers an error text for anything it does
// not accept (text that is not XML, an unknown element, a key without a value, containers nested
// deeper than kMaxPlistDepth, entity declarations). Trailing NUL bytes after the document are
// ignored, as the system's reader does. Not read: the old ASCII and the binary forms.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct PlistEntry;

struct PlistValue {
    enum class Kind { String, Integer, Real, Boolean, Date, Data, Array, Dictionary };

    Kind kind = Kind::String;
    std::string text;                  // String (UTF-8) and Data (the bytes)
    int64_t integer = 0;               // Integer
    double real = 0;                   // Real; Date: seconds since 2001-01-01 00:00:00 UTC
    bool boolean = false;              // Boolean
    std::vector<PlistValue> items;     // Array
    std::vector<PlistEntry> entries;   // Dictionary, in the order read or built

    static PlistValue String(std::string text);
    static PlistValue Integer(int64_t value);
    static PlistValue Real(double value);
    static PlistValue Boolean(bool value);
    static PlistValue Date(double secondsSince2001);
    static PlistValue Data(std::string bytes);
    static PlistValue Array();
    static PlistValue Array(std::vector<PlistValue> items);
    static PlistValue Dictionary();
    static PlistValue Dictionary(std::vector<PlistEntry> entries);

    // A dictionary's value of a key, or null.
    const PlistValue* Find(std::string_view key) const;
    // The same value; dictionaries compare their members in any order.
    bool operator==(const PlistValue& other) const;
};

struct PlistEntry {
    std::string key;
    PlistValue value;
    bool operator==(const PlistEntry&) const = default;
};

// Containers nested deeper than this are refused; no real settings file comes near it.
constexpr int kMaxPlistDepth = 512;

struct PlistReadResult {
    std::optional<PlistValue> value;
    std::string error;  // empty when the value was read
};

PlistReadResult ReadPlistXml(std::string_view bytes);
// The XML document of a value: dictionary keys sorted, one tab per level of indentation.
std::string WritePlistXml(const PlistValue& value);

}  // namespace sim
