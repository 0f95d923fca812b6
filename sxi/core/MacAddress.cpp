/*
 * Holds a hardware address as a six-byte array that starts all zero; each constructor fills it
 * only from complete, valid input and otherwise leaves it zero, and the other methods copy, format
 * or compare those bytes in order.
 */
#include "sxi/core/MacAddress.h"

#include <cstring>

namespace Sxi::Networking {

// Copies exactly six bytes, so the pointer must reach at least six.
MacAddress::MacAddress(const uint8_t* bytes) { std::memcpy(bytes_, bytes, 6); }

MacAddress::MacAddress(const ByteArray& bytes) {
    if (bytes.Size() == 6) std::memcpy(bytes_, bytes.Data(), 6);
}

MacAddress::MacAddress(const String& text) {
    if (text.IsEmpty()) return;
    Array<String> parts = text.Split(u':');
    if (parts.Count() != 6) return;
    // Parts go into a local buffer first, so text that fails at any part, such as a sixth part of
    // "zz", leaves the address zero.
    uint8_t bytes[6];
    for (int32_t i = 0; i < 6; ++i) {
        const String& part = parts[i];
        if (part.Length() == 2) {
            int value = Unicode::HexPairValue(part[0], part[1]);
            if (value < 0) return;
            bytes[i] = static_cast<uint8_t>(value);
        } else if (part.Length() == 1 && Unicode::IsHexDigit(part[0])) {
            bytes[i] = static_cast<uint8_t>(Unicode::HexDigitValue(part[0]));
        } else {
            return;
        }
    }
    std::memcpy(bytes_, bytes, 6);
}

MacAddress MacAddress::Broadcast() {
    static constexpr uint8_t kAll[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return MacAddress(kAll);
}

MacAddress MacAddress::MulticastFrom(const uint8_t* fourBytes) {
    uint8_t bytes[6] = {0x33, 0x33, fourBytes[0], fourBytes[1], fourBytes[2], fourBytes[3]};
    return MacAddress(bytes);
}

void MacAddress::Clear() { std::memset(bytes_, 0, 6); }

void MacAddress::CopyTo(uint8_t* bytes) const { std::memcpy(bytes, bytes_, 6); }

String MacAddress::ToString() const {
    Array<String> parts;
    // Each byte gives two digits, so 0x05 gives "05".
    for (uint8_t b : bytes_) parts.Append(String::Hex(b, 2));
    return String::Join(u':', parts);
}

int MacAddress::Compare(const MacAddress& a, const MacAddress& b) {
    for (int i = 0; i < 6; ++i)
        if (a.bytes_[i] != b.bytes_[i]) return a.bytes_[i] < b.bytes_[i] ? 1 : -1;
    return 0;
}

bool MacAddress::IsZero() const {
    for (uint8_t b : bytes_)
        if (b != 0) return false;
    return true;
}

bool MacAddress::IsBroadcast() const {
    for (uint8_t b : bytes_)
        if (b != 0xFF) return false;
    return true;
}

}  // namespace Sxi::Networking
