/*
 * Creates random version 4 UUIDs from the machine's random source and copies out their 16 bytes.
 */
#include "host/mac/CFUUID.h"

#include <cstring>

#include "host/mac/world.h"
#include "host/sim/MacRandom.h"

bool CFUUIDObject::isEqual(const NSObject* other) const {
    auto* uuid = dynamic_cast<const CFUUIDObject*>(other);
    // Two identifiers are equal when all 16 bytes match.
    return uuid && uuid->bytes_ == bytes_;
}

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
    if (hostmac::Injected("CFUUIDCreate")) return nullptr;
    std::array<UInt8, 16> bytes{};
    hostmac::CurrentMachine().State<sim::MacRandom>().Fill(bytes.data(), bytes.size());
    bytes[6] = static_cast<UInt8>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<UInt8>((bytes[8] & 0x3F) | 0x80);  // the variant of RFC 4122
    return new CFUUIDObject(bytes);
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
    if (!uuid) hostmac::Crash("CFUUIDGetUUIDBytes(NULL)");
    CFUUIDBytes result;
    // The struct is 16 single-byte fields, so one memcpy fills byte0 through byte15 in order.
    static_assert(sizeof result == 16);
    std::memcpy(&result, uuid->Bytes().data(), 16);
    return result;
}
