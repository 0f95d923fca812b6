#include "sxi/core/HmacSha1.h"

#include <cstring>

#include "sxi/core/Sha1.h"
#include "sxi/core/Trace.h"

namespace {

// An error line for whoever listens to the library's trace (the running application writes it to
// its log).
void LogError(const char* message) { Sxi::Trace(0, message); }

// SHA-1 of a 64-byte pad followed by a message; false when the routines report failure.
bool PaddedHash(const uint8_t pad[64], const uint8_t* message, uint32_t length, uint8_t digest[20]) {
    Sha1Context context;
    Sha1Init(&context);
    Sha1Input(&context, pad, 64);
    Sha1Input(&context, message, length);
    if (!Sha1Result(&context)) return false;
    Sha1Digest(&context, digest);
    return true;
}

}  // namespace

bool HmacSha1(const uint8_t* data, uint32_t dataLength, const uint8_t* key, uint32_t keyLength, uint8_t digest[20]) {
    uint8_t keyBlock[64] = {};
    if (keyLength > sizeof keyBlock) {
        Sha1Context context;
        Sha1Init(&context);
        Sha1Input(&context, key, keyLength);
        if (!Sha1Result(&context)) {
            LogError("HmacSha1 : Sha1 computation of key FAILED.");
            return false;
        }
        Sha1Digest(&context, keyBlock);
    } else if (keyLength > 0) {
        std::memcpy(keyBlock, key, keyLength);
    }

    uint8_t pad[64];
    for (size_t i = 0; i < sizeof pad; ++i) pad[i] = keyBlock[i] ^ 0x36;
    uint8_t inner[20];
    if (!PaddedHash(pad, data, dataLength, inner)) {
        LogError("HmacSha1 : Sha1 computation of inner hash FAILED.");
        return false;
    }
    for (size_t i = 0; i < sizeof pad; ++i) pad[i] = keyBlock[i] ^ 0x5C;
    uint8_t outer[20];
    if (!PaddedHash(pad, inner, sizeof inner, outer)) {
        LogError("HmacSha1 : Sha1 computation of outer hash FAILED.");
        return false;
    }
    std::memcpy(digest, outer, sizeof outer);
    return true;
}
