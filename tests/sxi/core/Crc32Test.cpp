/*
 * Tests the CRC-32 routines against the standard check value, against zlib's crc32 on random data,
 * and with the input fed in random pieces through the running-value Update calls. Empty, null and
 * negative-length inputs are checked to give zero or leave the running value unchanged.
 */
#include "sxi/core/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "tests/sxi/core/CryptoTestSupport.h"

namespace {

TEST(Crc32, CheckValueAndEmptyInput) {
    // 0xCBF43926 is the standard CRC-32 check value for the nine ASCII digits "123456789".
    EXPECT_EQ(Sxi::Crc32::Of("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Sxi::Crc32::OfBytes(Sxi::ByteArray()), 0u);
    // A null pointer gives 0 even with a length of 5, the same result as empty input.
    EXPECT_EQ(Sxi::Crc32::Of(nullptr, 5), 0u);
    EXPECT_EQ(Sxi::Crc32::OfByte('a'), 0xE8B7BE43u);

    uint32_t value = 0x12345678u;
    // A zero length, a negative length and a null pointer each leave the running value exactly as
    // it was.
    Sxi::Crc32::Update("abc", 0, value);
    Sxi::Crc32::Update("abc", -1, value);
    Sxi::Crc32::Update(nullptr, 3, value);
    EXPECT_EQ(value, 0x12345678u) << "no bytes leave a running value unchanged";
}

TEST(Crc32, MatchesZlibOnRandomDataInAnyPieces) {
    std::mt19937 random(2024);
    for (int round = 0; round < 50; ++round) {
        // The first 20 rounds cover every length from 0 to 19, then rounds use random lengths
        // below 20000.
        size_t length = round < 20 ? static_cast<size_t>(round) : random() % 20000;
        std::string data = cryptotest::RandomBytes(random, length);
        // Unaligned starts exercise the byte-wise head of the eight-byte loop.
        size_t offset = random() % 8;
        std::string shifted = std::string(offset, 'x') + data;
        const char* start = shifted.data() + offset;
        // zlib's crc32 started from 0 over the same bytes is the reference value.
        uLong expected = crc32(0, reinterpret_cast<const Bytef*>(start), static_cast<uInt>(length));
        EXPECT_EQ(Sxi::Crc32::Of(start, static_cast<int32_t>(length)), expected) << "length " << length;

        uint32_t value = 0;
        for (size_t at = 0; at < length;) {
            // Pieces of 1 to 100 bytes, cut to what remains, are chained through one running
            // value; single-byte pieces go through UpdateByte.
            size_t piece = std::min<size_t>(1 + random() % 100, length - at);
            if (piece == 1)
                Sxi::Crc32::UpdateByte(static_cast<uint8_t>(start[at]), value);
            else
                Sxi::Crc32::Update(start + at, static_cast<int32_t>(piece), value);
            at += piece;
        }
        EXPECT_EQ(value, expected) << "pieces, length " << length;
        uint32_t viaBytes = 0;
        Sxi::Crc32::UpdateBytes(cryptotest::Bytes(data), viaBytes);
        EXPECT_EQ(viaBytes, expected);
    }
}

}  // namespace
