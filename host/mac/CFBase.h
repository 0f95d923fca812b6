#pragma once
// CoreFoundation's base: type references, counting, equality and the range type.
// Kept from the platform: CFRetain answers its argument; CFRelease of the last reference frees the
// object; CFRetain or CFRelease of NULL crashes the program (here: a message and abort); CFEqual
// compares values (strings by their characters, numbers by value, collections by their members).
#include "host/mac/types.h"

#include "host/mac/MacTypes.h"
#include "host/mac/NSObject.h"

using CFTypeRef = const void*;
struct CFAllocatorObject;
using CFAllocatorRef = const CFAllocatorObject*;
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;
using CFOptionFlags = unsigned long;

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
CFHashCode CFHash(CFTypeRef object);

namespace hostmac {

// The type identifiers of the bridged classes.
enum : CFTypeID {
    kTypeString = 7,
    kTypeDictionary = 18,
    kTypeArray = 19,
    kTypeData = 20,
    kTypeBoolean = 21,
    kTypeNumber = 22,
    kTypeURL = 29,
    kTypeTimeZone = 41,
    kTypeDate = 42,
    kTypeRunLoop = 43,
    kTypeRunLoopSource = 44,
    kTypeRunLoopObserver = 45,
    kTypeRunLoopTimer = 46,
};

inline const NSObject* Object(CFTypeRef ref) { return static_cast<const NSObject*>(ref); }

// The object's class when it is one, else null.
template <class T>
const T* As(CFTypeRef ref) {
    return dynamic_cast<const T*>(Object(ref));
}

// A crash, as the platform has for misuse (a NULL reference, changing an immutable collection).
[[noreturn]] void Crash(const char* what);

}  // namespace hostmac
