// The shared helpers of Sxi::Random over the platform half's Fill.
#include "sxi/core/Random.h"

namespace Sxi::Random {

namespace {

// Fills sizeof(T) bytes and assembles them little-endian. On failure it stores 0, so the plain
// forms below answer 0 without checking the result.
template <class T>
bool Value(T& value) {
    uint8_t bytes[sizeof(T)];
    if (!Fill(bytes, sizeof bytes)) {
        value = 0;
        return false;
    }
    T result = 0;
    // The cast back to T is needed because, for uint8_t and uint16_t, the shifted value is
    // promoted to int.
    for (size_t i = 0; i < sizeof(T); ++i) result = static_cast<T>(result | (T(bytes[i]) << (8 * i)));
    value = result;
    return true;
}

}  // namespace

ByteArray Bytes(int32_t count) {
    if (count <= 0) return ByteArray();
    ByteArray result(count);
    uint8_t* bytes = result.MutableData();
    // With no writable buffer there is nothing to fill, and the answer is empty rather than
    // unfilled bytes.
    if (bytes == nullptr) return ByteArray();
    if (!Fill(bytes, count)) return ByteArray();
    return result;
}

bool UInt32(uint32_t& value) { return Value(value); }
bool UInt16(uint16_t& value) { return Value(value); }
bool UInt8(uint8_t& value) { return Value(value); }

uint32_t UInt32() {
    // Left uninitialised on purpose: Value writes it on both its success and its failure paths.
    uint32_t value;
    Value(value);
    return value;
}

uint16_t UInt16() {
    uint16_t value;
    Value(value);
    return value;
}

uint8_t UInt8() {
    uint8_t value;
    Value(value);
    return value;
}

}  // namespace Sxi::Random
