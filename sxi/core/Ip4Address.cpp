/*
 * Keeps an address as its four bytes in a.b.c.d order, made from a 32-bit value with a in the low
 * byte, from raw bytes, from a ByteArray or from dotted text. Type and the subnet tests work on
 * BigEndian, where a is the most significant byte, so that masks and network parts compare and
 * combine as plain numbers.
 */
#include "sxi/core/Ip4Address.h"

#include <cstring>

namespace Sxi::Networking {

Ip4Address::Ip4Address(uint32_t value) {
    // Byte i takes bits 8i to 8i+7, so 0x0100007F gives 127.0.0.1.
    for (int i = 0; i < 4; ++i) bytes_[i] = static_cast<uint8_t>(value >> (8 * i));
}

Ip4Address::Ip4Address(const uint8_t* bytes) { std::memcpy(bytes_, bytes, 4); }

Ip4Address::Ip4Address(const ByteArray& bytes) {
    // Any other size leaves the default 0.0.0.0.
    if (bytes.Size() == 4) std::memcpy(bytes_, bytes.Data(), 4);
}

namespace {
// The four bytes of a dotted address, or an empty ByteArray when the text is not one.
ByteArray ParseDotted(const String& text) {
    int32_t length = text.Length();
    if (length < 7 || length > 15) return ByteArray();
    uint8_t bytes[4];
    int part = 0, digits = 0, value = 0;
    for (int32_t i = 0; i < length; ++i) {
        char16_t u = text[i];
        if (u == u'.') {
            // An empty part (a leading or doubled dot), a fourth dot or a trailing dot rejects the
            // text.
            if (digits == 0 || part == 3 || i == length - 1) return ByteArray();
            bytes[part++] = static_cast<uint8_t>(value);
            digits = value = 0;
            continue;
        }
        int d = Unicode::DigitValue(u);
        // A fourth digit rejects the part, so 0001 fails while 001 gives 1.
        if (d < 0 || digits == 3) return ByteArray();
        value = value * 10 + d;
        // Checked after each digit, so 256 fails on its third digit.
        if (value > 255) return ByteArray();
        ++digits;
    }
    // Fewer than three dots means fewer than four parts.
    if (part != 3 || digits == 0) return ByteArray();
    bytes[3] = static_cast<uint8_t>(value);
    return ByteArray(bytes, 4);
}
}  // namespace

Ip4Address::Ip4Address(const String& text) : Ip4Address(ParseDotted(text)) {}

uint32_t Ip4Address::ToUInt32() const {
    return uint32_t{bytes_[0]} | (uint32_t{bytes_[1]} << 8) | (uint32_t{bytes_[2]} << 16) | (uint32_t{bytes_[3]} << 24);
}

uint32_t Ip4Address::BigEndian() const {
    return (uint32_t{bytes_[0]} << 24) | (uint32_t{bytes_[1]} << 16) | (uint32_t{bytes_[2]} << 8) | bytes_[3];
}

void Ip4Address::CopyTo(uint8_t* bytes) const { std::memcpy(bytes, bytes_, 4); }

String Ip4Address::ToString() const {
    return String::Join(u'.', String::Number(bytes_[0]), String::Number(bytes_[1]), String::Number(bytes_[2]),
                        String::Number(bytes_[3]));
}

int Ip4Address::Compare(const Ip4Address& a, const Ip4Address& b) {
    for (int i = 0; i < 4; ++i)
        if (a.bytes_[i] != b.bytes_[i]) return a.bytes_[i] < b.bytes_[i] ? 1 : -1;
    return 0;
}

int Ip4Address::Type() const {
    const uint8_t* b = bytes_;
    if (BigEndian() == 0) return kZero;
    if (BigEndian() == 0xFFFFFFFFu) return kBroadcast;
    if (b[0] == 169 && b[1] == 254) return kLinkLocal;
    if (b[0] == 127 && b[1] == 0 && b[2] == 0) return kLoopback;
    if (b[0] == 10 || (b[0] == 192 && b[1] == 168) || (b[0] == 172 && b[1] >= 16 && b[1] <= 31)) return kPrivate;
    return kOther;
}

bool Ip4Address::IsInvalidSubnetMask() const {
    uint32_t mask = BigEndian();
    if (mask == 0 || mask == 0xFFFFFFFFu) return true;
    // A run of ones followed by a run of zeros: the inverted mask plus one is a power of two.
    uint32_t inverted = ~mask;
    return (inverted & (inverted + 1)) != 0;
}

bool Ip4Address::SameSubnet(const Ip4Address& x, const Ip4Address& mask, const Ip4Address& y) {
    if (mask.IsInvalidSubnetMask() || !x.IsUsable() || !y.IsUsable()) return false;
    return (x.BigEndian() & mask.BigEndian()) == (y.BigEndian() & mask.BigEndian());
}

bool Ip4Address::NoSubnetConflict(const Ip4Address& x, const Ip4Address& maskX, const Ip4Address& y,
                                  const Ip4Address& maskY, bool longerMask) {
    if (!x.IsUsable() || maskX.IsInvalidSubnetMask() || !y.IsUsable() || maskY.IsInvalidSubnetMask()) return true;
    // For valid masks the larger number has more leading ones; equal masks count x as the longer.
    bool xIsLonger = maskX.BigEndian() >= maskY.BigEndian();
    // With x under /24, y under /16 and longerMask true the /24 mask is used; with longerMask
    // false the /16.
    const Ip4Address& mask = (xIsLonger == longerMask) ? maskX : maskY;
    return !SameSubnet(x, mask, y);
}

}  // namespace Sxi::Networking
