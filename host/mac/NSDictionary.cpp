// NSDictionary and NSMutableDictionary: Foundation's dictionaries of objects over the
// CoreFoundation dictionary.
#include "host/mac/CFArray.h"
#include "host/mac/CFDictionary.h"

// The factories below build through this, passing the object callbacks and whether the result may
// change.
NSDictionary* MakeDictionary(const CFDictionaryKeyCallBacks* keys, const CFDictionaryValueCallBacks* values,
                             bool isMutable);

// Both dictionary factories autorelease the new dictionary, so the caller holds no reference of
// its own.
NSDictionary* NSDictionary::dictionary() {
    return static_cast<NSDictionary*>(
        MakeDictionary(&kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks, false)->autorelease());
}

NSArray* NSDictionary::allKeys() const {
    NSMutableArray* keys = NSMutableArray::array();
    // Keys come in the order Entries holds them, each wrapped by hostmac::Object and added to an
    // autoreleased array; allValues does the same with the values.
    for (const Entry& entry : Entries()) keys->addObject(hostmac::Object(entry.first));
    return keys;
}

NSArray* NSDictionary::allValues() const {
    NSMutableArray* values = NSMutableArray::array();
    for (const Entry& entry : Entries()) values->addObject(hostmac::Object(entry.second));
    return values;
}

NSMutableDictionary* NSMutableDictionary::dictionary() {
    return static_cast<NSMutableDictionary*>(
        MakeDictionary(&kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks, true)->autorelease());
}

// The capacity is ignored.
NSMutableDictionary* NSMutableDictionary::dictionaryWithCapacity(NSUInteger) { return dictionary(); }

void NSMutableDictionary::setObject(const NSObject* object, const NSObject* key) {
    // A nil object or key goes to hostmac::Crash with the platform's message.
    if (!object || !key) hostmac::Crash("-[NSMutableDictionary setObject:forKey:]: object or key cannot be nil");
    Set(key, object);
}

void NSMutableDictionary::removeObjectForKey(const NSObject* key) {
    // A nil key is ignored here rather than reported, unlike setObject.
    if (key) Remove(key);
}

// Removes the last entry by its key until count reaches zero; an empty dictionary does nothing.
void NSMutableDictionary::removeAllObjects() {
    while (count()) Remove(Entries().back().first);
}
