#pragma once
// Sxi::Networking::MacAddress: a hardware address as six bytes in transmission order, a plain
// value. All six zero is the null value.
#include <cstdint>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace Sxi::Networking {

class MacAddress {
public:
    constexpr MacAddress() = default;
    explicit MacAddress(const uint8_t* bytes);
    // Its bytes when it has exactly 6, otherwise zero.
    explicit MacAddress(const ByteArray& bytes);
    // Six ':'-separated parts of one or two hexadecimal digits (either case); anything else
    // gives zero.
    explicit MacAddress(const String& text);
    static MacAddress Broadcast();
    // 33:33 followed by four bytes (the Ethernet address of an IPv6 multicast group).
    static MacAddress MulticastFrom(const uint8_t* fourBytes);

    void Clear();
    void CopyTo(uint8_t* bytes) const;
    ByteArray ToByteArray() const { return ByteArray(bytes_, 6); }
    const uint8_t* Bytes() const { return bytes_; }
    // XX:XX:XX:XX:XX:XX in upper case.
    String ToString() const;

    // As Ip4Address::Compare: 1 when the LEFT address is smaller at the first difference.
    static int Compare(const MacAddress& a, const MacAddress& b);
    bool Equals(const MacAddress& other) const { return Compare(*this, other) == 0; }
    friend bool operator==(const MacAddress& a, const MacAddress& b) { return a.Equals(b); }
    friend bool operator!=(const MacAddress& a, const MacAddress& b) { return !a.Equals(b); }

    bool IsZero() const;
    bool IsNull() const { return IsZero(); }
    bool IsBroadcast() const;
    bool IsIPv6Multicast() const { return bytes_[0] == 0x33 && bytes_[1] == 0x33; }
    bool IsIPv4Multicast() const { return bytes_[0] == 0x01 && bytes_[1] == 0x00 && bytes_[2] == 0x5E; }

private:
    uint8_t bytes_[6] = {0, 0, 0, 0, 0, 0};
};

}  // namespace Sxi::Networking
