/*
 * Implements the CFData functions over NSData, whose bytes live in a std::string: CFDataCreate
 * copies the caller's bytes into a new object, and the getters read the length and buffer from it.
 */
#include "host/mac/CFData.h"

#include <functional>

#include "host/mac/world.h"

bool NSData::isEqual(const NSObject* other) const {
    auto* data = dynamic_cast<const NSData*>(other);
    return data && data->bytes_ == bytes_;
}

CFHashCode NSData::hash() const { return std::hash<std::string>()(bytes_); }

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
    if (hostmac::InjectedStatus("CFDataCreate")) return nullptr;
    // A negative length, or missing bytes for a nonzero length, gives NULL; a zero length with
    // NULL bytes makes empty data.
    if (length < 0 || (length > 0 && !bytes)) return nullptr;
    return NSData::Make(std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)));
}

CFIndex CFDataGetLength(CFDataRef data) {
    if (!data) hostmac::Crash("CFDataGetLength(NULL)");
    return static_cast<CFIndex>(data->length());
}

const UInt8* CFDataGetBytePtr(CFDataRef data) {
    if (!data) hostmac::Crash("CFDataGetBytePtr(NULL)");
    return reinterpret_cast<const UInt8*>(data->Bytes().data());
}

CFTypeID CFDataGetTypeID() { return hostmac::kTypeData; }
