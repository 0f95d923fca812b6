#pragma once
// CFData, toll-free bridged with NSData: an immutable run of bytes.
// Kept from the platform: CFDataCreate copies the bytes; the length and a pointer to them.
// Not kept: mutable data.
// Failure switch "CFDataCreate": NULL, as when memory runs out.
#include "host/mac/types.h"

#include <string>

#include "host/mac/CFBase.h"

class NSData : public NSObject {
public:
    NSUInteger length() const { return bytes_.size(); }
    const void* bytes() const { return bytes_.data(); }

    bool isEqual(const NSObject* other) const override;
    CFHashCode hash() const override;
    CFTypeID TypeId() const override { return hostmac::kTypeData; }

    const std::string& Bytes() const { return bytes_; }
    static NSData* Make(std::string bytes) { return new NSData(std::move(bytes)); }

private:
    explicit NSData(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string bytes_;
};

using CFDataRef = const NSData*;

CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
const UInt8* CFDataGetBytePtr(CFDataRef data);
CFTypeID CFDataGetTypeID();
