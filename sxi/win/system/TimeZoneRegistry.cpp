/*
 * Reads the zone names and each zone's binary "TZI" value from the registry and unpacks that value
 * byte by byte into a system time-zone record, which TimeZoneFromRecord then checks and wraps.
 */
#include "sxi/win/system/TimeZoneRegistry.h"

#include "host/win/timezone.h"
#include "sxi/win/system/Conversions.h"
#include "sxi/win/system/Registry.h"

namespace Sxi::TimeZoneRegistry {

namespace {

const char* const kZonesKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\";
// Three 4-byte biases and two 16-byte dates: 12 + 32 = 44.
constexpr int32_t kTziSize = 44;

// The bytes are little-endian: 01 00 00 00 reads as 1.
LONG Int32At(const uint8_t* bytes) {
    return static_cast<LONG>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

SYSTEMTIME SystemTimeAt(const uint8_t* bytes) {
    WORD words[8];
    // Eight little-endian words in the record's field order: year, month, weekday, day, hour,
    // minute, second, milliseconds.
    for (int i = 0; i < 8; ++i) words[i] = static_cast<WORD>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return SYSTEMTIME{words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7]};
}

}  // namespace

Array<String> RegistryNames() { return Registry::EnumSubKeys(HKEY_LOCAL_MACHINE, kZonesKey); }

TimeZone FromRegistry(const String& name) {
    ByteArray tzi = Registry::ReadBinary(HKEY_LOCAL_MACHINE, String(kZonesKey) + name, "TZI");
    if (tzi.Size() != kTziSize) return TimeZone();
    const uint8_t* bytes = tzi.Data();
    TIME_ZONE_INFORMATION record{};
    record.Bias = Int32At(bytes);
    record.StandardBias = Int32At(bytes + 4);
    record.DaylightBias = Int32At(bytes + 8);
    record.StandardDate = SystemTimeAt(bytes + 12);
    record.DaylightDate = SystemTimeAt(bytes + 28);
    return TimeZoneFromRecord(record);
}

}  // namespace Sxi::TimeZoneRegistry
