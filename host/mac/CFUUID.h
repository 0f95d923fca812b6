#pragma once
// CFUUID: a new universally unique identifier and its 16 bytes.
// Kept from the platform: CFUUIDCreate makes a random (version 4) identifier, one reference;
// CFUUIDGetUUIDBytes answers its bytes in order, byte0 first.
// Failure switch "CFUUIDCreate": NULL, as when memory runs out. The bytes come from the machine's
// random source (host/sim/MacRandom.h), so a seeded machine makes the same identifiers.
#include "host/mac/types.h"

#include <array>

#include "host/mac/CFBase.h"

struct CFUUIDBytes {
    UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    UInt8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};

class CFUUIDObject : public NSObject {
public:
    explicit CFUUIDObject(const std::array<UInt8, 16>& bytes) : bytes_(bytes) {}
    bool isEqual(const NSObject* other) const override;
    CFTypeID TypeId() const override { return 36; }
    const std::array<UInt8, 16>& Bytes() const { return bytes_; }

private:
    std::array<UInt8, 16> bytes_;
};

using CFUUIDRef = const CFUUIDObject*;

CFUUIDRef CFUUIDCreate(CFAllocatorRef allocator);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
