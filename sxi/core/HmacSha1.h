#pragma once
// The protocol client's HMAC-SHA1 (RFC 2104) over the SHA-1 context routines. Its failures are
// traced as errors (Sxi::Trace, level 0), which the running application writes to its log.
#include <cstdint>

// The 20-byte HMAC of the data under the key (a key longer than 64 bytes is hashed first); false
// when a SHA-1 computation reports failure.
bool HmacSha1(const uint8_t* data, uint32_t dataLength, const uint8_t* key, uint32_t keyLength, uint8_t digest[20]);
