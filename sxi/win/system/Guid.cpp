// The Windows half of Sxi::Guid: new identifiers from the system, and the Windows GUID form
// (its first three fields are numbers, stored here big-endian in text order).
#include "sxi/core/Guid.h"

#include "host/win/guid.h"
#include "sxi/win/system/Conversions.h"

namespace Sxi {

Guid GuidFromGUID(const GUID& guid) {
    uint8_t bytes[16] = {
        static_cast<uint8_t>(guid.Data1 >> 24), static_cast<uint8_t>(guid.Data1 >> 16),
        static_cast<uint8_t>(guid.Data1 >> 8),  static_cast<uint8_t>(guid.Data1),
        static_cast<uint8_t>(guid.Data2 >> 8),  static_cast<uint8_t>(guid.Data2),
        static_cast<uint8_t>(guid.Data3 >> 8),  static_cast<uint8_t>(guid.Data3),
    };
    for (int i = 0; i < 8; ++i) bytes[8 + i] = guid.Data4[i];
    return Guid(bytes);
}

GUID ToGUID(const Guid& value) {
    GUID guid{};
    if (value.Bytes().Size() != 16) return guid;
    const uint8_t* b = value.Bytes().Data();
    guid.Data1 = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    guid.Data2 = static_cast<uint16_t>((b[4] << 8) | b[5]);
    guid.Data3 = static_cast<uint16_t>((b[6] << 8) | b[7]);
    for (int i = 0; i < 8; ++i) guid.Data4[i] = b[8 + i];
    return guid;
}

Guid Guid::Create() {
    GUID guid{};
    CoCreateGuid(&guid);  // a failed call leaves the all-zero GUID: the null Guid
    return GuidFromGUID(guid);
}

}  // namespace Sxi
