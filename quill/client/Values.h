#pragma once
// Small value classes for the address and identifier members of the generated structures.
#include <cstdint>

namespace QUILL {

// Enough zero bytes for the default of any address getter.
inline constexpr uint8_t kZeroBytes[16] = {};

class IPAddressValue {
public:
    IPAddressValue() : address_{}, blank_(true) {}
    // From four stored bytes; null gives the blank value.
    explicit IPAddressValue(const uint8_t* address);

    // False (and the value unchanged) for null or a text that is not a dotted address.
    bool Parse(const char* text);
    // Blank: an empty text (when size is not 0). Otherwise the dotted text with its NUL; null when it
    // does not fit (16 bytes always suffice).
    char* ToText(char* out, uint32_t size) const;

    bool IsBlank() const { return blank_; }
    const uint8_t* Address() const { return address_; }
    // Null when blank.
    const uint8_t* Bytes() const { return blank_ ? nullptr : address_; }
    bool operator==(const IPAddressValue& other) const;
    bool operator!=(const IPAddressValue& other) const { return !(*this == other); }

private:
    uint8_t address_[4];
    bool blank_;
};

class MACAddressValue {
public:
    MACAddressValue() : address_{}, blank_(true) {}
    explicit MACAddressValue(const uint8_t* address);

    bool Parse(const char* text);
    // "XX:XX:XX:XX:XX:XX" with its NUL (18 bytes suffice); blank gives an empty text; null when it
    // does not fit.
    char* ToText(char* out, uint32_t size) const;

    bool IsBlank() const { return blank_; }
    const uint8_t* Address() const { return address_; }
    const uint8_t* Bytes() const { return blank_ ? nullptr : address_; }
    // Both blank flags equal and the six bytes equal.
    bool operator==(const MACAddressValue& other) const;
    bool operator!=(const MACAddressValue& other) const { return !(*this == other); }

private:
    uint8_t address_[6];
    bool blank_;
};

class UUIDValue {
public:
    UUIDValue() : bytes_{} {}
    // From 16 stored bytes; null gives the null UUID.
    explicit UUIDValue(const uint8_t* bytes);
    UUIDValue(const UUIDValue& other) = default;
    UUIDValue& operator=(const UUIDValue& other);

    bool Parse(const char* text);
    // The lower-case text with its NUL (37 bytes suffice); null when it does not fit.
    char* ToText(char* out, uint32_t size) const;

    bool IsNull() const;
    const uint8_t* Bytes() const { return bytes_; }
    bool operator==(const UUIDValue& other) const;
    bool operator!=(const UUIDValue& other) const { return !(*this == other); }

private:
    uint8_t bytes_[16];
};

}  // namespace QUILL
