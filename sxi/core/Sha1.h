#pragma once
// SHA-1 (FIPS 180) in two shapes:
//  - the context routines Sha1Init / Sha1Input / Sha1Result / Sha1Digest, fed in pieces, which
//    the protocol client's HmacSha1 and the Mac programs use;
//  - the block transform that every SHA-1 of the library runs on (Sxi::Crypto::Sha1 and the HMAC
//    and key derivation built on it). It uses the processor's SHA instructions when it has them.
#include <cstddef>
#include <cstdint>

struct Sha1Context {
    uint32_t intermediateHash[5];  // the chaining words
    uint32_t lengthLow;            // message length in bits: low word ...
    uint32_t lengthHigh;           // ... and high word
    int32_t messageBlockIndex;     // bytes waiting in messageBlock
    uint8_t messageBlock[64];
    int32_t computed;   // padded and finished: further input corrupts the context
    int32_t corrupted;  // input after the result, or more than 2^64 - 1 bits
};

// Starts a message.
void Sha1Init(Sha1Context* context);
// Appends `length` bytes. Input into a finished or corrupted context marks it corrupted.
void Sha1Input(Sha1Context* context, const uint8_t* bytes, uint32_t length);
// Finishes the message (once; later calls change nothing). 0 when the context is corrupted, else 1.
int Sha1Result(Sha1Context* context);
// The 20 digest bytes: the five chaining words big-endian, in order.
void Sha1Digest(const Sha1Context* context, uint8_t digest[20]);

namespace Sxi::Crypto::Detail {

constexpr uint32_t kSha1Initial[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

// Runs the SHA-1 compression over `count` consecutive 64-byte blocks.
void Sha1Blocks(uint32_t state[5], const uint8_t* blocks, size_t count);
// The same in plain C++ and with the SHA instructions (the latter only where HasSha1Instructions);
// Sha1Blocks picks one. Public so that tests can hold them against each other.
void Sha1BlocksPortable(uint32_t state[5], const uint8_t* blocks, size_t count);
void Sha1BlocksAccelerated(uint32_t state[5], const uint8_t* blocks, size_t count);
bool HasSha1Instructions();

}  // namespace Sxi::Crypto::Detail
