#pragma once
// An element's layout cache: objects derived during a whole-tree layout run (text attributes, the
// right-to-left transform), kept only while the cache is enabled; disabling it empties it.
#include <map>
#include <string>

#include "host/mac/CFString.h"
#include "sui/mac/lib/util/SUIRef.h"

class SUIObjectCache : public NSObject {
public:
    // A new cache, disabled (autoreleased).
    static SUIObjectCache* objectCache();
    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    // Nil while disabled.
    NSObject* objectForKey(CFStringRef key) const;
    // Stored only while enabled.
    void setObject(NSObject* object, CFStringRef key);

private:
    SUIObjectCache() = default;
    ~SUIObjectCache() override = default;

    std::map<std::string, SUIRef<NSObject>> cache_;
    bool enabled_ = false;
};
