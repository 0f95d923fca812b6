#include "sxi/core/Hash.h"

#include <cstring>

#include "sxi/core/Sha1.h"

namespace Sxi::Crypto {

namespace {

using Detail::Sha1Blocks;

// SHA-1 continued from a state that has already taken `prefixBlocks` whole blocks.
void Sha1Continue(uint32_t state[5], uint64_t prefixBlocks, const uint8_t* bytes, size_t length) {
    size_t whole = length / 64;
    Sha1Blocks(state, bytes, whole);
    size_t tail = length - whole * 64;
    uint8_t block[128] = {};
    if (tail > 0) std::memcpy(block, bytes + whole * 64, tail);
    block[tail] = 0x80;
    size_t blocks = tail < 56 ? 1 : 2;
    uint64_t bits = (prefixBlocks * 64 + length) * 8;
    for (int i = 0; i < 8; ++i) block[blocks * 64 - 1 - i] = static_cast<uint8_t>(bits >> (8 * i));
    Sha1Blocks(state, block, blocks);
}

// The five words in memory order of the digest bytes.
void StoreDigest(const uint32_t state[5], uint32_t digest[5]) {
    auto* out = reinterpret_cast<uint8_t*>(digest);
    for (int i = 0; i < 20; ++i) out[i] = static_cast<uint8_t>(state[i / 4] >> (24 - 8 * (i % 4)));
}

// An HMAC-SHA1 key made ready once: the states after the inner and outer key blocks, so that each
// further HMAC costs only the message's blocks (one block each way for PBKDF2's 20-byte rounds).
struct HmacKey {
    uint32_t inner[5];
    uint32_t outer[5];

    HmacKey(const void* key, size_t keyLength) {
        uint8_t block[64] = {};
        if (keyLength > 64) {
            uint32_t hashed[5];
            Sha1(key, keyLength, hashed);
            std::memcpy(block, hashed, 20);
        } else if (keyLength > 0) {
            std::memcpy(block, key, keyLength);
        }
        uint8_t pad[64];
        for (int i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x36;
        std::memcpy(inner, Detail::kSha1Initial, sizeof inner);
        Sha1Blocks(inner, pad, 1);
        for (int i = 0; i < 64; ++i) pad[i] = block[i] ^ 0x5C;
        std::memcpy(outer, Detail::kSha1Initial, sizeof outer);
        Sha1Blocks(outer, pad, 1);
    }

    // The HMAC as five state words (not yet in digest byte order).
    void Mac(const uint8_t* data, size_t length, uint32_t result[5]) const {
        uint32_t state[5];
        std::memcpy(state, inner, sizeof state);
        Sha1Continue(state, 1, data, length);
        MacOfInner(state, result);
    }

    // The outer hash over an inner digest given as state words.
    void MacOfInner(const uint32_t innerState[5], uint32_t result[5]) const {
        uint8_t block[64] = {};
        for (int i = 0; i < 20; ++i) block[i] = static_cast<uint8_t>(innerState[i / 4] >> (24 - 8 * (i % 4)));
        block[20] = 0x80;
        block[62] = 0x02;  // (64 + 20) * 8 = 672 bits = 0x2A0
        block[63] = 0xA0;
        std::memcpy(result, outer, 20);
        Sha1Blocks(result, block, 1);
    }

    // HMAC of a 20-byte message given as state words: one block inside, one outside.
    void MacOfDigest(const uint32_t message[5], uint32_t result[5]) const {
        uint8_t block[64] = {};
        for (int i = 0; i < 20; ++i) block[i] = static_cast<uint8_t>(message[i / 4] >> (24 - 8 * (i % 4)));
        block[20] = 0x80;
        block[62] = 0x02;
        block[63] = 0xA0;
        uint32_t state[5];
        std::memcpy(state, inner, sizeof state);
        Sha1Blocks(state, block, 1);
        MacOfInner(state, result);
    }
};

}  // namespace

void Sha1(const void* bytes, size_t length, uint32_t digest[5]) {
    uint32_t state[5];
    std::memcpy(state, Detail::kSha1Initial, sizeof state);
    Sha1Continue(state, 0, static_cast<const uint8_t*>(bytes), length);
    StoreDigest(state, digest);
}

void Sha1(const ByteArray& bytes, uint32_t digest[5]) { Sha1(bytes.Data(), static_cast<size_t>(bytes.Size()), digest); }

void HmacSha1(const void* data, size_t dataLength, const void* key, size_t keyLength, uint32_t digest[5]) {
    HmacKey prepared(key, keyLength);
    uint32_t state[5];
    prepared.Mac(static_cast<const uint8_t*>(data), dataLength, state);
    StoreDigest(state, digest);
}

void HmacSha1(const ByteArray& data, const ByteArray& key, uint32_t digest[5]) {
    HmacSha1(data.Data(), static_cast<size_t>(data.Size()), key.Data(), static_cast<size_t>(key.Size()), digest);
}

ByteArray DeriveKey(const void* password, int32_t passwordLength, const void* salt, int32_t saltLength,
                    int32_t iterations, int32_t keyLength) {
    if (password == nullptr || passwordLength < 0 || salt == nullptr || saltLength < 1 ||
        saltLength > kDeriveKeyMaxLength || iterations < 1 || keyLength < 1 || keyLength > kDeriveKeyMaxLength)
        return ByteArray();
    ByteArray result(keyLength);
    uint8_t* out = result.MutableData();
    if (out == nullptr) return ByteArray();

    HmacKey prepared(password, static_cast<size_t>(passwordLength));
    // salt || block number, hashed once per block.
    ByteArray saltAndIndex(saltLength + 4);
    uint8_t* message = saltAndIndex.MutableData();
    if (message == nullptr) return ByteArray();
    std::memcpy(message, salt, static_cast<size_t>(saltLength));

    int32_t blocks = (keyLength + 19) / 20;
    for (int32_t i = 1; i <= blocks; ++i) {
        for (int b = 0; b < 4; ++b) message[saltLength + b] = static_cast<uint8_t>(uint32_t(i) >> (24 - 8 * b));
        uint32_t u[5];
        prepared.Mac(message, static_cast<size_t>(saltLength) + 4, u);
        uint32_t t[5];
        std::memcpy(t, u, sizeof t);
        for (int32_t n = 1; n < iterations; ++n) {
            prepared.MacOfDigest(u, u);
            for (int w = 0; w < 5; ++w) t[w] ^= u[w];
        }
        uint32_t bytes[5];
        StoreDigest(t, bytes);
        int32_t offset = (i - 1) * 20;
        int32_t count = i < blocks ? 20 : (keyLength - 1) % 20 + 1;
        std::memcpy(out + offset, bytes, static_cast<size_t>(count));
    }
    return result;
}

ByteArray DeriveKey(const ByteArray& password, const ByteArray& salt, int32_t iterations, int32_t keyLength) {
    return DeriveKey(password.Data(), password.Size(), salt.Data(), salt.Size(), iterations, keyLength);
}

}  // namespace Sxi::Crypto
