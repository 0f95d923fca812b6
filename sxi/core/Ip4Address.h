#pragma once
// Sxi::Networking::Ip4Address: an IPv4 address as its four bytes a.b.c.d (network byte order),
// a plain value. 0.0.0.0 is the null value. Besides its text it carries the classification and
// the subnet tests with which the setup decides whether an adapter is usable and whether two
// networks collide.
#include <cstdint>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace Sxi::Networking {

class Ip4Address {
public:
    // Type codes.
    static constexpr int kZero = 0;       // 0.0.0.0
    static constexpr int kLoopback = 1;   // 127.0.0.x only; any other 127.b.c.d is kOther
    static constexpr int kLinkLocal = 2;  // 169.254.x.x
    static constexpr int kBroadcast = 3;  // 255.255.255.255
    static constexpr int kPrivate = 4;    // 10.x.x.x, 172.16-31.x.x, 192.168.x.x
    static constexpr int kOther = 5;

    constexpr Ip4Address() = default;
    // a = bits 0-7 ... d = bits 24-31: the value as the system's address tables store it.
    explicit Ip4Address(uint32_t value);
    explicit Ip4Address(const uint8_t* bytes);
    // Its bytes when it has exactly 4, otherwise 0.0.0.0.
    explicit Ip4Address(const ByteArray& bytes);
    // Dotted decimal of exactly four parts of one to three digits (digits of any script count),
    // each below 256; any other text gives 0.0.0.0.
    explicit Ip4Address(const String& text);
    static Ip4Address Broadcast() { return Ip4Address(0xFFFFFFFFu); }

    // The inverse of the 32-bit constructor.
    uint32_t ToUInt32() const;
    void CopyTo(uint8_t* bytes) const;
    ByteArray ToByteArray() const { return ByteArray(bytes_, 4); }
    const uint8_t* Bytes() const { return bytes_; }
    String ToString() const;

    // 0 when equal; else decided by the first differing byte: 1 when the LEFT address has the
    // smaller byte, -1 when it has the larger one (the reverse of the usual sign, as callers expect).
    static int Compare(const Ip4Address& a, const Ip4Address& b);
    bool Equals(const Ip4Address& other) const { return Compare(*this, other) == 0; }
    friend bool operator==(const Ip4Address& a, const Ip4Address& b) { return a.Equals(b); }
    friend bool operator!=(const Ip4Address& a, const Ip4Address& b) { return !a.Equals(b); }

    int Type() const;
    bool IsNull() const { return Type() == kZero; }
    bool IsUsable() const { return Type() == kPrivate || Type() == kOther; }
    // True for 0.0.0.0, 255.255.255.255 and any mask whose bits (a first) have a 1 after a 0.
    bool IsInvalidSubnetMask() const;
    // Both addresses usable, the mask valid, and the same network under the mask.
    static bool SameSubnet(const Ip4Address& x, const Ip4Address& mask, const Ip4Address& y);
    // True when either address is not usable or either mask is invalid; otherwise whether the
    // two are in different networks under the longer (longerMask) or the shorter of the two masks.
    static bool NoSubnetConflict(const Ip4Address& x, const Ip4Address& maskX, const Ip4Address& y,
                                 const Ip4Address& maskY, bool longerMask);

private:
    // The address as a number with a as its most significant byte.
    uint32_t BigEndian() const;

    uint8_t bytes_[4] = {0, 0, 0, 0};
};

}  // namespace Sxi::Networking
