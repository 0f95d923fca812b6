#pragma once
// Named sets of typed property values with base sets behind them: an element's markup attributes
// (with its resource defaults and class defaults as bases), a Defaults resource, the global
// defaults. A lookup searches the own values first, then the bases with the last added first,
// each the same way; a base met again in one lookup (bases that share bases) is not searched
// twice, so the work stays linear in the number of sets.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sui/mac/lib/util/SUIRef.h"

class SUIDefaults : public NSObject {
public:
    // Ordered by name; looked up by any text without making a string of it.
    using Values = std::map<std::u16string, SUIRef<NSObject>, std::less<>>;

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
    // The sets one lookup has searched already: a handful (an element's attributes, its resource
    // and class defaults, the global ones), so kept inline until there are more.
    class Searched {
    public:
        // False when the set was searched already.
        bool Add(const SUIDefaults* set);

    private:
        static constexpr int kInline = 16;
        const SUIDefaults* inline_[kInline];
        int count_ = 0;
        std::vector<const SUIDefaults*> more_;
    };

    explicit SUIDefaults(Values properties) : properties_(std::move(properties)) {}
    NSObject* Find(const char16_t* name, std::u16string_view key, Searched& searched) const;
    // Set by the type defaults: the lookup asks their objectForKey instead of searching them.
    bool answersByType_ = false;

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
    SUITypeDefaults() : SUIDefaults({}) { answersByType_ = true; }
};
