/*
 * Stores derived objects keyed by the UTF-8 form of a CFString. Reads and writes do nothing while
 * the cache is disabled or the key is null, and disabling empties the map, so entries never
 * survive into a later enabling.
 */
#include "sui/mac/lib/util/SUIObjectCache.h"

SUIObjectCache* SUIObjectCache::objectCache() { return static_cast<SUIObjectCache*>((new SUIObjectCache)->autorelease()); }

void SUIObjectCache::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) cache_.clear();
}

NSObject* SUIObjectCache::objectForKey(CFStringRef key) const {
    if (!enabled_ || !key) return nullptr;
    auto it = cache_.find(hostmac::Utf8(key));
    return it == cache_.end() ? nullptr : it->second.get();
}

void SUIObjectCache::setObject(NSObject* object, CFStringRef key) {
    if (!enabled_ || !key) return;
    cache_[hostmac::Utf8(key)] = object;
}
