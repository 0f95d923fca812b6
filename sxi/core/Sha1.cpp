/*
 * Computes SHA-1 through a context used in a fixed order: Sha1Init sets the starting state,
 * Sha1Input may be called any number of times to feed bytes, Sha1Result pads and finishes the
 * hash, and Sha1Digest then reads the 20-byte result. Every full 64-byte block goes to Sha1Blocks.
 * At run time, Sha1Blocks picks either a portable transform or one built on the x86 SHA
 * instructions, and it checks the processor only once per process. Feeding bytes after Sha1Result,
 * or more bits than the 64-bit length can count, marks the context corrupted, and Sha1Result then
 * answers 0.
 */
#include "sxi/core/Sha1.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define SXI_SHA1_X86 1
#endif

namespace Sxi::Crypto::Detail {

namespace {

// Only called with n of 1, 5 or 30.
inline uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// SHA-1 reads each 4-byte group of a block as a big-endian word.
inline uint32_t LoadBigEndian(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

void Sha1BlocksPortable(uint32_t state[5], const uint8_t* blocks, size_t count) {
    uint32_t w[16];
    // Each pass consumes one 64-byte block and folds it into state; count is the number of whole
    // blocks.
    for (; count > 0; --count, blocks += 64) {
        for (int i = 0; i < 16; ++i) w[i] = LoadBigEndian(blocks + 4 * i);
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        // The schedule is kept as a ring of 16 words: W[t] = rol1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]).
        auto next = [&w](int t) {
            // The ring indices are t-3, t-8, t-14 and t-16 taken mod 16; for t = 16 they are 13,
            // 8, 2 and 0. Slot t & 15, the oldest word, is overwritten with the new one.
            uint32_t v = Rol(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
            w[t & 15] = v;
            return v;
        };
        // Runs one round: the five working words shift down by one, and b is rotated by 30 as it
        // becomes c.
        auto round = [&](uint32_t f, uint32_t k, uint32_t word) {
            uint32_t t = Rol(a, 5) + f + e + k + word;
            e = d;
            d = c;
            c = Rol(b, 30);
            b = a;
            a = t;
        };
        // The first 16 rounds use the loaded words as they are; the schedule ring is extended only
        // from round 16 on.
        for (int t = 0; t < 16; ++t) round((b & c) | (~b & d), 0x5A827999u, w[t]);
        for (int t = 16; t < 20; ++t) round((b & c) | (~b & d), 0x5A827999u, next(t));
        for (int t = 20; t < 40; ++t) round(b ^ c ^ d, 0x6ED9EBA1u, next(t));
        for (int t = 40; t < 60; ++t) round((b & c) | (b & d) | (c & d), 0x8F1BBCDCu, next(t));
        for (int t = 60; t < 80; ++t) round(b ^ c ^ d, 0xCA62C1D6u, next(t));
        // The block's result is added to the running state, not stored in its place.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

#if SXI_SHA1_X86

bool HasSha1Instructions() {
    // Evaluated once, on the first call, and cached for the process. It answers false when leaf 7
    // cannot be queried.
    static const bool has = [] {
        unsigned a, b, c, d;
        if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
        bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
        if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
        return ssse3 && sse41 && (b & (1u << 29)) != 0;  // leaf 7 EBX bit 29: SHA extensions
    }();
    return has;
}

// Four rounds per instruction. The vector ABCD holds A in its highest lane; the fifth word travels
// added to the top lane of the message vector. Message group g (rounds 4g..4g+3) is built from
// groups g-4..g-1 with the schedule instructions.
__attribute__((target("sha,ssse3,sse4.1"))) void Sha1BlocksAccelerated(uint32_t state[5], const uint8_t* blocks,
                                                                        size_t count) {
    // Reverses all 16 bytes of a vector. This byte-swaps each big-endian word and also puts the
    // block's first word in the highest lane.
    const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    // A lane shuffle with 0x1B reverses the four lanes, putting state[0] (A) in the top lane.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    // E sits in the top lane, matching where the message's first word lies.
    __m128i e0 = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);

    for (; count > 0; --count, blocks += 64) {
        const __m128i abcdSaved = abcd;
        const __m128i eSaved = e0;
        __m128i m[4];
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), reverse);

        __m128i previous = abcd;
        // Group 0 adds E directly. Later groups derive their E from the A of the previous group
        // with sha1nexte, which rotates it first.
        abcd = _mm_sha1rnds4_epu32(abcd, _mm_add_epi32(e0, m[0]), 0);
// For g of 4 and up, m[g & 3] still holds group g-4, and m[(g+1) & 3], m[(g+2) & 3] and m[(g+3) &
// 3] hold groups g-3, g-2 and g-1. The new group overwrites the oldest one.
#define SXI_SHA1_GROUP(g, f)                                                                                   \
    do {                                                                                                      \
        if ((g) >= 4)                                                                                         \
            m[(g) & 3] = _mm_sha1msg2_epu32(                                                                  \
                _mm_xor_si128(_mm_sha1msg1_epu32(m[(g) & 3], m[((g) + 1) & 3]), m[((g) + 2) & 3]),          \
                m[((g) + 3) & 3]);                                                                            \
        __m128i we = _mm_sha1nexte_epu32(previous, m[(g) & 3]);                                               \
        previous = abcd;                                                                                      \
        abcd = _mm_sha1rnds4_epu32(abcd, we, f);                                                              \
    } while (0)
        // The last argument selects the round function for 20 rounds: groups 0–4 use 0, 5–9 use 1,
        // 10–14 use 2, and 15–19 use 3.
        SXI_SHA1_GROUP(1, 0);
        SXI_SHA1_GROUP(2, 0);
        SXI_SHA1_GROUP(3, 0);
        SXI_SHA1_GROUP(4, 0);
        SXI_SHA1_GROUP(5, 1);
        SXI_SHA1_GROUP(6, 1);
        SXI_SHA1_GROUP(7, 1);
        SXI_SHA1_GROUP(8, 1);
        SXI_SHA1_GROUP(9, 1);
        SXI_SHA1_GROUP(10, 2);
        SXI_SHA1_GROUP(11, 2);
        SXI_SHA1_GROUP(12, 2);
        SXI_SHA1_GROUP(13, 2);
        SXI_SHA1_GROUP(14, 2);
        SXI_SHA1_GROUP(15, 3);
        SXI_SHA1_GROUP(16, 3);
        SXI_SHA1_GROUP(17, 3);
        SXI_SHA1_GROUP(18, 3);
        SXI_SHA1_GROUP(19, 3);
#undef SXI_SHA1_GROUP
        // Gives the new E: the rotated A from before the last group, added to the E saved at the
        // start of the block.
        e0 = _mm_sha1nexte_epu32(previous, eSaved);
        abcd = _mm_add_epi32(abcd, abcdSaved);
    }
    // Reverses the lanes back into state order.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

#else

bool HasSha1Instructions() { return false; }
void Sha1BlocksAccelerated(uint32_t state[5], const uint8_t* blocks, size_t count) {
    Sha1BlocksPortable(state, blocks, count);
}

#endif

void Sha1Blocks(uint32_t state[5], const uint8_t* blocks, size_t count) {
    // No blocks means no work, and the processor check is not made.
    if (count == 0) return;
    if (HasSha1Instructions())
        Sha1BlocksAccelerated(state, blocks, count);
    else
        Sha1BlocksPortable(state, blocks, count);
}

}  // namespace Sxi::Crypto::Detail

using Sxi::Crypto::Detail::Sha1Blocks;

void Sha1Init(Sha1Context* context) {
    std::memcpy(context->intermediateHash, Sxi::Crypto::Detail::kSha1Initial, sizeof context->intermediateHash);
    context->lengthLow = 0;
    context->lengthHigh = 0;
    context->messageBlockIndex = 0;
    context->computed = 0;
    context->corrupted = 0;
}

void Sha1Input(Sha1Context* context, const uint8_t* bytes, uint32_t length) {
    if (length == 0) return;
    // Input after Sha1Result, or into a corrupted context, poisons the context, so Sha1Result
    // reports the misuse.
    if (context->computed || context->corrupted) {
        context->corrupted = 1;
        return;
    }
    while (length > 0) {
        uint32_t index = static_cast<uint32_t>(context->messageBlockIndex);
        // Whole blocks go straight to the transform; the rest is gathered in the message block.
        uint32_t take = index == 0 && length >= 64 ? length / 64 * 64 : (64 - index < length ? 64 - index : length);
        // The bit count grows by 8 per byte; a carry out of the high word means more than
        // 2^64 - 1 bits, which SHA-1 cannot express.
        uint64_t bits = uint64_t(context->lengthHigh) << 32 | context->lengthLow;
        uint64_t added = uint64_t(take) * 8;
        // The sum wraps around only when the total passes 2^64 - 1 bits.
        if (bits + added < bits) {
            context->corrupted = 1;
            return;
        }
        bits += added;
        context->lengthLow = static_cast<uint32_t>(bits);
        context->lengthHigh = static_cast<uint32_t>(bits >> 32);
        if (index == 0 && take >= 64) {
            Sha1Blocks(context->intermediateHash, bytes, take / 64);
        } else {
            std::memcpy(context->messageBlock + index, bytes, take);
            context->messageBlockIndex = static_cast<int32_t>(index + take);
            // A full gathered block is hashed at once, so messageBlockIndex stays between 0 and 63
            // between calls.
            if (context->messageBlockIndex == 64) {
                Sha1Blocks(context->intermediateHash, context->messageBlock, 1);
                context->messageBlockIndex = 0;
            }
        }
        bytes += take;
        length -= take;
    }
}

int Sha1Result(Sha1Context* context) {
    if (context->corrupted) return 0;
    if (!context->computed) {
        uint8_t* block = context->messageBlock;
        int32_t index = context->messageBlockIndex;
        // The 0x80 byte marks the end of the message. There must then be room for the 8-byte
        // length at offset 56.
        block[index++] = 0x80;
        // Fifty-five gathered bytes leave index at 56, which still fits. Fifty-six leave it at 57,
        // so this block is zero-filled and hashed, and the length goes into a fresh block.
        if (index > 56) {
            std::memset(block + index, 0, 64 - index);
            Sha1Blocks(context->intermediateHash, block, 1);
            index = 0;
        }
        std::memset(block + index, 0, 56 - index);
        for (int i = 0; i < 4; ++i) {
            // Writes the bit count big-endian: the high word at 56..59 and the low word at 60..63.
            block[56 + i] = static_cast<uint8_t>(context->lengthHigh >> (24 - 8 * i));
            block[60 + i] = static_cast<uint8_t>(context->lengthLow >> (24 - 8 * i));
        }
        Sha1Blocks(context->intermediateHash, block, 1);
        // The message is not kept once it is hashed.
        std::memset(block, 0, 64);
        context->messageBlockIndex = 0;
        context->lengthLow = 0;
        context->lengthHigh = 0;
        // A second call skips this block and answers 1 again with the same hash.
        context->computed = 1;
    }
    return 1;
}

void Sha1Digest(const Sha1Context* context, uint8_t digest[20]) {
    for (int i = 0; i < 20; ++i)
        digest[i] = static_cast<uint8_t>(context->intermediateHash[i / 4] >> (24 - 8 * (i % 4)));
}
