#pragma once
// CFArray (NSArray, NSMutableArray): an ordered list of values.
// Kept from the platform: with kCFTypeArrayCallBacks the array retains what it holds and releases
// it when removed or when the array goes; with no callbacks it keeps bare pointers; CFEqual
// compares member by member; changing an immutable array crashes.
#include "host/mac/types.h"

#include <vector>

#include "host/mac/CFBase.h"

using CFArrayRetainCallBack = const void* (*)(CFAllocatorRef allocator, const void* value);
using CFArrayReleaseCallBack = void (*)(CFAllocatorRef allocator, const void* value);
using CFArrayEqualCallBack = Boolean (*)(const void* a, const void* b);

class NSString;

struct CFArrayCallBacks {
    CFIndex version;
    CFArrayRetainCallBack retain;
    CFArrayReleaseCallBack release;
    const NSString* (*copyDescription)(const void* value);
    CFArrayEqualCallBack equal;
};

extern const CFArrayCallBacks kCFTypeArrayCallBacks;

constexpr NSUInteger NSNotFound = static_cast<NSUInteger>(-1) >> 1;

class NSArray : public NSObject {
public:
    NSUInteger count() const { return values_.size(); }

    // Foundation's arrays of objects (NSArray.cpp): made with kCFTypeArrayCallBacks, so that they
    // retain what they hold; an index beyond the count crashes (NSRangeException).
    static NSArray* array();  // autoreleased, empty
    id objectAtIndex(NSUInteger index) const;
    id lastObject() const;  // nil when empty
    // The first index of an equal object (isEqual), or NSNotFound.
    NSUInteger indexOfObject(const NSObject* object) const;
    bool containsObject(const NSObject* object) const { return indexOfObject(object) != NSNotFound; }

    bool isEqual(const NSObject* other) const override;
    CFTypeID TypeId() const override { return hostmac::kTypeArray; }

    const std::vector<const void*>& Values() const { return values_; }
    bool IsMutable() const { return mutable_; }
    void Append(const void* value);
    void InsertAt(size_t index, const void* value);
    void RemoveAt(size_t index);

protected:
    NSArray(const CFArrayCallBacks* callbacks, bool isMutable);
    ~NSArray() override;

private:
    friend NSArray* MakeArray(const CFArrayCallBacks* callbacks, bool isMutable);
    CFArrayCallBacks callbacks_{};
    bool mutable_;
    std::vector<const void*> values_;
};

class NSMutableArray : public NSArray {
public:
    static NSMutableArray* array();  // autoreleased, empty
    static NSMutableArray* arrayWithCapacity(NSUInteger capacity);
    void addObject(const NSObject* object);
    void insertObject(const NSObject* object, NSUInteger index);  // index up to the count
    void removeObjectAtIndex(NSUInteger index);
    // Removes every object equal to it.
    void removeObject(const NSObject* object);
    void removeAllObjects();

private:
    using NSArray::NSArray;
    friend NSArray* MakeArray(const CFArrayCallBacks* callbacks, bool isMutable);
};

using CFArrayRef = const NSArray*;
using CFMutableArrayRef = NSMutableArray*;

CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex count, const CFArrayCallBacks* callbacks);
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity, const CFArrayCallBacks* callbacks);
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
CFIndex CFArrayGetCount(CFArrayRef array);
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
CFTypeID CFArrayGetTypeID();
