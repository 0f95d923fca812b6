/*
 * Implements CFDictionary as a vector of key/value pairs searched linearly, so lookups cost time
 * in the count and members stay in insertion order. Each dictionary copies the caller's callback
 * tables; their retain, release and equal hooks decide ownership and key matching, and the CFType
 * tables route them to CFRetain, CFRelease and CFEqual. Every insertion goes through Set and every
 * removal through Remove or the destructor, which keeps each retained member paired with one
 * release.
 */
#include "host/mac/CFDictionary.h"

#include <algorithm>

namespace {

// Adapters that give CFRetain, CFRelease, CFEqual and CFHash the signatures the callback tables
// need; the allocator argument is ignored.
const void* RetainMember(CFAllocatorRef, const void* value) { return CFRetain(value); }
void ReleaseMember(CFAllocatorRef, const void* value) { CFRelease(value); }
Boolean EqualMembers(const void* a, const void* b) { return CFEqual(a, b); }
CFHashCode HashMember(const void* value) { return CFHash(value); }

}  // namespace

// Field order follows CFDictionaryKeyCallBacks: version 0, retain, release, no description hook,
// equal, hash.
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0, RetainMember, ReleaseMember, nullptr, EqualMembers,
                                                                HashMember};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, RetainMember, ReleaseMember, nullptr, EqualMembers};

// Mutable dictionaries are made as NSMutableDictionary so the downcasts in
// CFDictionaryCreateMutable and the mutable copy are sound.
NSDictionary* MakeDictionary(const CFDictionaryKeyCallBacks* keys, const CFDictionaryValueCallBacks* values,
                             bool isMutable) {
    return isMutable ? new NSMutableDictionary(keys, values, true) : new NSDictionary(keys, values, false);
}

// A NULL callback table leaves the zeroed one, so members are neither retained nor released and
// keys match only by pointer.
NSDictionary::NSDictionary(const CFDictionaryKeyCallBacks* keys, const CFDictionaryValueCallBacks* values,
                           bool isMutable)
    : mutable_(isMutable) {
    if (keys) keys_ = *keys;
    if (values) values_ = *values;
}

NSDictionary::~NSDictionary() {
    for (const Entry& entry : entries_) Drop(entry);
}

void NSDictionary::Drop(const Entry& entry) {
    if (keys_.release) keys_.release(nullptr, entry.first);
    if (values_.release) values_.release(nullptr, entry.second);
}

std::vector<NSDictionary::Entry>::iterator NSDictionary::Locate(const void* key) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        // Pointer identity is checked first, so a key matches itself even without an equal hook.
        return entry.first == key || (keys_.equal && keys_.equal(entry.first, key));
    });
}

const void* NSDictionary::Find(const void* key) const {
    // Locate is non-const only because it returns a mutable iterator; Find reads nothing through
    // it.
    auto it = const_cast<NSDictionary*>(this)->Locate(key);
    return it == entries_.end() ? nullptr : it->second;
}

id NSDictionary::objectForKey(const NSObject* key) const { return const_cast<NSObject*>(hostmac::Object(Find(key))); }

void NSDictionary::Set(const void* key, const void* value) {
    // The new value is retained before the old one is released, so setting a key to the value it
    // already holds never drops that value's count to zero in between.
    const void* heldValue = values_.retain ? values_.retain(nullptr, value) : value;
    auto it = Locate(key);
    if (it != entries_.end()) {
        if (values_.release) values_.release(nullptr, it->second);
        it->second = heldValue;
        return;
    }
    entries_.emplace_back(keys_.retain ? keys_.retain(nullptr, key) : key, heldValue);
}

void NSDictionary::Remove(const void* key) {
    auto it = Locate(key);
    if (it == entries_.end()) return;
    // The pair is copied out and erased before Drop, so the vector no longer holds the pointers
    // being released.
    Entry entry = *it;
    entries_.erase(it);
    Drop(entry);
}

bool NSDictionary::isEqual(const NSObject* other) const {
    auto* dictionary = dynamic_cast<const NSDictionary*>(other);
    // Counts must match; then each key here must be found in the other dictionary with a value
    // equal by pointer or by this dictionary's value hook.
    if (!dictionary || dictionary->entries_.size() != entries_.size()) return false;
    for (const Entry& entry : entries_) {
        const void* value = dictionary->Find(entry.first);
        if (!value || (value != entry.second && !(values_.equal && values_.equal(value, entry.second)))) return false;
    }
    return true;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex count,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
    // A negative count or missing arrays for a nonzero count give NULL; a key repeated in the
    // arrays keeps its last value.
    if (count < 0 || (count > 0 && (!keys || !values))) return nullptr;
    NSDictionary* dictionary = MakeDictionary(keyCallBacks, valueCallBacks, false);
    for (CFIndex i = 0; i < count; ++i) dictionary->Set(keys[i], values[i]);
    return dictionary;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
    return static_cast<NSMutableDictionary*>(MakeDictionary(keyCallBacks, valueCallBacks, true));
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex, CFDictionaryRef source) {
    if (!source) hostmac::Crash("CFDictionaryCreateMutableCopy(NULL)");
    // The copy takes the source's callback tables, so it holds members exactly as the source does
    // and each Set takes its own reference.
    auto* copy = static_cast<NSMutableDictionary*>(MakeDictionary(&source->KeyCallBacks(), &source->ValueCallBacks(), true));
    for (const auto& [key, value] : source->Entries()) copy->Set(key, value);
    return copy;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
    if (!dictionary) hostmac::Crash("CFDictionaryGetCount(NULL)");
    return static_cast<CFIndex>(dictionary->count());
}

CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef dictionary, const void* key) {
    if (!dictionary) hostmac::Crash("CFDictionaryGetCountOfKey(NULL)");
    return dictionary->Find(key) ? 1 : 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
    if (!dictionary) hostmac::Crash("CFDictionaryGetValue(NULL)");
    return dictionary->Find(key);
}

// Writes one slot per member in insertion order into each non-NULL array, so each array needs at
// least CFDictionaryGetCount slots.
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values) {
    if (!dictionary) hostmac::Crash("CFDictionaryGetKeysAndValues(NULL)");
    size_t i = 0;
    for (const auto& [key, value] : dictionary->Entries()) {
        if (keys) keys[i] = key;
        if (values) values[i] = value;
        ++i;
    }
}

void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
    if (!dictionary) hostmac::Crash("CFDictionarySetValue(NULL)");
    if (!dictionary->IsMutable()) hostmac::Crash("CFDictionarySetValue on an immutable dictionary");
    dictionary->Set(key, value);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key) {
    if (!dictionary) hostmac::Crash("CFDictionaryRemoveValue(NULL)");
    if (!dictionary->IsMutable()) hostmac::Crash("CFDictionaryRemoveValue on an immutable dictionary");
    dictionary->Remove(key);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef dictionary) {
    if (!dictionary) hostmac::Crash("CFDictionaryRemoveAllValues(NULL)");
    if (!dictionary->IsMutable()) hostmac::Crash("CFDictionaryRemoveAllValues on an immutable dictionary");
    while (!dictionary->Entries().empty()) dictionary->Remove(dictionary->Entries().front().first);
}

CFTypeID CFDictionaryGetTypeID() { return hostmac::kTypeDictionary; }
