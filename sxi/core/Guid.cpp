#include "sxi/core/Guid.h"

namespace Sxi {

Guid::Guid(const uint8_t* bytes) {
    if (!bytes) return;
    bytes_ = ByteArray(bytes, 16);
    bytes_.SetReadOnly();
}

Guid Guid::FromBytes(const void* bytes, int32_t length) {
    return bytes && length == 16 ? Guid(static_cast<const uint8_t*>(bytes)) : Guid();
}

namespace {
// Unit offsets of the 16 byte pairs in the 36-unit text form.
constexpr int kDigitOffsets[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
}  // namespace

Guid Guid::Parse(const String& text) {
    const char16_t* units = text.Units();
    int32_t length = text.Length();
    if (length == 38) {
        if (units[0] != u'{' || units[37] != u'}') return Guid();
        ++units;
    } else if (length != 36) {
        return Guid();
    }
    for (int hyphen : {8, 13, 18, 23})
        if (units[hyphen] != u'-') return Guid();
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) {
        int value = Unicode::HexPairValue(units[kDigitOffsets[i]], units[kDigitOffsets[i] + 1]);
        if (value < 0) return Guid();
        bytes[i] = static_cast<uint8_t>(value);
    }
    return Guid(bytes);
}

String Guid::ToString(uint32_t flags) const {
    char16_t text[39] = u"{00000000-0000-0000-0000-000000000000}";
    if (bytes_.Size() == 16) {
        for (int i = 0; i < 16; ++i)
            Unicode::ByteToHex(bytes_[i], text[1 + kDigitOffsets[i]], text[2 + kDigitOffsets[i]]);
    }
    return (flags & 1) ? String(text, 38) : String(text + 1, 36);
}

bool Guid::Equals(const Guid& other) const {
    bool null = IsNull(), otherNull = other.IsNull();
    if (null || otherNull) return null && otherNull;
    return bytes_.Equals(other.bytes_);
}

Guid Guid::EnsureBytes() {
    if (bytes_.IsNull()) {
        bytes_ = ByteArray(16);
        bytes_.SetReadOnly();
    }
    return *this;
}

}  // namespace Sxi
