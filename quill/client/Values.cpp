/*
 * Provides value types for IPv4 addresses (4 bytes), MAC addresses (6 bytes) and UUIDs (16 bytes).
 * Each parses text into a local array and copies it in only on success, so a failed Parse leaves
 * the old value. Each prints into a caller's buffer through PrintInto. IP and MAC values carry a
 * blank flag, which prints as an empty string. A UUID has no such flag; IsNull instead reports
 * whether all of its bytes are zero.
 */
#include "quill/client/Values.h"

#include <cstring>

#include "quill/runtime/Buffer.h"
#include "quill/runtime/Member.h"

namespace QUILL {

namespace {

// Prints through a bounded sink over the caller's buffer; null when the text with its NUL does not fit.
template <typename Serialize>
char* PrintInto(char* out, uint32_t size, Serialize serialize) {
    // A zero size leaves no room even for the NUL, so nothing is written.
    if (!out || size == 0) return nullptr;
    QUILL_FixedBuffer fixed = {out, size, 0};
    if (!serialize(&fixed)) {
        out[size - 1] = '\0';
        return nullptr;
    }
    return out;
}

}  // namespace

// A null address gives a blank value whose bytes stay zero.
IPAddressValue::IPAddressValue(const uint8_t* address) : address_{}, blank_(address == nullptr) {
    if (address) memcpy(address_, address, sizeof address_);
}

bool IPAddressValue::Parse(const char* text) {
    uint8_t parsed[4];
    if (!text || !QUILL_Parse_IPAddress(parsed, text)) return false;
    memcpy(address_, parsed, sizeof address_);
    blank_ = false;
    return true;
}

char* IPAddressValue::ToText(char* out, uint32_t size) const {
    if (blank_) {
        // Blank values return out even when size is 0, in which case nothing is written.
        if (out && size) out[0] = '\0';
        return out;
    }
    return PrintInto(out, size, [this](QUILL_FixedBuffer* fixed) {
        return QUILL_Serialize_IPAddress(nullptr, &QUILL_FixedSink, fixed, address_, 1);
    });
}

bool IPAddressValue::operator==(const IPAddressValue& other) const {
    // Blank is only set by the constructor, with zeroed bytes, so two blank values compare equal.
    return blank_ == other.blank_ && QUILL_IPAddress_Equal(address_, other.address_);
}

MACAddressValue::MACAddressValue(const uint8_t* address) : address_{}, blank_(address == nullptr) {
    if (address) memcpy(address_, address, sizeof address_);
}

bool MACAddressValue::Parse(const char* text) {
    uint8_t parsed[6];
    if (!text || !QUILL_Parse_MACAddress(parsed, text)) return false;
    memcpy(address_, parsed, sizeof address_);
    blank_ = false;
    return true;
}

char* MACAddressValue::ToText(char* out, uint32_t size) const {
    if (blank_) {
        if (out && size) out[0] = '\0';
        return out;
    }
    return PrintInto(out, size, [this](QUILL_FixedBuffer* fixed) {
        return QUILL_Serialize_MACAddress(nullptr, &QUILL_FixedSink, fixed, address_, 1);
    });
}

bool MACAddressValue::operator==(const MACAddressValue& other) const {
    return blank_ == other.blank_ && QUILL_MACAddress_Equal(address_, other.address_);
}

// A null pointer leaves all 16 bytes zero, which IsNull reports as true.
UUIDValue::UUIDValue(const uint8_t* bytes) : bytes_{} {
    if (bytes) memcpy(bytes_, bytes, sizeof bytes_);
}

UUIDValue& UUIDValue::operator=(const UUIDValue& other) {
    // The guard keeps memcpy from copying a buffer onto itself, which memcpy does not allow.
    if (this != &other) memcpy(bytes_, other.bytes_, sizeof bytes_);
    return *this;
}

bool UUIDValue::Parse(const char* text) {
    uint8_t parsed[16];
    if (!text || !QUILL_Parse_UUID(parsed, text)) return false;
    memcpy(bytes_, parsed, sizeof bytes_);
    return true;
}

char* UUIDValue::ToText(char* out, uint32_t size) const {
    // With no blank case, every UUID is printed, including the all-zero one.
    return PrintInto(out, size, [this](QUILL_FixedBuffer* fixed) {
        return QUILL_Serialize_UUID(nullptr, &QUILL_FixedSink, fixed, bytes_, 1);
    });
}

bool UUIDValue::IsNull() const {
    for (uint8_t byte : bytes_) {
        if (byte) return false;
    }
    return true;
}

bool UUIDValue::operator==(const UUIDValue& other) const { return QUILL_UUID_Equal(bytes_, other.bytes_); }

}  // namespace QUILL
