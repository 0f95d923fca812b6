#pragma once
// Named sets of typed property values with base sets behind them: an element's markup attributes
// (with its resource defaults and class defaults as bases), a Defaults resource, the global
// defaults. A lookup searches the own values first, then the bases with the last added first,
// each the same way; a base met again in one lookup (bases that share bases) is not searched
// twice, so the work stays linear in the number of sets.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sui/mac/lib/util/SUIRef.h"

class SUIDefaults : public NSObject {
public:
    using Values = std::map<std::u16string, SUIRef<NSObject>>;

    // New sets (one reference each).
    static SUIDefaults* defaults();
    static SUIDefaults* defaultsWithProperties(Values properties);
    // Texts typed by the global parser for their property names: {value, name} pairs.
    static SUIDefaults* defaultsWithValuesAndKeys(std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs);
    // The global defaults (the 33 framework values over the type defaults); lives for the process.
    static SUIDefaults* globalDefaults();

    void setName(const std::u16string& name) { name_ = name; }
    // Fills a set while the markup reader makes it (before any element reads it).
    void SetValueWhileMaking(const std::u16string& name, SUIRef<NSObject> value) { properties_[name] = std::move(value); }
    const std::u16string& name() const { return name_; }
    void addBaseDefaults(SUIDefaults* base);
    const std::vector<SUIRef<SUIDefaults>>& BaseDefaults() const { return bases_; }
    const Values& Properties() const { return properties_; }

    // The value of a name, or null.
    virtual NSObject* objectForKey(const char16_t* name) const;
    std::string description() const;

protected:
    explicit SUIDefaults(Values properties) : properties_(std::move(properties)) {}
    NSObject* Find(const char16_t* name, std::set<const SUIDefaults*>& searched) const;

private:
    std::u16string name_;
    Values properties_;
    std::vector<SUIRef<SUIDefaults>> bases_;
};

// The last fallback: a value by the property's type alone (0, 0.0, black, the arrow cursor, every
// character, the empty text); an enumeration has none (the assertion "false", then the empty text).
class SUITypeDefaults : public SUIDefaults {
public:
    static SUITypeDefaults* typeDefaults();
    NSObject* objectForKey(const char16_t* name) const override;

private:
    SUITypeDefaults() : SUIDefaults({}) {}
};
