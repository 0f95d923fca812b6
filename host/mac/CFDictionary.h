/*
 * Declares the dictionary object, the callback tables that decide how it holds and matches
 * members, and the CF functions over it. Construction goes only through MakeDictionary, a friend
 * of both classes, because their constructors are protected; NSMutableDictionary adds no state and
 * gives mutable references a type of their own.
 */
#pragma once
// CFDictionary (NSDictionary, NSMutableDictionary): values by key.
// Kept from the platform: with kCFTypeDictionaryKeyCallBacks and kCFTypeDictionaryValueCallBacks
// keys and values are retained while held and keys match by CFEqual (a string key by its
// characters); setting a held key replaces its value; a mutable copy holds the same members;
// changing an immutable dictionary crashes. Members keep the order in which they were added.
#include "host/mac/types.h"

#include <utility>
#include <vector>

#include "host/mac/CFBase.h"

class NSString;

// Retain returns the pointer to store, which the dictionary keeps in place of the one passed in.
struct CFDictionaryKeyCallBacks {
    CFIndex version;
    const void* (*retain)(CFAllocatorRef allocator, const void* value);
    void (*release)(CFAllocatorRef allocator, const void* value);
    const NSString* (*copyDescription)(const void* value);
    Boolean (*equal)(const void* a, const void* b);
    CFHashCode (*hash)(const void* value);
};

// The same layout as the key table without a hash, since values are never looked up.
struct CFDictionaryValueCallBacks {
    CFIndex version;
    const void* (*retain)(CFAllocatorRef allocator, const void* value);
    void (*release)(CFAllocatorRef allocator, const void* value);
    const NSString* (*copyDescription)(const void* value);
    Boolean (*equal)(const void* a, const void* b);
};

extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

class NSDictionary : public NSObject {
public:
    NSUInteger count() const { return entries_.size(); }
    // The value of a key, or nil.
    id objectForKey(const NSObject* key) const;

    bool isEqual(const NSObject* other) const override;
    CFTypeID TypeId() const override { return hostmac::kTypeDictionary; }

    using Entry = std::pair<const void*, const void*>;
    // Pairs in insertion order; CFDictionaryGetKeysAndValues and the mutable copy walk this
    // directly.
    const std::vector<Entry>& Entries() const { return entries_; }
    // Returns the stored value, or NULL when the key is absent, so a stored NULL value cannot be
    // told from a missing key.
    const void* Find(const void* key) const;
    bool IsMutable() const { return mutable_; }
    const CFDictionaryKeyCallBacks& KeyCallBacks() const { return keys_; }
    const CFDictionaryValueCallBacks& ValueCallBacks() const { return values_; }
    // Set and Remove do not check mutability; the CF mutation functions check IsMutable before
    // calling them.
    void Set(const void* key, const void* value);
    void Remove(const void* key);

protected:
    NSDictionary(const CFDictionaryKeyCallBacks* keys, const CFDictionaryValueCallBacks* values, bool isMutable);
    ~NSDictionary() override;

private:
    friend NSDictionary* MakeDictionary(const CFDictionaryKeyCallBacks*, const CFDictionaryValueCallBacks*, bool);
    std::vector<Entry>::iterator Locate(const void* key);
    void Drop(const Entry& entry);

    // Value-initialised, so a NULL table passed at creation leaves every hook null.
    CFDictionaryKeyCallBacks keys_{};
    CFDictionaryValueCallBacks values_{};
    // Fixed at creation; the CF mutation functions crash when it is false.
    bool mutable_;
    std::vector<Entry> entries_;
};

// Adds no behaviour; IsMutable, not this type, decides whether changes are allowed.
class NSMutableDictionary : public NSDictionary {
    using NSDictionary::NSDictionary;
    friend NSDictionary* MakeDictionary(const CFDictionaryKeyCallBacks*, const CFDictionaryValueCallBacks*, bool);
};

using CFDictionaryRef = const NSDictionary*;
using CFMutableDictionaryRef = NSMutableDictionary*;

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values, CFIndex count,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks);
CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks);
// The source must not be NULL; the copy is mutable whatever the source was.
CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity, CFDictionaryRef source);
CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef dictionary, const void* key);
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
void CFDictionaryGetKeysAndValues(CFDictionaryRef dictionary, const void** keys, const void** values);
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
void CFDictionaryRemoveValue(CFMutableDictionaryRef dictionary, const void* key);
void CFDictionaryRemoveAllValues(CFMutableDictionaryRef dictionary);
CFTypeID CFDictionaryGetTypeID();
