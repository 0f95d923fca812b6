#pragma once
// Sxi::Random: cryptographically strong random bytes from the system's source (Windows: the
// CryptoAPI provider).
// These bytes become Wi-Fi passphrases and keys, so when no provider can deliver them the calls
// fail rather than hand out predictable bytes. Calls share nothing; any thread may call.
#include <cstdint>

#include "sxi/core/ByteArray.h"

namespace Sxi::Random {

// True when `length` bytes were written. False, and nothing written, for a null buffer, a length
// <= 0, or when the system's provider cannot be acquired or cannot deliver.
bool Fill(void* buffer, int32_t length);

// `count` random bytes; empty for count <= 0 or when Fill fails.
ByteArray Bytes(int32_t count);

// A random value from 4, 2 or 1 filled bytes (little-endian). The bool forms say whether it is
// random; the plain forms answer 0 when no random bytes could be had.
bool UInt32(uint32_t& value);
bool UInt16(uint16_t& value);
bool UInt8(uint8_t& value);
uint32_t UInt32();
uint16_t UInt16();
uint8_t UInt8();

}  // namespace Sxi::Random
