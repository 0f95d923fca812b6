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

class NSArray : public NSObject {
public:
    NSUInteger count() const { return values_.size(); }

    bool isEqual(const NSObject* other) const override;
    CFTypeID TypeId() const override { return hostmac::kTypeArray; }

    const std::vector<const void*>& Values() const { return values_; }
    bool IsMutable() const { return mutable_; }
    void Append(const void* value);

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
