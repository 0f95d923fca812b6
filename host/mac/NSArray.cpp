// NSArray and NSMutableArray: Foundation's arrays of objects over the CoreFoundation array.
#include "host/mac/CFArray.h"

// Makes an empty array with the given callbacks, mutable or not. The array() methods autorelease
// its result.
NSArray* MakeArray(const CFArrayCallBacks* callbacks, bool isMutable);

void NSArray::InsertAt(size_t index, const void* value) {
    // What the retain callback returns is stored, so the array owns one reference per slot.
    values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(index),
                   callbacks_.retain ? callbacks_.retain(nullptr, value) : value);
}

void NSArray::RemoveAt(size_t index) {
    const void* value = values_[index];
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index));
    // The slot is erased before its value is released.
    if (callbacks_.release) callbacks_.release(nullptr, value);
}

NSArray* NSArray::array() { return static_cast<NSArray*>(MakeArray(&kCFTypeArrayCallBacks, false)->autorelease()); }

id NSArray::objectAtIndex(NSUInteger index) const {
    if (index >= count()) hostmac::Crash("-[NSArray objectAtIndex:]: index beyond bounds");
    return const_cast<NSObject*>(hostmac::Object(Values()[index]));
}

id NSArray::lastObject() const { return count() ? objectAtIndex(count() - 1) : nullptr; }

// Pointer equality is tested first, so a nil object matches a nil slot; otherwise isEqual decides.
// The first match is answered.
NSUInteger NSArray::indexOfObject(const NSObject* object) const {
    for (NSUInteger i = 0; i < count(); ++i) {
        const NSObject* held = hostmac::Object(Values()[i]);
        if (held == object || (held && object && held->isEqual(object))) return i;
    }
    return NSNotFound;
}

NSMutableArray* NSMutableArray::array() {
    return static_cast<NSMutableArray*>(MakeArray(&kCFTypeArrayCallBacks, true)->autorelease());
}

// The capacity hint is ignored.
NSMutableArray* NSMutableArray::arrayWithCapacity(NSUInteger) { return array(); }

void NSMutableArray::addObject(const NSObject* object) {
    if (!object) hostmac::Crash("-[NSMutableArray addObject:]: object cannot be nil");
    Append(object);
}

void NSMutableArray::insertObject(const NSObject* object, NSUInteger index) {
    if (!object) hostmac::Crash("-[NSMutableArray insertObject:atIndex:]: object cannot be nil");
    if (index > count()) hostmac::Crash("-[NSMutableArray insertObject:atIndex:]: index beyond bounds");
    InsertAt(index, object);
}

void NSMutableArray::removeObjectAtIndex(NSUInteger index) {
    if (index >= count()) hostmac::Crash("-[NSMutableArray removeObjectAtIndex:]: index beyond bounds");
    RemoveAt(index);
}

void NSMutableArray::removeObject(const NSObject* object) {
    // Walks from the end so that a removal does not shift elements still to be checked. Every
    // equal element is removed, not just the first.
    for (NSUInteger i = count(); i > 0; --i) {
        const NSObject* held = hostmac::Object(Values()[i - 1]);
        if (held == object || (held && object && held->isEqual(object))) RemoveAt(i - 1);
    }
}

void NSMutableArray::removeAllObjects() {
    while (count()) RemoveAt(count() - 1);
}
