/*
 * CoCreateGuid fills a GUID with 128 bits from a per-thread 64-bit Mersenne Twister and stamps the
 * version-4 and RFC 4122 variant bits into them. Before it checks its argument, it asks the
 * current machine's failure switches whether a failure is armed. StringFromGUID2 prints a GUID as
 * braced upper-case hex through a narrow buffer and widens it character by character.
 */
#include "host/win/guid.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "host/sim/Machine.h"

HRESULT CoCreateGuid(GUID* guid) {
    // An armed code that is negative as an HRESULT is returned unchanged. Any other code is taken
    // as a system error and wrapped, so an armed 5 answers HRESULT_FROM_WIN32(5), which is
    // 0x80070005.
    if (auto error = sim::Machine::Current().failures().Take("CoCreateGuid"))
        return static_cast<HRESULT>(*error) < 0 ? static_cast<HRESULT>(*error) : HRESULT_FROM_WIN32(*error);
    if (!guid) return E_INVALIDARG;
    // Each thread gets its own generator, seeded once, so no lock is needed around it.
    thread_local std::mt19937_64 random{std::random_device{}()};
    uint64_t halves[2] = {random(), random()};
    uint8_t bytes[16];
    std::memcpy(bytes, halves, sizeof bytes);
    guid->Data1 = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                  (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    guid->Data2 = static_cast<uint16_t>(bytes[4] | (bytes[5] << 8));
    // Keeps the low 12 bits and forces the top nibble to 4.
    guid->Data3 = static_cast<uint16_t>(((bytes[6] | (bytes[7] << 8)) & 0x0FFF) | 0x4000);  // version 4
    std::memcpy(guid->Data4, bytes + 8, 8);
    // Clears the top two bits and sets them to binary 10.
    guid->Data4[0] = static_cast<uint8_t>((guid->Data4[0] & 0x3F) | 0x80);  // RFC 4122 variant
    return S_OK;
}

int StringFromGUID2(const GUID& guid, WCHAR* text, int cchMax) {
    if (!text || cchMax < 39) return 0;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                  guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    // snprintf puts the 38 characters at indexes 0 to 37 and its NUL at 38, so copying 39 units
    // also terminates the wide text.
    for (int i = 0; i < 39; ++i) text[i] = static_cast<WCHAR>(buffer[i]);
    return 39;
}
