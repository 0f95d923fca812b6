#pragma once
// The root of the Mac stand-in's objects and the autorelease pools. Objective-C classes are C++
// classes of the same name; CoreFoundation types are the classes they are toll-free bridged with
// (CFStringRef is a const NSString*), so CFRelease and release act on the same count.
//
// Kept from the platform: a new object holds one reference; retain and release count, the last
// release frees; autorelease hands a reference to the calling thread's innermost pool, which
// releases it when drained; draining a pool drains the pools made after it on that thread first.
// Constant objects (CFSTR strings, the booleans) are never freed.
// Not kept: an object autoreleased with no pool in place is not leaked as on the platform: it is
// released when its thread ends, and counted (hostmac::AutoreleasedWithoutPool) so a test can
// notice the missing pool.
#include "host/mac/types.h"

#include <atomic>
#include <cstddef>

using CFIndex = long;
using CFTypeID = unsigned long;
using CFHashCode = unsigned long;
using NSUInteger = unsigned long;
using NSInteger = long;
using BOOL = signed char;
constexpr BOOL YES = 1;
constexpr BOOL NO = 0;

class NSObject {
public:
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    NSObject* retain() const;
    virtual void release() const;
    NSObject* autorelease() const;
    CFIndex retainCount() const;
    virtual bool isEqual(const NSObject* other) const { return other == this; }
    virtual CFHashCode hash() const { return reinterpret_cast<uintptr_t>(this); }

    // The CoreFoundation type of a bridged object (CFGetTypeID).
    virtual CFTypeID TypeId() const { return 1; }

protected:
    NSObject();
    virtual ~NSObject();
    // A constant: retain and release change nothing, and it is not counted among live objects.
    void MakeConstant();

private:
    mutable std::atomic<CFIndex> count_{1};
    bool constant_ = false;
};

using id = NSObject*;

class NSAutoreleasePool : public NSObject {
public:
    // [[NSAutoreleasePool alloc] init]: the new innermost pool of the calling thread.
    static NSAutoreleasePool* alloc();
    NSAutoreleasePool* init();
    // Releases what the pool holds, and the pool.
    void drain();
    void release() const override;
    // +[NSAutoreleasePool addObject:]: what autorelease does.
    static void addObject(const NSObject* object);

private:
    NSAutoreleasePool() = default;
    ~NSAutoreleasePool() override = default;
    void Empty();

    struct Held;
    Held* held_ = nullptr;
};

namespace hostmac {

// Objects alive now (constants not counted), so tests see what a call leaves behind.
long LiveObjects();
// Objects autoreleased while their thread had no pool.
long AutoreleasedWithoutPool();

}  // namespace hostmac
