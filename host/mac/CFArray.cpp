/*
 * Arrays are NSArray objects that hold raw pointers and a copy of the callbacks they were made
 * with. The CF functions check their arguments, crashing on a null array, an immutable target or a
 * bad index, and then forward to the object. MakeArray chooses the mutable subclass when asked.
 * The retain callback runs on each append and the release callback on each held value when the
 * array is destroyed.
 */
#include "host/mac/CFArray.h"

namespace {

const void* RetainValue(CFAllocatorRef, const void* value) { return CFRetain(value); }
void ReleaseValue(CFAllocatorRef, const void* value) { CFRelease(value); }
Boolean EqualValues(const void* a, const void* b) { return CFEqual(a, b); }

}  // namespace

// Version 0 and no description. Retain, release and equality go through CFRetain, CFRelease and
// CFEqual.
const CFArrayCallBacks kCFTypeArrayCallBacks = {0, RetainValue, ReleaseValue, nullptr, EqualValues};

NSArray* MakeArray(const CFArrayCallBacks* callbacks, bool isMutable) {
    return isMutable ? new NSMutableArray(callbacks, true) : new NSArray(callbacks, false);
}

// With null callbacks every callback stays null: values are kept as bare pointers, never retained
// or released, and compared by address only.
NSArray::NSArray(const CFArrayCallBacks* callbacks, bool isMutable) : mutable_(isMutable) {
    if (callbacks) callbacks_ = *callbacks;
}

NSArray::~NSArray() {
    if (callbacks_.release)
        for (const void* value : values_) callbacks_.release(nullptr, value);
}

void NSArray::Append(const void* value) {
    // The stored pointer is what retain returns, which for CFRetain is its argument.
    values_.push_back(callbacks_.retain ? callbacks_.retain(nullptr, value) : value);
}

bool NSArray::isEqual(const NSObject* other) const {
    auto* array = dynamic_cast<const NSArray*>(other);
    if (!array || array->values_.size() != values_.size()) return false;
    for (size_t i = 0; i < values_.size(); ++i) {
        const void *a = values_[i], *b = array->values_[i];
        // Identical pointers match without a callback. Otherwise only this array's equal callback
        // decides, not the other array's.
        if (a != b && !(callbacks_.equal && callbacks_.equal(a, b))) return false;
    }
    return true;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex count, const CFArrayCallBacks* callbacks) {
    // A negative count, or a positive count with no values, gives nullptr. A count of 0 with null
    // values gives an empty array.
    if (count < 0 || (count > 0 && !values)) return nullptr;
    NSArray* array = MakeArray(callbacks, false);
    for (CFIndex i = 0; i < count; ++i) array->Append(values[i]);
    return array;
}

// The capacity is ignored.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callbacks) {
    return static_cast<NSMutableArray*>(MakeArray(callbacks, true));
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
    if (!array) hostmac::Crash("CFArrayAppendValue(NULL)");
    if (!array->IsMutable()) hostmac::Crash("CFArrayAppendValue on an immutable array");
    array->Append(value);
}

CFIndex CFArrayGetCount(CFArrayRef array) {
    if (!array) hostmac::Crash("CFArrayGetCount(NULL)");
    return static_cast<CFIndex>(array->count());
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
    if (!array) hostmac::Crash("CFArrayGetValueAtIndex(NULL)");
    // Valid indexes are 0 to count - 1: with 3 values, index 3 crashes.
    if (index < 0 || static_cast<size_t>(index) >= array->count()) hostmac::Crash("CFArrayGetValueAtIndex: index out of bounds");
    return array->Values()[static_cast<size_t>(index)];
}

CFTypeID CFArrayGetTypeID() { return hostmac::kTypeArray; }
