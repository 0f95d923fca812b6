#include "sxi/core/Crc32.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SXI_CRC32_X86 1
#endif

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

#if SXI_CRC32_X86

bool HasCarrylessMultiply() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}

// Folding with carry-less multiplication (the published method for reflected CRCs): four 128-bit
// lanes are folded 64 bytes ahead, then into one lane, then reduced to 64 and by Barrett to 32
// bits. `c` is the uninverted register; `length` is at least 64 and a multiple of 16. The
// constants are powers of x modulo the polynomial, bit-reflected: x^(4*128+32), x^(4*128-32),
// x^(128+32), x^(128-32), x^64, and the polynomial with its Barrett quotient.
#define SXI_CRC32_TARGET __attribute__((target("pclmul,sse4.1")))

SXI_CRC32_TARGET inline __m128i Crc32Load(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// x times the two constants of k (high and low halves), added to the next 128 bits.
SXI_CRC32_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

SXI_CRC32_TARGET uint32_t Folded(uint32_t c, const uint8_t* p, size_t length) {
    const __m128i k1k2 = _mm_set_epi64x(0x01C6E41596LL, 0x0154442BD4LL);
    const __m128i k3k4 = _mm_set_epi64x(0x00CCAA009ELL, 0x01751997D0LL);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163CD6124LL);
    const __m128i poly = _mm_set_epi64x(0x01F7011641LL, 0x01DB710641LL);
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);

    __m128i x1 = _mm_xor_si128(Crc32Load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x2 = Crc32Load(p + 16), x3 = Crc32Load(p + 32), x4 = Crc32Load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; p += 64, length -= 64) {
        x1 = Fold(x1, k1k2, Crc32Load(p));
        x2 = Fold(x2, k1k2, Crc32Load(p + 16));
        x3 = Fold(x3, k1k2, Crc32Load(p + 32));
        x4 = Fold(x4, k1k2, Crc32Load(p + 48));
    }
    x1 = Fold(x1, k3k4, x2);
    x1 = Fold(x1, k3k4, x3);
    x1 = Fold(x1, k3k4, x4);
    for (; length >= 16; p += 16, length -= 16) x1 = Fold(x1, k3k4, Crc32Load(p));

    // 128 to 64 bits, then 64 to 32.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), _mm_srli_si128(x1, 4));
    // Barrett reduction.
    __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10), low32);
    x1 = _mm_xor_si128(x1, _mm_clmulepi64_si128(t, poly, 0x00));
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}

#endif

uint32_t Register(uint32_t c, const uint8_t* p, size_t length) {
#if SXI_CRC32_X86
    if (length >= 256 && HasCarrylessMultiply()) {
        size_t folded = length & ~size_t(15);
        c = Folded(c, p, folded);
        p += folded;
        length -= folded;
    }
#endif
    return Raw(c, p, length);
}

}  // namespace

void Update(const void* bytes, int32_t length, uint32_t& value) {
    if (bytes == nullptr || length <= 0) return;
    value = ~Register(~value, static_cast<const uint8_t*>(bytes), static_cast<size_t>(length));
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
