#include "sxi/core/Crc32.h"

#include <array>
#include <cstring>

namespace Sxi::Crc32 {

namespace {

// Table 0 is the standard byte table; table k gives the effect of a byte followed by k zero
// bytes, so eight bytes are folded in per step ("slicing by 8").
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
    Tables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (int k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}

constexpr Tables kTables = MakeTables();

uint32_t Raw(uint32_t c, const uint8_t* p, size_t length) {
    const auto& t = kTables;
    while (length > 0 && (reinterpret_cast<uintptr_t>(p) & 7) != 0) {
        c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
        --length;
    }
    for (; length >= 8; length -= 8, p += 8) {
        uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + 4, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        low = __builtin_bswap32(low);
        high = __builtin_bswap32(high);
#endif
        low ^= c;
        c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
            t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    while (length-- > 0) c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
    return c;
}

}  // namespace

void Update(const void* bytes, int32_t length, uint32_t& value) {
    if (bytes == nullptr || length <= 0) return;
    value = ~Raw(~value, static_cast<const uint8_t*>(bytes), static_cast<size_t>(length));
}

void UpdateByte(uint8_t byte, uint32_t& value) { Update(&byte, 1, value); }

void UpdateBytes(const ByteArray& bytes, uint32_t& value) { Update(bytes.Data(), bytes.Size(), value); }

uint32_t Of(const void* bytes, int32_t length) {
    uint32_t value = 0;
    Update(bytes, length, value);
    return value;
}

uint32_t OfByte(uint8_t byte) { return Of(&byte, 1); }

uint32_t OfBytes(const ByteArray& bytes) { return Of(bytes.Data(), bytes.Size()); }

}  // namespace Sxi::Crc32
